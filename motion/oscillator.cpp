// The oscillator, its response at the samples, and the response spectrum with exact peaks.
#include "motion/oscillator.h"

#include <algorithm>
#include <cmath>

#include "motion/check.h"
#include "motion/run.h"

namespace motion {

oscillator::oscillator(double period, double damping, double dt)
    : omega_(2.0 * pi / period),
      damping_(damping),
      omega_d_(omega_ * std::sqrt(one_less_square(damping))),
      full_(exact_step(omega_, damping, dt)),
      inside_(omega_, damping, dt) {}

namespace run {

std::vector<double> extended(samples acceleration, bool after_end) {
  std::vector<double> g(acceleration.size() + (after_end ? 1 : 0), 0.0);
  acceleration.visit([&](const auto* a) {
    for (std::size_t j = 0; j < acceleration.size(); ++j)
      g[j] = finite_or_zero(static_cast<double>(a[j]));
  });
  return g;
}

std::vector<double> moves(const std::vector<double>& g, double dt) {
  std::vector<double> moved(g.size() > 1 ? g.size() - 1 : 0);
  for (std::size_t j = 0; j + 1 < g.size(); ++j)
    moved[j] = 0.5 * dt * (std::fabs(g[j]) + std::fabs(g[j + 1]));
  return moved;
}

group::group(const double* periods, std::size_t count, double damping, double dt) {
  made_.reserve(count);
  for (std::size_t k = 0; k < count; ++k) made_.emplace_back(periods[k], damping, dt);
  for (std::size_t k = 0; k < chain_width; ++k) {
    const oscillator& o = made_[std::min(k, count - 1)];
    const step& f = o.full();
    lanes_.uu[k] = f.uu, lanes_.uv[k] = f.uv, lanes_.ug0[k] = f.ug0, lanes_.ug1[k] = f.ug1;
    lanes_.vu[k] = f.vu, lanes_.vv[k] = f.vv, lanes_.vg0[k] = f.vg0, lanes_.vg1[k] = f.vg1;
    lanes_.w2[k] = o.omega() * o.omega();
    lanes_.c[k] = 2.0 * o.damping() * o.omega();
  }
}

void group::chain(const std::vector<double>& g, std::vector<double>* kept,
                  chain_peaks* peaks) const {
  kept->resize(std::max<std::size_t>(g.size(), 1) * 2 * chain_width);
  run_chain(lanes_, g.data(), g.size(), kept->data(), peaks);
}

inside::swing swing_at(const oscillator& o, const std::vector<double>& g, const double* kept,
                       std::size_t lane, std::size_t sample) {
  const bool last = sample + 1 >= g.size();
  return o.look().swing_of(u_at(kept, sample, lane), v_at(kept, sample, lane),
                           last ? 0.0 : g[sample], last ? 0.0 : g[sample + 1]);
}

std::vector<peaks> exact(const group& made, const std::vector<double>& g,
                         const std::vector<double>& moved, const double* kept,
                         const chain_peaks& sampled, bool after_end, bool locate) {
  const std::size_t size = made.size(), count = g.size();
  std::vector<peaks> p(size);
  for (std::size_t k = 0; k < size; ++k)
    p[k].sd = sampled.sd[k], p[k].sv = sampled.sv[k], p[k].sa = sampled.sa[k];
  if (count == 0) return p;
  // Where the samples' own peak of |u| is: the first sample that reaches it.
  if (locate) {
    bool found[chain_width] = {};
    for (std::size_t j = 0; j < count; ++j)
      for (std::size_t k = 0; k < size; ++k)
        if (!found[k] && std::fabs(u_at(kept, j, k)) == p[k].sd) {
          p[k].sd_at = {j, 0.0};
          found[k] = true;
        }
  }
  auto raise = [](double* peak, const inside::extreme& e) {
    if (e.value > *peak) {
      *peak = e.value;
      return true;
    }
    return false;
  };
  // The free motion after the end first: at long periods it often holds the peak, and a higher
  // peak early lets the sweep below pass over more intervals.
  if (after_end)
    for (std::size_t k = 0; k < size; ++k) {
      const oscillator& o = made.at(k);
      const inside::swing s = swing_at(o, g, kept, k, count - 1);
      const inside::extreme e = o.look().first_free(s.u);
      if (raise(&p[k].sd, e)) p[k].sd_at = {count - 1, e.where};
      raise(&p[k].sv, o.look().first_free(s.v));
      raise(&p[k].sa, o.look().first_free(s.a));
    }
  // One sweep over the kept states for all the lanes (a row of them at a time), each interval
  // looked into only where the amplitude bound lets a peak grow: first against the least of the
  // three peaks (as |u| bounds), then each.
  double least[chain_width];
  auto lower = [&](std::size_t k) {
    const double w = made.at(k).omega();
    least[k] = std::min(p[k].sd, std::min(p[k].sv / w, p[k].sa / (w * w)));
  };
  for (std::size_t k = 0; k < size; ++k) lower(k);
  for (std::size_t j = 0; j + 1 < count; ++j) {
    for (std::size_t k = 0; k < size; ++k) {
      const oscillator& o = made.at(k);
      const double u = u_at(kept, j, k), v = v_at(kept, j, k);
      const double start = o.w_sq(u, v);
      if (!o.may_exceed(start, moved[j], least[k])) continue;
      const double w = o.omega();
      const bool sd = o.may_exceed(start, moved[j], p[k].sd);
      const bool sv = o.may_exceed(start, moved[j], p[k].sv / w);
      const bool sa = o.may_exceed(start, moved[j], p[k].sa / (w * w));
      const inside& look = o.look();
      const inside::swing s = look.swing_of(u, v, g[j], g[j + 1]);
      if (sd && look.bound(s.u) > p[k].sd) {
        const inside::extreme e = look.within(s.u);
        if (raise(&p[k].sd, e)) p[k].sd_at = {j, e.where};
      }
      if (sv && look.bound(s.v) > p[k].sv) raise(&p[k].sv, look.within(s.v));
      if (sa && look.bound(s.a) > p[k].sa) raise(&p[k].sa, look.within(s.a));
      lower(k);
    }
  }
  return p;
}

void fill(spectrum_values* s, std::size_t at, double period, double omega, const peaks& p) {
  s->periods[at] = period;
  s->sd[at] = p.sd;
  s->sv[at] = p.sv;
  s->sa[at] = p.sa;
  s->psa[at] = omega * omega * p.sd;
  s->psv[at] = omega * p.sd;
  for (const std::vector<double>* v : {&s->sd, &s->sv, &s->sa, &s->psa, &s->psv})
    if (!std::isfinite((*v)[at])) throw input_error(beyond_double(period));
}

}  // namespace run

response_values response(samples acceleration, double dt, double period, double damping) {
  require(check_dt(dt));
  if (!(std::isfinite(period) && period > 0.0))
    throw input_error("period must be a finite number of seconds above 0, not " + shown(period));
  require(check_damping(damping));
  const oscillator o(period, damping, dt);
  const step f = o.full();
  const double w2 = o.omega() * o.omega(), c = 2.0 * damping * o.omega();
  response_values r;
  const std::size_t n = acceleration.size();
  r.u.resize(n);
  r.v.resize(n);
  r.a.resize(n);
  acceleration.visit([&](const auto* g) {
    double u = 0.0, v = 0.0;
    double g0 = n > 0 ? finite_or_zero(static_cast<double>(g[0])) : 0.0;
    for (std::size_t j = 1; j < n; ++j) {
      const double g1 = finite_or_zero(static_cast<double>(g[j]));
      const double un = (f.uu * u + f.uv * v) + (f.ug0 * g0 + f.ug1 * g1);
      v = (f.vu * u + f.vv * v) + (f.vg0 * g0 + f.vg1 * g1);
      u = un;
      r.u[j] = u;
      r.v[j] = v;
      r.a[j] = -(w2 * u + c * v);
      g0 = g1;
    }
  });
  return r;
}

spectrum_values spectrum(samples acceleration, double dt, samples periods, double damping,
                         bool after_end) {
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  spectrum_values out;
  const std::size_t n = periods.size();
  for (auto* v : {&out.periods, &out.sd, &out.sv, &out.sa, &out.psa, &out.psv}) v->resize(n);
  std::vector<double> asked(n);
  for (std::size_t k = 0; k < n; ++k) asked[k] = periods[k];
  const std::vector<double> g = run::extended(acceleration, after_end);
  const std::vector<double> moved = run::moves(g, dt);
  std::vector<double> kept;
  for (std::size_t first = 0; first < n; first += chain_width) {
    const std::size_t size = std::min(chain_width, n - first);
    const run::group made(asked.data() + first, size, damping, dt);
    chain_peaks sampled;
    made.chain(g, &kept, &sampled);
    const std::vector<run::peaks> p =
        run::exact(made, g, moved, kept.data(), sampled, after_end, false);
    for (std::size_t k = 0; k < size; ++k)
      run::fill(&out, first + k, asked[first + k], made.at(k).omega(), p[k]);
  }
  return out;
}

}  // namespace motion
