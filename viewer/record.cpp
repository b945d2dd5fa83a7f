// The time axis of the records.
#include "viewer/record.h"

#include <cmath>

namespace viewer {

double sample_time(std::size_t j, double dt) {
  return static_cast<float>(static_cast<double>(j) * dt + first_sample_time);
}

bool usable_dt(double dt) { return std::isfinite(dt) && dt > 0.0; }

bool timed(const motion_record& r) {
  for (const motion_component& c : r.comp)
    if (c.acc.count > 0 && !usable_dt(c.dt)) return false;
  return true;
}

}  // namespace viewer
