// Tresk3: Volume-3 record files (response spectra) to CSV.
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/arguments.h"
#include "programs/texts.h"
#include "volume3/convert.h"

namespace {

constexpr std::string_view rule = "-------------------------------";

const frame::program_texts texts{
    {programs::blank, rule, "Create CSV-format data file ...", "Response spectra", rule,
     programs::blank, "Tresk3", programs::made_by, programs::dated, programs::blank,
     programs::processes, programs::blank},
    "V3A", "v3a",
    /*clear=*/19, /*open_list=*/33, /*read_list=*/37, /*call=*/44, /*close_list=*/49};

}  // namespace

int main(int argc, char** argv) {
  frame::platform::init();
  programs::answer_arguments(programs::program::tresk3, argc, argv);
  frame::run_main(texts, volume3::convert);
}
