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

peaks exact(const oscillator& o, const std::vector<double>& g, const std::vector<double>& moved,
            const double* kept, std::size_t lane, const chain_peaks& sampled, bool after_end,
            bool locate) {
  peaks p;
  p.sd = sampled.sd[lane], p.sv = sampled.sv[lane], p.sa = sampled.sa[lane];
  const std::size_t count = g.size();
  if (count == 0) return p;
  // Where the samples' own peak of |u| is: the first sample that reaches it.
  for (std::size_t j = 0; locate && j < count; ++j)
    if (std::fabs(u_at(kept, j, lane)) == p.sd) {
      p.sd_at = {j, 0.0};
      break;
    }
  const inside& look = o.look();
  const double w = o.omega();
  auto raise = [](double* peak, const inside::extreme& e) {
    if (e.value > *peak) {
      *peak = e.value;
      return true;
    }
    return false;
  };
  // The free motion after the end first: at long periods it often holds the peak, and a higher
  // peak early lets the sweep below pass over more intervals.
  if (after_end) {
    const inside::swing s = swing_at(o, g, kept, lane, count - 1);
    if (raise(&p.sd, look.first_free(s.u))) p.sd_at = {count - 1, look.first_free(s.u).where};
    raise(&p.sv, look.first_free(s.v));
    raise(&p.sa, look.first_free(s.a));
  }
  for (std::size_t j = 0; j + 1 < count; ++j) {
    const double u = u_at(kept, j, lane), v = v_at(kept, j, lane);
    const double start = o.w_sq(u, v);
    const bool sd = o.may_exceed(start, moved[j], p.sd);
    const bool sv = o.may_exceed(start, moved[j], p.sv / w);
    const bool sa = o.may_exceed(start, moved[j], p.sa / (w * w));
    if (!(sd || sv || sa)) continue;
    const inside::swing s = look.swing_of(u, v, g[j], g[j + 1]);
    if (sd && look.bound(s.u) > p.sd) {
      const inside::extreme e = look.within(s.u);
      if (raise(&p.sd, e)) p.sd_at = {j, e.where};
    }
    if (sv && look.bound(s.v) > p.sv) raise(&p.sv, look.within(s.v));
    if (sa && look.bound(s.a) > p.sa) raise(&p.sa, look.within(s.a));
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
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t at = first + k;
      const run::peaks p =
          run::exact(made.at(k), g, moved, kept.data(), k, sampled, after_end, false);
      run::fill(&out, at, asked[at], made.at(k).omega(), p);
    }
  }
  return out;
}

}  // namespace motion
