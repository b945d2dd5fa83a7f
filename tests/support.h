// Test support: a recording sink, a scratch directory, and running the real programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/console.h"
#include "frame/context.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/units.h"

namespace test_support {

// Keeps what a run writes to its streams, and the run's context: each
// recorder is a run of its own. Its console window is standard error unless
// told apart; it is no terminal, and clears nothing.
class recorder final : public frame::io_sink {
 public:
  explicit recorder(std::string folder = {}) : ctx_(*this, std::move(folder)) {}
  // What a case left open is released, not written: as at any unwinding.
  ~recorder() override = default;
  recorder(const recorder&) = delete;
  recorder& operator=(const recorder&) = delete;

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  const std::string& window() const { return window_; }
  void keep_window_apart() { window_apart_ = true; }
  frame::run_context& ctx() { return ctx_; }

  void write_stdout(std::string_view bytes) override { out_.append(bytes); }
  void write_stderr(std::string_view bytes) override { err_.append(bytes); }
  void write_console_window(std::string_view bytes) override {
    (window_apart_ ? window_ : err_).append(bytes);
  }
  bool stdout_is_terminal() const override { return false; }
  bool clear_console(int*) override { return true; }

 private:
  std::string out_, err_, window_;
  bool window_apart_ = false;
  frame::run_context ctx_;  // last: it refers to the sink above
};

// Runs `body` and settles a failure it throws as the main program does: the
// console finished, every unit closed, the report written. Returns the
// failure's status, or -1 when `body` returned.
template <class Body>
int run_to_stop(recorder& rec, Body body) {
  try {
    body();
  } catch (const frame::failure& f) {
    return frame::settle(rec.ctx(), f);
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
  // A guard for runs that might not end: processor seconds, then the process is killed.
  long long cpu_seconds_limit = -1;
  // Bytes of address space the program may take (not through a launcher, which needs its own,
  // nor under AddressSanitizer, whose shadow memory needs far more).
  long long address_space_limit = -1;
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
