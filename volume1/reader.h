// Readers of Volume-1 files, and the header and sample parts that Volume-2 files share.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/series.h"

namespace volume1 {

// Statement numbers of the three header reads, as a reader's traceback prints them.
struct header_statements {
  int text;
  int integers;
  int reals;
};

// The 16 text lines, 40 integer and 60 real header fields of component i (from 0).
void read_headers(frame::run_context& ctx, int unit, const header_statements& at, int i);
// One data part: `count` values ten to a line; one line passed over when count <= 0.
void read_samples(frame::run_context& ctx, int unit, int statement, frame::series* store,
                  std::int32_t count);

// Fills the run's esv2c from the Volume-1 file open on `unit`.
void esin1c(frame::run_context& ctx, int unit);

}  // namespace volume1
