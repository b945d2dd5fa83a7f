// Fuzz support: a sink that keeps nothing, and a run whose every end must be a known status.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "frame/console.h"
#include "frame/driver.h"

namespace fuzz {

inline void discard(std::string_view) {}
inline bool no_terminal() { return false; }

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

// Runs one program; every run must end with a status of the catalogue.
inline void expect_known_status(const frame::program_texts& texts, void (*convert)()) {
  const int status = frame::run(texts, convert, {discard, discard, discard, no_terminal});
  if (status != 0 && status != 4 && status != 8 && status != 12 && status != 16) std::abort();
}

}  // namespace fuzz
