// A record's measures, for its pictures, its page rows and its summary rows alike.
#include "viewer/record_measures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <future>
#include <system_error>

#include "motion/check.h"
#include "motion/measure.h"
#include "motion/oscillator.h"
#include "motion/periods.h"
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

// A component with samples on a time axis, as the oscillator needs them.
bool drivable(const motion_component& c) { return c.acc.count > 1 && usable_dt(c.dt); }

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

// The request of one motion::measure() over the components `which` (sampled every dt), with
// RotD of the pair when `rotate`, at the periods given, with or without Fourier spectra.
motion::measure_request request_of(const motion_record& r, const std::vector<std::size_t>& which,
                                   const corrected_measures& m, bool rotate,
                                   std::vector<double> periods, bool fourier) {
  motion::measure_request q;
  for (std::size_t i : which) q.components.push_back(view(r.comp[i].acc));
  q.dt = r.comp[which.front()].dt;
  if (rotate) {
    const auto at = [&which](std::size_t i) {
      return static_cast<std::size_t>(std::find(which.begin(), which.end(), i) - which.begin());
    };
    q.horizontals = {at(m.pair.first), at(m.pair.second)};
  }
  q.periods = std::move(periods);
  q.damping = five_percent_damping;
  q.displacement_only = true;  // the pictures and tables show PSA alone
  q.fourier = fourier;
  return q;
}

// What measure() gave for the components `which` into m.
void take(const motion::measured& got, const std::vector<std::size_t>& which,
          corrected_measures& m) {
  for (std::size_t k = 0; k < which.size(); ++k) {
    m.dense_psa[which[k]] = got.spectra[k].psa;
    if (k < got.fourier.size()) m.fourier[which[k]] = got.fourier[k];
  }
  if (got.rotd) {
    m.rotd00 = got.rotd->psa[0];
    m.rotd50_dense = got.rotd->psa[1];
    m.rotd100 = got.rotd->psa[2];
    m.rotd100_angle = got.rotd->rotd100_angle;
  }
}

// Runs measure()'s parts on this thread and a second, each taking the next part as it finishes
// one, so that neither waits long on the other; where no thread can be had, on this one alone.
void run_on_two_threads(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) task(i);
  };
  std::future<void> other;
  try {
    other = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
  }
  work();
  if (other.valid()) other.get();
}

// Work done beside the spectra's parts, on the same two threads (no more threads than two at
// once), each once; emptied when done.
using side_work = std::vector<std::function<void()>>;

// motion::measure() of the components `which`, sampled alike, over the dense periods, its parts
// and the side work (if any) on two threads. False where a response is beyond double precision.
bool measure_group(const motion_record& r, const std::vector<std::size_t>& which, bool rotate,
                   corrected_measures& m, motion::fourier_plans* plans, side_work* side) {
  try {
    motion::measure_request q = request_of(r, which, m, rotate, m.periods, true);
    q.run_parts = [side](std::size_t count, const std::function<void(std::size_t)>& task) {
      const std::size_t more = side ? side->size() : 0;
      run_on_two_threads(count + more, [&](std::size_t i) {
        if (i < more)
          (*side)[i]();
        else
          task(i - more);
      });
      if (side) side->clear();
    };
    q.plans = plans;
    take(motion::measure(q), which, m);
    return true;
  } catch (const motion::input_error&) {
    return false;
  }
}

// The values at summary_periods of a series at the dense periods (which hold them).
std::vector<double> at_summary(const std::vector<double>& periods,
                               const std::vector<double>& dense) {
  if (dense.empty()) return {};
  std::vector<double> out;
  for (double t : summary_periods)
    out.push_back(dense[static_cast<std::size_t>(std::find(periods.begin(), periods.end(), t) -
                                                 periods.begin())]);
  return out;
}

// RotD50 of the horizontals' accelerations (PGA) and velocities (PGV); none where a rotated
// series is beyond double precision.
struct rotd_peak_values {
  std::optional<double> pga, pgv;
};
std::optional<rotd_peak_values> rotd_peaks(const motion_record& r, const horizontal_pair& pair) {
  const motion_component &a = r.comp[pair.first], &b = r.comp[pair.second];
  const motion::samples p50(rotd50, std::size(rotd50));
  try {
    rotd_peak_values v;
    v.pga = motion::rotd_peak(view(a.acc), view(b.acc), p50)[0];
    if (a.vel.count > 0 && a.vel.count == b.vel.count)
      v.pgv = motion::rotd_peak(view(a.vel), view(b.vel), p50)[0];
    return v;
  } catch (const motion::input_error&) {
    return std::nullopt;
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

// The dense spectra, RotD and Fourier spectra of a corrected record, and its summary's values.
corrected_measures measure_corrected(const motion_record& r, motion::fourier_plans* plans,
                                     side_work* side) {
  corrected_measures m;
  std::array<std::string, components> names;
  for (std::size_t i = 0; i < components; ++i) names[i] = r.comp[i].name;
  m.pair = horizontals_of(names);
  m.periods = motion::default_periods();
  // A component with NaN or infinite samples has no spectra (its summary rows say why), and a
  // pair with one no RotD; the others are measured as ever.
  const auto finite = [&r](std::size_t i) {
    const samples& a = r.comp[i].acc;
    return std::all_of(a.data, a.data + a.count, [](float v) { return std::isfinite(v); });
  };
  const bool rotate = rotatable(r, m) && finite(m.pair.first) && finite(m.pair.second);
  // The components sampled as the first drivable one (all of them, in any file we have seen)
  // are measured together; any other alone.
  std::vector<std::size_t> together, alone;
  for (std::size_t i = 0; i < components; ++i) {
    if (!drivable(r.comp[i]) || !finite(i)) continue;
    (together.empty() || r.comp[i].dt == r.comp[together.front()].dt ? together : alone)
        .push_back(i);
  }
  // The series' own RotD50 beside the spectra, with their parts.
  std::optional<rotd_peak_values> peaks;
  if (rotate) side->push_back([&peaks, &r, pair = m.pair] { peaks = rotd_peaks(r, pair); });
  bool whole = together.empty() || measure_group(r, together, rotate, m, plans, side);
  // What the spectra did not take beside them (none to measure, or refused before their parts).
  for (const std::function<void()>& work : *side) work();
  side->clear();
  if (!whole) {
    // A response beyond double precision (samples of an extreme size, or not finite): each
    // component's own spectra as far as they can be had, and no RotD.
    corrected_measures fresh;
    fresh.pair = m.pair;
    fresh.periods = m.periods;
    m = std::move(fresh);
    alone = together;
  }
  for (std::size_t i : alone) measure_group(r, {i}, false, m, plans, nullptr);
  if (peaks && whole) m.rotd50_pga = peaks->pga, m.rotd50_pgv = peaks->pgv;
  if (rotate && !(whole && peaks)) {
    m.rotd50_pga.reset();
    m.rotd50_pgv.reset();
    m.rotd00.clear();
    m.rotd50_dense.clear();
    m.rotd100.clear();
    m.rotd100_angle.clear();
    m.no_rotd = "the samples are of a size beyond double precision";
  }
  for (std::size_t i = 0; i < components; ++i) m.psa[i] = at_summary(m.periods, m.dense_psa[i]);
  m.rotd50 = at_summary(m.periods, m.rotd50_dense);
  m.rotd100_summary = at_summary(m.periods, m.rotd100);
  m.rotd100_angle_summary = at_summary(m.periods, m.rotd100_angle);
  return m;
}

motion_record_measures measure_record(const motion_record& r, motion::fourier_plans* plans) {
  motion_record_measures m;
  const auto own = [&] {
    for (std::size_t i = 0; i < components; ++i) {
      const motion_component& c = r.comp[i];
      m.comp[i] = measure_motion(c.acc, c.vel, c.dsp, c.dt, r.kind.how);
    }
  };
  // A corrected record's components take their own measures beside its spectra, with their parts.
  m.band = band_of(r.header);
  if (r.kind.shape == shape::corrected_motion) {
    side_work side{own};
    m.corrected = measure_corrected(r, plans, &side);
  } else {
    own();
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
  m.band = band_of(r.comp[0].header);
  return m;
}

}  // namespace

measured_motion measured(motion_record r, motion::fourier_plans* plans) {
  motion_record_measures m = measure_record(r, plans);
  return {std::move(r), std::move(m)};
}

measured_spectra measured(spectra_record r) {
  spectra_record_measures m = measure_record(r);
  return {std::move(r), std::move(m)};
}

}  // namespace viewer
