// The damped single-degree-of-freedom oscillator driven by sampled ground acceleration, and its
// response spectrum (Sd, Sv, Sa, PSA, PSV).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "motion/inside.h"
#include "motion/samples.h"
#include "motion/step.h"

namespace motion {

// One oscillator at one sample interval: the step from sample to sample, and the closed form
// inside an interval that finds the extrema between samples.
class oscillator {
 public:
  // period > 0 and dt > 0 finite, 0 <= damping < 1.
  oscillator(double period, double damping, double dt);

  double omega() const { return omega_; }
  double damping() const { return damping_; }
  double omega_d() const { return omega_d_; }
  double inv_omega_d() const { return inv_omega_d_; }
  const step& full() const { return full_; }
  const inside& look() const { return inside_; }

  // How far the state can move within one interval. With w = omega_d u - i (u' + zeta omega u),
  // free motion only shrinks |w| (by exp(-zeta omega t)) and input g moves it by at most the
  // integral of |g|, so over an interval with input from g0 to g1
  //   |w| <= |w(0)| + dt (|g0| + |g1|) / 2 = W,
  // and then |u| <= W / omega_d, |u'| <= omega W / omega_d and
  // |omega^2 u + 2 zeta omega u'| <= omega^2 W / omega_d. The same holds for a pair of components
  // with |w| and |g| taken as the length of the pair.
  double w_sq(double u, double v) const {
    const double a = omega_d_ * u, b = v + damping_ * omega_ * u;
    return a * a + b * b;
  }
  // Whether an interval whose |w(0)|^2 is `start_w_sq` and whose input moves |w| by at most
  // `moved` may reach an amplitude (|u| bound) above `limit`: false only when it cannot.
  bool may_exceed(double start_w_sq, double moved, double limit) const {
    const double room = limit * omega_d_ - moved;
    return !(room > 0.0 && start_w_sq < room * room);
  }

  // Bounds on the second derivatives of u, u' and a = omega^2 u + 2 zeta omega u' over such an
  // interval, whose input is at most g_most in size and changes at g_slope per second:
  //   u'' = -g - a, so |u''| <= g_most + omega^2 W / omega_d;
  //   u''' = -g' - 2 zeta omega u'' - omega^2 u';  a'' = omega^2 u'' + 2 zeta omega u'''.
  // A quantity f then strays from the chord between its values at the ends by at most
  // dt^2 |f''| / 8 (chord_reach): where the oscillator turns slowly beside the sampling (most
  // periods), that tells at once that an interval holds no new peak.
  struct bends {
    double u, v, a;
  };
  bends bends_of(double most_u, double g_most, double g_slope) const {
    const double w2 = omega_ * omega_, c = 2.0 * damping_ * omega_;
    const double u2 = g_most + w2 * most_u;
    const double u3 = (g_slope + c * u2) + w2 * (omega_ * most_u);
    return {u2, u3, w2 * u2 + c * u3};
  }
  // The most |u| can be over such an interval from (u, u'): W / omega_d, with |w(0)| taken as
  // at most omega_d |u| + |u' + zeta omega u| (no square root, for the chain's watch).
  double most_u(double u, double v, double moved) const {
    return std::fabs(u) + (std::fabs(v + damping_ * omega_ * u) + moved) * inv_omega_d_;
  }

 private:
  double omega_, damping_, omega_d_, inv_omega_d_;
  step full_;
  inside inside_;
};

// The response at the samples themselves: relative displacement u, relative velocity u' and
// absolute acceleration -(omega^2 u + 2 zeta omega u'), starting at rest at the first sample.
// Samples that are not finite count as zero; input_error for dt, period or damping out of range.
struct response_values {
  std::vector<double> u, v, a;
};
response_values response(samples acceleration, double dt, double period, double damping);

// The response spectrum of one component at the given periods, for one damping.
// Units follow the input: acceleration in mm/s² gives sd in mm, sv and psv in mm/s, sa and psa
// in mm/s².
struct spectrum_values {
  std::vector<double> periods;  // s, as asked
  std::vector<double> sd;       // peak |u|, relative displacement
  std::vector<double> sv;       // peak |u'|, relative velocity (not pseudo)
  std::vector<double> sa;       // peak |omega^2 u + 2 zeta omega u'|, absolute acceleration
  std::vector<double> psa;      // omega^2 sd
  std::vector<double> psv;      // omega sd
};

// The oscillator starts at rest at the first sample; between samples the input is linear and
// the response exact (Nigam & Jennings 1969). Two rules make the peaks the true ones:
// - Between samples: inside each interval, u, u' and the absolute acceleration are a damped
//   sinusoid plus a linear term in closed form; their extrema inside the interval, where the
//   derivative changes sign, are found as roots and count for Sd, Sv and Sa, at every period and
//   whatever the input. Only intervals where a bound on the state's amplitude could still pass
//   the peaks found so far are looked into.
// - After the end (after_end): the record is followed by the ground at rest, zero samples at the
//   same interval as the pads that processing keeps (Boore 2005): the input falls linearly to 0
//   over one interval and the oscillator swings on freely to its first peak after that, found in
//   closed form (within half a damped period; later peaks are smaller). With after_end false the
//   response stops at the last sample.
// Samples that are not finite count as zero. Throws input_error (motion/check.h) for dt, periods
// or damping out of range, or a response too large for double precision.
spectrum_values spectrum(samples acceleration, double dt, samples periods, double damping,
                         bool after_end = true);

}  // namespace motion
