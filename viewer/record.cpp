// Whether a record can be placed in time.
#include "viewer/record.h"

#include <cmath>

namespace viewer {

bool usable_dt(double dt) { return std::isfinite(dt) && dt > 0.0; }

bool timed(const motion_record& r) {
  for (const motion_component& c : r.comp)
    if (c.acc.count > 0 && !usable_dt(c.dt)) return false;
  return true;
}

}  // namespace viewer
