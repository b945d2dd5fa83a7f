// The exact step of the damped oscillator for input linear over the step.
#include "motion/step.h"

#include <cmath>

#include "motion/elementary.h"

namespace motion {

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
  const double wd = std::sqrt(one_less_square(zeta));
  const double decay = elementary::exp(-zeta * theta);
  double s, c;
  elementary::sincos(wd * theta, &s, &c);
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

}  // namespace motion
