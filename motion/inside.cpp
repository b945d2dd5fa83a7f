// The response inside an interval in closed form, and its extrema found as roots of the
// derivative.
#include "motion/inside.h"

#include <algorithm>
#include <cmath>

#include "motion/elementary.h"
#include "motion/step.h"

namespace motion {

namespace {

// Past this many pieces an interval (a period thousands of times below dt) is looked at only at
// the pieces' ends and the roots inside the first ones: bounded time and memory, and such an
// oscillator follows its input, which is linear inside the interval.
constexpr std::size_t most_pieces = 4096;

bool opposite(double x, double y) { return (x > 0.0 && y < 0.0) || (x < 0.0 && y > 0.0); }

}  // namespace

inside::inside(double omega, double zeta, double dt)
    : omega_(omega),
      zeta_(zeta),
      a_(zeta * omega),
      b_(omega * std::sqrt(one_less_square(zeta))),
      dt_(dt) {
  // Pieces below 0.9 of half a damped period, so that the rule of at most one sign change of
  // f'' holds with room for rounding.
  const double wanted = std::floor(b_ * dt / (0.9 * pi)) + 1.0;
  const std::size_t pieces =
      wanted < static_cast<double>(most_pieces) ? static_cast<std::size_t>(wanted) : most_pieces;
  piece_ = dt / static_cast<double>(pieces);
  e_.resize(pieces + 1);
  cos_.resize(pieces + 1);
  sin_.resize(pieces + 1);
  for (std::size_t k = 0; k <= pieces; ++k) {
    const double t = k == pieces ? dt : static_cast<double>(k) * piece_;
    e_[k] = elementary::exp(-a_ * t);
    elementary::sincos(b_ * t, &sin_[k], &cos_[k]);
  }
}

inside::swing inside::swing_of(double u0, double v0, double g0, double g1) const {
  // u'' + 2 zeta omega u' + omega^2 u = -(g0 + s t): the particular solution alpha + beta t,
  // beta = -s / omega^2, alpha = (-g0 + 2 zeta s / omega) / omega^2; the rest is free motion
  // from the difference at t = 0.
  const double w2 = omega_ * omega_;
  const double s = (g1 - g0) / dt_;
  const double beta = -s / w2;
  const double alpha = (-g0 + 2.0 * zeta_ * s / omega_) / w2;
  wave x;
  x.p = u0 - alpha;
  x.q = (v0 - beta + a_ * x.p) / b_;
  const wave dx = d(x);
  swing out;
  out.u = {x, alpha, beta};
  out.v = {dx, beta, 0.0};
  // omega^2 u + 2 zeta omega u' = omega^2 x + 2 zeta omega x' - g0 - s t.
  out.a = {{w2 * x.p + 2.0 * a_ * dx.p, w2 * x.q + 2.0 * a_ * dx.q}, -g0, -s};
  return out;
}

double inside::at(const form& f, double t) const {
  const double e = elementary::exp(-a_ * t);
  double sn, cs;
  elementary::sincos(b_ * t, &sn, &cs);
  return e * (f.w.p * cs + f.w.q * sn) + f.c0 + f.c1 * t;
}

double inside::root(wave w, double c, double lo, double hi, double at_lo) const {
  const wave dw = d(w);
  double t = 0.5 * (lo + hi);
  for (int k = 0; k < 100; ++k) {
    const double e = elementary::exp(-a_ * t);
    double sn, cs;
    elementary::sincos(b_ * t, &sn, &cs);
    const double f = e * (w.p * cs + w.q * sn) + c;
    if (f == 0.0) return t;
    const double df = e * (dw.p * cs + dw.q * sn);
    if (opposite(f, at_lo))
      hi = t;
    else
      lo = t;
    double next = t - f / df;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    // The extremum's value is flat in t: a root known to 1e-12 of dt leaves it exact.
    if (std::fabs(next - t) <= 1e-12 * dt_ || hi - lo <= 1e-12 * dt_) return next;
    t = next;
  }
  return t;
}

inside::extreme inside::within(const form& f) const {
  const wave d1 = d(f.w), d2 = d(d1);
  extreme best;
  auto see = [&](double t) {
    const double v = std::fabs(at(f, t));
    if (v > best.value) best = {v, t};
  };
  const std::size_t pieces = e_.size() - 1;
  for (std::size_t k = 0; k < pieces; ++k) {
    const double t0 = static_cast<double>(k) * piece_;
    const double t1 = k + 1 == pieces ? dt_ : static_cast<double>(k + 1) * piece_;
    if (k > 0) {
      const double v = std::fabs(value(f.w, k) + f.c0 + f.c1 * t0);
      if (v > best.value) best = {v, t0};
    }
    const double f0 = value(d1, k) + f.c1, f1 = value(d1, k + 1) + f.c1;
    if (opposite(f0, f1)) {
      see(root(d1, f.c1, t0, t1, f0));
    } else {
      const double s0 = value(d2, k), s1 = value(d2, k + 1);
      if (f0 != 0.0 && opposite(s0, s1)) {
        // f' turns once inside: two roots when it crosses zero at its turn.
        const double turn = root(d2, 0.0, t0, t1, s0);
        const double ft = at({d1, f.c1, 0.0}, turn);
        if (opposite(ft, f0)) {
          see(root(d1, f.c1, t0, turn, f0));
          see(root(d1, f.c1, turn, t1, ft));
        }
      }
    }
  }
  return best;
}

inside::extreme inside::first_free(const form& f) const {
  const wave d1 = d(f.w);
  // d1.p cos(b t) + d1.q sin(b t) = 0 at b t = atan2(-d1.p, d1.q), modulo pi.
  double x = elementary::atan2(-d1.p, d1.q);
  if (x < 0.0) x += pi;
  const double t = x / b_;
  return {std::fabs(at(f, t)), t};
}

}  // namespace motion
