// esin2c: reads the three component blocks of a Volume-2 file.
//
// Each component block, read in this order (each part starts on a new line):
//   lines          layout    fields                        stored in
//   1..16          (A)       text header, 80 columns each   htext (line 12 of component 1: "Filtering,")
//   17..20         (10I8)    integer fields 1..40           hint (34: nacl, 35: nvel, 36: ndsp)
//   21..26         (10F8.0)  real fields 1..60              hreal (26: dt)
//   next           (10F8.0)  nacl accelerations             facl; one line when the count <= 0
//   next           (10F8.0)  nvel velocities                fvel; likewise
//   next           (10F8.0)  ndsp displacements             fdsp; likewise
// No rejection limit applies to Volume-2 values.
#include "volume2/reader.h"

#include "frame/failure.h"
#include "volume1/reader.h"
#include "volume1/record.h"

namespace volume2 {

namespace {
// esin2c's statements.
constexpr volume1::header_statements header_at{24, 26, 33};
constexpr int accelerations_at = 61;
constexpr int velocities_at = 62;
constexpr int displacements_at = 63;
}  // namespace

void esin2c(frame::run_context& ctx, int unit, volume1::component_record& r) {
  frame::routine here(ctx.calls, "_esin2c_");
  for (int i = 0; i < volume1::components; ++i) {
    volume1::read_headers(ctx, unit, header_at, r, i);
    volume1::read_samples(ctx, unit, accelerations_at, &r.facl[i], r.nacl(i));
    volume1::read_samples(ctx, unit, velocities_at, &r.fvel[i], r.nvel(i));
    volume1::read_samples(ctx, unit, displacements_at, &r.fdsp[i], r.ndsp(i));
  }
  r.take_names();
}

}  // namespace volume2
