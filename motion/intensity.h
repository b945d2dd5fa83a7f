// Integral measures of one acceleration series: Arias intensity, significant durations (D5-75,
// D5-95) and cumulative absolute velocity (CAV, CAV5).
#pragma once

#include <optional>
#include <vector>

#include "motion/samples.h"

namespace motion {

// Integrals by the trapezoid rule over the samples, as the viewer's measures take them; samples
// that are not finite count as zero. With accelerations in mm/s² and g = 9806.65 (mm/s²), Arias,
// CAV and CAV5 come out in mm/s.
struct intensity_values {
  double arias = 0.0;  // pi / (2 g) times the integral of a^2 (Arias 1970)
  double cav = 0.0;    // the integral of |a| (EPRI 1988)
  // The integral of |a| where |a| >= the threshold (Kramer & Mitchell 2006), sample by sample:
  // the trapezoid rule over the series with every sample below the threshold taken as zero. A
  // trapezoid from a sample below the threshold to one at or above it thus counts half the
  // latter's |a| dt, not the exact area above the crossing; with a threshold of 0 it is CAV.
  double cav5 = 0.0;
  // Seconds after the first sample at which the running Arias integral (the Husid curve)
  // reaches 5, 75 and 95 % of its total, linear within a sample interval (Trifunac & Brady 1975;
  // Kempton & Stewart 2006 for D5-75). None when the total is zero (or overflows a double).
  std::optional<double> t5, t75, t95;

  std::optional<double> d5_75() const;
  std::optional<double> d5_95() const;
};

// dt finite above 0, g finite above 0 in the unit of the samples, cav_threshold finite and not
// negative in that unit (50 for CAV5 of records in mm/s², 5 cm/s²); input_error otherwise.
intensity_values intensity(samples acceleration, double dt, double g, double cav_threshold);

// The Husid curve: the running Arias integral at each sample (the trapezoid rule, as intensity()
// takes it) over its total, from 0 at the first sample to 1 at the last. Empty where there is no
// total to share (fewer than 2 samples, no shaking, or a sum beyond double precision).
std::vector<double> husid(samples acceleration);

// The series less the mean of its finite samples, as double. A raw record still holds its
// instrument's offset, which would count in every integral as shaking; taking the mean off is the
// least processing that makes its integrals mean something, and no more than that. Samples that
// are not finite stay as they are (and count as zero in the integrals).
std::vector<double> mean_removed(samples acceleration);

}  // namespace motion
