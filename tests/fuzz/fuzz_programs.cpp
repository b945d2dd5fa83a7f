// Fuzz target: a whole run of one program on a list and a record file made of the input.
//
// Built once per target: FUZZ_KIND 1, 2 and 3 feed the input as the record file
// of that volume; 0 feeds it as the list itself.
#include <cstdint>
#include <memory>
#include <string>

#include "frame/driver.h"
#include "programs/programs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What each build of the target runs: the program and the record file's name.
#if FUZZ_KIND == 1
const frame::main_program& program() { return programs::tresk1(); }
const char* const record = "r.v1a";
#elif FUZZ_KIND == 2
const frame::main_program& program() { return programs::tresk2(); }
const char* const record = "r.v2a";
#elif FUZZ_KIND == 3
const frame::main_program& program() { return programs::tresk3(); }
const char* const record = "r.v3a";
#else
// The list alone: every accepted line converts nothing.
const frame::main_program& program() {
  static const frame::main_program p = [] {
    frame::main_program q = programs::tresk1();
    q.start = []() -> std::unique_ptr<frame::file_steps> {
      return std::make_unique<frame::plain_steps>([](frame::run_context&, const frame::file_job&) {});
    };
    return q;
  }();
  return p;
}
const char* const record = nullptr;  // the input is the list itself
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepare();
  if (record != nullptr) {
    const std::string line = std::string(record) + "\n";
    fuzz::write_file("flist.txt", reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    fuzz::write_file(record, data, size);
  } else {
    fuzz::write_file("flist.txt", data, size);
  }
  fuzz::expect_known_status(program());
  return 0;
}
