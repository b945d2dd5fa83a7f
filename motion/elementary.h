// exp, log, sin, cos and atan2 of our own, from +, -, *, / and exact scalings alone: the C
// libraries of the Linux and the 32-bit Windows builds round some results differently in the
// last bit, and a spectrum, RotD or Fourier value must be the same number on both. Accurate to
// a few units in the last place over the ranges the module uses.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace motion::elementary {

// ln 2 and pi / 2 split so that k times the first part is exact for the k that occur.
constexpr double ln2_hi = 6.93147180369123816490e-01, ln2_lo = 1.90821492927058770002e-10;
constexpr double pio2_1 = 1.57079632673412561417e+00, pio2_2 = 6.07710050630396597660e-11,
                 pio2_3 = 2.02226624871116645580e-21;
constexpr double ln10 = 2.30258509299404568402;
constexpr double pi = 3.14159265358979323846;

inline double exp(double x) {
  if (std::isnan(x)) return x;
  if (x > 709.78) return std::numeric_limits<double>::infinity();
  if (x < -745.2) return 0.0;
  const double k = std::floor(x * 1.44269504088896338700 + 0.5);
  const double r = (x - k * ln2_hi) - k * ln2_lo;  // |r| <= 0.35
  // Taylor to r^14 / 14!: the rest is below 1e-18.
  const double p =
      1.0 +
      r * (1.0 +
           r * (1.0 / 2 +
                r * (1.0 / 6 +
                     r * (1.0 / 24 +
                          r * (1.0 / 120 +
                               r * (1.0 / 720 +
                                    r * (1.0 / 5040 +
                                         r * (1.0 / 40320 +
                                              r * (1.0 / 362880 +
                                                   r * (1.0 / 3628800 +
                                                        r * (1.0 / 39916800 +
                                                             r * (1.0 / 479001600 +
                                                                  r * (1.0 / 6227020800 +
                                                                       r * (1.0 /
                                                                            87178291200.0))))))))))))));
  return std::ldexp(p, static_cast<int>(k));
}

inline double log(double x) {
  if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);  // x = m 2^e, 0.5 <= m < 1
  if (m < 0.70710678118654752440) m *= 2.0, --e;
  // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172: terms to s^25.
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double t = 1.0 / 25;
  for (int n = 23; n >= 1; n -= 2) t = 1.0 / n + s2 * t;
  const double k = static_cast<double>(e);
  return k * ln2_hi + (k * ln2_lo + 2.0 * s * t);
}

inline double log10(double x) { return elementary::log(x) / ln10; }

// sin and cos of x, reduced by pi / 2 in three parts: exact enough for |x| up to about 1e9,
// and the same bits on every build beyond.
inline void sincos(double x, double* s, double* c) {
  if (!std::isfinite(x)) {
    *s = *c = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const double q = std::floor(x * 0.63661977236758134308 + 0.5);
  const double r = ((x - q * pio2_1) - q * pio2_2) - q * pio2_3;  // |r| <= pi / 4 or so
  const double r2 = r * r;
  // Taylor to r^21 and r^20.
  double ps = 0.0, pc = 0.0;
  double fs = 1.0 / 51090942171709440000.0, fc = 1.0 / 2432902008176640000.0;  // 1/21!, 1/20!
  for (int n = 21; n >= 3; n -= 2) {
    ps = fs - r2 * ps;
    fs *= static_cast<double>(n) * static_cast<double>(n - 1);
    pc = fc - r2 * pc;
    fc *= static_cast<double>(n - 1) * static_cast<double>(n - 2);
  }
  const double sr = r * (1.0 - r2 * ps), cr = 1.0 - r2 * pc;
  const double quarter = std::fmod(q, 4.0);
  const int n = static_cast<int>(quarter < 0.0 ? quarter + 4.0 : quarter);
  switch (n) {
    case 0: *s = sr, *c = cr; break;
    case 1: *s = cr, *c = -sr; break;
    case 2: *s = -sr, *c = -cr; break;
    default: *s = -cr, *c = sr; break;
  }
}
inline double sin(double x) {
  double s, c;
  sincos(x, &s, &c);
  return s;
}
inline double cos(double x) {
  double s, c;
  sincos(x, &s, &c);
  return c;
}

// atan of z in [0, 1]: atan z = pi / 4 + atan((z - 1) / (z + 1)) above tan(pi / 8), and the
// series to z^47 below it (|z| <= 0.415).
inline double atan_unit(double z) {
  double base = 0.0;
  if (z > 0.41421356237309504880) {
    base = pi / 4;
    z = (z - 1.0) / (z + 1.0);
  }
  const double z2 = z * z;
  double t = 1.0 / 47;
  for (int n = 45; n >= 1; n -= 2) t = 1.0 / n - z2 * t;
  return base + z * t;
}

inline double atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0.0 && ay == 0.0) return std::signbit(x) ? (std::signbit(y) ? -pi : pi) : y;
  double a = ay <= ax ? atan_unit(ay / ax) : pi / 2 - atan_unit(ax / ay);
  if (std::signbit(x)) a = pi - a;
  return std::signbit(y) ? -a : a;
}

}  // namespace motion::elementary
