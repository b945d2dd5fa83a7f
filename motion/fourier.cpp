// The discrete Fourier transform (mixed radix, Bluestein for large primes), the amplitude
// spectrum and its Konno-Ohmachi smoothing.
#include "motion/fourier.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "motion/check.h"
#include "motion/elementary.h"
#include "motion/step.h"

namespace motion {

namespace {

using cplx = std::complex<double>;

// Primes up to this are done by a direct butterfly of their size; a larger one left in n goes
// to Bluestein's algorithm, whose cost does not grow with the prime.
constexpr std::size_t largest_direct = 31;

// exp(sign 2 pi i k / n), from the angle reduced to the first half turn so that the table is
// accurate to the last bit or so for every n.
cplx twiddle(std::size_t k, std::size_t n, double sign) {
  k %= n;
  const double a = 2.0 * pi * static_cast<double>(k) / static_cast<double>(n);
  return {elementary::cos(a), sign * elementary::sin(a)};
}

std::vector<std::size_t> factors_of(std::size_t n) {
  std::vector<std::size_t> f;
  while (n % 4 == 0) f.push_back(4), n /= 4;
  for (std::size_t p = 2; p <= largest_direct && n > 1; ++p)
    while (n % p == 0) f.push_back(p), n /= p;
  if (n > 1) f.push_back(n);  // a prime above largest_direct
  return f;
}

bool smooth(std::size_t n) {
  const std::vector<std::size_t> f = factors_of(n);
  return f.empty() || f.back() <= largest_direct;
}

// Decimation in time, recursively: the stride-th elements of `in` from `in`, into `out`.
void mixed(const cplx* in, cplx* out, std::size_t n, std::size_t stride, const std::size_t* factor,
           const std::vector<cplx>& roots, std::size_t total) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const std::size_t p = *factor, m = n / p;
  for (std::size_t r = 0; r < p; ++r)
    mixed(in + r * stride, out + r * m, m, stride * p, factor + 1, roots, total);
  // Butterflies: X[k + q m] = sum_r W_n^(r (k + q m)) Y_r[k].
  cplx y[largest_direct + 1];
  const std::size_t step = total / n;  // roots[j] = W_total^j, so W_n^j = roots[j step]
  for (std::size_t k = 0; k < m; ++k) {
    for (std::size_t r = 0; r < p; ++r) y[r] = out[r * m + k] * roots[(r * k * step) % total];
    for (std::size_t q = 0; q < p; ++q) {
      cplx sum = 0.0;
      for (std::size_t r = 0; r < p; ++r) sum += y[r] * roots[((r * q * m) % n) * step];
      out[k + q * m] = sum;
    }
  }
}

std::vector<cplx> smooth_dft(const std::vector<cplx>& x, bool inverse) {
  const std::size_t n = x.size();
  std::vector<cplx> roots(n);
  for (std::size_t j = 0; j < n; ++j) roots[j] = twiddle(j, n, inverse ? 1.0 : -1.0);
  const std::vector<std::size_t> f = factors_of(n);
  std::vector<cplx> out(n);
  mixed(x.data(), out.data(), n, 1, f.data(), roots, n);
  return out;
}

// Bluestein: X_k = conj(c_k) sum_j (x_j conj(c_j)) c_(k - j), c_j = exp(i pi j^2 / n), a
// convolution done with transforms of a power of two at least 2 n - 1 long.
std::vector<cplx> chirp_dft(const std::vector<cplx>& x, bool inverse) {
  const std::size_t n = x.size();
  std::size_t m = 1;
  while (m < 2 * n - 1) m *= 2;
  const double sign = inverse ? -1.0 : 1.0;
  std::vector<cplx> c(n);
  for (std::size_t j = 0; j < n; ++j) {
    // j^2 mod 2n keeps the angle small and exact.
    const std::size_t j2 = (j * j) % (2 * n);
    const double a = pi * static_cast<double>(j2) / static_cast<double>(n);
    c[j] = {elementary::cos(a), sign * elementary::sin(a)};
  }
  std::vector<cplx> a(m, 0.0), b(m, 0.0);
  for (std::size_t j = 0; j < n; ++j) a[j] = x[j] * std::conj(c[j]);
  b[0] = c[0];
  for (std::size_t j = 1; j < n; ++j) b[j] = b[m - j] = c[j];
  const std::vector<cplx> fa = smooth_dft(a, false), fb = smooth_dft(b, false);
  std::vector<cplx> prod(m);
  for (std::size_t k = 0; k < m; ++k) prod[k] = fa[k] * fb[k];
  const std::vector<cplx> conv = smooth_dft(prod, true);
  std::vector<cplx> out(n);
  const double scale = 1.0 / static_cast<double>(m);
  for (std::size_t k = 0; k < n; ++k) out[k] = conv[k] * scale * std::conj(c[k]);
  return out;
}

}  // namespace

std::vector<std::complex<double>> dft(std::vector<std::complex<double>> x, bool inverse) {
  if (x.size() <= 1) return x;
  return smooth(x.size()) ? smooth_dft(x, inverse) : chirp_dft(x, inverse);
}

double konno_ohmachi(double f, double fc, double b) {
  if (f == fc) return 1.0;
  const double x = b * elementary::log10(f / fc);
  if (x == 0.0) return 1.0;
  const double s = elementary::sin(x) / x;
  return (s * s) * (s * s);
}

fourier_values fourier(samples series, double dt, double b) {
  require(check_dt(dt));
  if (!(std::isfinite(b) && b > 0.0))
    throw input_error("b must be a finite number above 0, not " + shown(b));
  const std::size_t n = series.size();
  fourier_values out;
  if (n == 0) return out;
  std::vector<cplx> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = finite_or_zero(series[j]);
  const std::vector<cplx> spectrum = dft(std::move(x));
  const std::size_t half = n / 2 + 1;
  const double span = static_cast<double>(n) * dt;
  out.frequencies.resize(half);
  out.amplitude.resize(half);
  for (std::size_t k = 0; k < half; ++k) {
    out.frequencies[k] = static_cast<double>(k) / span;
    out.amplitude[k] = dt * std::sqrt(spectrum[k].real() * spectrum[k].real() +
                                      spectrum[k].imag() * spectrum[k].imag());
  }
  const double low = std::max(0.05, 1.0 / span), high = 0.5 / dt;
  if (!(low < high) || half < 2) return out;
  // log10 of each frequency once: the window's argument is b times a difference of two.
  std::vector<double> logs(half);
  for (std::size_t k = 1; k < half; ++k) logs[k] = elementary::log10(out.frequencies[k]);
  const double step = elementary::log10(high / low) / static_cast<double>(smoothed_count - 1);
  for (std::size_t i = 0; i < smoothed_count; ++i) {
    const double fc = i + 1 == smoothed_count
                          ? high
                          : low * elementary::exp(elementary::ln10 * step * static_cast<double>(i));
    const double lc = elementary::log10(fc);
    double weighted = 0.0, weights = 0.0;
    for (std::size_t k = 1; k < half; ++k) {
      const double z = b * (logs[k] - lc);
      double w = 1.0;
      if (z != 0.0) {
        const double s = elementary::sin(z) / z;
        w = (s * s) * (s * s);
      }
      weighted += w * out.amplitude[k];
      weights += w;
    }
    out.smoothed_frequencies.push_back(fc);
    out.smoothed.push_back(weights > 0.0 ? weighted / weights : 0.0);
  }
  return out;
}

}  // namespace motion
