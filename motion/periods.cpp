// The default period set.
#include "motion/periods.h"

#include <algorithm>
#include <cmath>

namespace motion {

std::vector<double> default_periods() {
  std::vector<double> out(summary_periods.begin(), summary_periods.end());
  constexpr int grid = 100;
  for (int k = 0; k < grid; ++k) {
    const double p = 0.01 * std::pow(1000.0, static_cast<double>(k) / (grid - 1));
    const bool named = std::any_of(summary_periods.begin(), summary_periods.end(),
                                   [&](double s) { return std::fabs(p - s) <= 1e-9 * s; });
    if (!named) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace motion
