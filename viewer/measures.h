// Ground-motion measures of a record: peaks, Arias intensity, significant duration, CAV, and the
// 5 % acceleration spectrum at the periods a summary quotes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "viewer/decimate.h"

namespace viewer {

// Standard gravity, in the records' unit of acceleration (mm/s²).
constexpr double standard_gravity = 9806.65;

// The measures of one component's accelerations (and, for Volume-2, its velocities and
// displacements). Integrals use the trapezoid rule over the samples; samples that are not finite
// count as zero there and are passed over by the peaks.
struct motion_measures {
  std::optional<double> pga;       // mm/s², the largest magnitude
  std::optional<double> pga_time;  // s, of the first sample reaching it
  std::optional<double> pgv;       // mm/s
  std::optional<double> pgd;       // mm
  std::optional<double> arias;     // m/s: pi / (2 g) times the integral of a squared
  std::optional<double> t5, t95;   // s: where 5 % and 95 % of the Arias intensity are reached
  std::optional<double> cav;       // m/s: the integral of |a|
  std::optional<double> d5_95() const;
};

// Sample j lies at t0 + j * dt; without a usable dt (not finite, or not above zero) there are
// peaks but no integrals and no times.
motion_measures measure_motion(samples acc, samples vel, samples dsp, double t0, double dt);

// The periods of the summary's Sa columns, in seconds.
constexpr std::array<double, 7> summary_periods = {0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0};

// The index of the 5 % damping (0.05 as the files hold it), if the component has one.
std::optional<std::size_t> five_percent(const std::vector<float>& damping);

// The spectrum at `at` seconds, interpolated on log-log axes between the tabulated periods on
// either side (any order of periods; entries that are not positive or not finite are passed
// over); nothing outside the table.
std::optional<double> log_log_at(const std::vector<float>& period, const std::vector<float>& value,
                                 double at);

}  // namespace viewer
