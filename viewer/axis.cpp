// Nice ticks.
#include "viewer/axis.h"

#include <algorithm>
#include <cmath>

#include "viewer/text.h"

namespace viewer {

// Builds axis scales and their ticks. linear_scale picks a step of 1, 2 or 5 times a power of ten
// from the axis length and tick spacing, and labels ticks with linear_label. log_scale widens the
// range to such bounds, puts a tick at every whole multiple within each decade, and labels the
// major ones with log_label in one style for the whole axis. place maps a value to pixels; on a
// log axis it reads log_lo and log_span, which log_scale fills in. The 1e-9 tolerances keep a
// value that lands on a boundary from being lost to rounding.
double scale::place(double v, double px_lo, double px_hi) const {
  double f;
  if (log)
    f = (std::log10(v) - log_lo) / log_span;
  else
    f = (v - lo) / (hi - lo);
  return px_lo + f * (px_hi - px_lo);
}

namespace {

const char* const superscript_digits[] = {
    "\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",     "\xE2\x81\xB4",
    "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};

std::string power_of_ten(int exponent) {
  std::string s = "10";
  if (exponent < 0) s += "\xE2\x81\xBB";  // superscript minus
  std::string digits = std::to_string(std::abs(exponent));
  for (char d : digits) s += superscript_digits[d - '0'];
  return s;
}

// 1, 2 or 5 times a power of ten, the nearest to `raw`.
double nice_step(double raw) {
  // For example, raw 0.037 gives magnitude 0.01 and norm 3.7, so m is 5 and the step is 0.05. A
  // norm of 7 or more rolls over to the next decade.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  const double m = norm < 1.5 ? 1.0 : norm < 3.0 ? 2.0 : norm < 7.0 ? 5.0 : 10.0;
  return m * magnitude;
}

// The nearest 1, 2 or 5 times a power of ten at or below (down) or above v > 0.
double nice_bound(double v, bool down) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(v)));
  const double norm = v / magnitude;
  static const double steps[] = {1.0, 2.0, 5.0, 10.0};
  // Takes the largest step at or below norm. For v 370, norm is 3.7 and the result is 200; going
  // up, the result is 500. The tolerance keeps an exact 200 at 200.
  if (down) {
    double m = 1.0;
    for (double s : steps)
      if (s <= norm * (1.0 + 1e-9)) m = s;
    return m * magnitude;
  }
  for (double s : steps)
    if (s >= norm * (1.0 - 1e-9)) return s * magnitude;
  return 10.0 * magnitude;
}

}  // namespace

std::string linear_label(double value, double step) {
  // A tick within a millionth of a step of zero prints as "0", so rounding residue from k * step
  // never shows.
  if (std::fabs(value) < step * 1e-6) return "0";
  const double a = std::max(std::fabs(value), step);
  if (a >= 1e7 || step < 1e-5) {
    return with_minus_sign(printed(value, std::chars_format::general, 3));
  }
  // For a step of 0.05, log10 is -1.3 and its floor is -2, giving 2 decimals. For a step of 20, it
  // gives 0 decimals.
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  return with_minus_sign(fixed_text(value, decimals));
}

std::string log_label(double value, bool powers) {
  const double e = std::log10(value);
  const int k = static_cast<int>(std::floor(e + 1e-9));
  if (powers) {
    // For 2e5, k is 5 and m is 2, so m is written before power_of_ten(5). When m is 1, only the
    // power is written.
    const long m = std::lround(value / std::pow(10.0, k));
    return (m == 1 ? std::string() : std::to_string(m) + "\xC3\x97") + power_of_ten(k);
  }
  // For 0.002, k is -3, so the label has 3 decimals.
  return fixed_text(value, std::max(0, -k));
}

scale linear_scale(double lo, double hi, double length, double spacing) {
  scale s;
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi)) {
    // A flat or empty series still gets an axis around its one value.
    const double mid = std::isfinite(lo) ? lo : 0.0;
    // For lo = hi = 4, half is 2 and the axis runs from 2 to 6. For a zero or non-finite value,
    // the axis runs from -1 to 1.
    const double half = mid == 0.0 ? 1.0 : std::fabs(mid) * 0.5;
    lo = mid - half;
    hi = mid + half;
  }
  s.lo = lo;
  s.hi = hi;
  // Asks for at least two intervals, however short the axis.
  const double wanted = std::max(2.0, length / spacing);
  const double step = nice_step((hi - lo) / wanted);
  // For lo 0.13 and step 0.05, 2.6 rounds up to 3, so the first tick is 0.15. lo and hi themselves
  // are never rounded.
  const double first = std::ceil(lo / step - 1e-9);
  for (double k = first;; k += 1.0) {
    const double v = k * step;
    if (v > hi + step * 1e-9) break;
    s.ticks.push_back({v, true, linear_label(v, step)});
  }
  return s;
}

scale log_scale(double lo, double hi, bool exact) {
  scale s;
  s.log = true;
  if (!(lo > 0.0) || !std::isfinite(lo)) lo = 1.0;
  if (!(hi > lo) || !std::isfinite(hi)) hi = lo * 10.0;
  // Past eight decades the small end says nothing a reader could see.
  lo = std::max(lo, hi * 1e-8);
  s.lo = exact ? lo : nice_bound(lo, true);
  s.hi = exact ? hi : nice_bound(hi, false);
  // Keeps log_span above zero, since place divides by it.
  if (!(s.hi > s.lo)) s.hi = s.lo * 10.0;
  s.log_lo = std::log10(s.lo);
  s.log_span = std::log10(s.hi) - s.log_lo;
  const int first = static_cast<int>(std::floor(std::log10(s.lo) + 1e-9));
  const int last = static_cast<int>(std::ceil(std::log10(s.hi) - 1e-9));
  int decades_inside = 0;
  for (int k = first; k <= last; ++k) {
    const double v = std::pow(10.0, k);
    if (v >= s.lo * (1.0 - 1e-9) && v <= s.hi * (1.0 + 1e-9)) ++decades_inside;
  }
  // With fewer than two decades inside, 2 and 5 are labelled too. For example, 20 to 500 holds
  // only 100, so 20, 50, 100, 200 and 500 are labelled.
  const bool label_125 = decades_inside < 2;
  bool powers = false;
  for (int k = first; k <= last; ++k) {
    const double decade = std::pow(10.0, k);
    for (int m = 1; m <= 9; ++m) {
      const double v = m * decade;
      if (v < s.lo * (1.0 - 1e-9) || v > s.hi * (1.0 + 1e-9)) continue;
      const bool labelled = m == 1 || (label_125 && (m == 2 || m == 5));
      s.ticks.push_back({v, labelled, std::string()});
      if (labelled && (v < 0.001 * (1.0 - 1e-9) || v > 10000.0 * (1.0 + 1e-9))) powers = true;
    }
  }
  // Labels are made only after every tick is seen, so one tick outside 0.001 to 10000 switches the
  // whole axis to powers.
  for (tick& t : s.ticks)
    if (t.labelled) t.label = log_label(t.value, powers);
  return s;
}

}  // namespace viewer
