// The reader of one component section of a Volume-3 file, and the facts of the Volume-3 kind.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"
#include "volume3/record.h"

namespace volume3 {

// Volume-3 files: listed as *.v3a, converted to <stem>_V3A.csv on units 30 and 40.
inline constexpr frame::record_kind kind{
    "v3", 3, {"V3A", "v3a"}, 40, ".v3a", "_V3A", 50, "_V3A.csv", 30, 40};

// Reads the next component section of the Volume-3 file open on `unit` into
// `t` and `s`; entries of `s` past the section's own counts stay as they were.
void esin3a(frame::run_context& ctx, int unit, text_record& t, spectra_record& s);

// The three sections of the Volume-3 file open on `unit`.
void read_spectra_file(frame::run_context& ctx, int unit, spectra_file& f);

}  // namespace volume3
