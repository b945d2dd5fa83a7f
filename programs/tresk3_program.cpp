// Tresk3's texts and statement numbers.
#include "programs/programs.h"
#include "programs/texts.h"
#include "volume3/convert.h"
#include "volume3/reader.h"

namespace programs {
namespace {

// Tresk3 carries its section records from file to file.
class tresk3_steps final : public frame::file_steps {
 public:
  void convert(frame::run_context& ctx, const frame::file_job& job) override {
    volume3::convert(ctx, job, carried_);
  }

 private:
  volume3::carried_records carried_;
};

}  // namespace

const frame::main_program& tresk3() {
  static constexpr std::string_view rule = "-------------------------------";
  static const frame::main_program p{{
      "Tresk3",
      {blank, rule, "Create CSV-format data file ...", "Response spectra", rule, blank, "Tresk3", made_by, dated, blank, processes, blank},
      {&volume3::kind},
      {/*clear=*/19, /*open_list=*/33, /*read_list=*/37, /*call=*/44, /*close_list=*/49},
      frame::failure_policy::stop_at_first},
      []() -> std::unique_ptr<frame::file_steps> { return std::make_unique<tresk3_steps>(); }};
  return p;
}

}  // namespace programs
