// Arias intensity, Husid times, CAV and CAV5 by the trapezoid rule.
#include "motion/intensity.h"

#include <cmath>

#include "motion/check.h"

namespace motion {

std::optional<double> intensity_values::d5_75() const {
  if (!t5 || !t75) return std::nullopt;
  return *t75 - *t5;
}

std::optional<double> intensity_values::d5_95() const {
  if (!t5 || !t95) return std::nullopt;
  return *t95 - *t5;
}

namespace {

constexpr double pi = 3.14159265358979323846;

template <class T>
intensity_values integrate(const T* a, std::size_t count, double dt, double g, double threshold) {
  intensity_values m;
  if (count < 2) return m;
  auto at = [&](std::size_t j) { return finite_or_zero(static_cast<double>(a[j])); };
  auto above = [&](double v) { return std::fabs(v) >= threshold ? std::fabs(v) : 0.0; };
  double squares = 0.0, magnitudes = 0.0, strong = 0.0;
  double prev = at(0);
  for (std::size_t j = 1; j < count; ++j) {
    const double v = at(j);
    squares += 0.5 * (prev * prev + v * v) * dt;
    magnitudes += 0.5 * (std::fabs(prev) + std::fabs(v)) * dt;
    strong += 0.5 * (above(prev) + above(v)) * dt;
    prev = v;
  }
  m.arias = pi / (2.0 * g) * squares;
  m.cav = magnitudes;
  m.cav5 = strong;
  // No shaking, or so much that the sum overflowed: no share of it can be placed in time.
  if (!(squares > 0.0 && std::isfinite(squares))) return m;

  // The Husid curve again, step by step rather than kept, so a long record costs no memory:
  // each share is reached within the first interval that carries the running sum to it.
  const double share[3] = {0.05, 0.75, 0.95};
  std::optional<double>* time[3] = {&m.t5, &m.t75, &m.t95};
  std::size_t next = 0;
  double sum = 0.0;
  prev = at(0);
  for (std::size_t j = 1; j < count && next < 3; ++j) {
    const double v = at(j);
    const double after = sum + 0.5 * (prev * prev + v * v) * dt;
    while (next < 3 && after >= share[next] * squares && after > sum) {
      const double f = (share[next] * squares - sum) / (after - sum);
      *time[next] = (static_cast<double>(j - 1) + f) * dt;
      ++next;
    }
    sum = after;
    prev = v;
  }
  // Rounding can leave the last share a hair above the sum of the steps: it lies at the end.
  for (; next < 3; ++next) *time[next] = static_cast<double>(count - 1) * dt;
  return m;
}

}  // namespace

intensity_values intensity(samples acceleration, double dt, double g, double cav_threshold) {
  require(check_dt(dt));
  if (!(std::isfinite(g) && g > 0.0))
    throw input_error("g must be a finite number above 0, in the unit of the samples, not " +
                      shown(g));
  if (!(std::isfinite(cav_threshold) && cav_threshold >= 0.0))
    throw input_error("the CAV threshold must be a finite number from 0 up, not " +
                      shown(cav_threshold));
  return acceleration.visit(
      [&](const auto* a) { return integrate(a, acceleration.size(), dt, g, cav_threshold); });
}

std::vector<double> husid(samples acceleration) {
  const std::size_t n = acceleration.size();
  if (n < 2) return {};
  std::vector<double> running(n, 0.0);
  acceleration.visit([&](const auto* a) {
    double prev = finite_or_zero(static_cast<double>(a[0]));
    for (std::size_t j = 1; j < n; ++j) {
      const double v = finite_or_zero(static_cast<double>(a[j]));
      running[j] = running[j - 1] + 0.5 * (prev * prev + v * v);
      prev = v;
    }
  });
  const double whole = running.back();
  if (!(whole > 0.0 && std::isfinite(whole))) return {};
  for (double& r : running) r /= whole;
  return running;
}

std::vector<double> mean_removed(samples acceleration) {
  const std::size_t n = acceleration.size();
  std::vector<double> out(n);
  double sum = 0.0;
  std::size_t finite = 0;
  for (std::size_t j = 0; j < n; ++j) {
    out[j] = acceleration[j];
    if (std::isfinite(out[j])) {
      sum += out[j];
      ++finite;
    }
  }
  if (finite == 0) return out;
  const double mean = sum / static_cast<double>(finite);
  for (double& v : out) v -= mean;
  return out;
}

}  // namespace motion
