// Readers of Volume-1 files, and the header and sample parts that Volume-2 files share.
#pragma once

#include <cstdint>
#include "frame/series.h"

namespace volume1 {

// Statement numbers of the three header reads, as a reader's traceback prints them.
struct header_statements {
  int text;
  int integers;
  int reals;
};

// The 16 text lines, 40 integer and 60 real header fields of component i (from 0).
void read_headers(int unit, const header_statements& at, int i);
// One data part: `count` values ten to a line; one line passed over when count <= 0.
void read_samples(int unit, int statement, frame::series* store, std::int32_t count);

void esin1c(int unit);

}  // namespace volume1
