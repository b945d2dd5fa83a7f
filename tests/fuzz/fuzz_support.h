// Fuzz support: a sink that keeps nothing, and a run whose every end must be a known status.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "frame/console.h"
#include "frame/driver.h"

namespace fuzz {

// Keeps nothing; no terminal, nothing to clear.
class discard final : public frame::io_sink {
 public:
  void write_stdout(std::string_view) override {}
  void write_stderr(std::string_view) override {}
  void write_console_window(std::string_view) override {}
  bool stdout_is_terminal() const override { return false; }
  bool clear_console(int*) override { return true; }
};

// Moves into a private scratch directory once.
inline void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  char pattern[] = "/tmp/tresk-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
}

inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Runs one program in a run of its own (nothing carries over from the last
// input); every run must end with a status of the catalogue.
inline void expect_known_status(const frame::main_program& p) {
  discard sink;
  const int status = frame::run(p, sink);
  if (status != 0 && status != 4 && status != 8 && status != 12 && status != 16) std::abort();
}

}  // namespace fuzz
