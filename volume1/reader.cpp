// esin1c: reads the three component blocks of a Volume-1 file.
//
// Each component block, read in this order (each part starts on a new line):
//   lines          layout    fields                        stored in
//   1..16          (A)       text header, 80 columns each   htext
//   17..20         (10I8)    integer fields 1..40           hint (34: nacl)
//   21..26         (10F8.0)  real fields 1..60              hreal (26: dt)
//   27..           (10F8.0)  nacl accelerations             facl; one line when nacl <= 0
// site: text line 2 of component 1, columns 6..9; comp: text line 13, columns 11..14.
#include "volume1/reader.h"

#include "frame/codec.h"
#include "frame/failure.h"
#include "volume1/record.h"

namespace volume1 {

namespace {
// esin1c's statements.
constexpr header_statements header_at{23, 25, 35};
constexpr int samples_at = 64;
}  // namespace

void read_headers(frame::run_context& ctx, int unit, const header_statements& at,
                  component_record& r, int i) {
  static const frame::layout text = frame::parse_layout("(A)");
  static const frame::layout integers = frame::parse_layout("(10I8)");
  static const frame::layout reals = frame::parse_layout("(10F8.0)");
  frame::read_statement(ctx, unit, at.text, text, {frame::texts(r.htext[i])});
  frame::read_statement(ctx, unit, at.integers, integers, {frame::ints(r.hint[i])});
  frame::read_statement(ctx, unit, at.reals, reals, {frame::reals(r.hreal[i])});
}

void read_samples(frame::run_context& ctx, int unit, int statement, frame::series* store,
                  std::int32_t count) {
  static const frame::layout reals = frame::parse_layout("(10F8.0)");
  frame::read_statement(ctx, unit, statement, reals, {frame::store(store, count)});
}

void esin1c(frame::run_context& ctx, int unit, component_record& r) {
  frame::routine here(ctx.calls, "_esin1c_");
  for (int i = 0; i < components; ++i) {
    read_headers(ctx, unit, header_at, r, i);
    read_samples(ctx, unit, samples_at, &r.facl[i], r.nacl(i));
    // Only values above the limit go, a NaN with them; negatives of any size stay.
    for (float& v : r.facl[i])
      if (!(v <= aclmax)) v = 0.0f;
  }
  r.take_names();
}

}  // namespace volume1
