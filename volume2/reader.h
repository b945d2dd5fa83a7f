// The reader of Volume-2 files.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"
#include "volume1/record.h"

namespace volume2 {

// Volume-2 files: listed as *.v2a, converted to <stem>_V2A.csv on units 40 and 41.
inline constexpr frame::record_kind kind = [] {
  namespace q = frame::quantities;
  frame::record_kind k{};
  k.name = "v2";
  k.volume = 2;
  k.endings = {"V2A", "v2a"};
  k.name_length = 50;
  k.suffix = ".v2a";
  k.csv_name_length = 54;
  k.csv_suffix = "_V2A.csv";
  k.record_unit = 40;
  k.csv_unit = 41;
  k.quantities = {&q::time, &q::acceleration, &q::velocity, &q::displacement};
  k.quantity_count = 4;
  return k;
}();

// Fills `r` from the Volume-2 file open on `unit`.
void esin2c(frame::run_context& ctx, int unit, volume1::component_record& r);

}  // namespace volume2
