// The discrete Fourier transform (mixed radix, Bluestein for large primes), the amplitude
// spectrum and its Konno-Ohmachi smoothing.
#include "motion/fourier.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "motion/chain.h"
#include "motion/check.h"
#include "motion/elementary.h"
#include "motion/step.h"

namespace motion {

void far_sums_avx2(std::size_t from, std::size_t to, double b, const double* logs,
                   const double* sines, const double* cosines, double lc, double sc, double cc,
                   const double* const* amplitudes, std::size_t count, double* weights,
                   double* weighted);

namespace {

using cplx = std::complex<double>;

// Primes up to this are done by a direct butterfly of their size; a larger one left in n goes
// to Bluestein's algorithm, whose cost does not grow with the prime.
constexpr std::size_t largest_direct = 31;

// exp(sign 2 pi i k / n) for k = 0 .. n - 1. The angles themselves are taken only up to an eighth
// of a turn where n allows (a quarter, a half where it does not); the rest are those values
// turned over: cos and sin trade places about an eighth, cos changes sign about a quarter, and
// the second half turn is the mirror image of the first. So each is accurate to the last bit or
// so for every n, at an eighth of the sines.
std::vector<cplx> roots_of(std::size_t n, double sign) {
  std::vector<cplx> roots(n);
  const std::size_t direct = n % 8 == 0 ? n / 8 : n % 4 == 0 ? n / 4 : n / 2;
  for (std::size_t k = 0; k <= direct && k < n; ++k) {
    double s, c;
    elementary::sincos(2.0 * pi * static_cast<double>(k) / static_cast<double>(n), &s, &c);
    roots[k] = {c, sign * s};
  }
  if (n % 8 == 0)
    for (std::size_t k = direct + 1; k <= n / 4; ++k) {
      const cplx& r = roots[n / 4 - k];
      roots[k] = {sign * r.imag(), sign * r.real()};
    }
  if (n % 4 == 0)
    for (std::size_t k = n / 4 + 1; k <= n / 2; ++k) {
      const cplx& r = roots[k - n / 4];
      roots[k] = {-sign * r.imag(), sign * r.real()};
    }
  for (std::size_t k = n / 2 + 1; k < n; ++k) roots[k] = std::conj(roots[n - k]);
  return roots;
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

// The product as written, without the library's recovery of infinities from NaN (the inputs here
// are finite), which would cost a call at every butterfly.
inline cplx times(const cplx& a, const cplx& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// The butterflies of the small primes and of 4 by their symmetries: X_q = sum_r W^(r q) y_r with
// W = wp[p + 1] (W^(p - r) the conjugate of W^r, and W a quarter turn for 4), into
// out[q m]. Fewer multiplications than the sums as written, in a fixed order.
inline cplx plus(cplx a, cplx b) { return {a.real() + b.real(), a.imag() + b.imag()}; }
inline cplx minus(cplx a, cplx b) { return {a.real() - b.real(), a.imag() - b.imag()}; }
inline cplx scaled(double c, cplx a) { return {c * a.real(), c * a.imag()}; }
// i times a, i the imaginary unit.
inline cplx turned(cplx a) { return {-a.imag(), a.real()}; }

void small_butterfly(std::size_t p, const cplx* y, const cplx* wp, cplx* out, std::size_t m) {
  switch (p) {
    case 2:
      out[0] = plus(y[0], y[1]);
      out[m] = minus(y[0], y[1]);
      return;
    case 3: {
      // W = c + i s: X1,2 = y0 + c (y1 + y2) +- i s (y1 - y2).
      const double c = wp[4].real(), sn = wp[4].imag();
      const cplx t = plus(y[1], y[2]), d = scaled(sn, turned(minus(y[1], y[2])));
      const cplx base = plus(y[0], scaled(c, t));
      out[0] = plus(y[0], t);
      out[m] = plus(base, d);
      out[2 * m] = minus(base, d);
      return;
    }
    case 4: {
      // W = i s (s = +-1): X1,3 = (y0 - y2) +- i s (y1 - y3).
      const double sn = wp[5].imag();
      const cplx a = plus(y[0], y[2]), b = minus(y[0], y[2]);
      const cplx c = plus(y[1], y[3]), d = scaled(sn, turned(minus(y[1], y[3])));
      out[0] = plus(a, c);
      out[m] = plus(b, d);
      out[2 * m] = minus(a, c);
      out[3 * m] = minus(b, d);
      return;
    }
    default: {
      // W = c1 + i s1, W^2 = c2 + i s2.
      const double c1 = wp[6].real(), s1 = wp[6].imag(), c2 = wp[7].real(), s2 = wp[7].imag();
      const cplx t1 = plus(y[1], y[4]), t2 = plus(y[2], y[3]);
      const cplx t3 = minus(y[1], y[4]), t4 = minus(y[2], y[3]);
      const cplx b1 = plus(y[0], plus(scaled(c1, t1), scaled(c2, t2)));
      const cplx b2 = plus(y[0], plus(scaled(c2, t1), scaled(c1, t2)));
      const cplx d1 = turned(plus(scaled(s1, t3), scaled(s2, t4)));
      const cplx d2 = turned(minus(scaled(s2, t3), scaled(s1, t4)));
      out[0] = plus(y[0], plus(t1, t2));
      out[m] = plus(b1, d1);
      out[2 * m] = plus(b2, d2);
      out[3 * m] = minus(b2, d2);
      out[4 * m] = minus(b1, d1);
      return;
    }
  }
}

// Decimation in time, recursively: the stride-th elements of `in` from `in`, into `out`.
void mixed(const cplx* in, cplx* out, std::size_t n, std::size_t stride, const std::size_t* factor,
           const std::vector<cplx>* small, const std::vector<cplx>& roots, std::size_t total) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const std::size_t p = *factor, m = n / p;
  for (std::size_t r = 0; r < p; ++r)
    mixed(in + r * stride, out + r * m, m, stride * p, factor + 1, small + 1, roots, total);
  // Butterflies: X[k + q m] = sum_r W_n^(r (k + q m)) Y_r[k] = sum_r W_p^(r q) (W_n^(r k) Y_r[k]).
  // r k < n, so the twiddles index the table directly; W_p^(r q) is a small table of its own.
  const std::size_t step = total / n;  // roots[j] = W_total^j, so W_n^j = roots[j step]
  const cplx* wp = small[0].data();
  cplx y[largest_direct + 1];
  for (std::size_t k = 0; k < m; ++k) {
    y[0] = out[k];
    for (std::size_t r = 1; r < p; ++r) y[r] = times(out[r * m + k], roots[r * k * step]);
    if (p == 2 || p == 3 || p == 4 || p == 5) {
      small_butterfly(p, y, wp, out + k, m);
      continue;
    }
    for (std::size_t q = 0; q < p; ++q) {
      double re = y[0].real(), im = y[0].imag();
      for (std::size_t r = 1; r < p; ++r) {
        const cplx t = times(y[r], wp[r * p + q]);
        re += t.real();
        im += t.imag();
      }
      out[k + q * m] = {re, im};
    }
  }
}

// The transform of x[0], x[stride], ..., n of them, n a product of primes up to largest_direct,
// with roots[j] = W_total^j (total a multiple of n: W_n^j = roots[j total / n]).
std::vector<cplx> smooth_dft(const cplx* x, std::size_t n, const std::vector<cplx>& roots) {
  const std::size_t total = roots.size();
  const std::vector<std::size_t> f = factors_of(n);
  // Each factor's own transform matrix W_p^(r q), made once.
  std::vector<std::vector<cplx>> small;
  for (const std::size_t p : f) {
    small.emplace_back(p * p);
    for (std::size_t r = 0; r < p; ++r)
      for (std::size_t q = 0; q < p; ++q)
        small.back()[r * p + q] = roots[((r * q) % p) * (total / p)];
  }
  std::vector<cplx> out(n);
  mixed(x, out.data(), n, 1, f.data(), small.data(), roots, total);
  return out;
}

std::vector<cplx> smooth_dft(const std::vector<cplx>& x, bool inverse) {
  return smooth_dft(x.data(), x.size(), roots_of(x.size(), inverse ? 1.0 : -1.0));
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
    double sa, ca;
    elementary::sincos(a, &sa, &ca);
    c[j] = {ca, sign * sa};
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

// The first n / 2 + 1 terms of the transform of a real series. Where n is even and n / 2 a product
// of small primes, from the transform of half the length of the pairs z_j = x_2j + i x_(2j+1):
// with Z that transform and m = n / 2, the even samples' transform is E_k = (Z_k + conj Z_(m-k))
// / 2, the odd ones' O_k = (Z_k - conj Z_(m-k)) / 2i, and X_k = E_k + W_n^k O_k. Otherwise the
// whole complex transform.
bool real_halves(std::size_t n) { return n % 2 == 0 && smooth(n / 2); }

// roots: roots_of(n, -1) where real_halves(n).
std::vector<cplx> real_dft(const std::vector<double>& x, const std::vector<cplx>& roots) {
  const std::size_t n = x.size(), m = n / 2;
  if (!real_halves(n)) {
    std::vector<cplx> full = dft(std::vector<cplx>(x.begin(), x.end()));
    full.resize(m + 1);
    return full;
  }
  std::vector<cplx> z(m);
  for (std::size_t j = 0; j < m; ++j) z[j] = {x[2 * j], x[2 * j + 1]};
  const std::vector<cplx> t = smooth_dft(z.data(), m, roots);
  std::vector<cplx> out(m + 1);
  for (std::size_t k = 0; k <= m; ++k) {
    const cplx a = t[k == m ? 0 : k], b = std::conj(t[k == 0 ? 0 : m - k]);
    const cplx even = {0.5 * (a.real() + b.real()), 0.5 * (a.imag() + b.imag())};
    const cplx odd = {0.5 * (a.imag() - b.imag()), -0.5 * (a.real() - b.real())};
    const cplx turned = times(roots[k], odd);
    out[k] = {even.real() + turned.real(), even.imag() + turned.imag()};
  }
  return out;
}

// Where |b log10(f / fc)| is below this, the window's sine is taken directly.
constexpr double near_centre = 1e-3;

// The window's sums over the frequencies for up to `most` series at once (their weights are the
// same): term k into accumulator k mod 4, a fixed order of additions (the same bits on every
// build, and for a series alone or beside others), and four chains the processor can run side
// by side.
class window_sums {
 public:
  static constexpr std::size_t most = 3;
  window_sums(const double* const* amplitudes, std::size_t count)
      : amplitudes_(amplitudes), count_(count) {}
  // Adds (s^2)^2 and (s^2)^2 amplitude[k] for k in [from, to), s = sinc(k).
  template <class F>
  void add(std::size_t from, std::size_t to, F&& sinc) {
    for (std::size_t k = from; k < to; ++k) one(k, sinc(k));
  }
  // As add() with the sinc from the angle addition: (sin(b L_k) cos_c - cos(b L_k) sin_c) / z,
  // z = b (L_k - L_c). Four terms at a time in two vectors of two where the processor has them,
  // each lane doing the scalar operations in their order: the same bits either way.
  void add_far(std::size_t from, std::size_t to, double b, const double* logs, const double* sines,
               const double* cosines, double lc, double sc, double cc) {
    auto sinc = [&](std::size_t k) {
      const double z = b * (logs[k] - lc);
      return (sines[k] * cc - cosines[k] * sc) / z;
    };
#if defined(__SSE2__)
    std::size_t k = from;
    for (; k < to && k % 4 != 0; ++k) one(k, sinc(k));
#ifdef MOTION_AVX2_PATH
    if (k + 4 <= to && chain_best() == chain_path::avx2) {
      const std::size_t end = k + (to - k) / 4 * 4;
      far_sums_avx2(k, end, b, logs, sines, cosines, lc, sc, cc, amplitudes_, count_, weights_,
                    &weighted_[0][0]);
      k = end;
    }
#endif
    if (k + 4 <= to) {
      const __m128d vb = _mm_set1_pd(b), vlc = _mm_set1_pd(lc), vsc = _mm_set1_pd(sc),
                    vcc = _mm_set1_pd(cc);
      __m128d w[2] = {_mm_loadu_pd(weights_), _mm_loadu_pd(weights_ + 2)};
      __m128d a[most][2];
      for (std::size_t m = 0; m < count_; ++m)
        a[m][0] = _mm_loadu_pd(weighted_[m]), a[m][1] = _mm_loadu_pd(weighted_[m] + 2);
      for (; k + 4 <= to; k += 4)
        for (std::size_t h = 0; h < 2; ++h) {
          const std::size_t at = k + 2 * h;
          const __m128d z = _mm_mul_pd(vb, _mm_sub_pd(_mm_loadu_pd(logs + at), vlc));
          const __m128d sn = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(sines + at), vcc),
                                                   _mm_mul_pd(_mm_loadu_pd(cosines + at), vsc)),
                                        z);
          const __m128d s2 = _mm_mul_pd(sn, sn), s4 = _mm_mul_pd(s2, s2);
          w[h] = _mm_add_pd(w[h], s4);
          for (std::size_t m = 0; m < count_; ++m)
            a[m][h] = _mm_add_pd(a[m][h], _mm_mul_pd(s4, _mm_loadu_pd(amplitudes_[m] + at)));
        }
      _mm_storeu_pd(weights_, w[0]), _mm_storeu_pd(weights_ + 2, w[1]);
      for (std::size_t m = 0; m < count_; ++m)
        _mm_storeu_pd(weighted_[m], a[m][0]), _mm_storeu_pd(weighted_[m] + 2, a[m][1]);
    }
    for (; k < to; ++k) one(k, sinc(k));
#else
    add(from, to, sinc);
#endif
  }
  double weights() const { return (weights_[0] + weights_[1]) + (weights_[2] + weights_[3]); }
  double weighted(std::size_t m) const {
    return (weighted_[m][0] + weighted_[m][1]) + (weighted_[m][2] + weighted_[m][3]);
  }

 private:
  void one(std::size_t k, double s) {
    const double s2 = s * s, w = s2 * s2;
    weights_[k % 4] += w;
    for (std::size_t m = 0; m < count_; ++m) weighted_[m][k % 4] += w * amplitudes_[m][k];
  }
  const double* const* amplitudes_;
  std::size_t count_;
  double weights_[4] = {}, weighted_[most][4] = {};
};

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

// (fourier.h)
struct fourier_plan {
  std::size_t n = 0;
  double dt = 0.0, b = 0.0;
  std::vector<cplx> roots;  // for real_dft (empty where it takes the whole complex transform)
  std::vector<double> frequencies, logs, sines, cosines;
  struct centre {
    double fc, lc, sc, cc;
    std::size_t from, to;  // the frequencies near it, whose sine is taken directly
  };
  std::vector<centre> centres;
};

namespace {

fourier_plan plan_of(std::size_t n, double dt, double b) {
  fourier_plan p;
  p.n = n, p.dt = dt, p.b = b;
  if (n == 0) return p;
  if (real_halves(n)) p.roots = roots_of(n, -1.0);
  const std::size_t half = n / 2 + 1;
  const double span = static_cast<double>(n) * dt;
  p.frequencies.resize(half);
  for (std::size_t k = 0; k < half; ++k) p.frequencies[k] = static_cast<double>(k) / span;
  const double low = std::max(0.05, 1.0 / span), high = 0.5 / dt;
  if (!(low < high) || half < 2) return p;
  // log10 of each frequency once: the window's argument is b times a difference of two, so its
  // sine is sin(b L_k) cos(b L_c) - cos(b L_k) sin(b L_c), from a sine and cosine of each
  // frequency and each centre. That leaves a few multiplications a pair, instead of a sine.
  p.logs.resize(half), p.sines.resize(half), p.cosines.resize(half);
  for (std::size_t k = 1; k < half; ++k) {
    p.logs[k] = elementary::log10(p.frequencies[k]);
    elementary::sincos(b * p.logs[k], &p.sines[k], &p.cosines[k]);
  }
  const double step = elementary::log10(high / low) / static_cast<double>(smoothed_count - 1);
  for (std::size_t i = 0; i < smoothed_count; ++i) {
    fourier_plan::centre c;
    c.fc = i + 1 == smoothed_count
               ? high
               : low * elementary::exp(elementary::ln10 * step * static_cast<double>(i));
    c.lc = elementary::log10(c.fc);
    elementary::sincos(b * c.lc, &c.sc, &c.cc);
    // The difference of products loses digits where the argument is near 0 (|sin z| about 1e-14
    // off): there, near the centre, the sine is taken directly.
    const double near = near_centre / b;
    const auto lower = std::lower_bound(p.logs.begin() + 1, p.logs.end(), c.lc - near);
    const auto upper = std::upper_bound(lower, p.logs.end(), c.lc + near);
    c.from = static_cast<std::size_t>(lower - p.logs.begin());
    c.to = static_cast<std::size_t>(upper - p.logs.begin());
    p.centres.push_back(c);
  }
  return p;
}

// The amplitude spectrum of a series, not yet smoothed.
fourier_values amplitude_of(const fourier_plan& p, samples series) {
  const std::size_t n = p.n;
  fourier_values out;
  if (n == 0) return out;
  std::vector<double> x(n);
  for (std::size_t j = 0; j < n; ++j) x[j] = finite_or_zero(series[j]);
  const std::vector<cplx> spectrum = real_dft(x, p.roots);
  const std::size_t half = n / 2 + 1;
  out.frequencies = p.frequencies;
  out.amplitude.resize(half);
  for (std::size_t k = 0; k < half; ++k)
    out.amplitude[k] = p.dt * std::sqrt(spectrum[k].real() * spectrum[k].real() +
                                        spectrum[k].imag() * spectrum[k].imag());
  return out;
}

// The smoothed spectra of series of the plan's length, up to window_sums::most at a time: the
// window's weights at each centre are made once for them all.
void smooth(const fourier_plan& p, const std::vector<fourier_values*>& outs) {
  const double b = p.b;
  const std::size_t half = p.n / 2 + 1;
  for (std::size_t first = 0; first < outs.size(); first += window_sums::most) {
    const std::size_t count = std::min(window_sums::most, outs.size() - first);
    const double* amplitudes[window_sums::most];
    for (std::size_t m = 0; m < count; ++m) amplitudes[m] = outs[first + m]->amplitude.data();
    for (const fourier_plan::centre& c : p.centres) {
      window_sums sums(amplitudes, count);
      sums.add_far(1, c.from, b, p.logs.data(), p.sines.data(), p.cosines.data(), c.lc, c.sc, c.cc);
      sums.add(c.from, c.to, [&](std::size_t k) {
        const double z = b * (p.logs[k] - c.lc);
        return z == 0.0 ? 1.0 : elementary::sin(z) / z;
      });
      sums.add_far(c.to, half, b, p.logs.data(), p.sines.data(), p.cosines.data(), c.lc, c.sc,
                   c.cc);
      const double weights = sums.weights();
      for (std::size_t m = 0; m < count; ++m) {
        fourier_values& out = *outs[first + m];
        out.smoothed_frequencies.push_back(c.fc);
        out.smoothed.push_back(weights > 0.0 ? sums.weighted(m) / weights : 0.0);
      }
    }
  }
}

void require_fourier(double dt, double b) {
  require(check_dt(dt));
  if (!(std::isfinite(b) && b > 0.0))
    throw input_error("b must be a finite number above 0, not " + shown(b));
}

}  // namespace

fourier_values fourier(samples series, double dt, double b) {
  require_fourier(dt, b);
  const fourier_plan plan = plan_of(series.size(), dt, b);
  fourier_values out = amplitude_of(plan, series);
  if (!out.amplitude.empty()) smooth(plan, {&out});
  return out;
}

fourier_plans::fourier_plans() = default;
fourier_plans::~fourier_plans() = default;

const fourier_plan& fourier_plans::plan_for(std::size_t n, double dt, double b) {
  if (!last_ || last_->n != n || last_->dt != dt || last_->b != b)
    last_ = std::make_unique<fourier_plan>(plan_of(n, dt, b));
  return *last_;
}

std::vector<fourier_values> fourier_each(const std::vector<samples>& series, double dt, double b,
                                         fourier_plans* plans) {
  require_fourier(dt, b);
  fourier_plans own;
  fourier_plans& kept = plans != nullptr ? *plans : own;
  std::vector<fourier_values> out;
  for (const samples& s : series) out.push_back(amplitude_of(kept.plan_for(s.size(), dt, b), s));
  // Those of one length smoothed together, a length at a time.
  std::vector<bool> done(series.size(), false);
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (done[i] || out[i].amplitude.empty()) continue;
    std::vector<fourier_values*> alike;
    for (std::size_t j = i; j < series.size(); ++j)
      if (!done[j] && series[j].size() == series[i].size())
        alike.push_back(&out[j]), done[j] = true;
    smooth(kept.plan_for(series[i].size(), dt, b), alike);
  }
  return out;
}

}  // namespace motion
