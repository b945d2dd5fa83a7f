// Checks of the inputs of the ground-motion functions.
#include "motion/check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace motion {

// Tries 1 to 17 significant digits and keeps the first text that strtod reads back as exactly v;
// 17 digits always suffice for a double. For 0.1, one digit gives "0.1", which reads back equal,
// so the loop stops at once. For -0.0 it gives "-0".
std::string shown(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char text[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

namespace {

// Builds the "<name>[k]" part of a sentence.
std::string entry(const char* name, std::size_t k) {
  return std::string(name) + "[" + std::to_string(k) + "]";
}

// The first entry of `values` that `fine` refuses, as "<name>[k] <rule>, not <value>".
template <class Fine>
std::optional<std::string> first_refused(const char* name, samples values, const char* rule,
                                         Fine fine) {
  // An empty series is refused before any entry is looked at, with its own sentence.
  if (values.empty()) return std::string(name) + " is empty: give at least one value";
  for (std::size_t k = 0; k < values.size(); ++k)
    if (!fine(values[k])) return entry(name, k) + " " + rule + ", not " + shown(values[k]);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_dt(double dt) {
  // NaN and both infinities fail isfinite, and 0 fails dt > 0, so all of these are refused.
  if (std::isfinite(dt) && dt > 0.0) return std::nullopt;
  return "dt must be a finite number above 0, not " + shown(dt);
}

std::optional<std::string> check_damping(double damping) {
  // NaN fails both comparisons and is refused; 1 itself is refused, and 0 is accepted.
  if (damping >= 0.0 && damping < 1.0) return std::nullopt;
  return "damping must be a ratio from 0 up to but not including 1 (0.05 for 5 %), not " +
         shown(damping);
}

std::optional<std::string> check_periods(samples periods) {
  return first_refused("periods", periods, "must be a finite number of seconds above 0",
                       [](double t) { return std::isfinite(t) && t > 0.0; });
}

std::optional<std::string> check_percentiles(samples percentiles) {
  // Both ends, 0 and 100, are accepted; NaN fails both comparisons and is refused.
  return first_refused("percentiles", percentiles, "must be a number from 0 to 100",
                       [](double p) { return p >= 0.0 && p <= 100.0; });
}

std::optional<std::string> check_series(const char* name, samples values) {
  return first_refused(name, values, "must be a finite number",
                       [](double v) { return std::isfinite(v); });
}

std::optional<std::string> check_pair(samples h1, samples h2) {
  // Each series is checked before the lengths. An empty or non-finite h1 is therefore reported
  // ahead of a length mismatch.
  if (auto f = check_series("h1", h1)) return f;
  if (auto f = check_series("h2", h2)) return f;
  if (h1.size() != h2.size())
    return "h1 and h2 must have the same length, not " + std::to_string(h1.size()) + " and " +
           std::to_string(h2.size());
  return std::nullopt;
}

std::optional<std::string> check_spectrum_input(samples acceleration, double dt, samples periods,
                                                double damping) {
  // The checks run in argument order and stop at the first fault, so only one sentence comes back
  // even when several inputs are wrong.
  if (auto f = check_series("acceleration", acceleration)) return f;
  if (auto f = check_dt(dt)) return f;
  if (auto f = check_periods(periods)) return f;
  return check_damping(damping);
}

std::optional<std::string> check_rotd_input(samples h1, samples h2, double dt, samples periods,
                                            double damping, samples percentiles) {
  if (auto f = check_pair(h1, h2)) return f;
  if (auto f = check_dt(dt)) return f;
  if (auto f = check_periods(periods)) return f;
  if (auto f = check_damping(damping)) return f;
  return check_percentiles(percentiles);
}

std::optional<std::string> check_peak_input(samples h1, samples h2, samples percentiles) {
  if (auto f = check_pair(h1, h2)) return f;
  return check_percentiles(percentiles);
}

std::string beyond_double(double period) {
  // The period is named in the same shortest form as in the other sentences.
  return "the response at period " + shown(period) +
         " s does not fit in double precision: the samples, dt or period are of an extreme size";
}

void require(const std::optional<std::string>& fault) {
  // Nothing happens when fault is empty. Otherwise the sentence becomes the exception's message.
  if (fault) throw input_error(*fault);
}

}  // namespace motion
