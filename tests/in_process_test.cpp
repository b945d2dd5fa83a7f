// The converters run inside a test process: the same bytes as the programs, and every
// statement's list checked against its layout on the way (a mismatch throws here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/driver.h"
#include "tests/support.h"
#include "volume1/convert.h"
#include "volume2/convert.h"
#include "volume3/convert.h"

namespace {

using test_support::read_file;
using test_support::recorder;
using test_support::run_program;
using test_support::scratch_dir;
using test_support::write_file;

using test_support::program_path;

frame::program_texts texts(const char* upper, const char* lower, int clear, int open_list,
                           int read_list, int call, int close_list) {
  return {{" ", "-", "Create", "Kind", "-", " ", "Prog", "Maker", "Date", " ", "Files", " "},
          upper,
          lower,
          clear,
          open_list,
          read_list,
          call,
          close_list};
}

TEST(in_process, each_converter_writes_what_its_program_writes) {
  struct row {
    const char* kind;
    const char* program;
    frame::program_texts texts;
    void (*convert)();
  };
  const row rows[] = {
      {"v1a", "Tresk1", texts("V1A", "v1a", 21, 35, 39, 46, 51), volume1::convert},
      {"v2a", "Tresk2", texts("V2A", "v2a", 21, 35, 39, 46, 51), volume2::convert},
      {"v3a", "Tresk3", texts("V3A", "v3a", 19, 33, 37, 44, 49), volume3::convert},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.program);
    scratch_dir dir;
    const std::string record = std::string("quake.") + r.kind;
    const std::string csv = std::string("quake_") + static_cast<char>(r.kind[0] - 32) + r.kind[1] +
                            static_cast<char>(r.kind[2] - 32) + ".csv";
    const std::string command = "'" + program_path("generate_records") + "' " + r.kind + " 3000 " +
                                record + " --seed 3 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    write_file("flist.txt", record + "\n");
    ASSERT_EQ(run_program(program_path(r.program), dir.path()).status, 0);
    const std::string by_program = read_file(csv);
    ASSERT_FALSE(by_program.empty());
    ASSERT_EQ(std::remove(csv.c_str()), 0);

    recorder rec;
    EXPECT_EQ(frame::run(r.texts, r.convert, rec.sink()), 0) << rec.err();
    EXPECT_EQ(read_file(csv), by_program);
  }
}

}  // namespace
