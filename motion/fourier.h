// The Fourier amplitude spectrum of a sampled series and its Konno-Ohmachi smoothing, on a
// discrete Fourier transform of any length.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

#include "motion/samples.h"

namespace motion {

// The discrete Fourier transform X_k = sum_j x_j exp(-2 pi i j k / n) (inverse: the sign of the
// exponent turned, no scaling), for any n >= 1: mixed radix where n factors into small primes,
// Bluestein's chirp where a large prime is left. Our own, so that every build has the same one.
std::vector<std::complex<double>> dft(std::vector<std::complex<double>> x, bool inverse = false);

// The smoothing window of Konno & Ohmachi (1998) at frequency f about centre fc:
// (sin x / x)^4 with x = b log10(f / fc), 1 at f = fc.
double konno_ohmachi(double f, double fc, double b);

struct fourier_values {
  std::vector<double> frequencies;           // Hz: k / (n dt), k = 0 .. n / 2 (numpy's rfftfreq)
  std::vector<double> amplitude;             // dt |X_k|: the record's unit times s
  std::vector<double> smoothed_frequencies;  // Hz: the centres, evenly spaced in log frequency
  std::vector<double> smoothed;              // the smoothed amplitude at each centre
};

// The number of centre frequencies of the smoothed spectrum.
constexpr std::size_t smoothed_count = 100;

// The amplitude spectrum of the samples as they are (no padding, no window; samples that are not
// finite count as zero), and its smoothing: at each centre, the weighted mean of the amplitude
// over every frequency above 0 with the Konno-Ohmachi weights of bandwidth b. The centres run
// from max(0.05 Hz, 1 / (n dt)) to the Nyquist frequency 1 / (2 dt), smoothed_count of them;
// none when that range is empty (fewer than 2 samples). dt finite above 0 and b finite above 0;
// input_error otherwise.
fourier_values fourier(samples series, double dt, double b = 40.0);

// What Fourier spectra of series of one length, interval and bandwidth share (the transform's
// roots, the frequencies' logs and the window's sines, the centres), kept from one call to the
// next by a caller that measures many series sampled alike, one call at a time.
struct fourier_plan;
class fourier_plans {
 public:
  fourier_plans();
  ~fourier_plans();
  fourier_plans(const fourier_plans&) = delete;
  fourier_plans& operator=(const fourier_plans&) = delete;
  // The plan for n samples every dt seconds and bandwidth b: the last one, or made anew.
  const fourier_plan& plan_for(std::size_t n, double dt, double b);

 private:
  std::unique_ptr<fourier_plan> last_;
};

// fourier() of each series, sampled alike: what series of one length share is made once, or
// taken from `plans` where given.
std::vector<fourier_values> fourier_each(const std::vector<samples>& series, double dt,
                                         double b = 40.0, fourier_plans* plans = nullptr);

}  // namespace motion
