// A record's measures, for its picture, its page row and its summary rows alike.
#include "viewer/record_measures.h"

#include <algorithm>

namespace viewer {

namespace {

std::optional<double> in_g(const std::optional<double>& mm_s2) {
  if (!mm_s2) return std::nullopt;
  return *mm_s2 / standard_gravity;
}

}  // namespace

motion_record_measures measure_record(const motion_record& r) {
  motion_record_measures m;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    m.comp[i] = measure_motion(c.acc, c.vel, c.dsp, first_sample_time, c.dt);
  }
  m.strong = strong_motion_of(r, m.comp);
  return m;
}

spectra_record_measures measure_record(const spectra_record& r) {
  spectra_record_measures m;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    spectrum_measures& s = m.comp[i];
    s.five = five_percent(c.damping);
    if (s.five && *s.five < c.sa.size())
      for (std::size_t p = 0; p < summary_periods.size(); ++p)
        s.sa[p] = in_g(log_log_at(c.period, c.sa[*s.five], summary_periods[p]));
  }
  return m;
}

strong_motion strong_motion_of(const motion_record& r) { return measure_record(r).strong; }

strong_motion strong_motion_of(const motion_record& r,
                               const std::array<motion_measures, components>& measures) {
  strong_motion sm;
  if (!timed(r)) return sm;
  extent windows, span;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    if (c.acc.count == 0) continue;
    span.add(first_sample_time);
    span.add(first_sample_time + static_cast<double>(c.acc.count - 1) * c.dt);
    const motion_measures& m = measures[i];
    if (!m.t5 || !m.t95) continue;
    sm.window[i].add(*m.t5);
    sm.window[i].add(*m.t95);
    windows.add(sm.window[i]);
  }
  const double length = span.empty() ? 0.0 : span.hi - span.lo;
  if (!windows.empty() && windows.hi - windows.lo < 0.25 * length) {
    const double margin = 0.15 * (windows.hi - windows.lo) + 0.5 * r.comp[0].dt;
    sm.zoom.add(std::max(span.lo, windows.lo - margin));
    sm.zoom.add(std::min(span.hi, windows.hi + margin));
    if (!(sm.zoom.hi > sm.zoom.lo)) sm.zoom = extent{};
  }
  return sm;
}

}  // namespace viewer
