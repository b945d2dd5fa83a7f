// The periods a spectrum is computed at when the caller names none.
#pragma once

#include <array>
#include <vector>

namespace motion {

// The periods of ground-motion summaries (s): where single values are quoted.
constexpr std::array<double, 7> summary_periods{0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0};

// 97 periods evenly spaced in log from 0.01 s to 10 s (32 a decade) with summary_periods merged
// in (a grid point within 1e-9 of one gives way to it), increasing: 102 in all, dense enough to
// show a spectrum's peak, about as many as flatfiles carry, and a whole number of the chain's
// groups of eight but for two lanes.
std::vector<double> default_periods();

}  // namespace motion
