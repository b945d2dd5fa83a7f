// Tresk3's texts and statement numbers.
#include "programs/programs.h"
#include "programs/texts.h"
#include "volume3/convert.h"

namespace programs {

const frame::program& tresk3() {
  static constexpr std::string_view rule = "-------------------------------";
  static const frame::program p{
      {blank, rule, "Create CSV-format data file ...", "Response spectra", rule, blank, "Tresk3", made_by, dated, blank, processes, blank},
      {{"V3A", "v3a"}},
      {/*clear=*/19, /*open_list=*/33, /*read_list=*/37, /*call=*/44, /*close_list=*/49},
      frame::failure_policy::stop_at_first,
      volume3::convert};
  return p;
}

}  // namespace programs
