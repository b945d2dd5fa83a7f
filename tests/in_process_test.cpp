// The converters run inside a test process: the same bytes as the programs, every statement's
// list checked against its layout on the way (a mismatch throws here), and runs side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/driver.h"
#include "programs/programs.h"
#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::recorder;
using test_support::run_program;
using test_support::scratch_dir;
using test_support::write_file;

using test_support::program_path;

// Writes a generated record of `kind` ("v1a", ...) and a list naming it into `dir`; returns the
// name of the CSV file its converter writes.
std::string prepare(const std::string& dir, const std::string& kind, int samples, int seed) {
  const std::string record = "quake." + kind;
  const std::string csv = std::string("quake_") + static_cast<char>(kind[0] - 32) + kind[1] +
                          static_cast<char>(kind[2] - 32) + ".csv";
  const std::string command = "'" + program_path("generate_records") + "' " + kind + " " +
                              std::to_string(samples) + " '" + dir + "/" + record + "' --seed " +
                              std::to_string(seed) + " > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  write_file(dir + "/flist.txt", record + "\n");
  return csv;
}

struct program_row {
  const char* kind;
  const char* name;
};
const program_row converters[] = {{"v1a", "Tresk1"}, {"v2a", "Tresk2"}, {"v3a", "Tresk3"}};

TEST(in_process, each_converter_writes_what_its_program_writes) {
  for (const program_row& r : converters) {
    SCOPED_TRACE(r.name);
    scratch_dir dir;
    const std::string csv = prepare(dir.path(), r.kind, 3000, 3);
    const auto by_program = run_program(program_path(r.name), dir.path());
    ASSERT_EQ(by_program.status, 0);
    const std::string bytes = read_file(csv);
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(std::remove(csv.c_str()), 0);

    recorder rec;
    EXPECT_EQ(frame::run(*programs::by_name(r.name), rec.ctx()), 0) << rec.err();
    EXPECT_EQ(read_file(csv), bytes);
    EXPECT_EQ(rec.out(), by_program.out);
  }
}

// Two runs in one process at once, each in a folder of its own, with every
// program and a failing file among them: each gives the files, console bytes
// and status of its program, whatever the other does meanwhile.
TEST(in_process, two_runs_at_once_give_what_the_programs_give) {
  struct folder {
    std::string path;
    const program_row* program;
    std::string csv;
    test_support::run_result by_program;
    std::string bytes;
  };
  scratch_dir top;
  std::vector<folder> folders;
  for (int n = 0; n < 8; ++n) {
    const program_row& p = converters[n % 3];
    folder f{top.path() + "/f" + std::to_string(n), &p, {}, {}, {}};
    std::filesystem::create_directory(f.path);
    f.csv = f.path + "/" + prepare(f.path, p.kind, 2000 + 500 * n, n);
    if (n == 4) write_file(f.path + "/flist.txt", "quake.v2a\nmissing.v2a\n");  // fails: 12
    f.by_program = run_program(program_path(p.name), f.path);
    f.bytes = read_file(f.csv);
    ASSERT_EQ(std::remove(f.csv.c_str()), 0);
    folders.push_back(std::move(f));
  }
  for (const folder& f : folders) std::remove((f.path + "/missing.v2a").c_str());

  struct outcome {
    int status = -1;
    std::string out, err;
  };
  std::vector<outcome> got(folders.size());
  auto convert_every_other = [&](std::size_t first) {
    for (std::size_t n = first; n < folders.size(); n += 2) {
      recorder rec(folders[n].path);
      got[n].status = frame::run(*programs::by_name(folders[n].program->name), rec.ctx());
      got[n].out = rec.out();
      got[n].err = rec.err();
    }
  };
  std::thread other(convert_every_other, 1);
  convert_every_other(0);
  other.join();

  for (std::size_t n = 0; n < folders.size(); ++n) {
    SCOPED_TRACE(folders[n].path);
    EXPECT_EQ(got[n].status, folders[n].by_program.status);
    EXPECT_EQ(got[n].out, folders[n].by_program.out);
    EXPECT_EQ(got[n].err, folders[n].by_program.err);
    EXPECT_EQ(read_file(folders[n].csv), folders[n].bytes);
  }
  EXPECT_EQ(folders[4].by_program.status, 12);
}

}  // namespace
