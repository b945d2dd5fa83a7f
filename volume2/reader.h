// The reader of Volume-2 files.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"
#include "volume1/record.h"

namespace volume2 {

// Volume-2 files: listed as *.v2a, converted to <stem>_V2A.csv on units 40 and 41.
inline constexpr frame::record_kind kind{
    "v2", 2, {"V2A", "v2a"}, 50, ".v2a", "_V2A", 54, "_V2A.csv", 40, 41};

// Fills `r` from the Volume-2 file open on `unit`.
void esin2c(frame::run_context& ctx, int unit, volume1::component_record& r);

}  // namespace volume2
