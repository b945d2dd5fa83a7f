// Times the ground-motion module on a record-sized input: the 5 % spectrum and RotD50 at 100 periods.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "motion/intensity.h"
#include "motion/oscillator.h"
#include "motion/rotd.h"

namespace {

constexpr std::size_t k_samples = 20000;
constexpr double k_dt = 0.01;

// Noise under an envelope that rises and decays, as a record's, in mm/s².
std::vector<double> record(unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal(0.0, 2000.0);
  std::vector<double> a(k_samples);
  for (std::size_t j = 0; j < k_samples; ++j) {
    const double t = static_cast<double>(j) * k_dt;
    a[j] = normal(rng) * (t / 8.0) * std::exp(1.0 - t / 8.0);
  }
  return a;
}

// 100 periods from 0.01 to 10 s, evenly spaced in log.
std::vector<double> periods() {
  std::vector<double> p(100);
  for (std::size_t k = 0; k < p.size(); ++k)
    p[k] = 0.01 * std::pow(1000.0, static_cast<double>(k) / 99.0);
  return p;
}

void spectrum_5_percent(benchmark::State& state) {
  const std::vector<double> a = record(1), p = periods();
  for (auto _ : state) benchmark::DoNotOptimize(motion::spectrum(a, k_dt, p, 0.05));
}
BENCHMARK(spectrum_5_percent)->Unit(benchmark::kMillisecond);

// The viewer's stores are float: the same record read through a float view.
void spectrum_5_percent_float(benchmark::State& state) {
  const std::vector<double> d = record(1), p = periods();
  const std::vector<float> a(d.begin(), d.end());
  for (auto _ : state) benchmark::DoNotOptimize(motion::spectrum(a, k_dt, p, 0.05));
}
BENCHMARK(spectrum_5_percent_float)->Unit(benchmark::kMillisecond);

void rotd50(benchmark::State& state) {
  const std::vector<double> h1 = record(1), h2 = record(2), p = periods(), q = {50};
  for (auto _ : state) benchmark::DoNotOptimize(motion::rotd(h1, h2, k_dt, p, 0.05, q));
}
BENCHMARK(rotd50)->Unit(benchmark::kMillisecond);

void rotd50_of_the_series(benchmark::State& state) {
  const std::vector<double> h1 = record(1), h2 = record(2), q = {50};
  for (auto _ : state) benchmark::DoNotOptimize(motion::rotd_peak(h1, h2, q));
}
BENCHMARK(rotd50_of_the_series)->Unit(benchmark::kMicrosecond);

void intensity(benchmark::State& state) {
  const std::vector<double> a = record(1);
  for (auto _ : state) benchmark::DoNotOptimize(motion::intensity(a, k_dt, 9806.65, 50.0));
}
BENCHMARK(intensity)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
