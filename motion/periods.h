// The periods a spectrum is computed at when the caller names none.
#pragma once

#include <array>
#include <vector>

namespace motion {

// The periods of ground-motion summaries (s): where single values are quoted.
constexpr std::array<double, 7> summary_periods{0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0};

// 100 periods evenly spaced in log from 0.01 s to 10 s with summary_periods merged in (a grid
// point within 1e-9 of one gives way to it), increasing: dense enough to show a spectrum's peak,
// about as many as flatfiles carry.
std::vector<double> default_periods();

}  // namespace motion
