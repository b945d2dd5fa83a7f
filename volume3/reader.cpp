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

namespace {

// esin3a's statements, as its traceback prints them (the steps above).
namespace stmt {
constexpr int text = 18;
constexpr int integers = 20;
constexpr int reals = 27;
constexpr int dampings = 35;
constexpr int periods = 36;
constexpr int before_accelerations = 39;
constexpr int accelerations = 41;
constexpr int before_velocities = 44;
constexpr int velocities = 46;
constexpr int before_displacements = 49;
constexpr int displacements = 51;
constexpr int before_fourier = 54;
constexpr int fourier = 55;
}  // namespace stmt

// What one section's reads go through: the values of a read statement, and the
// rows of dampings past the table's capacity, read and dropped.
struct section_reads {
  frame::series values;
  float discarded[max_periods];
};

// Reads `count` values and keeps as many of them as `table` holds.
template <std::size_t N>
void read_kept(frame::run_context& ctx, int unit, int statement, const frame::layout& lay,
               std::int32_t count, frame::series& values, float (&table)[N]) {
  frame::read_statement(ctx, unit, statement, lay, {frame::store(&values, count)});
  std::copy_n(values.begin(), std::min(values.size(), N), table);
}

void read_table(frame::run_context& ctx, int unit, int statement, const frame::layout& lay,
                const spectra_record& s, section_reads& reads,
                float (&table)[max_dampings][max_periods]) {
  for (std::int32_t j = 0; j < s.ndamp; ++j)
    read_kept(ctx, unit, statement, lay, s.nper, reads.values,
              j < max_dampings ? table[j] : reads.discarded);
}

}  // namespace

void esin3a(frame::run_context& ctx, int unit, text_record& t, spectra_record& r) {
  static const frame::layout text = frame::parse_layout("(A)");
  static const frame::layout integers = frame::parse_layout("(10I8)");
  static const frame::layout reals = frame::parse_layout("(10F8.0)");
  static const frame::layout table = frame::parse_layout("(8E10.0)");
  frame::routine here(ctx.calls, "_esin3a_");
  section_reads reads{frame::series(frame::block_allocator<float>(&ctx.blocks)), {}};

  frame::read_statement(ctx, unit, stmt::text, text, {frame::texts(t.htext)});
  frame::read_statement(ctx, unit, stmt::integers, integers, {frame::ints(t.hint)});
  r.ndamp = t.hint[40];
  r.nper = t.hint[41];
  frame::read_statement(ctx, unit, stmt::reals, reals, {frame::reals(t.hreal)});
  read_kept(ctx, unit, stmt::dampings, reals, r.ndamp, reads.values, r.damp);
  read_kept(ctx, unit, stmt::periods, reals, r.nper, reads.values, r.period);
  frame::skip_record(ctx, unit, stmt::before_accelerations);
  read_table(ctx, unit, stmt::accelerations, table, r, reads, r.sacc);
  frame::skip_record(ctx, unit, stmt::before_velocities);
  read_table(ctx, unit, stmt::velocities, table, r, reads, r.svel);
  frame::skip_record(ctx, unit, stmt::before_displacements);
  read_table(ctx, unit, stmt::displacements, table, r, reads, r.sdsp);
  frame::skip_record(ctx, unit, stmt::before_fourier);
  read_kept(ctx, unit, stmt::fourier, table, r.nper, reads.values, r.fsp);

  std::memcpy(t.site, &t.htext[1][5], 4);
  std::memcpy(t.comp, &t.htext[12][10], 4);
}

void read_spectra_file(frame::run_context& ctx, int unit, spectra_file& f) {
  for (int i = 0; i < 3; ++i) esin3a(ctx, unit, f.esv2a[i], f.esv3a[i]);
}

}  // namespace volume3
