// Fuzz target: arbitrary samples, dt, periods, damping and percentiles through the ground-motion
// checks, spectrum, RotD and intensity measures, and arbitrary text through the corner rule.
//
// Layout of an input: byte 0 chooses what runs (bits 0-1: spectrum, RotD, RotD of the series,
// intensity; bit 2: samples as float rather than double; bit 3: the corner rule on the rest as
// text instead), byte 1 the number of periods (1 to 8), byte 2 the number of percentiles (1 to 4),
// byte 3 how many samples h2 lacks against h1 (0 most of the time); then dt, damping, the periods
// and the percentiles as doubles, and the samples for the rest (h1, then h2).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "motion/band.h"
#include "motion/check.h"
#include "motion/fourier.h"
#include "motion/intensity.h"
#include "motion/oscillator.h"
#include "motion/rotd.h"

namespace {

// A record of 1024 samples at a period a few hundred times shorter than dt costs 4096 steps an
// interval: longer inputs would only slow the search.
constexpr std::size_t most_samples = 1024;

struct reader {
  const std::uint8_t* data;
  std::size_t size;
  double next() {
    double v = 0.0;
    if (size >= 8) {
      std::memcpy(&v, data, 8);
      data += 8;
      size -= 8;
    }
    return v;
  }
};

bool all_finite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// The functions refuse with input_error or give finite values; when the full check finds
// nothing wrong, the only refusal left is a response that does not fit in a double.
template <class Work>
void expect_finite_or_refused(const std::optional<std::string>& fault, Work work) {
  try {
    if (!work()) __builtin_trap();
  } catch (const motion::input_error& e) {
    if (!fault &&
        std::string(e.what()).find("does not fit in double precision") == std::string::npos)
      __builtin_trap();
  }
}

template <class T>
void run(unsigned mode, bool after_end, reader in, std::size_t periods_count,
         std::size_t percentiles_count, std::size_t lack) {
  const double dt = in.next(), damping = in.next();
  std::vector<double> periods, percentiles;
  for (std::size_t k = 0; k < periods_count; ++k) periods.push_back(in.next());
  for (std::size_t k = 0; k < percentiles_count; ++k) percentiles.push_back(in.next());
  std::vector<T> values(std::min(in.size / sizeof(T), 2 * most_samples));
  if (!values.empty()) std::memcpy(values.data(), in.data, values.size() * sizeof(T));
  const std::size_t half = values.size() / 2;
  const std::vector<T> h1(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(half));
  const std::vector<T> h2(values.begin() + static_cast<std::ptrdiff_t>(half),
                          values.end() - static_cast<std::ptrdiff_t>(std::min(lack, half)));
  switch (mode) {
    case 0: {
      const std::vector<T>& a = values.size() > most_samples ? h1 : values;
      expect_finite_or_refused(motion::check_spectrum_input(a, dt, periods, damping), [&] {
        const motion::spectrum_values s = motion::spectrum(a, dt, periods, damping, after_end);
        return s.sd.size() == periods.size() && all_finite(s.sd) && all_finite(s.sv) &&
               all_finite(s.sa) && all_finite(s.psa) && all_finite(s.psv);
      });
      break;
    }
    case 1:
      expect_finite_or_refused(
          motion::check_rotd_input(h1, h2, dt, periods, damping, percentiles), [&] {
            const motion::rotd_values r =
                motion::rotd(h1, h2, dt, periods, damping, percentiles, after_end);
            bool fine = r.psa.size() == percentiles.size() &&
                        r.rotd100_angle.size() == periods.size() && r.spectrum1.psa == r.psa1 &&
                        r.spectrum2.psa == r.psa2;
            for (double angle : r.rotd100_angle) fine = fine && angle >= 0.0 && angle < 180.0;
            for (const std::vector<double>& row : r.psa)
              fine = fine && row.size() == periods.size() && all_finite(row);
            return fine;
          });
      break;
    case 2:
      expect_finite_or_refused(motion::check_peak_input(h1, h2, percentiles), [&] {
        const std::vector<double> p = motion::rotd_peak(h1, h2, percentiles);
        return p.size() == percentiles.size() && all_finite(p);
      });
      break;
    default: {
      // Not finite samples count as zero; huge ones may overflow the integrals to infinity,
      // which is an answer, not a fault: only NaN from finite input would be one.
      try {
        const motion::intensity_values m = motion::intensity(values, dt, 9806.65, damping);
        if (std::isnan(m.arias) || std::isnan(m.cav) || std::isnan(m.cav5)) __builtin_trap();
        if (m.t5 && m.t95 && !(*m.t5 <= *m.t95)) __builtin_trap();
      } catch (const motion::input_error&) {
      }
      // The Fourier spectrum of the same values, any length.
      expect_finite_or_refused(motion::check_dt(dt), [&] {
        const motion::fourier_values f = motion::fourier(values, dt, 40.0);
        const std::size_t half = values.empty() ? 0 : values.size() / 2 + 1;
        // Samples not finite count as zero; huge samples or dt may overflow the amplitude to
        // infinity, which is an answer, but a finite amplitude never smooths to NaN.
        bool no_nan = true;
        for (double v : f.smoothed) no_nan = no_nan && !std::isnan(v);
        return f.frequencies.size() == half && f.amplitude.size() == half &&
               f.smoothed.size() == f.smoothed_frequencies.size() &&
               (!all_finite(f.amplitude) || no_nan);
      });
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const unsigned mode = data[0];
  if (mode & 8u) {
    const motion::band b =
        motion::usable_band(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (b.high_pass_hz && !(*b.high_pass_hz > 0.0)) __builtin_trap();
    if (b.high_pass_hz && b.low_pass_hz && !(*b.high_pass_hz < *b.low_pass_hz)) __builtin_trap();
    if ((b.kind == motion::band_kind::filtered) != (b.high_pass_hz || b.low_pass_hz))
      __builtin_trap();
    return 0;
  }
  const std::size_t periods = 1 + data[1] % 8, percentiles = 1 + data[2] % 4;
  const std::size_t lack = data[3] < 240 ? 0 : data[3] - 239u;
  const reader in{data + 4, size - 4};
  const bool after_end = (mode & 16u) == 0;
  if (mode & 4u)
    run<float>(mode & 3u, after_end, in, periods, percentiles, lack);
  else
    run<double>(mode & 3u, after_end, in, periods, percentiles, lack);
  return 0;
}
