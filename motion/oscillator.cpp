// The damped oscillator's exact step, its points between samples, and the response spectrum.
#include "motion/oscillator.h"

#include <algorithm>
#include <cmath>

#include "motion/chain.h"
#include "motion/check.h"

namespace motion {

std::size_t substeps(double period, double dt) {
  const double wanted = std::ceil(static_cast<double>(points_per_cycle) * dt / period);
  // Written so that NaN and overflow land on the cap.
  if (!(wanted < static_cast<double>(most_substeps))) return most_substeps;
  return wanted < 1.0 ? 1 : static_cast<std::size_t>(wanted);
}

namespace {

// In dimensionless time theta = omega h, with y = (omega u, u') and q = g / omega, the oscillator
// is y1' = y2, y2' = -y1 - 2 zeta y2 - q, and linear input is q = q0 + k theta with k' = 0: the
// augmented state (y1, y2, q, k) moves by L below, and one step is exp(L theta).
//
// Small theta: the Taylor series of exp(L theta), summed with the powers of theta that the
// coefficients of u, u' and g take out, so that no entry is divided by theta or omega (the
// input's entries are of order theta^2 and theta^3, and a closed form subtracting terms of order
// 1 would lose their digits).
step taylor_step(double omega, double zeta, double h) {
  const double theta = omega * h;
  const double l[4][4] = {{0, 1, 0, 0}, {-1, -2 * zeta, -1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
  double r[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};  // L^n / n!
  // Sums over n of (L^n / n!)[row][col] theta^(n - m), from n = m, for the entries and m used.
  double e00 = 1, e11 = 1, c01 = 0, d10 = 0, a02 = 0, a03 = 0, b12 = 0, b13 = 0;
  double theta_n = 1, p1 = 1, p2 = 1, p3 = 1;  // theta^n, theta^(n-1), theta^(n-2), theta^(n-3)
  // theta <= 1 and the norm of L is below 4: 40 terms leave less than 4^40 / 40! = 1e-24.
  for (int n = 1; n <= 40; ++n) {
    double next[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double v = 0.0;
        for (int k = 0; k < 4; ++k) v += r[i][k] * l[k][j];
        next[i][j] = v / n;
      }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r[i][j] = next[i][j];
    theta_n *= theta;
    if (n > 1) p1 *= theta;
    if (n > 2) p2 *= theta;
    if (n > 3) p3 *= theta;
    e00 += r[0][0] * theta_n;
    e11 += r[1][1] * theta_n;
    c01 += r[0][1] * p1;
    d10 += r[1][0] * p1;
    b12 += r[1][2] * p1;
    if (n >= 2) {
      a02 += r[0][2] * p2;
      b13 += r[1][3] * p2;
    }
    if (n >= 3) a03 += r[0][3] * p3;
  }
  // Back to u, u' and g (q0 = g0 / omega, k = (g1 - g0) / (omega theta)).
  step s;
  s.uu = e00;
  s.uv = h * c01;
  s.ug0 = h * h * (a02 - a03);
  s.ug1 = h * h * a03;
  s.vu = omega * theta * d10;
  s.vv = e11;
  s.vg0 = h * (b12 - b13);
  s.vg1 = h * b13;
  return s;
}

// Larger theta: the free motion in closed form and the particular solution of linear input,
//   y1 = -q0 + 2 zeta k - k theta, y2 = -k,
// started from the difference at 0.
step closed_form_step(double omega, double zeta, double h) {
  const double theta = omega * h;
  const double wd = std::sqrt(1.0 - zeta * zeta);
  const double decay = std::exp(-zeta * theta);
  const double c = std::cos(wd * theta), s = std::sin(wd * theta);
  const double p11 = decay * (c + zeta / wd * s), p12 = decay * s / wd;
  const double p21 = -decay * s / wd, p22 = decay * (c - zeta / wd * s);
  // exp(L theta)'s input columns: of q0, and of k.
  const double e02 = p11 - 1.0, e12 = p21;
  const double e03 = 2.0 * zeta - theta - 2.0 * zeta * p11 + p12;
  const double e13 = -1.0 - 2.0 * zeta * p21 + p22;
  const double w2 = omega * omega;
  step out;
  out.uu = p11;
  out.uv = p12 / omega;
  out.ug0 = (e02 - e03 / theta) / w2;
  out.ug1 = e03 / theta / w2;
  out.vu = p21 * omega;
  out.vv = p22;
  out.vg0 = (e12 - e13 / theta) / omega;
  out.vg1 = e13 / theta / omega;
  return out;
}

}  // namespace

step exact_step(double omega, double damping, double h) {
  return omega * h <= 1.0 ? taylor_step(omega, damping, h) : closed_form_step(omega, damping, h);
}

oscillator::oscillator(double period, double damping, double dt)
    : omega_(2.0 * pi / period),
      damping_(damping),
      omega_d_(omega_ * std::sqrt(1.0 - damping * damping)),
      full_(exact_step(omega_, damping, dt)) {
  const std::size_t n = substeps(period, dt);
  between_.reserve(n - 1);
  for (std::size_t k = 1; k < n; ++k) {
    // The point at tau = r dt, reached from the interval's start with input linear from g0 to
    // g(tau) = (1 - r) g0 + r g1.
    const double r = static_cast<double>(k) / static_cast<double>(n);
    const step to = exact_step(omega_, damping, r * dt);
    step s = to;
    s.ug0 = to.ug0 + to.ug1 * (1.0 - r);
    s.ug1 = to.ug1 * r;
    s.vg0 = to.vg0 + to.vg1 * (1.0 - r);
    s.vg1 = to.vg1 * r;
    between_.push_back(s);
  }
}

namespace {

// The second pass over one oscillator, with the states that the chain kept (lane `lane` of
// `kept`): the points between samples, looked at only in the intervals where the bound of
// `may_exceed` says a peak could still grow. The peaks at the samples are known by now, so that
// is seldom: mostly near the strongest shaking, for a few per cent of the intervals. `moved[j]`
// is dt (|g[j]| + |g[j + 1]|) / 2, the most the input can move |w| over interval j.
template <class T>
void look_between(const T* g, std::size_t count, const oscillator& o, const double* moved,
                  const double* kept, std::size_t lane, lane_peaks* p) {
  const std::vector<step>& mid = o.between();
  const double w = o.omega(), w2 = w * w, c = 2.0 * o.damping() * w;
  const double inv_w = 1.0 / w, inv_w2 = 1.0 / w2;
  double limit = std::min(p->sd, std::min(p->sv * inv_w, p->sa * inv_w2));
  double u = 0.0, v = 0.0;
  for (std::size_t j = 1; j < count; ++j) {
    if (o.may_exceed(o.w_sq(u, v), moved[j - 1], limit)) {
      const double g0 = finite_or_zero(static_cast<double>(g[j - 1]));
      const double g1 = finite_or_zero(static_cast<double>(g[j]));
      for (const step& s : mid) {
        const double us = s.uu * u + s.uv * v + (s.ug0 * g0 + s.ug1 * g1);
        const double vs = s.vu * u + s.vv * v + (s.vg0 * g0 + s.vg1 * g1);
        p->sd = std::max(p->sd, std::fabs(us));
        p->sv = std::max(p->sv, std::fabs(vs));
        p->sa = std::max(p->sa, std::fabs(w2 * us + c * vs));
      }
      limit = std::min(p->sd, std::min(p->sv * inv_w, p->sa * inv_w2));
    }
    const double* state = kept + (j - 1) * 2 * lanes + 2 * lane;
    u = state[0];
    v = state[1];
  }
}

// dt (|g[j]| + |g[j + 1]|) / 2 for each interval j, shared by every period's second pass.
template <class T>
std::vector<double> input_moves(const T* g, std::size_t count, double dt) {
  std::vector<double> moved(count > 1 ? count - 1 : 0);
  for (std::size_t j = 0; j + 1 < count; ++j)
    moved[j] = 0.5 * dt *
               (std::fabs(finite_or_zero(static_cast<double>(g[j]))) +
                std::fabs(finite_or_zero(static_cast<double>(g[j + 1]))));
  return moved;
}

}  // namespace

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
      const double un = f.uu * u + f.uv * v + (f.ug0 * g0 + f.ug1 * g1);
      v = f.vu * u + f.vv * v + (f.vg0 * g0 + f.vg1 * g1);
      u = un;
      r.u[j] = u;
      r.v[j] = v;
      r.a[j] = -(w2 * u + c * v);
      g0 = g1;
    }
  });
  return r;
}

spectrum_values spectrum(samples acceleration, double dt, samples periods, double damping) {
  require(check_dt(dt));
  require(check_periods(periods));
  require(check_damping(damping));
  spectrum_values out;
  const std::size_t n = periods.size();
  for (auto* v : {&out.periods, &out.sd, &out.sv, &out.sa, &out.psa, &out.psv}) v->resize(n);
  // The periods whose intervals are cut go first, so that the groups of lanes whose states must
  // be kept for the second pass are few. The oscillators (whose tables of points between
  // samples can be long) are made a group at a time.
  std::vector<std::size_t> order(n);
  for (std::size_t k = 0; k < n; ++k) order[k] = k;
  std::stable_partition(order.begin(), order.end(),
                        [&](std::size_t k) { return substeps(periods[k], dt) > 1; });
  const std::size_t count = acceleration.size();
  std::vector<double> kept;
  const std::vector<double> moved =
      acceleration.visit([&](const auto* g) { return input_moves(g, count, dt); });
  for (std::size_t first = 0; first < n; first += lanes) {
    // The last group is filled up with its last period again, and the copies' results dropped.
    std::vector<oscillator> made;
    made.reserve(lanes);
    for (std::size_t k = first; k < first + lanes && k < n; ++k)
      made.emplace_back(periods[order[k]], damping, dt);
    const oscillator* group[lanes];
    for (std::size_t k = 0; k < lanes; ++k) group[k] = &made[std::min(k, made.size() - 1)];
    bool cut = false;
    for (const oscillator* o : group) cut = cut || !o->between().empty();
    cut = cut && count > 1;
    if (cut) kept.resize((count - 1) * 2 * lanes);
    lane_peaks found[lanes];
    acceleration.visit([&](const auto* g) {
      decltype(g) inputs[lanes];
      for (auto& input : inputs) input = g;
      chain(inputs, count, group, found, cut ? kept.data() : nullptr);
      if (cut)
        for (std::size_t k = 0; k < lanes; ++k)
          if (!group[k]->between().empty())
            look_between(g, count, *group[k], moved.data(), kept.data(), k, &found[k]);
    });
    for (std::size_t k = 0; k < lanes && first + k < n; ++k) {
      const std::size_t at = order[first + k];
      const double w = made[k].omega();
      out.periods[at] = periods[at];
      out.sd[at] = found[k].sd;
      out.sv[at] = found[k].sv;
      out.sa[at] = found[k].sa;
      out.psa[at] = w * w * found[k].sd;
      out.psv[at] = w * found[k].sd;
      for (const std::vector<double>* v : {&out.sd, &out.sv, &out.sa, &out.psa, &out.psv})
        if (!std::isfinite((*v)[at])) throw input_error(beyond_double(periods[at]));
    }
  }
  return out;
}

}  // namespace motion
