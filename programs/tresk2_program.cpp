// Tresk2's texts and statement numbers.
#include "programs/programs.h"
#include "programs/texts.h"
#include "volume2/convert.h"
#include "volume2/reader.h"

namespace programs {

const frame::main_program& tresk2() {
  // The rule's 40 dashes match "Accelerations, velocities, displacements", and the first banner
  // line is padded to that width.
  static constexpr std::string_view rule = "----------------------------------------";
  // The statement numbers are the traceback's, and stop_at_first ends the run at the first file
  // that fails.
  static const frame::main_program p{{
      "Tresk2",
      {blank, rule, "Create CSV-format data file ...         ", "Accelerations, velocities, displacements", rule, blank, "Tresk2", made_by, dated, blank, processes, blank},
      {&volume2::kind},
      {/*clear=*/21, /*open_list=*/35, /*read_list=*/39, /*call=*/46, /*close_list=*/51},
      frame::failure_policy::stop_at_first},
      []() -> std::unique_ptr<frame::file_steps> {
        // Each call of the factory makes fresh steps that pass every file to volume2::convert.
        return std::make_unique<frame::plain_steps>(volume2::convert);
      }};
  return p;
}

}  // namespace programs
