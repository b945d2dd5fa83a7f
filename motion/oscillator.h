// The damped single-degree-of-freedom oscillator driven by sampled ground acceleration, and its
// response spectrum (Sd, Sv, Sa, PSA, PSV).
#pragma once

#include <cstddef>
#include <vector>

#include "motion/samples.h"

namespace motion {

constexpr double pi = 3.14159265358979323846;

// A sampled sinusoid with n points a cycle can miss its peak by up to 1 - cos(pi / n): 32 points
// keep every peak within 0.5 % (0.48 %), where 31 would not (0.51 %).
constexpr std::size_t points_per_cycle = 32;

// The most steps one sample interval is cut into, so that a period far below dt costs bounded
// time and memory. Periods below dt / 128 reach it and get fewer than 32 points a cycle: there
// the response mostly follows the input, which is linear between samples, but the 0.5 % bound is
// no longer guaranteed (random input at dt / 200 and dt / 1000 stayed within 0.2 %).
constexpr std::size_t most_substeps = 4096;

// The number of equal steps each sample interval is cut into for an oscillator of this period,
// so that a cycle holds at least points_per_cycle of them (1 for periods of 32 dt and more).
std::size_t substeps(double period, double dt);

// x(h) = a x(0) + b0 g(0) + b1 g(h), with x = (u, u') the relative displacement and velocity and
// g the ground acceleration, linear from g(0) to g(h).
struct step {
  double uu, uv, ug0, ug1;  // the row of u
  double vu, vv, vg0, vg1;  // the row of u'
};

// The exact step of u'' + 2 zeta omega u' + omega^2 u = -g over h seconds for input linear
// between samples (Nigam & Jennings 1969), accurate for small omega h as for large.
step exact_step(double omega, double damping, double h);

// One oscillator at one sample interval: the step from sample to sample, and the points it is cut
// into, each reached in one step from the interval's start (so that the chain from sample to sample
// is the same whether or not the points between are looked at).
class oscillator {
 public:
  // period > 0 and dt > 0 finite, 0 <= damping < 1.
  oscillator(double period, double damping, double dt);

  double omega() const { return omega_; }
  double damping() const { return damping_; }
  const step& full() const { return full_; }
  // The points s dt / n of an interval, s = 1 .. n - 1, input interpolated linearly: empty when
  // the interval is not cut.
  const std::vector<step>& between() const { return between_; }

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

 private:
  double omega_, damping_, omega_d_;
  step full_;
  std::vector<step> between_;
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

// The oscillator starts at rest at the first sample and is followed to the last (no quiet tail is
// added); between samples the input is linear, and each interval is cut into `substeps` steps
// whose points count for the peaks. Samples that are not finite count as zero. Throws
// input_error (motion/check.h) for dt, periods or damping out of range, or a response too large
// for double precision.
spectrum_values spectrum(samples acceleration, double dt, samples periods, double damping);

}  // namespace motion
