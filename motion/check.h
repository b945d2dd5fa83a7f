// Checks of the inputs of the ground-motion functions, with a sentence for each fault found.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "motion/samples.h"

namespace motion {

// Inputs that no measure can be computed from. Derived from std::invalid_argument, which the
// Python binding turns into ValueError.
class input_error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The first fault in each input, as a sentence naming the argument and the value, or nothing
// when the input is fine: "dt must be a finite number above 0, not -0.01".
std::optional<std::string> check_dt(double dt);
std::optional<std::string> check_damping(double damping);
// Not empty; every entry finite and above 0 (periods in seconds).
std::optional<std::string> check_periods(samples periods);
// Not empty; every entry finite and from 0 to 100.
std::optional<std::string> check_percentiles(samples percentiles);
// Not empty; every sample finite. `name` names the argument in the sentence.
std::optional<std::string> check_series(const char* name, samples values);
// Both series as check_series, and of the same length.
std::optional<std::string> check_pair(samples h1, samples h2);

// The whole input of spectrum(), rotd() and rotd_peak() as the Python entry points take it:
// unlike the C++ functions, which count samples that are not finite as zero, these refuse them.
std::optional<std::string> check_spectrum_input(samples acceleration, double dt, samples periods,
                                                double damping);
std::optional<std::string> check_rotd_input(samples h1, samples h2, double dt, samples periods,
                                            double damping, samples percentiles);
std::optional<std::string> check_peak_input(samples h1, samples h2, samples percentiles);

// The sentence for a response that came out infinite or NaN: samples, dt and period of extreme
// sizes can take it past what a double holds, and it is refused rather than returned.
std::string beyond_double(double period);

// Throws input_error with the sentence, if there is one.
void require(const std::optional<std::string>& fault);

// A double as its shortest text that reads back the same ("0.1", "-1e-300", "nan", "inf").
std::string shown(double v);

}  // namespace motion
