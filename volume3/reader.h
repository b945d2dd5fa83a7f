// The reader of one component section of a Volume-3 file, and the facts of the Volume-3 kind.
#pragma once

#include "frame/context.h"
#include "frame/driver.h"
#include "volume3/record.h"

namespace volume3 {

// Volume-3 files: listed as *.v3a, converted to <stem>_V3A.csv on units 30 and 40.
inline constexpr frame::record_kind kind = [] {
  namespace q = frame::quantities;
  frame::record_kind k{};
  k.name = "v3";
  k.volume = 3;
  k.endings = {"V3A", "v3a"};
  k.name_length = 40;
  k.suffix = ".v3a";
  k.csv_name_length = 50;
  k.csv_suffix = "_V3A.csv";
  k.record_unit = 30;
  k.csv_unit = 40;
  k.quantities = {&q::period, &q::damping, &q::sa, &q::sv, &q::sd, &q::fourier};
  k.quantity_count = 6;
  return k;
}();

// Reads the next component section of the Volume-3 file open on `unit` into
// `t` and `s`; entries of `s` past the section's own counts stay as they were.
void esin3a(frame::run_context& ctx, int unit, text_record& t, spectra_record& s);

// The three sections of the Volume-3 file open on `unit`.
void read_spectra_file(frame::run_context& ctx, int unit, spectra_file& f);

}  // namespace volume3
