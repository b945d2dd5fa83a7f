// The pass that the spectrum and RotD share: periods run eight at a time through the chain,
// then each period's exact peaks. Internal to motion/.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "motion/chain.h"
#include "motion/oscillator.h"
#include "motion/rotd.h"
#include "motion/samples.h"

namespace motion::run {

// The input as the oscillators take it: finite doubles (others as zero), and with after_end one
// zero more, to which the input falls over the last interval.
std::vector<double> extended(samples acceleration, bool after_end);

// dt (|g[j]| + |g[j + 1]|) / 2: the most the input moves |w| over interval j.
inline double moved(const std::vector<double>& g, std::size_t j, double dt) {
  return 0.5 * dt * (std::fabs(g[j]) + std::fabs(g[j + 1]));
}

// The chain runs over a series a block of samples at a time, so that what it keeps is bounded by
// the block and not by the record's length, and the second sweep runs again only the blocks that
// may hold a peak: small blocks keep both in the processor's cache and spare the most.
constexpr std::size_t block_samples = 256;

// The most |f| can reach inside an interval from f0 to f1 over dt when |f''| <= bend: the chord
// and the most a curve of that bend strays from it.
inline double chord_reach(double f0, double f1, double bend, double dt) {
  return std::max(std::fabs(f0), std::fabs(f1)) + 0.125 * dt * dt * bend;
}

// The blocks of a series of `count` samples, `block` intervals each: f(first, rows) for the
// samples first .. first + rows - 1. A block starts at its predecessor's last sample, so each
// interval lies in one block.
template <class F>
void blocks(std::size_t count, std::size_t block, F&& f) {
  for (std::size_t first = 0; first < count; first += block) {
    const std::size_t rows = std::min(block + 1, count - first);
    f(first, rows);
    if (first + rows >= count) break;
  }
}

// What the second sweep needs to know of the input over each block (blocks() of `block`): the
// largest |g| and dt (|g0| + |g1|) / 2 over its intervals, as the chain's watch takes them.
struct input_note {
  double g_most = 0.0, moved_most = 0.0;
};
std::vector<input_note> input_notes(const std::vector<double>& g, std::size_t block, double dt);

// What the first sweep keeps of a block for the second: the state at its first sample (from which
// the second runs it again, if it must), and the largest |u| and |u' + zeta omega u| over its
// samples (chain_state::most_u, most_b).
struct block_note {
  chain_state start;
  double most_u[chain_width], most_b[chain_width];
};

// A time in the response: `t` seconds after sample `sample` (0 <= t <= dt inside an interval; any
// t >= 0 after the last sample, in the free motion that follows when after_end holds).
struct spot {
  std::size_t sample = 0;
  double t = 0.0;
};

// A group of up to chain_width periods (the last lane repeated to fill it).
class group {
 public:
  // With displacement_only, the chain takes the peaks of |u| alone (chain_lanes).
  group(const double* periods, std::size_t count, double damping, double dt,
        bool displacement_only = false);
  std::size_t size() const { return made_.size(); }
  const oscillator& at(std::size_t lane) const { return made_[lane]; }
  const chain_lanes& lanes() const { return lanes_; }

 private:
  std::vector<oscillator> made_;
  chain_lanes lanes_{};
};

// One input's chain through a group, run block by block: the states of the block's samples are
// kept, and the state at its last sample carried to the next block.
class series {
 public:
  series(const group& made, const std::vector<double>& g, std::size_t block)
      : made_(made), g_(g), kept_(new double[(block + 1) * 2 * chain_width]), looks_(block + 1) {}
  // Back to rest at the first sample, for another sweep over the series.
  void restart() { state_ = chain_state{}; }
  // To the state at a block's first sample, as the first sweep found it.
  void resume(const chain_state& at) { state_ = at; }
  // Runs the samples first .. first + rows - 1 (first the last sample of the previous run).
  void run(std::size_t first, std::size_t rows) {
    run_chain(made_.lanes(), g_.data() + first, rows, kept_.get(), &state_);
  }
  // As run, marking the intervals where the watch's peaks could rise (looks()).
  void run(std::size_t first, std::size_t rows, const chain_watch& watch) {
    run_chain(made_.lanes(), g_.data() + first, rows, kept_.get(), &state_, watch, looks_.data());
  }
  const std::uint8_t* looks() const { return looks_.data(); }
  // The states of the last run's rows (row r is sample first + r), and the state at its end.
  const double* kept() const { return kept_.get(); }
  const chain_state& state() const { return state_; }
  const chain_lanes& lanes() const { return made_.lanes(); }
  const std::vector<double>& input() const { return g_; }

 private:
  const group& made_;
  const std::vector<double>& g_;
  // Left unset: a run writes every row it leaves to be read.
  std::unique_ptr<double[]> kept_;
  std::vector<std::uint8_t> looks_;
  chain_state state_{};
};

// Runs a block's rows with c as series::run does, and notes the block.
block_note noted_run(series* c, std::size_t first, std::size_t rows);

// The closed form of u over the interval after a kept row (inside::swing_of), for bounds: the
// particular solution of input from g0 rising at s a second is linear, from c0 to c1 at the end,
// and the rest a free swing of squared amplitude `swing`, which only decays. So |u| there is at
// most max(|c0|, |c1|) + sqrt(swing). Lane k of the row u (u' the row after it in kept).
inline void swing_bound(const chain_lanes& l, const double* u, std::size_t k, double g0, double s,
                        double* c0, double* c1, double* swing) {
  const double alpha = -g0 * l.inv_w2[k] + s * l.lag[k];
  const double beta = -s * l.inv_w2[k];
  const double p = u[k] - alpha;
  const double q = ((u[chain_width + k] - beta) + l.zw[k] * p) * l.inv_wd[k];
  *c0 = alpha;
  *c1 = alpha + beta * l.dt;
  *swing = p * p + q * q;
}
#if defined(__SSE2__)
// Lanes k and k + 1 at once, the same operations.
inline void swing_bound(const chain_lanes& l, const double* u, std::size_t k, double g0, double s,
                        __m128d* c0, __m128d* c1, __m128d* swing) {
  const __m128d iw2 = _mm_loadu_pd(l.inv_w2 + k), vs = _mm_set1_pd(s);
  const __m128d alpha =
      _mm_add_pd(_mm_mul_pd(_mm_set1_pd(-g0), iw2), _mm_mul_pd(vs, _mm_loadu_pd(l.lag + k)));
  const __m128d beta = _mm_mul_pd(_mm_set1_pd(-s), iw2);
  const __m128d p = _mm_sub_pd(_mm_loadu_pd(u + k), alpha);
  const __m128d q = _mm_mul_pd(_mm_add_pd(_mm_sub_pd(_mm_loadu_pd(u + chain_width + k), beta),
                                          _mm_mul_pd(_mm_loadu_pd(l.zw + k), p)),
                               _mm_loadu_pd(l.inv_wd + k));
  *c0 = alpha;
  *c1 = _mm_add_pd(alpha, _mm_mul_pd(beta, _mm_set1_pd(l.dt)));
  *swing = _mm_add_pd(_mm_mul_pd(p, p), _mm_mul_pd(q, q));
}
#endif

// The state of lane `lane` at row j of the kept states.
inline double u_at(const double* kept, std::size_t j, std::size_t lane) {
  return kept[2 * j * chain_width + lane];
}
inline double v_at(const double* kept, std::size_t j, std::size_t lane) {
  return kept[(2 * j + 1) * chain_width + lane];
}

// Each lane's exact peaks over one input (extended) and, when `locate`, where |u| has its peak.
// They take two sweeps of the chain: the first gives the peaks at the samples, where |u| reaches
// them and the state at the end; the free motion after the end then raises them (at long periods
// it often holds the peak, and a higher peak early spares the second sweep more intervals); the
// second sweep looks inside the intervals.
struct peaks {
  double sd = 0.0, sv = 0.0, sa = 0.0;
  spot sd_at;
};
class exact {
 public:
  // With displacement_only, only Sd is sought between samples: Sv and Sa stay the samples'.
  exact(const group& made, bool locate, bool displacement_only = false);
  // The first sweep's rows of a block (first the sample of row 0), whose largest |u| in each lane
  // is most_u.
  void sampled(std::size_t first, std::size_t rows, const double* kept, const double* most_u);
  // Between the sweeps: the chain's state at the last of `count` samples.
  void ended(const chain_state& end, std::size_t count, bool after_end);
  // The lanes whose watch could mark an interval of a block with these notes (every lane unless
  // displacement_only): the second sweep runs only the blocks that some lane needs.
  unsigned may_rise(const block_note& b, const input_note& in) const;
  // The lanes of kept row r whose |u| may pass their Sd so far over the interval from input g0 to
  // g1, by the closed form's bound (swing_bound).
  unsigned swinging_past(const double* kept, std::size_t r, double g0, double g1) const;
  // The second sweep's rows of a block, run with watch() (marked: the chain's marks).
  void inside_rows(std::size_t first, std::size_t rows, const double* kept,
                   const std::uint8_t* marked, const std::vector<double>& g);
  const chain_watch& watch() const { return watch_; }
  const std::vector<peaks>& values() const { return p_; }

 private:
  void lower(std::size_t k);
  // Which of Sd, Sv and Sa may rise inside interval j (row r): the bounds the chain watches
  // with, against the current peaks.
  struct looks {
    bool sd, sv, sa;
  };
  looks lane_looks(std::size_t k, std::size_t r, const double* kept, const std::vector<double>& g,
                   std::size_t j) const;

  const group& made_;
  bool locate_, displacement_only_;
  std::vector<peaks> p_;
  double best_[chain_width];  // the largest |u| at the samples so far, while locating
  // Each lane's peaks so far for the chain, and Sv / omega and Sa / omega^2: the amplitude
  // bound's limits for them.
  chain_watch watch_{};
  double sv_limit_[chain_width] = {}, sa_limit_[chain_width] = {};
};

// The exact peaks of a group over one input (`in` its input_notes): both sweeps.
std::vector<peaks> exact_peaks(const group& made, const std::vector<double>& g,
                               const std::vector<input_note>& in, bool after_end, std::size_t block,
                               bool displacement_only);

// spectrum() and rotd() run block by block, `block` intervals each (at least 1): public only to
// the tests, which split a record at several sizes and find the same bits, and to measure(). With
// displacement_only, Sd (so PSA and PSV) alone is exact, and the spectra's sv and sa are empty.
spectrum_values spectrum_in_blocks(samples acceleration, double dt, samples periods, double damping,
                                   bool after_end, std::size_t block,
                                   bool displacement_only = false);
rotd_values rotd_in_blocks(samples h1, samples h2, double dt, samples periods, double damping,
                           samples percentiles, bool after_end, std::size_t block,
                           bool displacement_only = false);

// spectrum_in_blocks and rotd_in_blocks a group of chain_width periods at a time: the input is
// checked and made ready once, then each group is run (group(i) for each i below groups(), once,
// in any order and on any threads: each fills its own periods), then values() gives the whole.
// A group throws input_error as the whole would for its periods.
class spectrum_run {
 public:
  spectrum_run(samples acceleration, double dt, samples periods, double damping, bool after_end,
               std::size_t block, bool displacement_only = false);
  ~spectrum_run();
  std::size_t groups() const;
  void group(std::size_t i);
  spectrum_values values();

 private:
  struct state;
  std::unique_ptr<state> s_;
};
class rotd_run {
 public:
  rotd_run(samples h1, samples h2, double dt, samples periods, double damping, samples percentiles,
           bool after_end, std::size_t block, bool displacement_only = false);
  ~rotd_run();
  std::size_t groups() const;
  void group(std::size_t i);
  rotd_values values();

 private:
  struct state;
  std::unique_ptr<state> s_;
};

// Puts a period's peaks into a spectrum at `at`: Sd, Sv, Sa, and PSA and PSV from Sd; throws
// input_error where a value is beyond double precision.
void fill(spectrum_values* s, std::size_t at, double period, double omega, const peaks& p);

// u, u' and the absolute acceleration over the interval after `sample`, from the state (u, v)
// there (the free motion after the last sample).
inside::swing swing_at(const oscillator& o, const std::vector<double>& g, double u, double v,
                       std::size_t sample);

}  // namespace motion::run
