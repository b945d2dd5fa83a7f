// Fuzz support: a sink that keeps nothing and turns every stop into an exception.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frame/codec.h"
#include "frame/failure.h"
#include "frame/units.h"

namespace fuzz {

struct stopped {
  int status;
};

inline void discard(std::string_view) {}
inline void stop(int status) { throw stopped{status}; }

// Moves into a private scratch directory once and installs the sink.
inline void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  char pattern[] = "/tmp/tresk-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
  frame::install_sink({discard, discard, stop});
}

inline void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

// Runs one program body; every end must be a stop with a known status.
template <class Body>
void expect_stop(Body body) {
  frame::console_reset();
  try {
    body();
  } catch (const stopped& s) {
    if (s.status != 0 && s.status != 4 && s.status != 8 && s.status != 12 && s.status != 16)
      std::abort();
    frame::close_all_units();
    return;
  }
  std::abort();  // the programs never return without a stop
}

}  // namespace fuzz
