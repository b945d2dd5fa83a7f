// Fuzz target: a whole run of one program on a list and a record file made of the input.
//
// Built once per target: FUZZ_KIND 1, 2 and 3 feed the input as the record file
// of that volume; 0 feeds it as the list itself.
#include <cstdint>
#include <string>

#include "frame/driver.h"
#include "tests/fuzz/fuzz_support.h"
#include "volume1/convert.h"
#include "volume2/convert.h"
#include "volume3/convert.h"

namespace {

frame::program_texts texts(const char* upper, const char* lower, int offset) {
  return {{" ", "-", "Create", "Kind", "-", " ", "Prog", "Maker", "Date", " ", "Files", " "},
          upper,
          lower,
          21 + offset,
          35 + offset,
          39 + offset,
          46 + offset,
          51 + offset};
}

// What each build of the target runs: the program, its texts, the record file's name.
#if FUZZ_KIND == 1
void (*const convert)() = volume1::convert;
const char* const upper = "V1A";
const char* const record = "r.v1a";
#elif FUZZ_KIND == 2
void (*const convert)() = volume2::convert;
const char* const upper = "V2A";
const char* const record = "r.v2a";
#elif FUZZ_KIND == 3
void (*const convert)() = volume3::convert;
const char* const upper = "V3A";
const char* const record = "r.v3a";
#else
void nothing() {}
void (*const convert)() = nothing;
const char* const upper = "V1A";
const char* const record = nullptr;  // the input is the list itself
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepare();
  static const frame::program_texts program =
      texts(upper, record != nullptr ? record + 2 : "v1a", FUZZ_KIND == 3 ? -2 : 0);
  if (record != nullptr) {
    const std::string line = std::string(record) + "\n";
    fuzz::write_file("flist.txt", reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    fuzz::write_file(record, data, size);
  } else {
    fuzz::write_file("flist.txt", data, size);
  }
  fuzz::expect_known_status(program, convert);
  return 0;
}
