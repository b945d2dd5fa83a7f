// Tresk2: Volume-2 record files (accelerations, velocities, displacements) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/texts.h"
#include "volume2/convert.h"

namespace {

constexpr std::string_view rule = "----------------------------------------";

const frame::program_texts texts{
    {programs::blank, rule, "Create CSV-format data file ...         ",
     "Accelerations, velocities, displacements", rule, programs::blank, "Tresk2",
     programs::made_by, programs::dated, programs::blank, programs::processes, programs::blank},
    "V2A", "v2a",
    /*clear=*/21, /*open_list=*/35, /*read_list=*/39, /*call=*/46, /*close_list=*/51};

}  // namespace

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::program::tresk2, argc, argv);
  frame::run_main(texts, volume2::convert);
}
