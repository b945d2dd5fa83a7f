// Tresk1's texts and statement numbers.
#include "programs/programs.h"
#include "programs/texts.h"
#include "volume1/convert.h"
#include "volume1/reader.h"

namespace programs {

const frame::main_program& tresk1() {
  // The rule's 31 dashes match the banner's widest line, "Create CSV-format data file ...", and
  // the second line is padded to that width.
  static constexpr std::string_view rule = "-------------------------------";
  static const frame::main_program p{{
      "Tresk1",
      {blank, rule, "Create CSV-format data file ...", "Raw accelerations only         ", rule, blank, "Tresk1", made_by, dated, blank, processes, blank},
      {&volume1::kind},
      {/*clear=*/21, /*open_list=*/35, /*read_list=*/39, /*call=*/46, /*close_list=*/51},
      frame::failure_policy::stop_at_first},
      []() -> std::unique_ptr<frame::file_steps> {
        // plain_steps wraps volume1::convert alone; Tresk3, by contrast, carries section records
        // from file to file.
        return std::make_unique<frame::plain_steps>(volume1::convert);
      }};
  return p;
}

}  // namespace programs
