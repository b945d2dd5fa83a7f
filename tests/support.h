// Test support: a recording sink, a scratch directory, and running the real programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/console.h"
#include "frame/failure.h"
#include "frame/units.h"

namespace test_support {

// Keeps what a run writes to its streams; closes what a case left open.
class recorder {
 public:
  recorder();
  ~recorder();
  const std::string& out() const;
  const std::string& err() const;
  // The sink to give frame::run; the memory failure's console window is standard error.
  frame::io_sink sink() const;
  void keep_err(std::string_view bytes);
};

// Runs `body` and handles a failure it throws as the main program does: every
// unit closed, the report kept as standard error. Returns the failure's
// status, or -1 when `body` returned.
template <class Body>
int run_to_stop(recorder& rec, Body body) {
  try {
    body();
  } catch (const frame::failure& f) {
    frame::close_all_units();
    rec.keep_err(f.report());
    return f.status();
  }
  return -1;
}

// A fresh directory that is the current directory for the fixture's lifetime.
class scratch_dir {
 public:
  scratch_dir();
  ~scratch_dir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

void write_file(const std::string& name, std::string_view bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

struct run_result {
  int status;  // exit status; 128 + signal when killed
  std::string out;
  std::string err;
  long max_rss_kb;  // peak resident memory of the child
};
struct run_options {
  long long file_size_limit = -1;  // bytes a file may grow to; writes past it fail
  // Changes to the program's environment: "NAME=VALUE" sets, "-NAME" removes.
  std::vector<std::string> environment;
  std::vector<std::string> arguments;  // given to the program after its name
};
// Runs a program in `dir` with standard input closed and both streams captured.
// With TRESK_LAUNCHER set (such as wine), the same program built for another
// platform runs instead, through the launcher: ".../Tresk1" becomes
// "$TRESK_EXE_DIR/Tresk1.exe".
run_result run_program(const std::string& program, const std::string& dir,
                       const run_options& options = {});

// Whether run_program runs the other platform's build through a launcher.
bool launched();
// With a launcher: the folder of the .exe files and of the Windows test helpers.
std::string exe_dir();
// Whether the launched programs are 32-bit x86 ones (by their PE header).
bool launched_32_bit();
// A path of this file system as a launched Windows program names it.
std::string windows_path(const std::string& path);

// Where the build put a program of the project: Tresk1, Tresk2, Tresk3, Treskview,
// generate_records.
std::string program_path(std::string_view name);

}  // namespace test_support
