// Ground-motion measures.
#include "viewer/measures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "motion/intensity.h"
#include "viewer/record.h"

namespace viewer {

namespace {

std::optional<double> largest_magnitude(const series_stats& s) {
  // Empty when the series has no peak, for example when no sample is finite.
  const peak p = s.largest();
  if (!p.found) return std::nullopt;
  return std::fabs(static_cast<double>(p.value));
}

// A time found from the first sample on, on the records' time axis.
std::optional<double> after_first(const std::optional<double>& t) {
  if (!t) return std::nullopt;
  // motion::intensity counts time from the first sample, and this moves it onto the records' time
  // axis.
  return frame::first_sample_time + *t;
}

}  // namespace

std::vector<float> husid(samples acc) {
  const std::vector<double> curve = motion::husid(motion::samples(acc.data, acc.count));
  return {curve.begin(), curve.end()};
}

// Both times carry the same offset, so the difference is the duration alone. It is empty unless
// both were found.
std::optional<double> motion_measures::d5_75() const {
  if (!t5 || !t75) return std::nullopt;
  return *t75 - *t5;
}

std::optional<double> motion_measures::d5_95() const {
  if (!t5 || !t95) return std::nullopt;
  return *t95 - *t5;
}

motion_measures measure_motion(samples acc, samples vel, samples dsp, double dt,
                               processing how) {
  motion_measures m;
  m.series = {stats_of(acc), stats_of(vel), stats_of(dsp)};
  const peak p = m.series[0].largest();
  // PGA comes from the peak alone, so it exists even without a usable dt. Its time needs dt.
  if (p.found) m.pga = std::fabs(static_cast<double>(p.value));
  m.pgv = largest_magnitude(m.series[1]);
  m.pgd = largest_magnitude(m.series[2]);
  // Returning here keeps the peaks but leaves the integrals and the three times empty.
  if (!usable_dt(dt) || acc.count == 0) return m;
  if (p.found) m.pga_time = frame::time_of(static_cast<long long>(p.index), dt);

  const motion::samples a(acc.data, acc.count);
  // A view takes no temporary: the centred copy is held here for the call.
  const std::vector<double> centred =
      how == processing::raw ? motion::mean_removed(a) : std::vector<double>();
  const motion::intensity_values v = motion::intensity(
      how == processing::raw ? motion::samples(centred) : a, dt, standard_gravity, cav5_threshold);
  // mm/s to m/s.
  m.arias = v.arias * 1e-3;
  m.cav = v.cav * 1e-3;
  m.cav5 = v.cav5 * 1e-3;
  m.t5 = after_first(v.t5);
  m.t75 = after_first(v.t75);
  m.t95 = after_first(v.t95);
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
  // A period that is zero, negative or NaN gives nothing.
  if (table.empty() || !(at > 0.0)) return std::nullopt;
  std::sort(table.begin(), table.end());
  // The files hold periods in single precision: 0.1 s is tabulated as 0.100000001 s, and must
  // still count as 0.1 s, not as just outside the table.
  for (const auto& entry : table)
    if (std::fabs(entry.first - at) <= 1e-6 * at) return entry.second;
  // A period outside the table gives nothing rather than an extrapolated value.
  if (at < table.front().first || at > table.back().first) return std::nullopt;
  // Comparing with (at, 0.0) makes hi the first period at or above at, because every value is
  // positive. No exact match and at > front make hi - 1 valid, and hi's period differs from lo's.
  const auto hi = std::lower_bound(table.begin(), table.end(), std::make_pair(at, 0.0));
  const auto lo = hi - 1;
  // f is the place of at between the two periods on a log scale. At 0.15 s between (0.1 s, 2) and
  // (0.2 s, 4), f = ln 1.5 / ln 2 ≈ 0.585, and the result is 2 × 2^0.585 = 3.0.
  const double f = std::log(at / lo->first) / std::log(hi->first / lo->first);
  return std::exp(std::log(lo->second) + f * std::log(hi->second / lo->second));
}

}  // namespace viewer
