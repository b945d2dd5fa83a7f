// Ground-motion measures of a record: peaks, Arias intensity, significant durations, CAV and CAV5
// (from motion/), and the periods a summary quotes spectra at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "viewer/decimate.h"

namespace viewer {

// Standard gravity, in the records' unit of acceleration (mm/s²).
constexpr double standard_gravity = 9806.65;
// CAV5 counts |a| from 5 cm/s² up (Kramer & Mitchell 2006), in the records' unit.
constexpr double cav5_threshold = 50.0;

// What a record's samples have been through: a Volume-1 file's are raw, with the instrument's
// offset in them; Volume-2 and -3 files are corrected.
enum class processing : std::uint8_t { raw, corrected };

// The measures of one component's accelerations (and, for Volume-2, its velocities and
// displacements). The integrals are motion::intensity's (trapezoid rule; samples that are not
// finite count as zero), in m/s; the peaks pass over samples that are not finite.
struct motion_measures {
  // Of the accelerations, velocities and displacements: the extremes and the peak (index and
  // value) that the pictures scale and ring, one pass each.
  std::array<series_stats, 3> series{};
  std::optional<double> pga;           // mm/s², the largest magnitude
  std::optional<double> pga_time;      // s, of the first sample reaching it
  std::optional<double> pgv;           // mm/s
  std::optional<double> pgd;           // mm
  std::optional<double> arias;         // m/s: pi / (2 g) times the integral of a squared
  std::optional<double> t5, t75, t95;  // s: where 5, 75 and 95 % of the Arias intensity are reached
  std::optional<double> cav;           // m/s: the integral of |a|
  std::optional<double> cav5;          // m/s: the same where |a| >= 5 cm/s²
  std::optional<double> d5_75() const;
  std::optional<double> d5_95() const;
};

// Sample j lies on the records' time axis (frame::time_of); without a usable dt (not finite, or not above zero) there are
// peaks but no integrals and no times. Of raw samples the integrals (and their times) are those
// of the accelerations less their mean (motion::mean_removed); the peaks are the samples' own.
motion_measures measure_motion(samples acc, samples vel, samples dsp, double dt,
                               processing how = processing::corrected);

// The Husid curve of evenly spaced accelerations (motion::husid), in the store's precision for
// drawing: it crosses 0.05, 0.75 and 0.95 where motion::intensity places t5, t75 and t95.
std::vector<float> husid(samples acc);

// The periods of the summary's spectral columns (Sa, PSA, RotD50), in seconds; a corrected
// record's PSA and RotD50 are computed at these alone (a spectrum and RotD at 20000 samples cost
// about a millisecond for every few periods, more than reading the record).
constexpr std::array<double, 7> summary_periods = {0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0};

// The index of the 5 % damping (0.05 as the files hold it), if the component has one.
std::optional<std::size_t> five_percent(const std::vector<float>& damping);

// The spectrum at `at` seconds, interpolated on log-log axes between the tabulated periods on
// either side (any order of periods; entries that are not positive or not finite are passed
// over); nothing outside the table.
std::optional<double> log_log_at(const std::vector<float>& period, const std::vector<float>& value,
                                 double at);

}  // namespace viewer
