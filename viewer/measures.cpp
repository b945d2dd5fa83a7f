// Ground-motion measures.
#include "viewer/measures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace viewer {

namespace {

constexpr double pi = 3.14159265358979323846;

double finite_or_zero(float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; }

std::optional<double> largest_magnitude(samples s) {
  const peak p = find_peak(s);
  if (!p.found) return std::nullopt;
  return std::fabs(static_cast<double>(p.value));
}

double a_at(samples s, std::size_t j) { return finite_or_zero(s.data[j]); }

// The trapezoid integral of a² from the first sample to sample j, step by step: the pass that
// finds where it reaches a share of the total goes over the samples again instead of keeping
// every running value, so a long record costs no memory here.
struct share_finder {
  samples s;
  double t0, dt;
  double time_of(double wanted) const {
    double sum = 0.0, prev = a_at(s, 0);
    for (std::size_t j = 1; j < s.count; ++j) {
      const double a = a_at(s, j);
      const double next = sum + 0.5 * (prev * prev + a * a) * dt;
      if (next >= wanted && next > sum) {
        const double f = (wanted - sum) / (next - sum);
        return t0 + (static_cast<double>(j - 1) + f) * dt;
      }
      sum = next;
      prev = a;
    }
    return t0 + static_cast<double>(s.count - 1) * dt;
  }
};

}  // namespace

std::optional<double> motion_measures::d5_95() const {
  if (!t5 || !t95) return std::nullopt;
  return *t95 - *t5;
}

motion_measures measure_motion(samples acc, samples vel, samples dsp, double t0, double dt) {
  motion_measures m;
  const peak p = find_peak(acc);
  if (p.found) m.pga = std::fabs(static_cast<double>(p.value));
  m.pgv = largest_magnitude(vel);
  m.pgd = largest_magnitude(dsp);
  if (!(std::isfinite(dt) && dt > 0.0) || acc.count == 0) return m;
  if (p.found) m.pga_time = t0 + static_cast<double>(p.index) * dt;

  // The integrals in mm²/s³ and mm/s.
  double squares = 0.0, magnitudes = 0.0;
  double a_prev = a_at(acc, 0);
  for (std::size_t j = 1; j < acc.count; ++j) {
    const double a = a_at(acc, j);
    squares += 0.5 * (a_prev * a_prev + a * a) * dt;
    magnitudes += 0.5 * (std::fabs(a_prev) + std::fabs(a)) * dt;
    a_prev = a;
  }
  // mm²/s³ to m²/s³, then over g in m/s²; |a| in mm/s to m/s.
  m.arias = pi / (2.0 * standard_gravity * 1e-3) * squares * 1e-6;
  m.cav = magnitudes * 1e-3;
  if (squares > 0.0) {
    const share_finder find{acc, t0, dt};
    m.t5 = find.time_of(0.05 * squares);
    m.t95 = find.time_of(0.95 * squares);
  }
  return m;
}

std::optional<std::size_t> five_percent(const std::vector<float>& damping) {
  for (std::size_t k = 0; k < damping.size(); ++k)
    if (std::fabs(static_cast<double>(damping[k]) - 0.05) < 1e-4) return k;
  return std::nullopt;
}

std::optional<double> log_log_at(const std::vector<float>& period, const std::vector<float>& value,
                                 double at) {
  std::vector<std::pair<double, double>> table;
  const std::size_t n = std::min(period.size(), value.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double t = period[k], v = value[k];
    if (std::isfinite(t) && t > 0.0 && std::isfinite(v) && v > 0.0) table.emplace_back(t, v);
  }
  if (table.empty() || !(at > 0.0)) return std::nullopt;
  std::sort(table.begin(), table.end());
  // The files hold periods in single precision: 0.1 s is tabulated as 0.100000001 s, and must
  // still count as 0.1 s, not as just outside the table.
  for (const auto& entry : table)
    if (std::fabs(entry.first - at) <= 1e-6 * at) return entry.second;
  if (at < table.front().first || at > table.back().first) return std::nullopt;
  const auto hi = std::lower_bound(table.begin(), table.end(), std::make_pair(at, 0.0));
  const auto lo = hi - 1;
  const double f = std::log(at / lo->first) / std::log(hi->first / lo->first);
  return std::exp(std::log(lo->second) + f * std::log(hi->second / lo->second));
}

}  // namespace viewer
