// RotD00, RotD50, RotD100 and other percentiles over rotation angles of two horizontal
// components (Boore 2010), for the response spectrum (PSA) and for the series themselves (PGA,
// PGV).
#pragma once

#include <cstddef>
#include <vector>

#include "motion/oscillator.h"
#include "motion/samples.h"

namespace motion {

// Angles 0, 1, ..., 179 degrees: the series rotated by theta is h1 cos(theta) + h2 sin(theta);
// 180 to 359 degrees only change its sign.
constexpr std::size_t rotd_angles = 180;

// The percentile rule: the values sorted, the p-th percentile is read at position
// p / 100 * (n - 1) (counting from 0) and interpolated linearly between the two values either
// side. Of the 180 angles' peaks, RotD50 is thus the mean of the 90th and 91st smallest, RotD00
// the smallest and RotD100 the largest. (numpy.percentile's default rule.)
double percentile(std::vector<double> values, double p);

// The largest relative error of a RotD peak between samples: the trajectory is sampled inside
// each interval finely enough that its chords stray from it by no more than this fraction of the
// smallest peak over the angles, or of rotd_least_share of the largest where the smallest is
// below that share. So every angle whose peak is at least 1/320 of the largest is found within
// 0.05 %, and the smallest peaks of a pair moving nearly along one line (RotD00 near 0) within
// 5e-4 / 320 of the largest.
constexpr double rotd_tolerance = 5e-4;
constexpr double rotd_least_share = 1.0 / 320.0;

// PSA at each period and each percentile: omega^2 times the percentile over the 180 angles of
// the peak |u1 cos(theta) + u2 sin(theta)|, u1 and u2 the relative displacements of the same
// oscillator driven by h1 and h2 (computed once each, then rotated; the rotation of the
// responses is the response of the rotated input). The peak at every angle is the support
// function of the convex hull of the trajectory (u1, u2) and its mirror image, so it is read off
// the hull's vertices. The trajectory holds the samples' points, the free motion after the end
// (when after_end: the rule of spectrum()), points inside the intervals where the pair's
// amplitude bound could still pass the smallest peak (within rotd_tolerance), and the exact
// peaks of each component, so that angles 0 and 90 are each component's Sd exactly.
struct rotd_values {
  std::vector<double> periods;           // s, as asked
  std::vector<double> percentiles;       // as asked
  std::vector<std::vector<double>> psa;  // [percentile][period], unit of h1 and h2
  // The angle of RotD100 at each period: degrees from h1 toward h2, 0 to 179, the first of the
  // 180 where the peak is largest.
  std::vector<double> rotd100_angle;
  // Each component's own PSA at the periods: the peaks at 0 and 90 degrees, where the rotation
  // is exact. They are spectrum()'s psa of h1 and h2, bit for bit.
  std::vector<double> psa1, psa2;
  // Each component's whole spectrum from the same responses, as spectrum() gives it.
  spectrum_values spectrum1, spectrum2;
};

// h1 and h2 of the same length (input_error otherwise, and for dt, periods, damping or
// percentiles out of range); samples that are not finite count as zero.
rotd_values rotd(samples h1, samples h2, double dt, samples periods, double damping,
                 samples percentiles, bool after_end = true);

// The percentiles over the 180 angles of the peak |h1 cos(theta) + h2 sin(theta)| over the
// samples themselves: RotD50 of PGA from accelerations, of PGV from velocities. Same rules of
// input as rotd().
std::vector<double> rotd_peak(samples h1, samples h2, samples percentiles);

}  // namespace motion
