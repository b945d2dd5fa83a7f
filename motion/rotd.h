// RotD50, RotD100 and other percentiles over rotation angles of two horizontal components
// (Boore 2010), for the response spectrum (PSA) and for the series themselves (PGA, PGV).
#pragma once

#include <cstddef>
#include <vector>

#include "motion/samples.h"

namespace motion {

// Angles 0, 1, ..., 179 degrees: the series rotated by theta is h1 cos(theta) + h2 sin(theta);
// 180 to 359 degrees only change its sign.
constexpr std::size_t rotd_angles = 180;

// The percentile rule: the values sorted, the p-th percentile is read at position
// p / 100 * (n - 1) (counting from 0) and interpolated linearly between the two values either
// side. Of the 180 angles' peaks, RotD50 is thus the mean of the 90th and 91st smallest, RotD0
// the smallest and RotD100 the largest. (numpy.percentile's default rule.)
double percentile(std::vector<double> values, double p);

// PSA at each period and each percentile: omega^2 times the percentile over the 180 angles of
// the peak |u1 cos(theta) + u2 sin(theta)|, u1 and u2 the relative displacements of the same
// oscillator driven by h1 and h2 (computed once each, then rotated; the rotation of the
// responses is the response of the rotated input). Peaks between samples count as in
// spectrum(): the same points between samples, bound and starting at rest.
struct rotd_values {
  std::vector<double> periods;           // s, as asked
  std::vector<double> percentiles;       // as asked
  std::vector<std::vector<double>> psa;  // [percentile][period], unit of h1 and h2
  // Each component's own PSA at the periods: the peaks at 0 and 90 degrees, where the rotation
  // is exact. They are spectrum()'s psa of h1 and h2, from the same points, at no extra cost.
  std::vector<double> psa1, psa2;
};

// h1 and h2 of the same length (input_error otherwise, and for dt, periods, damping or
// percentiles out of range); samples that are not finite count as zero.
rotd_values rotd(samples h1, samples h2, double dt, samples periods, double damping,
                 samples percentiles);

// The percentiles over the 180 angles of the peak |h1 cos(theta) + h2 sin(theta)| over the
// samples themselves: RotD50 of PGA from accelerations, of PGV from velocities. Same rules of
// input as rotd().
std::vector<double> rotd_peak(samples h1, samples h2, samples percentiles);

}  // namespace motion
