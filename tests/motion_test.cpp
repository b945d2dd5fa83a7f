// The ground-motion module against theory: closed-form oscillator responses, invariance of RotD
// under rotation, integrals of a sine and a pulse worked out by hand, and the corner rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "motion/band.h"
#include "motion/chain.h"
#include "motion/check.h"
#include "motion/fourier.h"
#include "motion/intensity.h"
#include "motion/measure.h"
#include "motion/oscillator.h"
#include "motion/periods.h"
#include "motion/rotd.h"
#include "motion/run.h"

namespace {

using motion::pi;

std::vector<double> sine(std::size_t n, double dt, double amplitude, double frequency_hz) {
  std::vector<double> a(n);
  for (std::size_t j = 0; j < n; ++j)
    a[j] = amplitude * std::sin(2.0 * pi * frequency_hz * static_cast<double>(j) * dt);
  return a;
}

// Two different horizontals: noise under an envelope that rises and decays, as a record's.
std::vector<double> shaking(std::size_t n, double dt, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<double> normal(0.0, 1000.0);
  std::vector<double> a(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double t = static_cast<double>(j) * dt;
    a[j] = normal(rng) * t * std::exp(-t / 2.0);
  }
  return a;
}

// ---------------------------------------------------------------------------------------------
// The oscillator.

// Forced by sin(W t) from rest, once the transient has decayed (exp(-zeta w t) below 1e-9) the
// response is u = -A sin(W t - phi), A = 1 / sqrt((w^2 - W^2)^2 + (2 zeta w W)^2),
// tan phi = 2 zeta w W / (w^2 - W^2). The input is the sampled sine joined by straight lines, whose
// component at W is the sine's times sinc^2(W dt / 2) (a triangle kernel); its other components
// lie near multiples of the sampling rate, where the oscillator passes less than 1e-8 of them.
TEST(oscillator, steady_state_of_harmonic_input) {
  struct row {
    double period, damping, ratio, points;  // ratio W / w; points per input cycle
  };
  const row rows[] = {
      {1.0, 0.05, 1.0, 100},                        // resonance
      {1.0, 0.05, 0.5, 200},                        // below: follows the input
      {0.2, 0.02, 3.0, 100},                        // above: the mass stays nearly still
      {0.05, 0.2, 1.1, 100}, {4.0, 0.7, 0.8, 400},  // heavily damped
  };
  for (const row& r : rows) {
    SCOPED_TRACE("T " + std::to_string(r.period) + " zeta " + std::to_string(r.damping) + " W/w " +
                 std::to_string(r.ratio));
    const double w = 2.0 * pi / r.period, big_w = r.ratio * w;
    const double dt = 2.0 * pi / big_w / r.points;
    const double settle = 21.0 / (r.damping * w) + 3.0 * 2.0 * pi / big_w;
    const auto n = static_cast<std::size_t>(settle / dt);
    std::vector<double> g(n);
    for (std::size_t j = 0; j < n; ++j) g[j] = std::sin(big_w * static_cast<double>(j) * dt);
    const motion::response_values x = motion::response(g, dt, r.period, r.damping);

    const double x2 = big_w * dt / 2.0, sinc2 = std::pow(std::sin(x2) / x2, 2);
    const double amplitude = sinc2 / std::hypot(w * w - big_w * big_w, 2.0 * r.damping * w * big_w);
    const double phi = std::atan2(2.0 * r.damping * w * big_w, w * w - big_w * big_w);
    for (std::size_t j = n - static_cast<std::size_t>(r.points); j < n; j += 7) {
      const double t = static_cast<double>(j) * dt;
      EXPECT_NEAR(x.u[j], -amplitude * std::sin(big_w * t - phi), 1e-6 * amplitude) << t;
      EXPECT_NEAR(x.v[j], -amplitude * big_w * std::cos(big_w * t - phi), 1e-6 * amplitude * big_w)
          << t;
    }
  }
}

// After a short pulse the oscillator swings freely: w = omega_d u - i (u' + zeta omega u) turns
// by omega_d and shrinks by exp(-zeta omega) each second, exactly; successive positive peaks of u
// are one damped period apart and in the ratio exp(-2 pi zeta / sqrt(1 - zeta^2)).
TEST(oscillator, free_vibration_turns_and_decays) {
  struct row {
    double period, damping, dt;
  };
  const row rows[] = {
      {1.0, 0.05, 0.001},                     // 1000 steps a cycle: the peaks are seen to 5e-6
      {1.0, 0.0, 0.001},                      // undamped: the amplitude holds
      {0.5, 0.3, 0.0005}, {0.1, 0.05, 0.03},  // omega dt 1.9: the closed form
      {2.0, 0.95, 0.01},                      // nearly critical
  };
  for (const row& r : rows) {
    SCOPED_TRACE("T " + std::to_string(r.period) + " zeta " + std::to_string(r.damping) + " dt " +
                 std::to_string(r.dt));
    const double w = 2.0 * pi / r.period, wd = w * std::sqrt(1.0 - r.damping * r.damping);
    const auto n = static_cast<std::size_t>(4.0 * r.period / r.dt);
    std::vector<double> g(n, 0.0);
    g[1] = 1000.0;  // a triangle from 0 to 2 dt; free from sample 2 on
    const motion::response_values x = motion::response(g, r.dt, r.period, r.damping);
    auto w_at = [&](std::size_t j) {
      return std::complex<double>(wd * x.u[j], -(x.v[j] + r.damping * w * x.u[j]));
    };
    const std::complex<double> turn = std::exp(std::complex<double>(-r.damping * w, wd) * r.dt);
    for (std::size_t j = 2; j + 1 < n; j += 37) {
      const std::complex<double> ratio = w_at(j + 1) / w_at(j);
      EXPECT_NEAR(ratio.real(), turn.real(), 1e-9) << j;
      EXPECT_NEAR(ratio.imag(), turn.imag(), 1e-9) << j;
    }
    if (r.dt > 0.001 || r.damping > 0.5) continue;
    // The sampled positive peaks (largest sample between rises and falls).
    std::vector<double> peaks, times;
    for (std::size_t j = 3; j + 1 < n; ++j)
      if (x.u[j] > 0 && x.u[j] >= x.u[j - 1] && x.u[j] > x.u[j + 1]) {
        peaks.push_back(x.u[j]);
        times.push_back(static_cast<double>(j) * r.dt);
      }
    ASSERT_GE(peaks.size(), 3u);
    const double expected =
        std::exp(-2.0 * pi * r.damping / std::sqrt(1.0 - r.damping * r.damping));
    for (std::size_t k = 1; k < peaks.size(); ++k) {
      EXPECT_NEAR(peaks[k] / peaks[k - 1], expected, 5e-6);
      EXPECT_NEAR(times[k] - times[k - 1], 2.0 * pi / wd, 1.5 * r.dt);
    }
  }
}

// PSA and PSV are omega^2 Sd and omega Sd. Undamped, the absolute acceleration is omega^2 u
// itself, so Sa is PSA; with damping Sa differs, and the test sees the two apart.
TEST(oscillator, pseudo_values_and_undamped_sa) {
  const double dt = 0.005;
  const std::vector<double> g = shaking(4000, dt, 3);
  const std::vector<double> periods = {0.02, 0.1, 0.3, 1.0, 3.0};
  const motion::spectrum_values s0 = motion::spectrum(g, dt, periods, 0.0);
  const motion::spectrum_values s5 = motion::spectrum(g, dt, periods, 0.05);
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(periods[k]);
    const double w = 2.0 * pi / periods[k];
    EXPECT_EQ(s5.periods[k], periods[k]);
    EXPECT_NEAR(s5.psa[k], w * w * s5.sd[k], 1e-12 * s5.psa[k]);
    EXPECT_NEAR(s5.psv[k], w * s5.sd[k], 1e-12 * s5.psv[k]);
    EXPECT_NEAR(s0.sa[k], s0.psa[k], 1e-12 * s0.psa[k]);
    EXPECT_GT(s0.sd[k], s5.sd[k]);  // damping lowers the peaks of this input
  }
  // At 3 s, 5 % damping makes the absolute acceleration differ from omega^2 u.
  EXPECT_GT(std::fabs(s5.sa[4] - s5.psa[4]), 1e-3 * s5.psa[4]);
}

// The truth: the response to the input joined by straight lines, from the same input cut into
// 2000 steps per sample (linear pieces interpolated linearly stay the same function), with the
// zeros after the end when after_end holds (the input falls to 0 over one interval, then rests
// for a damped period and more); the peak of the fine points refined by the parabola through
// the largest and its neighbours.
struct true_peaks {
  double sd, sv, sa;
};
true_peaks fine_truth(std::vector<double> g, double dt, double period, double damping,
                      bool after_end) {
  const std::size_t fine = 2000;
  if (after_end) g.resize(g.size() + 2 + static_cast<std::size_t>(1.2 * period / dt), 0.0);
  std::vector<double> g_fine((g.size() - 1) * fine + 1);
  for (std::size_t j = 0; j + 1 < g.size(); ++j)
    for (std::size_t k = 0; k < fine; ++k)
      g_fine[j * fine + k] = g[j] + (g[j + 1] - g[j]) * static_cast<double>(k) / fine;
  g_fine.back() = g.back();
  const motion::response_values x = motion::response(g_fine, dt / fine, period, damping);
  auto peak = [](const std::vector<double>& v) {
    std::size_t at = 0;
    for (std::size_t j = 0; j < v.size(); ++j)
      if (std::fabs(v[j]) > std::fabs(v[at])) at = j;
    if (at == 0 || at + 1 >= v.size()) return std::fabs(v[at]);
    const double s = v[at] < 0 ? -1.0 : 1.0;
    const double a = s * v[at - 1], b = s * v[at], c = s * v[at + 1];
    const double bend = a - 2.0 * b + c;
    return bend < 0.0 ? b - (c - a) * (c - a) / (8.0 * bend) : b;
  };
  return {peak(x.u), peak(x.v), peak(x.a)};
}

// Exact peaks: inputs whose peaks fall between samples, at short and long periods, matched to
// 1e-6 by the truth, with and without the ground at rest after the end. The peaks at the samples
// alone miss by far more (measured below), so a search that did not fire would fail.
TEST(oscillator, peaks_are_the_exact_responses_peaks) {
  struct row {
    const char* what;
    double period, damping, dt;
    std::vector<double> g;
  };
  // A sine at four samples a cycle, well above the oscillators' frequencies (and one at the
  // oscillator's own), a 60-sample record, and 60 s at 10 samples a second.
  const std::vector<double> fast = sine(400, 0.01, 1000.0, 24.7);
  const std::vector<double> short_record = shaking(60, 0.01, 41);
  const std::vector<double> slow = shaking(600, 0.1, 42);
  const row rows[] = {
      {"sine above", 0.2, 0.05, 0.01, fast},        {"sine above", 2.0, 0.05, 0.01, fast},
      {"sine at T", 0.0405, 0.05, 0.01, fast},      {"60 samples", 0.2, 0.05, 0.01, short_record},
      {"60 samples", 1.0, 0.0, 0.01, short_record}, {"60 samples", 10.0, 0.05, 0.01, short_record},
      {"10 per s", 0.15, 0.05, 0.1, slow},          {"10 per s", 3.0, 0.05, 0.1, slow},
      {"10 per s", 10.0, 0.05, 0.1, slow},          {"10 per s", 0.05, 0.05, 0.1, slow},
  };
  double worst_at_samples = 1.0;
  for (const row& r : rows) {
    for (const bool after_end : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + " T " + std::to_string(r.period) +
                   (after_end ? " after_end" : " record alone"));
      const true_peaks t = fine_truth(r.g, r.dt, r.period, r.damping, after_end);
      const std::vector<double> period = {r.period};
      const motion::spectrum_values s = motion::spectrum(r.g, r.dt, period, r.damping, after_end);
      EXPECT_NEAR(s.sd[0], t.sd, 1e-6 * t.sd);
      EXPECT_NEAR(s.sv[0], t.sv, 1e-6 * t.sv);
      EXPECT_NEAR(s.sa[0], t.sa, 1e-6 * t.sa);
      const motion::response_values at = motion::response(r.g, r.dt, r.period, r.damping);
      double sampled = 0.0;
      for (double u : at.u) sampled = std::max(sampled, std::fabs(u));
      worst_at_samples = std::min(worst_at_samples, sampled / t.sd);
    }
  }
  EXPECT_LT(worst_at_samples, 0.5);
}

// A step input, undamped. Held from rest, u = -(G / w^2)(1 - cos w t): the peak is twice the
// static offset G / w^2, at half a period (here between samples). Switched off at t_e = 0.39 s
// of T = 1 s, before that peak, and (after_end) falling to 0 over the 0.01 s interval that
// follows, the oscillator is still moving outward and swings on freely with amplitude |I| / w,
// I = integral of g(s) exp(-i w s) ds, worked out for the constant and the ramp; the record
// alone ends at G / w^2 (1 - cos w t_e).
TEST(oscillator, free_vibration_after_a_step_switched_off) {
  const double period = 1.0, big_g = 1000.0, w = 2.0 * pi / period;
  const double offset = big_g / (w * w);
  const std::vector<double> p = {period};
  const std::vector<double> held(60, big_g);  // 0 .. 0.767 s at dt 0.013
  EXPECT_NEAR(motion::spectrum(held, 0.013, p, 0.0, false).sd[0], 2.0 * offset, 1e-9 * offset);

  const double dt = 0.01, t_e = 0.39;
  const std::vector<double> g(40, big_g);  // t = 0 .. 0.39 s
  using c = std::complex<double>;
  const c k(0.0, -w);
  const c on = (std::exp(k * t_e) - 1.0) / k;
  const c ramp = (std::exp(k * dt) - 1.0) / k -
                 (std::exp(k * dt) * (dt / k - 1.0 / (k * k)) + 1.0 / (k * k)) / dt;
  const double amplitude = big_g * std::abs(on + std::exp(k * t_e) * ramp) / w;
  const motion::spectrum_values after = motion::spectrum(g, dt, p, 0.0, true);
  EXPECT_NEAR(after.sd[0], amplitude, 1e-9 * amplitude);
  EXPECT_GT(amplitude, 1.5 * offset);
  const motion::spectrum_values alone = motion::spectrum(g, dt, p, 0.0, false);
  EXPECT_NEAR(alone.sd[0], offset * (1.0 - std::cos(w * t_e)), 1e-9 * offset);
}

// One step over a sample interval, in closed form where omega dt > 1, lands where 2000 steps of
// the same linear input do (each of them by the series): two independent forms of the step.
TEST(oscillator, one_step_is_many_small_ones) {
  struct row {
    double period, damping, dt;
  };
  const row rows[] = {{0.1, 0.05, 0.02}, {0.01, 0.0, 0.02}, {0.05, 0.9, 0.1}, {1.0, 0.05, 0.005}};
  const std::size_t fine = 2000;
  for (const row& r : rows) {
    SCOPED_TRACE("T " + std::to_string(r.period) + " dt " + std::to_string(r.dt));
    const std::vector<double> g = shaking(200, r.dt, 7);
    std::vector<double> g_fine((g.size() - 1) * fine + 1);
    for (std::size_t j = 0; j + 1 < g.size(); ++j)
      for (std::size_t k = 0; k < fine; ++k)
        g_fine[j * fine + k] = g[j] + (g[j + 1] - g[j]) * static_cast<double>(k) / fine;
    g_fine.back() = g.back();
    const motion::response_values big = motion::response(g, r.dt, r.period, r.damping);
    const motion::response_values small =
        motion::response(g_fine, r.dt / fine, r.period, r.damping);
    // Undamped at two periods a sample, u' is back to 0 at every sample: the scale is the
    // response's between the samples.
    double scale_u = 0, scale_v = 0;
    for (std::size_t j = 0; j < small.u.size(); ++j) {
      scale_u = std::max(scale_u, std::fabs(small.u[j]));
      scale_v = std::max(scale_v, std::fabs(small.v[j]));
    }
    for (std::size_t j = 0; j < g.size(); j += 9) {
      EXPECT_NEAR(big.u[j], small.u[j * fine], 1e-9 * scale_u) << j;
      EXPECT_NEAR(big.v[j], small.v[j * fine], 1e-9 * scale_v) << j;
    }
  }
}

// Float and double views of the same values give the same spectrum (to rounding: the two are
// compiled apart, and a 32-bit x87 build may keep different intermediates); a sample that is
// not finite counts as zero, as in the viewer's measures.
TEST(oscillator, float_views_and_samples_that_are_not_finite) {
  const double dt = 0.01;
  std::vector<double> g = shaking(1500, dt, 5);
  std::vector<float> gf(g.begin(), g.end());
  for (std::size_t j = 0; j < g.size(); ++j) g[j] = static_cast<double>(gf[j]);
  const std::vector<double> periods = {0.05, 0.5, 2.0};
  auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], y[k], 1e-12 * y[k]) << k;
  };
  const motion::spectrum_values a = motion::spectrum(g, dt, periods, 0.05);
  const motion::spectrum_values b = motion::spectrum(gf, dt, periods, 0.05);
  same(a.sd, b.sd);
  same(a.sa, b.sa);
  g[150] = 0.0;
  gf[150] = std::numeric_limits<float>::quiet_NaN();
  g[151] = 0.0;
  gf[151] = std::numeric_limits<float>::infinity();
  const motion::spectrum_values c = motion::spectrum(g, dt, periods, 0.05);
  const motion::spectrum_values d = motion::spectrum(gf, dt, periods, 0.05);
  same(c.sd, d.sd);
  same(c.sv, d.sv);
  EXPECT_GT(std::fabs(a.sd[0] - c.sd[0]), 1e-6 * a.sd[0]);  // the two samples do count
}

// ---------------------------------------------------------------------------------------------
// RotD.

std::vector<double> rotated(const std::vector<double>& x, const std::vector<double>& y,
                            double degrees, bool second) {
  const double c = std::cos(degrees * pi / 180.0), s = std::sin(degrees * pi / 180.0);
  std::vector<double> out(x.size());
  for (std::size_t j = 0; j < x.size(); ++j)
    out[j] = second ? -x[j] * s + y[j] * c : x[j] * c + y[j] * s;
  return out;
}

// Turning the instrument by 30 degrees moves every angle of the grid onto another angle of the
// grid (with a sign, which the peak of |.| ignores): every percentile stays, within what the
// points between samples promise (rotd_tolerance, for each of the two).
TEST(rotd, a_pair_turned_by_30_degrees_keeps_its_percentiles) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(2000, dt, 11), h2 = shaking(2000, dt, 12);
  const std::vector<double> t1 = rotated(h1, h2, 30.0, false), t2 = rotated(h1, h2, 30.0, true);
  const std::vector<double> periods = {0.05, 0.2, 1.0, 4.0};
  const std::vector<double> percentiles = {0, 25, 50, 90, 100};
  const motion::rotd_values a = motion::rotd(h1, h2, dt, periods, 0.05, percentiles);
  const motion::rotd_values b = motion::rotd(t1, t2, dt, periods, 0.05, percentiles);
  for (std::size_t i = 0; i < percentiles.size(); ++i)
    for (std::size_t k = 0; k < periods.size(); ++k)
      EXPECT_NEAR(b.psa[i][k], a.psa[i][k], 2.0 * motion::rotd_tolerance * a.psa[i][k])
          << percentiles[i] << " " << k;
  const std::vector<double> pa = motion::rotd_peak(h1, h2, percentiles);
  const std::vector<double> pb = motion::rotd_peak(t1, t2, percentiles);
  for (std::size_t i = 0; i < percentiles.size(); ++i)
    EXPECT_NEAR(pb[i], pa[i], 1e-9 * pa[i]) << percentiles[i];
  // The percentiles are apart, so agreeing is no accident of a flat set of peaks.
  EXPECT_LT(a.psa[0][1], 0.95 * a.psa[4][1]);
  // A turn off the grid (30.5 degrees) moves them by twice what the turns on it may: the test
  // sees turns.
  const std::vector<double> o1 = rotated(h1, h2, 30.5, false), o2 = rotated(h1, h2, 30.5, true);
  const motion::rotd_values c = motion::rotd(o1, o2, dt, periods, 0.05, percentiles);
  EXPECT_GT(std::fabs(c.psa[0][1] - a.psa[0][1]), 4.0 * motion::rotd_tolerance * a.psa[0][1]);
}

// At 0 and 90 degrees the rotation is exact: the peaks there are each component's own PSA, the
// same numbers spectrum() gives from the same points, for two independent shakings and periods
// whose intervals are cut and not.
TEST(rotd, the_axes_give_each_components_own_psa) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(2500, dt, 31), h2 = shaking(2500, dt, 32);
  const std::vector<double> periods = {0.02, 0.1, 0.3, 1.0, 3.0};
  const std::vector<double> p50 = {50};
  const motion::rotd_values r = motion::rotd(h1, h2, dt, periods, 0.05, p50);
  const motion::spectrum_values s1 = motion::spectrum(h1, dt, periods, 0.05);
  const motion::spectrum_values s2 = motion::spectrum(h2, dt, periods, 0.05);
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(periods[k]);
    EXPECT_EQ(r.psa1[k], s1.psa[k]);
    EXPECT_EQ(r.psa2[k], s2.psa[k]);
    EXPECT_NE(r.psa1[k], r.psa2[k]);
  }
}

// With h2 zero, the peak at angle theta is |cos theta| Sd1: RotD100 is PSA of h1, RotD0 is 0,
// and RotD50, the mean of the 90th and 91st of |cos k|, is cos 45 degrees times PSA. The same
// for the series themselves with the peak of |h1|.
TEST(rotd, one_component_alone) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(3000, dt, 21), zero(3000, 0.0);
  const std::vector<double> periods = {0.01, 0.1, 0.5, 2.0};
  const std::vector<double> percentiles = {0, 50, 100};
  const motion::spectrum_values s = motion::spectrum(h1, dt, periods, 0.05);
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "h1 zero" : "h2 zero");
    const motion::rotd_values r = second ? motion::rotd(zero, h1, dt, periods, 0.05, percentiles)
                                         : motion::rotd(h1, zero, dt, periods, 0.05, percentiles);
    for (std::size_t k = 0; k < periods.size(); ++k) {
      SCOPED_TRACE(periods[k]);
      EXPECT_NEAR(r.psa[2][k], s.psa[k], 1e-12 * s.psa[k]);
      EXPECT_NEAR(r.psa[1][k], s.psa[k] * std::sqrt(0.5), 1e-12 * s.psa[k]);
      EXPECT_EQ(r.psa[0][k], 0.0);
    }
    const std::vector<double> p = second ? motion::rotd_peak(zero, h1, percentiles)
                                         : motion::rotd_peak(h1, zero, percentiles);
    double largest = 0;
    for (double v : h1) largest = std::max(largest, std::fabs(v));
    EXPECT_DOUBLE_EQ(p[2], largest);
    EXPECT_NEAR(p[1], largest * std::sqrt(0.5), 1e-12 * largest);
  }
}

// A pair moving along one line (h2 = h1) has the peak sqrt(2) |sin(theta + 45)| Sd: RotD100 at
// 45 degrees is sqrt(2) PSA, RotD50 (the 90th and 91st of the sorted |sin|, both sin 45) is PSA,
// and RotD00 at 135 degrees is 0. Its smallest peaks are near 0, which must not make every
// interval be cut into thousands of parts (this took minutes). A pair nearly along one line
// still finds RotD100 at its angle within the tolerance of the rotated series' own PSA.
TEST(rotd, a_pair_along_one_line) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(2000, dt, 41), h3 = shaking(2000, dt, 42);
  const std::vector<double> periods = {0.02, 0.1, 0.5, 2.0};
  const std::vector<double> percentiles = {0, 50, 100};
  const motion::spectrum_values s = motion::spectrum(h1, dt, periods, 0.05);
  const motion::rotd_values r = motion::rotd(h1, h1, dt, periods, 0.05, percentiles);
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(periods[k]);
    EXPECT_NEAR(r.psa[2][k], std::sqrt(2.0) * s.psa[k], 1e-12 * s.psa[k]);
    EXPECT_NEAR(r.psa[1][k], s.psa[k], 1e-12 * s.psa[k]);
    EXPECT_LT(r.psa[0][k], 1e-9 * s.psa[k]);
    EXPECT_EQ(r.rotd100_angle[k], 45.0);
  }
  std::vector<double> h2 = h1;
  for (std::size_t j = 0; j < h2.size(); ++j) h2[j] += 1e-3 * h3[j];
  const motion::rotd_values n = motion::rotd(h1, h2, dt, periods, 0.05, percentiles);
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(periods[k]);
    const std::vector<double> at = rotated(h1, h2, n.rotd100_angle[k], false);
    const std::vector<double> one = {periods[k]};
    const double exact = motion::spectrum(at, dt, one, 0.05).psa[0];
    EXPECT_LE(n.psa[2][k], exact * (1.0 + 1e-12));
    EXPECT_GE(n.psa[2][k], exact * (1.0 - motion::rotd_tolerance));
    EXPECT_GT(n.psa[0][k], 0.0);
    EXPECT_LT(n.psa[0][k], 0.01 * n.psa[2][k]);
  }
}

// RotD100 is the peak at its angle: the pair rotated by that angle and run as one component
// gives the same PSA there (the spectrum's exact peak, which the trajectory's points approach
// from below within rotd_tolerance), and no other angle of the grid gives more. RotD00 is the
// least of them, for two shakings and a pair whose second is half the first turned 90 degrees.
TEST(rotd, rotd100_at_its_angle_is_the_rotated_series_psa) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(2000, dt, 51), h2 = shaking(2000, dt, 52);
  const std::vector<double> periods = {0.05, 0.3, 1.5, 6.0};
  const std::vector<double> percentiles = {0, 50, 100};
  const motion::rotd_values r = motion::rotd(h1, h2, dt, periods, 0.05, percentiles);
  ASSERT_EQ(r.rotd100_angle.size(), periods.size());
  for (std::size_t k = 0; k < periods.size(); ++k) {
    SCOPED_TRACE(periods[k]);
    const std::vector<double> p = {periods[k]};
    auto psa_at = [&](double degrees) {
      const std::vector<double> turned = rotated(h1, h2, degrees, false);
      return motion::spectrum(turned, dt, p, 0.05).psa[0];
    };
    const double at = psa_at(r.rotd100_angle[k]);
    EXPECT_LE(r.psa[2][k], at * (1.0 + 1e-12));
    EXPECT_GE(r.psa[2][k], at * (1.0 - motion::rotd_tolerance));
    for (double other : {r.rotd100_angle[k] + 7.0, r.rotd100_angle[k] + 60.0, 90.0, 0.0})
      EXPECT_LE(psa_at(other), r.psa[2][k] * (1.0 + motion::rotd_tolerance)) << other;
    EXPECT_LT(r.psa[0][k], r.psa[1][k]);
    EXPECT_LE(r.psa[0][k], psa_at(r.rotd100_angle[k] + 90.0) * (1.0 + 1e-12));
  }
}

// The one call for a record's components gives what the separate calls give, bit for bit: the
// horizontals' spectra from RotD's run are spectrum()'s, the vertical's too, the Fourier spectra
// fourier()'s; the default periods when none are named.
TEST(measure, one_call_gives_the_separate_calls_values) {
  const double dt = 0.01;
  const std::vector<double> n = shaking(800, dt, 81), e = shaking(800, dt, 82),
                            up = shaking(800, dt, 83);
  motion::measure_request q;
  q.components = {n, e, up};
  q.dt = dt;
  q.horizontals = std::make_pair(std::size_t{0}, std::size_t{1});
  const motion::measured m = motion::measure(q);
  const std::vector<double> periods = motion::default_periods(), pct = {0, 50, 100};
  ASSERT_EQ(m.spectra.size(), 3u);
  ASSERT_TRUE(m.rotd);
  const std::vector<double>* series[] = {&n, &e, &up};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const motion::spectrum_values s = motion::spectrum(*series[k], dt, periods, 0.05);
    EXPECT_EQ(m.spectra[k].psa, s.psa);
    EXPECT_EQ(m.spectra[k].sv, s.sv);
    EXPECT_EQ(m.spectra[k].sa, s.sa);
    EXPECT_EQ(m.fourier[k].smoothed, motion::fourier(*series[k], dt).smoothed);
  }
  const motion::rotd_values r = motion::rotd(n, e, dt, periods, 0.05, pct);
  EXPECT_EQ(m.rotd->psa, r.psa);
  EXPECT_EQ(m.rotd->rotd100_angle, r.rotd100_angle);
  // PSA alone: the same PSA and RotD, bit for bit, and no Sv or Sa to mistake for exact ones.
  q.displacement_only = true;
  const motion::measured d = motion::measure(q);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(d.spectra[k].psa, m.spectra[k].psa);
    EXPECT_EQ(d.spectra[k].sd, m.spectra[k].sd);
    EXPECT_TRUE(d.spectra[k].sv.empty() && d.spectra[k].sa.empty());
  }
  EXPECT_EQ(d.rotd->psa, r.psa);
  q.horizontals = std::make_pair(std::size_t{1}, std::size_t{1});
  EXPECT_THROW(motion::measure(q), motion::input_error);
}

// The series' own peaks are read off a hull of squares and cross products: scaled by 2^900 or
// 2^-900, where those would overflow or vanish, they scale exactly.
TEST(rotd, series_peaks_of_an_extreme_size_scale_exactly) {
  const double dt = 0.01;
  const std::vector<double> h1 = shaking(1500, dt, 21), h2 = shaking(1500, dt, 22);
  const std::vector<double> percentiles = {0, 50, 100};
  const std::vector<double> plain = motion::rotd_peak(h1, h2, percentiles);
  for (const int power : {900, -900}) {
    std::vector<double> b1 = h1, b2 = h2;
    for (double& v : b1) v = std::ldexp(v, power);
    for (double& v : b2) v = std::ldexp(v, power);
    const std::vector<double> big = motion::rotd_peak(b1, b2, percentiles);
    for (std::size_t i = 0; i < percentiles.size(); ++i)
      EXPECT_EQ(big[i], std::ldexp(plain[i], power)) << power << " " << percentiles[i];
  }
}

// A long record quiet but for a burst: where only Sd is sought, the second sweep runs again only
// the blocks that may hold a peak, and the closed form sets intervals aside; the parts may run in
// any order. None of it moves a bit of Sd, PSA or RotD.
TEST(measure, blocks_set_aside_and_parts_in_any_order_move_no_bit) {
  const double dt = 0.005;
  const std::size_t n = 8000;
  std::vector<std::vector<double>> comps;
  for (unsigned seed : {91u, 92u, 93u}) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> quiet(0.0, 1.0);
    std::vector<double> a(n);
    const std::vector<double> burst = shaking(600, dt, seed);
    for (std::size_t j = 0; j < n; ++j)
      a[j] = quiet(rng) + (j >= 3000 && j < 3600 ? burst[j - 3000] : 0.0);
    comps.push_back(a);
  }
  motion::measure_request q;
  for (const std::vector<double>& c : comps) q.components.push_back(c);
  q.dt = dt;
  q.horizontals = std::make_pair(std::size_t{0}, std::size_t{1});
  q.fourier = false;
  const motion::measured all = motion::measure(q);
  q.displacement_only = true;
  q.run_parts = [](std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t i = count; i-- > 0;) task(i);
  };
  const motion::measured some = motion::measure(q);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(some.spectra[k].sd, all.spectra[k].sd) << k;
    EXPECT_EQ(some.spectra[k].psa, all.spectra[k].psa) << k;
  }
  EXPECT_EQ(some.rotd->psa, all.rotd->psa);
  EXPECT_EQ(some.rotd->rotd100_angle, all.rotd->rotd100_angle);
  ASSERT_GT(all.spectra[2].sd.back(), 0.0);
}

TEST(rotd, percentile_rule) {
  std::vector<double> v;
  for (int k = 180; k >= 1; --k) v.push_back(k);  // unsorted on purpose
  struct row {
    double p, value;
  };
  // Position p / 100 * 179 from the smallest, linear between the two either side.
  const row rows[] = {{0, 1}, {50, 90.5}, {100, 180}, {25, 45.75}, {99.9, 179.821}};
  for (const row& r : rows) EXPECT_NEAR(motion::percentile(v, r.p), r.value, 1e-9) << r.p;
}

// ---------------------------------------------------------------------------------------------
// Intensity measures.

// 1000 mm/s² at 1 Hz for 10 s, 1200 samples a second (600 a half cycle), g = 9806.65 mm/s²:
//   Arias pi / (2 g) * A^2 L / 2 = pi * 5e6 / 19613.3 = 800.8832 mm/s (the trapezoid rule sums
//   sin^2 over whole periods exactly);
//   CAV by the trapezoid rule: A dt sum(k = 1..599) sin(pi k / 600) = A dt cot(pi / 1200) a half
//   cycle, 20 A dt cot(pi / 1200) = 6366.1832 mm/s in all (the integral 2 A L / pi is 6366.1977);
//   the Husid curve A^2 (t / 2 - sin(4 pi t) / (8 pi)) is at 5, 75 and 95 % of its total
//   (A^2 L / 2) at 0.5, 7.5 and 9.5 s, where the sine term is 0: D5-75 7 s, D5-95 9 s;
//   CAV5 with the threshold just under A / 2: the samples 100 to 500 of each half cycle (30 to
//   150 degrees, both ends on samples) count, each with weight dt, the two trapezoids that
//   start or end below the threshold counting half of an end sample each:
//   20 A dt sum(k = 100..500) sin(pi k / 600) = 20 A dt sin(401 pi / 1200) / sin(pi / 1200)
//   = 5521.6097 mm/s, where the area of the sine above the threshold is 5513.2890.
TEST(intensity, sine_of_whole_periods) {
  const double dt = 1.0 / 1200.0;
  const std::vector<double> a = sine(12001, dt, 1000.0, 1.0);
  const motion::intensity_values m = motion::intensity(a, dt, 9806.65, 500.0 - 1e-6);
  EXPECT_NEAR(m.arias, 800.88324, 1e-5);
  EXPECT_NEAR(m.cav, 6366.18318, 1e-5);
  ASSERT_TRUE(m.t5 && m.t75 && m.t95);
  EXPECT_NEAR(*m.t5, 0.5, 1e-6);
  EXPECT_NEAR(*m.t75, 7.5, 1e-6);
  EXPECT_NEAR(*m.t95, 9.5, 1e-6);
  EXPECT_NEAR(*m.d5_75(), 7.0, 2e-6);
  EXPECT_NEAR(*m.d5_95(), 9.0, 2e-6);
  EXPECT_NEAR(m.cav5, 5521.60969, 1e-5);
}

// A rectangular pulse of 100 samples of -2000 mm/s² from sample 1000 of 3000, dt 0.01 s. By the
// trapezoid rule the running integral is (k + 1/2) A^2 dt at the pulse's k-th sample and 100 A^2
// dt in all: 5 % at k = 4.5, 75 % at 74.5, 95 % at 94.5, so t5 = 10.045 s, D5-75 0.7 s, D5-95
// 0.9 s. Arias pi / (2 g) (2000)^2 * 1 s = 640.7066 mm/s; CAV 2000 mm/s; CAV5 the same, every
// sample of the pulse being above 50 and the samples beside it zero.
TEST(intensity, rectangular_pulse) {
  std::vector<float> a(3000, 0.0f);
  for (std::size_t j = 1000; j < 1100; ++j) a[j] = -2000.0f;
  const motion::intensity_values m = motion::intensity(a, 0.01, 9806.65, 50.0);
  EXPECT_NEAR(m.arias, 640.7066, 1e-3);
  EXPECT_NEAR(m.cav, 2000.0, 1e-9);
  EXPECT_NEAR(m.cav5, 2000.0, 1e-9);
  ASSERT_TRUE(m.t5 && m.d5_75() && m.d5_95());
  EXPECT_NEAR(*m.t5, 10.045, 1e-9);
  EXPECT_NEAR(*m.d5_75(), 0.7, 1e-9);
  EXPECT_NEAR(*m.d5_95(), 0.9, 1e-9);
}

// A raw record's offset taken off before its integrals: the sine of whole periods above with 25
// mm/s² added has that mean (the samples of whole cycles sum to zero), so less its mean it gives
// the sine's own Arias, CAV and durations. The mean is that of the finite samples alone.
TEST(intensity, mean_removed_before_the_integrals) {
  const double dt = 1.0 / 1200.0;
  std::vector<double> a = sine(12001, dt, 1000.0, 1.0);
  for (double& v : a) v += 25.0;
  const std::vector<double> level = motion::mean_removed(a);
  ASSERT_EQ(level.size(), a.size());
  for (std::size_t j = 0; j < a.size(); j += 997) EXPECT_NEAR(level[j], a[j] - 25.0, 1e-9) << j;
  const motion::intensity_values m = motion::intensity(level, dt, 9806.65, 50.0);
  EXPECT_NEAR(m.arias, 800.88324, 1e-5);
  EXPECT_NEAR(m.cav, 6366.18318, 1e-5);
  ASSERT_TRUE(m.d5_75() && m.d5_95());
  EXPECT_NEAR(*m.d5_75(), 7.0, 2e-6);
  EXPECT_NEAR(*m.d5_95(), 9.0, 2e-6);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> some = {1.0f, 3.0f, nan, 5.0f};
  const std::vector<double> less = motion::mean_removed(some);
  ASSERT_EQ(less.size(), 4u);
  EXPECT_EQ(less[0], -2.0);
  EXPECT_EQ(less[1], 0.0);
  EXPECT_TRUE(std::isnan(less[2]));
  EXPECT_EQ(less[3], 2.0);
  const std::vector<double> none;
  EXPECT_TRUE(motion::mean_removed(none).empty());
}

// CAV5's rule sample by sample, on five samples, dt 0.1 s, threshold 50: the samples below it
// (0, 20, 40) count as zero, so the trapezoids are 0.1 * (0 + 100) / 2, (100 + 0) / 2,
// (0 + 80) / 2, (80 + 0) / 2: 18. CAV takes every sample: 0.1 * (50 + 60 + 50 + 60) = 22.
// A sample at the threshold counts (40: 0.1 * (50 + 50 + 40 + 60) = 20); a threshold of 0 gives
// CAV.
TEST(intensity, cav5_counts_samples_at_or_above_the_threshold) {
  const std::vector<double> a = {0, 100, 20, -80, 40};
  EXPECT_NEAR(motion::intensity(a, 0.1, 9806.65, 50.0).cav5, 18.0, 1e-12);
  EXPECT_NEAR(motion::intensity(a, 0.1, 9806.65, 50.0).cav, 22.0, 1e-12);
  EXPECT_NEAR(motion::intensity(a, 0.1, 9806.65, 40.0).cav5, 20.0, 1e-12);
  EXPECT_NEAR(motion::intensity(a, 0.1, 9806.65, 0.0).cav5, 22.0, 1e-12);
  const std::vector<double> still(10, 0.0);
  const motion::intensity_values quiet = motion::intensity(still, 0.1, 9806.65, 50.0);
  EXPECT_FALSE(quiet.t5 || quiet.d5_95());
}

// ---------------------------------------------------------------------------------------------
// The corner rule.

TEST(band, corners_read_from_filtering_lines) {
  const double none = -1;  // no corner
  struct row {
    const char* line;
    motion::band_kind kind;
    double high, low;
  };
  using k = motion::band_kind;
  const row rows[] = {
      // What our generator writes.
      {"Filtered 0.50 Hz high-pass to 25.00 Hz low-pass, 2 poles each, zero phase       ",
       k::filtered, 0.5, 25},
      {"Filtered 10.00 Hz high-pass to 45.00 Hz low-pass, 2 poles each, zero phase", k::filtered,
       10, 45},
      {"Filtering: none", k::unfiltered, none, none},
      // Other forms.
      {"Band-pass 0.1-25 Hz", k::filtered, 0.1, 25},
      {"HP 0.05 Hz LP 30 Hz", k::filtered, 0.05, 30},
      {"highpass corner 0.2Hz", k::filtered, 0.2, none},
      {"filter corners 0.10 and 40.0 Hz", k::filtered, 0.1, 40},
      {"BANDPASS FILTER 0.08 TO 35 HZ, 4 POLES", k::filtered, 0.08, 35},
      {"low-cut 0.3 Hz, high-cut 20 Hz (acausal)", k::filtered, 0.3, 20},
      {"Filtered 0.1\xe2\x80\x93"
       "25 Hz",
       k::filtered, 0.1, 25},  // an en dash
      {"25 Hz low-pass, 0.2 Hz high-pass", k::filtered, 0.2, 25},
      {"low-pass 25 Hz, high-pass none", k::filtered, none, 25},
      {"unfiltered", k::unfiltered, none, none},
      {"Filtered 0.10 Hz to 25.0 Hz", k::filtered, 0.1, 25},
      {"Pass band 0.04-10.0 s", k::filtered, 0.1, 25},  // in periods
      {"bandpass 0.05 to 20 sec", k::filtered, 0.05, 20},
      {"high-pass 100 mHz", k::filtered, 0.1, none},
      {"fchp=0.15 Hz fclp=25 Hz", k::filtered, 0.15, 25},
      {"HPF: 0.2Hz; LPF: 30Hz", k::filtered, 0.2, 30},
      {"Butterworth band-pass, corners 0.25 Hz - 20 Hz", k::unknown, none, none},  // two markers
      {"band-pass 0.25 Hz - 20 Hz, Butterworth", k::filtered, 0.25, 20},
      {"window 0.04 s, low-pass 25 Hz", k::filtered, none, 25},  // a lone time is no corner
      // Cannot tell: never a guess.
      {"", k::unknown, none, none},
      {"Filtered 0.1 Hz", k::unknown, none, none},                 // which side?
      {"HP 0.05 LP 30", k::unknown, none, none},                   // no unit
      {"High-pass 20 s, low-pass 25 Hz", k::unknown, none, none},  // 20 s is no frequency
      {"Filtered 0.1-25", k::unknown, none, none},                 // no unit
      {"pass band 0-10 s", k::unknown, none, none},                // 0 s: no corner

      {"high-pass 30 Hz low-pass 0.5 Hz", k::unknown, none, none},    // corners the wrong way round
      {"high-pass 0.1 Hz high-pass 0.2 Hz", k::unknown, none, none},  // named twice
      {"corners 0.1 and 0.1 Hz", k::unknown, none, none},
      {"Corrected for instrument response", k::unknown, none, none},
      {"high-pass 0 Hz", k::unknown, none, none},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    const motion::band b = motion::usable_band(r.line);
    EXPECT_EQ(b.kind, r.kind);
    EXPECT_DOUBLE_EQ(b.high_pass_hz.value_or(none), r.high);
    EXPECT_DOUBLE_EQ(b.low_pass_hz.value_or(none), r.low);
  }
}

// The longest usable period is 0.8 / high-pass corner: 1.6 s at 0.5 Hz (Sa at 2 and 3 s lies
// past it), 0.08 s at 10 Hz (every period the summary quotes lies past it).
TEST(band, usable_periods) {
  using u = motion::usability;
  const motion::band half = motion::usable_band("Filtered 0.50 Hz high-pass to 25.00 Hz low-pass");
  ASSERT_TRUE(half.longest_period());
  EXPECT_DOUBLE_EQ(*half.longest_period(), 1.6);
  EXPECT_EQ(motion::usable_at(half, 1.0), u::usable);
  EXPECT_EQ(motion::usable_at(half, 1.6), u::usable);
  EXPECT_EQ(motion::usable_at(half, 2.0), u::outside);
  const motion::band ten = motion::usable_band("Filtered 10.00 Hz high-pass to 45.00 Hz low-pass");
  EXPECT_EQ(motion::usable_at(ten, 0.08), u::usable);
  EXPECT_EQ(motion::usable_at(ten, 0.1), u::outside);
  EXPECT_EQ(motion::usable_at(motion::usable_band("HP 0.1 Hz"), 8.0), u::usable);  // 8.000...02
  EXPECT_EQ(motion::usable_at(motion::usable_band("Filtering: none"), 1.0), u::unknown);
  EXPECT_EQ(motion::usable_at(motion::usable_band("low-pass 25 Hz"), 1.0), u::unknown);
  EXPECT_EQ(motion::usable_at(motion::usable_band("garbled"), 1.0), u::unknown);
}

// ---------------------------------------------------------------------------------------------
// Input checks.

TEST(check, faults_named_with_their_values) {
  const std::vector<double> good = {0.0, 1.0, -2.0}, periods = {0.1, 1.0}, pcts = {50, 100};
  const std::vector<double> with_nan = {0.0, std::nan(""), 1.0}, short_one = {1.0, 2.0};
  const std::vector<double> bad_periods = {0.1, 0.0}, bad_pcts = {50, 101}, empty;
  const std::vector<float> with_inf = {0.0f, 1.0f, -std::numeric_limits<float>::infinity()};
  struct row {
    std::optional<std::string> got;
    const char* want;
  };
  const row rows[] = {
      {motion::check_spectrum_input(good, -0.01, periods, 0.05),
       "dt must be a finite number above 0, not -0.01"},
      {motion::check_spectrum_input(good, std::nan(""), periods, 0.05),
       "dt must be a finite number above 0, not nan"},
      {motion::check_spectrum_input(good, 0.0, periods, 0.05),
       "dt must be a finite number above 0, not 0"},
      {motion::check_spectrum_input(with_nan, 0.01, periods, 0.05),
       "acceleration[1] must be a finite number, not nan"},
      {motion::check_spectrum_input(with_inf, 0.01, periods, 0.05),
       "acceleration[2] must be a finite number, not -inf"},
      {motion::check_spectrum_input(empty, 0.01, periods, 0.05),
       "acceleration is empty: give at least one value"},
      {motion::check_spectrum_input(good, 0.01, bad_periods, 0.05),
       "periods[1] must be a finite number of seconds above 0, not 0"},
      {motion::check_spectrum_input(good, 0.01, empty, 0.05),
       "periods is empty: give at least one value"},
      {motion::check_spectrum_input(good, 0.01, periods, 1.0),
       "damping must be a ratio from 0 up to but not including 1 (0.05 for 5 %), not 1"},
      {motion::check_spectrum_input(good, 0.01, periods, -1e-300),
       "damping must be a ratio from 0 up to but not including 1 (0.05 for 5 %), not -1e-300"},
      {motion::check_rotd_input(good, short_one, 0.01, periods, 0.05, pcts),
       "h1 and h2 must have the same length, not 3 and 2"},
      {motion::check_rotd_input(good, with_nan, 0.01, periods, 0.05, pcts),
       "h2[1] must be a finite number, not nan"},
      {motion::check_rotd_input(good, good, 0.01, periods, 0.05, bad_pcts),
       "percentiles[1] must be a number from 0 to 100, not 101"},
      {motion::check_peak_input(empty, empty, pcts), "h1 is empty: give at least one value"},
      {motion::check_spectrum_input(good, 0.01, periods, 0.0), nullptr},
      {motion::check_rotd_input(good, good, 1e-9, periods, 0.999, pcts), nullptr},
  };
  for (const row& r : rows) {
    if (r.want == nullptr) {
      EXPECT_FALSE(r.got) << *r.got;
    } else {
      ASSERT_TRUE(r.got) << r.want;
      EXPECT_EQ(*r.got, r.want);
    }
  }
}

// The C++ functions refuse what they cannot compute with the same sentences; samples that are
// not finite they count as zero (see float_views_and_samples_that_are_not_finite).
TEST(check, functions_throw_input_error) {
  const std::vector<double> g = {0.0, 1.0, 0.5}, periods = {0.1}, pcts = {50};
  const std::vector<double> h = {0.0, 1.0};
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const motion::input_error& e) {
      return std::string(e.what());
    }
    return std::string("no input_error");
  };
  EXPECT_EQ(message([&] { motion::spectrum(g, -1.0, periods, 0.05); }),
            "dt must be a finite number above 0, not -1");
  EXPECT_EQ(message([&] { motion::rotd(g, h, 0.01, periods, 0.05, pcts); }),
            "h1 and h2 must have the same length, not 3 and 2");
  EXPECT_EQ(message([&] { motion::response(g, 0.01, -2.0, 0.05); }),
            "period must be a finite number of seconds above 0, not -2");
  EXPECT_EQ(message([&] { motion::intensity(g, 0.01, 0.0, 50.0); }),
            "g must be a finite number above 0, in the unit of the samples, not 0");
  // A response that double precision cannot hold is refused, not returned as inf or NaN.
  const std::vector<double> huge = {0.0, 1e300, -1e300, 1e300}, long_period = {1e12};
  EXPECT_NE(message([&] {
              motion::spectrum(huge, 1e10, long_period, 0.0);
            }).find("does not fit in double precision"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The chain's paths and the default periods.

// Every path this machine runs gives the scalar path's states and peaks bit for bit: the same
// operations in the same order, no fused multiply-add.
TEST(chain, every_path_gives_the_same_bits) {
  const double dt = 0.005;
  const std::vector<double> g = shaking(3000, dt, 61);
  motion::chain_lanes lanes{};
  for (std::size_t k = 0; k < motion::chain_width; ++k) {
    const double period = 0.01 * std::pow(3.0, static_cast<double>(k));
    const motion::oscillator o(period, 0.05, dt);
    const motion::step& f = o.full();
    lanes.uu[k] = f.uu, lanes.uv[k] = f.uv, lanes.ug0[k] = f.ug0, lanes.ug1[k] = f.ug1;
    lanes.vu[k] = f.vu, lanes.vv[k] = f.vv, lanes.vg0[k] = f.vg0, lanes.vg1[k] = f.vg1;
    lanes.w2[k] = o.omega() * o.omega();
    lanes.c[k] = 0.1 * o.omega();
    lanes.w[k] = o.omega(), lanes.wd[k] = o.look().omega_d(), lanes.zw[k] = 0.05 * o.omega();
    lanes.inv_wd[k] = 1.0 / o.look().omega_d();
  }
  lanes.half_dt = 0.5 * dt, lanes.eighth_dt_sq = 0.125 * dt * dt, lanes.dt = dt;
  auto run = [&](motion::chain_path p, std::vector<double>* kept, motion::chain_peaks* peaks) {
    kept->assign(g.size() * 2 * motion::chain_width, -1.0);
    motion::run_chain_on(p, lanes, g.data(), g.size(), kept->data(), peaks);
  };
  std::vector<double> want, got;
  motion::chain_peaks want_peaks, got_peaks;
  run(motion::chain_path::scalar, &want, &want_peaks);
  EXPECT_GT(want_peaks.sd[0], 0.0);
  int paths = 0;
  for (motion::chain_path p : {motion::chain_path::sse2, motion::chain_path::avx2}) {
    if (!motion::chain_available(p)) continue;
    ++paths;
    run(p, &got, &got_peaks);
    EXPECT_EQ(0, std::memcmp(want.data(), got.data(), want.size() * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(&want_peaks, &got_peaks, sizeof want_peaks));
  }
  RecordProperty("vector_paths", paths);
  // Run in pieces, each from where the last stopped (its last sample again), every path gives
  // the states and peaks of the run in one go.
  for (motion::chain_path p :
       {motion::chain_path::scalar, motion::chain_path::sse2, motion::chain_path::avx2}) {
    if (!motion::chain_available(p)) continue;
    SCOPED_TRACE(static_cast<int>(p));
    motion::chain_state state{};
    std::vector<double> piece;
    std::size_t first = 0;
    for (std::size_t end : {1u, 2u, 700u, 701u, 2999u, 3000u}) {
      const std::size_t rows = end - first;
      piece.assign(rows * 2 * motion::chain_width, -1.0);
      motion::run_chain_on(p, lanes, g.data() + first, rows, piece.data(), &state);
      EXPECT_EQ(0, std::memcmp(piece.data(), want.data() + first * 2 * motion::chain_width,
                               piece.size() * sizeof(double)))
          << end;
      first = end - 1;
    }
    EXPECT_EQ(0, std::memcmp(&want_peaks, &state.peaks, sizeof want_peaks));
  }
  // Watching for peaks that could rise (some lanes' peaks low, so that intervals are marked),
  // every path marks the same intervals, watching all three peaks or Sd alone.
  for (const bool displacement_only : {false, true}) {
    motion::chain_watch watch{};
    watch.displacement_only = displacement_only;
    for (std::size_t k = 0; k < motion::chain_width; ++k) {
      const double share = k % 2 == 0 ? 0.9 : 0.99;
      watch.sd[k] = share * want_peaks.sd[k], watch.sv[k] = share * want_peaks.sv[k];
      watch.sa[k] = share * want_peaks.sa[k], watch.least[k] = 0.5 * watch.sd[k];
    }
    std::vector<std::uint8_t> want_looks;
    for (motion::chain_path p :
         {motion::chain_path::scalar, motion::chain_path::sse2, motion::chain_path::avx2}) {
      if (!motion::chain_available(p)) continue;
      motion::chain_state state{};
      std::vector<double> kept(g.size() * 2 * motion::chain_width);
      std::vector<std::uint8_t> looks(g.size(), 0);
      motion::run_chain_on(p, lanes, g.data(), g.size(), kept.data(), &state, watch, looks.data());
      EXPECT_EQ(0, std::memcmp(kept.data(), want.data(), kept.size() * sizeof(double)));
      if (want_looks.empty()) {
        want_looks = looks;
        EXPECT_GT(std::count_if(looks.begin(), looks.end(), [](std::uint8_t b) { return b != 0; }),
                  10);
      }
      EXPECT_EQ(looks, want_looks) << static_cast<int>(p) << " " << displacement_only;
    }
  }
}

// A record many blocks long gives the same bits whatever the block: split at one interval, at
// sizes that do not divide it, at its length and past it (one block, the whole series held at
// once), the spectrum and RotD do not move, with or without the free motion after the end, for
// two groups of periods and a sample that is not finite.
TEST(chain, blocks_of_any_size_give_the_same_bits) {
  const double dt = 0.005;
  std::vector<double> h1 = shaking(3001, dt, 71), h2 = shaking(3001, dt, 72);
  h1[1234] = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> periods = {0.01, 0.03, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 0.07};
  const std::vector<double> pct = {0, 37, 50, 100};
  auto bits = [](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  };
  for (const bool after_end : {true, false}) {
    SCOPED_TRACE(after_end);
    const std::size_t whole = 100000;
    const motion::spectrum_values s =
        motion::run::spectrum_in_blocks(h1, dt, periods, 0.05, after_end, whole);
    const motion::rotd_values r =
        motion::run::rotd_in_blocks(h1, h2, dt, periods, 0.05, pct, after_end, whole);
    ASSERT_GT(s.sd[0], 0.0);
    EXPECT_TRUE(bits(r.spectrum1.sd, s.sd));
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{377},
                                    motion::run::block_samples, std::size_t{3000}}) {
      SCOPED_TRACE(block);
      const motion::spectrum_values b =
          motion::run::spectrum_in_blocks(h1, dt, periods, 0.05, after_end, block);
      for (auto m : {&motion::spectrum_values::sd, &motion::spectrum_values::sv,
                     &motion::spectrum_values::sa, &motion::spectrum_values::psa})
        EXPECT_TRUE(bits(b.*m, s.*m));
      const motion::rotd_values q =
          motion::run::rotd_in_blocks(h1, h2, dt, periods, 0.05, pct, after_end, block);
      for (std::size_t i = 0; i < pct.size(); ++i) EXPECT_TRUE(bits(q.psa[i], r.psa[i])) << i;
      EXPECT_TRUE(bits(q.rotd100_angle, r.rotd100_angle));
      EXPECT_TRUE(bits(q.spectrum2.sv, r.spectrum2.sv));
      EXPECT_TRUE(bits(q.spectrum1.sa, r.spectrum1.sa));
    }
  }
}

TEST(periods, default_set_is_dense_and_holds_the_summary_periods) {
  const std::vector<double> p = motion::default_periods();
  ASSERT_GE(p.size(), 100u);
  EXPECT_EQ(p.front(), 0.01);
  EXPECT_EQ(p.back(), 10.0);
  for (std::size_t k = 1; k < p.size(); ++k) {
    EXPECT_GT(p[k], p[k - 1]);
    EXPECT_LT(p[k] / p[k - 1], 1.08) << p[k];  // no gap wider than the grid's 7.2 %
  }
  for (double s : motion::summary_periods)
    EXPECT_NE(std::find(p.begin(), p.end(), s), p.end()) << s;
}

// ---------------------------------------------------------------------------------------------
// The Fourier spectrum.

// The transform against the sum that defines it, at lengths of every kind: powers of two, small
// primes, mixed, primes past the direct butterflies (Bluestein); and back again.
TEST(fourier, transform_is_the_defining_sum_at_any_length) {
  std::mt19937 rng(71);
  std::normal_distribution<double> normal(0.0, 1.0);
  for (std::size_t n : {1u, 2u, 3u, 5u, 12u, 31u, 37u, 64u, 97u, 360u, 1009u, 2 * 37u * 41u}) {
    SCOPED_TRACE(n);
    std::vector<std::complex<double>> x(n);
    for (auto& v : x) v = {normal(rng), normal(rng)};
    const std::vector<std::complex<double>> fast = motion::dft(x);
    double scale = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      std::complex<double> sum = 0.0;
      for (std::size_t j = 0; j < n; ++j)
        sum += x[j] * std::polar(1.0, -2.0 * pi * static_cast<double>((j * k) % n) /
                                          static_cast<double>(n));
      scale = std::max(scale, std::abs(sum));
      worst = std::max(worst, std::abs(sum - fast[k]));
    }
    EXPECT_LT(worst, 1e-12 * scale * std::sqrt(static_cast<double>(n)));
    const std::vector<std::complex<double>> back = motion::dft(fast, true);
    for (std::size_t j = 0; j < n; j += 7)
      EXPECT_LT(std::abs(back[j] / static_cast<double>(n) - x[j]), 1e-12) << j;
  }
}

// A unit pulse of area 1 (1 / dt at the first sample) has amplitude 1 at every frequency: its
// smoothing is 1 at every centre, from max(0.05, 1 / (n dt)) to Nyquist. White noise of standard
// deviation s has |X_k| Rayleigh-distributed with mean sqrt(pi n / 4) s: the smoothed spectrum
// sits at that level, dt sqrt(pi n / 4) s, where each window spans many frequencies.
TEST(fourier, smoothed_flat_spectrum_is_flat_and_noise_sits_at_its_mean_level) {
  const double dt = 0.01;
  std::vector<double> pulse(3001, 0.0);
  pulse[0] = 1.0 / dt;
  const motion::fourier_values f = motion::fourier(pulse, dt);
  ASSERT_EQ(f.frequencies.size(), 1501u);
  EXPECT_NEAR(f.frequencies[1], 1.0 / 30.01, 1e-15);
  for (double a : f.amplitude) EXPECT_NEAR(a, 1.0, 1e-12);
  ASSERT_EQ(f.smoothed.size(), motion::smoothed_count);
  EXPECT_NEAR(f.smoothed_frequencies.front(), 0.05, 1e-15);
  EXPECT_NEAR(f.smoothed_frequencies.back(), 50.0, 1e-12);
  for (double v : f.smoothed) EXPECT_NEAR(v, 1.0, 1e-12);

  const std::size_t n = 100000;
  std::mt19937 rng(72);
  std::normal_distribution<double> normal(0.0, 300.0);
  std::vector<double> noise(n);
  for (double& v : noise) v = normal(rng);
  const motion::fourier_values w = motion::fourier(noise, dt);
  const double level = dt * std::sqrt(pi * static_cast<double>(n) / 4.0) * 300.0;
  double sum = 0.0;
  int counted = 0;
  for (std::size_t i = 0; i < w.smoothed.size(); ++i) {
    const double fc = w.smoothed_frequencies[i];
    if (fc < 2.0 || fc > 45.0) continue;
    EXPECT_NEAR(w.smoothed[i], level, 0.1 * level) << fc;
    sum += w.smoothed[i];
    ++counted;
  }
  ASSERT_GT(counted, 30);
  EXPECT_NEAR(sum / counted, level, 0.02 * level);
  EXPECT_DOUBLE_EQ(motion::konno_ohmachi(3.0, 3.0, 40.0), 1.0);
  EXPECT_LT(motion::konno_ohmachi(3.3, 3.0, 40.0), 0.5);
}

}  // namespace
