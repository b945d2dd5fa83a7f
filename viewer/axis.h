// Axis scales and their ticks: linear for time and motion, logarithmic for spectra.
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct tick {
  double value;
  bool labelled;      // major ticks carry a label and a grid line
  std::string label;  // with the typographic minus sign
};

struct scale {
  double lo = 0.0, hi = 1.0;  // the values at the two ends of the axis
  bool log = false;
  double log_lo = 0.0, log_span = 1.0;  // log10(lo) and log10(hi / lo), for a log axis
  std::vector<tick> ticks;

  // Where `v` falls between the pixel positions of lo and hi; outside values
  // fall outside, not clamped.
  double place(double v, double px_lo, double px_hi) const;
};

// Ticks at 1, 2 or 5 times a power of ten, about one per `spacing` of
// `length` (both in pixels) between lo and hi; the ends stay where given.
scale linear_scale(double lo, double hi, double length, double spacing);

// From lo to hi (both positive), widened to the next 1, 2 or 5 times a power
// of ten unless `exact`; labelled ticks at the decades, or at 1, 2 and 5 when
// the axis holds fewer than two decades, unlabelled ones at the other whole
// multiples. All labels of one axis are in one style: plain decimals while
// every one lies from 0.001 to 10000, else powers of ten.
scale log_scale(double lo, double hi, bool exact = false);

// The label of a linear tick at `value` on a scale whose step is `step`.
std::string linear_label(double value, double step);
// The label of a tick at `value` on a log scale: plain decimals, or a power of
// ten with a raised exponent ("2×10⁵" between decades).
std::string log_label(double value, bool powers);

}  // namespace viewer
