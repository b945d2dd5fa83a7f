// The exact step of a damped oscillator over an interval whose input is linear between its ends:
// the arithmetic that every response in this module is built from.
#pragma once

namespace motion {

constexpr double pi = 3.14159265358979323846;

// 1 - zeta^2 written as (1 - zeta)(1 + zeta): near zeta = 1 the square would round away the
// digits that the damped frequency is made of.
inline double one_less_square(double zeta) { return (1.0 - zeta) * (1.0 + zeta); }

// x(h) = a x(0) + b0 g(0) + b1 g(h), with x = (u, u') the relative displacement and velocity and
// g the ground acceleration, linear from g(0) to g(h).
struct step {
  double uu, uv, ug0, ug1;  // the row of u
  double vu, vv, vg0, vg1;  // the row of u'
};

// The exact step of u'' + 2 zeta omega u' + omega^2 u = -g over h seconds for input linear
// between samples (Nigam & Jennings 1969), accurate for small omega h as for large.
step exact_step(double omega, double damping, double h);

}  // namespace motion
