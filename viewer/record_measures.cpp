// A record's measures, for its pictures, its page rows and its summary rows alike.
#include "viewer/record_measures.h"

#include <algorithm>
#include <future>
#include <system_error>

#include "motion/check.h"
#include "motion/oscillator.h"
#include "motion/rotd.h"

namespace viewer {

namespace {

constexpr double five_percent_damping = 0.05;
constexpr double rotd50[] = {50.0};

std::optional<double> in_g(const std::optional<double>& mm_s2) {
  if (!mm_s2) return std::nullopt;
  return *mm_s2 / standard_gravity;
}

motion::samples view(samples s) { return {s.data, s.count}; }
motion::samples periods() { return {summary_periods.data(), summary_periods.size()}; }

// A component with samples on a time axis, as the oscillator needs them.
bool drivable(const motion_component& c) { return c.acc.count > 1 && usable_dt(c.dt); }

// 5 % PSA of one component at summary_periods; empty where it cannot be had. A response beyond
// double precision (samples of an extreme size) gives no values rather than a wrong one.
std::vector<double> psa_of(const motion_component& c) {
  if (!drivable(c)) return {};
  try {
    return motion::spectrum(view(c.acc), c.dt, periods(), five_percent_damping).psa;
  } catch (const motion::input_error&) {
    return {};
  }
}

// Whether the horizontals can be rotated; where not, `m.no_rotd` says why.
bool rotatable(const motion_record& r, corrected_measures& m) {
  if (!m.pair.found) {
    m.no_rotd = m.pair.why;
    return false;
  }
  const motion_component &a = r.comp[m.pair.first], &b = r.comp[m.pair.second];
  if (!drivable(a) || !drivable(b)) {
    m.no_rotd = "a horizontal has no samples on a time axis";
    return false;
  }
  if (a.acc.count != b.acc.count || a.dt != b.dt) {
    m.no_rotd = "the horizontals differ in their number of samples or sample interval";
    return false;
  }
  return true;
}

// RotD50 of PSA at summary_periods [first, last), and the horizontals' own PSA there, which
// comes with it (their spectra are not run again), into m's vectors made to size. False where
// the response is beyond double precision.
bool rotd_at(const motion_record& r, corrected_measures& m, std::size_t first, std::size_t last) {
  const motion_component &a = r.comp[m.pair.first], &b = r.comp[m.pair.second];
  try {
    const motion::rotd_values v =
        motion::rotd(view(a.acc), view(b.acc), a.dt,
                     motion::samples(summary_periods.data() + first, last - first),
                     five_percent_damping, motion::samples(rotd50, std::size(rotd50)));
    for (std::size_t k = first; k < last; ++k) {
      m.rotd50[k] = v.psa[0][k - first];
      m.psa[m.pair.first][k] = v.psa1[k - first];
      m.psa[m.pair.second][k] = v.psa2[k - first];
    }
    return true;
  } catch (const motion::input_error&) {
    return false;
  }
}

// RotD50 of the horizontals' accelerations (PGA) and velocities (PGV).
bool rotd_peaks(const motion_record& r, corrected_measures& m) {
  const motion_component &a = r.comp[m.pair.first], &b = r.comp[m.pair.second];
  const motion::samples p50(rotd50, std::size(rotd50));
  try {
    m.rotd50_pga = motion::rotd_peak(view(a.acc), view(b.acc), p50)[0];
    if (a.vel.count > 0 && a.vel.count == b.vel.count)
      m.rotd50_pgv = motion::rotd_peak(view(a.vel), view(b.vel), p50)[0];
    return true;
  } catch (const motion::input_error&) {
    return false;
  }
}

}  // namespace

motion::band band_of(const std::vector<std::string>& header) {
  constexpr std::size_t filtering_line = 11;  // line 12, from 0
  return motion::usable_band(header.size() > filtering_line ? header[filtering_line]
                                                            : std::string());
}

namespace {

// The strong motion from the components' acceleration measures.
strong_motion strong_motion_of(const motion_record& r,
                               const std::array<motion_measures, components>& measures) {
  strong_motion sm;
  if (!timed(r)) return sm;
  extent strongest, span;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    if (c.acc.count == 0) continue;
    span.add(first_sample_time);
    span.add(frame::time_of(static_cast<long long>(c.acc.count) - 1, c.dt));
    const motion_measures& m = measures[i];
    if (!m.t5 || !m.t75 || !m.t95) continue;
    sm.window[i].add(*m.t5);
    sm.window[i].add(*m.t95);
    sm.strongest[i].add(*m.t5);
    sm.strongest[i].add(*m.t75);
    strongest.add(sm.strongest[i]);
    if (m.pga_time) strongest.add(*m.pga_time);
  }
  const double length = span.empty() ? 0.0 : span.hi - span.lo;
  if (!strongest.empty() && strongest.hi - strongest.lo < 0.25 * length) {
    const double margin = 0.15 * (strongest.hi - strongest.lo) + 0.5 * r.comp[0].dt;
    sm.zoom.add(std::max(span.lo, strongest.lo - margin));
    sm.zoom.add(std::min(span.hi, strongest.hi + margin));
    if (!(sm.zoom.hi > sm.zoom.lo)) sm.zoom = extent{};
  }
  return sm;
}

// The PSA and RotD50 of a corrected record.
corrected_measures measure_corrected(const motion_record& r) {
  corrected_measures m;
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  m.pair = horizontals_of(names);
  const bool rotate = rotatable(r, m);
  constexpr std::size_t n = summary_periods.size(), split = (n + 1) / 2;
  if (rotate) {
    m.rotd50.assign(n, 0.0);
    m.psa[m.pair.first].assign(n, 0.0);
    m.psa[m.pair.second].assign(n, 0.0);
  }
  // RotD is most of what a corrected record costs: its shorter periods go to a second thread
  // while this one takes the longer ones, the peaks and the spectra of the other components.
  // The two write apart elements of m. Where no thread can be had, one after the other.
  bool shorter = true;
  std::future<void> second;
  if (rotate) {
    try {
      second = std::async(std::launch::async,
                          [&r, &m, &shorter] { shorter = rotd_at(r, m, 0, split); });
    } catch (const std::system_error&) {
      shorter = rotd_at(r, m, 0, split);
    }
  }
  const bool longer = !rotate || rotd_at(r, m, split, n);
  const bool peaks = !rotate || rotd_peaks(r, m);
  for (std::size_t i = 0; i < components; ++i)
    if (!rotate || (i != m.pair.first && i != m.pair.second)) m.psa[i] = psa_of(r.comp[i]);
  if (second.valid()) second.get();
  if (rotate && !(shorter && longer && peaks)) {
    m.rotd50.clear();
    m.rotd50_pga.reset();
    m.rotd50_pgv.reset();
    m.no_rotd = "the samples are of a size beyond double precision";
    // Each horizontal's own PSA, as far as it can be had, from its own spectrum.
    m.psa[m.pair.first] = psa_of(r.comp[m.pair.first]);
    m.psa[m.pair.second] = psa_of(r.comp[m.pair.second]);
  }
  return m;
}

motion_record_measures measure_record(const motion_record& r) {
  motion_record_measures m;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    m.comp[i] = measure_motion(c.acc, c.vel, c.dsp, c.dt, r.kind.how);
  }
  m.strong = strong_motion_of(r, m.comp);
  m.band = band_of(r.header);
  if (r.kind.shape == shape::corrected_motion) m.corrected = measure_corrected(r);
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
  m.band = band_of(r.comp[0].header);
  return m;
}

}  // namespace

measured_motion measured(motion_record r) {
  motion_record_measures m = measure_record(r);
  return {std::move(r), std::move(m)};
}

measured_spectra measured(spectra_record r) {
  spectra_record_measures m = measure_record(r);
  return {std::move(r), std::move(m)};
}

}  // namespace viewer
