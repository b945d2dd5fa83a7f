// Times the ground-motion module on a record-sized input: the 5 % spectrum and RotD at the default
// dense periods, each path of the oscillator chain, and the Fourier spectrum.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "motion/chain.h"
#include "motion/fourier.h"
#include "motion/intensity.h"
#include "motion/oscillator.h"
#include "motion/periods.h"
#include "motion/rotd.h"

namespace {

// 20000 samples at 0.01 s make a record of 200 s.
constexpr std::size_t k_samples = 20000;
constexpr double k_dt = 0.01;

// Noise under an envelope that rises and decays, as a record's, in mm/s².
std::vector<double> record(unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0.0, 2000.0);
  std::vector<double> a(k_samples);
  for (std::size_t j = 0; j < k_samples; ++j) {
    const double t = static_cast<double>(j) * k_dt;
    // The envelope (t/8)·e^(1−t/8) is 0 at t = 0, reaches 1 at t = 8 s, and is about 0.74 at t =
    // 16 s; it scales noise with a standard deviation of 2000.
    a[j] = normal(rng) * (t / 8.0) * std::exp(1.0 - t / 8.0);
  }
  return a;
}

void spectrum_5_percent(benchmark::State& state) {
  const std::vector<double> a = record(1), p = motion::default_periods();
  for (auto _ : state) benchmark::DoNotOptimize(motion::spectrum(a, k_dt, p, 0.05));
}
BENCHMARK(spectrum_5_percent)->Unit(benchmark::kMillisecond);

// The viewer's stores are float: the same record read through a float view.
void spectrum_5_percent_float(benchmark::State& state) {
  const std::vector<double> d = record(1), p = motion::default_periods();
  // Copied into floats once, before timing, so only the spectrum over the float view is measured.
  const std::vector<float> a(d.begin(), d.end());
  for (auto _ : state) benchmark::DoNotOptimize(motion::spectrum(a, k_dt, p, 0.05));
}
BENCHMARK(spectrum_5_percent_float)->Unit(benchmark::kMillisecond);

// The chain alone over the default periods, on each path: where the spectrum's time goes.
void chain_path(benchmark::State& state) {
  // The argument 0, 1 or 2 given at registration is the path's value.
  const auto path = static_cast<motion::chain_path>(state.range(0));
  // A path this processor lacks shows as a skipped run rather than stopping the whole benchmark
  // program.
  if (!motion::chain_available(path)) {
    state.SkipWithError("path not available on this processor");
    return;
  }
  const std::vector<double> g = record(1), p = motion::default_periods();
  std::vector<double> kept(g.size() * 2 * motion::chain_width);
  std::vector<motion::chain_lanes> groups;
  // Periods are taken chain_width at a time. A last group that runs short repeats the final
  // period, so every lane holds a valid oscillator.
  for (std::size_t first = 0; first < p.size(); first += motion::chain_width) {
    motion::chain_lanes l{};
    for (std::size_t k = 0; k < motion::chain_width; ++k) {
      const motion::oscillator o(p[std::min(first + k, p.size() - 1)], 0.05, k_dt);
      const motion::step& f = o.full();
      l.uu[k] = f.uu, l.uv[k] = f.uv, l.ug0[k] = f.ug0, l.ug1[k] = f.ug1;
      l.vu[k] = f.vu, l.vv[k] = f.vv, l.vg0[k] = f.vg0, l.vg1[k] = f.vg1;
      // c is 0.1·ω, which is 2ζω for the damping ratio 0.05 used throughout.
      l.w2[k] = o.omega() * o.omega(), l.c[k] = 0.1 * o.omega();
    }
    groups.push_back(l);
  }
  motion::chain_peaks peaks;
  // The lanes are built before timing, so each iteration measures only run_chain_on over every
  // group.
  for (auto _ : state)
    for (const motion::chain_lanes& l : groups) {
      motion::run_chain_on(path, l, g.data(), g.size(), kept.data(), &peaks);
      benchmark::DoNotOptimize(peaks);
    }
}
BENCHMARK(chain_path)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void rotd_0_50_100(benchmark::State& state) {
  const std::vector<double> h1 = record(1), h2 = record(2), p = motion::default_periods();
  // The 0th, 50th and 100th percentiles are all computed in a single call.
  const std::vector<double> q = {0, 50, 100};
  for (auto _ : state) benchmark::DoNotOptimize(motion::rotd(h1, h2, k_dt, p, 0.05, q));
}
BENCHMARK(rotd_0_50_100)->Unit(benchmark::kMillisecond);

void rotd50_of_the_series(benchmark::State& state) {
  const std::vector<double> h1 = record(1), h2 = record(2), q = {50};
  for (auto _ : state) benchmark::DoNotOptimize(motion::rotd_peak(h1, h2, q));
}
BENCHMARK(rotd50_of_the_series)->Unit(benchmark::kMicrosecond);

void fourier_smoothed(benchmark::State& state) {
  const std::vector<double> a = record(1);
  for (auto _ : state) benchmark::DoNotOptimize(motion::fourier(a, k_dt));
}
BENCHMARK(fourier_smoothed)->Unit(benchmark::kMillisecond);

void intensity(benchmark::State& state) {
  const std::vector<double> a = record(1);
  for (auto _ : state) benchmark::DoNotOptimize(motion::intensity(a, k_dt, 9806.65, 50.0));
}
BENCHMARK(intensity)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
