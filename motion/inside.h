// The exact response inside one interval, and its extrema there: what makes a peak between
// samples the true peak rather than a sampled one.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace motion {

// e^(-a t) (p cos(b t) + q sin(b t)), a = zeta omega and b = omega_d.
struct wave {
  double p = 0.0, q = 0.0;
};

// A quantity of the response inside an interval: w(t) + c0 + c1 t. Driven by input linear in t,
// u, u' and the absolute acceleration all take this form: the free motion, a damped sinusoid,
// plus the particular solution of linear input, itself linear.
struct form {
  wave w;
  double c0 = 0.0, c1 = 0.0;
};

// An oscillator's constants for looking inside intervals of dt seconds. An interval is cut into
// pieces shorter than half a damped period: within one, f'' (a damped sinusoid) changes sign at
// most once, so f' has at most two roots, and they are found exactly.
class inside {
 public:
  // omega > 0, 0 <= zeta < 1, dt > 0.
  inside(double omega, double zeta, double dt);

  double omega() const { return omega_; }
  double omega_d() const { return b_; }
  double dt() const { return dt_; }

  // u, u' and omega^2 u + 2 zeta omega u' of an interval that starts at (u0, v0) with input
  // from g0 to g1 (over dt), or of the free motion that follows when both are 0.
  struct swing {
    form u, v, a;
  };
  swing swing_of(double u0, double v0, double g0, double g1) const;

  // A bound on |f| over the interval: the free part never exceeds its amplitude (it only
  // decays), the linear part is largest at an end. Cheap, and tight where the oscillator
  // follows its input, so most intervals are passed over without a search.
  double bound(const form& f) const {
    return std::sqrt(f.w.p * f.w.p + f.w.q * f.w.q) +
           std::max(std::fabs(f.c0), std::fabs(f.c0 + f.c1 * dt_));
  }

  // The form's value at t, from a fresh exp, cos and sin.
  double at(const form& f, double t) const;

  // The largest |f| at the roots of f' inside (0, dt) and at the pieces' inner ends: the
  // extrema that the samples miss. `where` gets its time, or stays negative when none.
  struct extreme {
    double value = 0.0, where = -1.0;
  };
  extreme within(const form& f) const;

  // The first extremum of f at t >= 0 for free motion (c1 = 0): with the value at 0, the largest
  // |f| from then on, since each later extremum is smaller (exactly as large without damping).
  extreme first_free(const form& f) const;

  // The derivative of a wave.
  wave d(wave w) const { return {b_ * w.q - a_ * w.p, -b_ * w.p - a_ * w.q}; }

 private:
  double value(wave w, std::size_t k) const { return e_[k] * (w.p * cos_[k] + w.q * sin_[k]); }
  // A root of w(t) + c in (lo, hi), where it changes sign: Newton's steps kept inside the bracket.
  double root(wave w, double c, double lo, double hi, double at_lo) const;

  double omega_, zeta_, a_, b_, dt_, piece_;
  std::vector<double> e_, cos_, sin_;  // at the pieces' ends, k dt / pieces, k = 0 .. pieces
};

}  // namespace motion
