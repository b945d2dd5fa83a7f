// Fuzz target: a whole run of one program on a list and a record file made of the input.
//
// Built once per target: FUZZ_KIND 1, 2 and 3 feed the input as the record file
// of that volume; 0 feeds it as the list itself.
#include <cstdint>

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

void nothing() {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepare();
  static const frame::program_texts v1 = texts("V1A", "v1a", 0);
  static const frame::program_texts v2 = texts("V2A", "v2a", 0);
  static const frame::program_texts v3 = texts("V3A", "v3a", -2);
  auto list = [](const char* line) {
    fuzz::write_file("flist.txt", reinterpret_cast<const std::uint8_t*>(line), 6);
  };
#if FUZZ_KIND == 1
  list("r.v1a\n");
  fuzz::write_file("r.v1a", data, size);
  fuzz::expect_known_status(v1, volume1::convert);
#elif FUZZ_KIND == 2
  list("r.v2a\n");
  fuzz::write_file("r.v2a", data, size);
  fuzz::expect_known_status(v2, volume2::convert);
#elif FUZZ_KIND == 3
  list("r.v3a\n");
  fuzz::write_file("r.v3a", data, size);
  fuzz::expect_known_status(v3, volume3::convert);
#else
  (void)list;
  (void)v2;
  (void)v3;
  fuzz::write_file("flist.txt", data, size);
  fuzz::expect_known_status(v1, nothing);
#endif
  return 0;
}
