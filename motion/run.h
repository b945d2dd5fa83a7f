// The pass that the spectrum and RotD share: periods run eight at a time through the chain,
// then each period's exact peaks. Internal to motion/.
#pragma once

#include <cstddef>
#include <vector>

#include "motion/chain.h"
#include "motion/oscillator.h"
#include "motion/samples.h"

namespace motion::run {

// The input as the oscillators take it: finite doubles (others as zero), and with after_end one
// zero more, to which the input falls over the last interval.
std::vector<double> extended(samples acceleration, bool after_end);

// dt (|g[j]| + |g[j + 1]|) / 2 for each interval j: the most the input moves |w| over it.
std::vector<double> moves(const std::vector<double>& g, double dt);

// A time in the response: `t` seconds after sample `sample` (0 <= t <= dt inside an interval; any
// t >= 0 after the last sample, in the free motion that follows when after_end holds).
struct spot {
  std::size_t sample = 0;
  double t = 0.0;
};

// A group of up to chain_width periods (the last lane repeated to fill it) and their chain run
// over one input, the states kept.
class group {
 public:
  group(const double* periods, std::size_t count, double damping, double dt);
  std::size_t size() const { return made_.size(); }
  const oscillator& at(std::size_t lane) const { return made_[lane]; }
  // Runs the chain over g and keeps the states in `kept` (resized as needed).
  void chain(const std::vector<double>& g, std::vector<double>* kept, chain_peaks* peaks) const;

 private:
  std::vector<oscillator> made_;
  chain_lanes lanes_{};
};

// The state of lane `lane` at sample j.
inline double u_at(const double* kept, std::size_t j, std::size_t lane) {
  return kept[2 * j * chain_width + lane];
}
inline double v_at(const double* kept, std::size_t j, std::size_t lane) {
  return kept[(2 * j + 1) * chain_width + lane];
}

// Each lane's exact peaks over the input g (extended), from the peaks at the samples that the
// chain found, and (when `locate`) where |u| has its peak.
struct peaks {
  double sd = 0.0, sv = 0.0, sa = 0.0;
  spot sd_at;
};
std::vector<peaks> exact(const group& made, const std::vector<double>& g,
                         const std::vector<double>& moved, const double* kept,
                         const chain_peaks& sampled, bool after_end, bool locate);

// Puts a period's peaks into a spectrum at `at`: Sd, Sv, Sa, and PSA and PSV from Sd; throws
// input_error where a value is beyond double precision.
void fill(spectrum_values* s, std::size_t at, double period, double omega, const peaks& p);

// u and u' of a lane at a spot.
inside::swing swing_at(const oscillator& o, const std::vector<double>& g, const double* kept,
                       std::size_t lane, std::size_t sample);

}  // namespace motion::run
