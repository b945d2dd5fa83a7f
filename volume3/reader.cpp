// esin3a: reads one component section of a Volume-3 file.
//
// One section, each step a read statement starting on a new line:
//   step  statement  layout     values
//   1     18         (A)        text header lines 1..16, 80 columns each
//   2     20         (10I8)     integer fields 1..44 (41: ndamp, 42: nper)
//   3     27         (10F8.0)   real fields 1..60
//   4     35         (10F8.0)   damp(1..ndamp)
//   5     36         (10F8.0)   period(1..nper)
//   6     39         -          one separator line passed over
//   7     41         (8E10.0)   sacc(1..nper, j), once per damping j
//   8     44         -          separator
//   9     46         (8E10.0)   svel(1..nper, j), once per damping j
//   10    49         -          separator
//   11    51         (8E10.0)   sdsp(1..nper, j), once per damping j
//   12    54         -          separator
//   13    55         (8E10.0)   fsp(1..nper)
// A count of zero or less still takes one line; values past the tables'
// capacities are read (so the lines are used as the counts say) and dropped.
#include "volume3/reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/codec.h"
#include "frame/failure.h"
#include "volume3/record.h"

namespace volume3 {

text_record esv2a;
spectra_record esv3a;

namespace {

// Reads `count` values and keeps the first `capacity` of them in `table`.
void read_kept(int unit, int statement, const frame::layout& lay, std::int32_t count,
               float* table, int capacity) {
  static frame::series values;
  frame::read_statement(unit, statement, lay, {frame::store(&values, count)});
  std::size_t keep = std::min(values.size(), static_cast<std::size_t>(capacity));
  std::copy_n(values.begin(), keep, table);
}

void read_table(int unit, int statement, const frame::layout& lay, float (*table)[max_periods]) {
  const spectra_record& r = esv3a;
  for (std::int32_t j = 0; j < r.ndamp; ++j) {
    static float discarded[max_periods];
    float* column = j < max_dampings ? table[j] : discarded;
    read_kept(unit, statement, lay, r.nper, column, max_periods);
  }
}

}  // namespace

void esin3a(int unit) {
  static const frame::layout text = frame::parse_layout("(A)");
  static const frame::layout integers = frame::parse_layout("(10I8)");
  static const frame::layout reals = frame::parse_layout("(10F8.0)");
  static const frame::layout spectra = frame::parse_layout("(8E10.0)");
  frame::routine here("_esin3a_");
  text_record& t = esv2a;
  spectra_record& r = esv3a;

  frame::read_statement(unit, 18, text, {frame::texts(&t.htext[0][0], text_lines, text_length)});
  std::int32_t hint[44];
  float hreal[60];
  frame::read_statement(unit, 20, integers, {frame::ints(hint, 44)});
  r.ndamp = hint[40];
  r.nper = hint[41];
  frame::read_statement(unit, 27, reals, {frame::reals(hreal, 60)});
  read_kept(unit, 35, reals, r.ndamp, r.damp, max_periods);
  read_kept(unit, 36, reals, r.nper, r.period, max_periods);
  frame::skip_record(unit, 39);
  read_table(unit, 41, spectra, r.sacc);
  frame::skip_record(unit, 44);
  read_table(unit, 46, spectra, r.svel);
  frame::skip_record(unit, 49);
  read_table(unit, 51, spectra, r.sdsp);
  frame::skip_record(unit, 54);
  read_kept(unit, 55, spectra, r.nper, r.fsp, max_periods);

  std::memcpy(t.site, &t.htext[1][5], 4);
  std::memcpy(t.comp, &t.htext[12][10], 4);
}

}  // namespace volume3
