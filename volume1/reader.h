// Readers of Volume-1 files, and the header and sample parts that Volume-2 files share.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/driver.h"
#include "frame/series.h"
#include "volume1/record.h"

namespace volume1 {

// Volume-1 files: listed as *.v1a, converted to <stem>_V1A.csv on units 40 and 41.
inline constexpr frame::record_kind kind = [] {
  namespace q = frame::quantities;
  frame::record_kind k{};
  k.name = "v1";
  k.volume = 1;
  k.endings = {"V1A", "v1a"};
  k.name_length = 40;
  k.suffix = ".v1a";
  k.csv_name_length = 50;
  k.csv_suffix = "_V1A.csv";
  k.record_unit = 40;
  k.csv_unit = 41;
  k.quantities = {&q::time, &q::acceleration};
  k.quantity_count = 2;
  return k;
}();

// Statement numbers of the three header reads, as a reader's traceback prints them.
struct header_statements {
  int text;
  int integers;
  int reals;
};

// The 16 text lines, 40 integer and 60 real header fields of component i (from 0).
void read_headers(frame::run_context& ctx, int unit, const header_statements& at,
                  component_record& r, int i);
// One data part: `count` values ten to a line; one line passed over when count <= 0.
void read_samples(frame::run_context& ctx, int unit, int statement, frame::series* store,
                  std::int32_t count);

// Fills `r` from the Volume-1 file open on `unit`.
void esin1c(frame::run_context& ctx, int unit, component_record& r);

}  // namespace volume1
