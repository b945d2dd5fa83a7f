// The default period set.
#include "motion/periods.h"

#include <algorithm>
#include <cmath>

#include "motion/elementary.h"

namespace motion {

std::vector<double> default_periods() {
  std::vector<double> out(summary_periods.begin(), summary_periods.end());
  constexpr int grid = 97;
  for (int k = 0; k < grid; ++k) {
    // Both ends exact; between, 10^(3 k / 96) by our own exp, the same on every build.
    const double p =
        k == 0 ? 0.01
        : k == grid - 1
            ? 10.0
            : 0.01 * elementary::exp(3.0 * elementary::ln10 * static_cast<double>(k) / (grid - 1));
    const bool named = std::any_of(summary_periods.begin(), summary_periods.end(),
                                   [&](double s) { return std::fabs(p - s) <= 1e-9 * s; });
    if (!named) out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace motion
