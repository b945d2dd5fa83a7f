// Oscillators followed side by side from sample to sample: the pass that the spectrum and RotD
// share before they look inside the intervals. It knows steps and inputs, nothing of periods.
#pragma once

#include <cstddef>
#include <cstdint>

#include "motion/step.h"

namespace motion {

// One oscillator's chain waits on each step's multiplies and adds before the next sample's can
// start: eight independent chains (eight periods) fill that wait, as two vectors of four lanes
// (AVX2), four of two (SSE2) or eight scalars.
constexpr std::size_t chain_width = 8;

struct chain_lanes {
  // Each lane's step from sample to sample, and omega^2 and 2 zeta omega for the absolute
  // acceleration omega^2 u + 2 zeta omega u'.
  alignas(32) double uu[chain_width], uv[chain_width], ug0[chain_width], ug1[chain_width];
  alignas(32) double vu[chain_width], vv[chain_width], vg0[chain_width], vg1[chain_width];
  alignas(32) double w2[chain_width], c[chain_width];
  // For the watch: omega, omega_d, zeta omega and 1 / omega_d of each lane; dt / 2, dt^2 / 8
  // and dt.
  alignas(32) double w[chain_width], wd[chain_width], zw[chain_width], inv_wd[chain_width];
  // 1 / omega^2 and 2 zeta / omega^3: the particular solution of input linear in t,
  // -(g0 + s t) / omega^2 + 2 zeta s / omega^3 (inside::swing_of).
  alignas(32) double inv_w2[chain_width], lag[chain_width];
  double half_dt = 0.0, eighth_dt_sq = 0.0, dt = 0.0;
  // Where only Sd is wanted: the peaks of |u'| and |a| at the samples are not taken (left 0).
  bool displacement_only = false;
};

// What the chain watches for while it runs, lane by lane: the peaks so far of |u|, |u'| and |a|
// (a = omega^2 u + 2 zeta omega u'), and the least of Sd, Sv / omega and Sa / omega^2. At each
// interval it marks the lanes where a peak could rise inside it, so that only those are looked
// into: the bounds of run::exact::lane_looks, against peaks no higher than it holds, so that
// every lane it would look into is marked.
// With displacement_only, only Sd is watched (sv, sa are not read).
struct chain_watch {
  alignas(32) double sd[chain_width], sv[chain_width], sa[chain_width], least[chain_width];
  bool displacement_only = false;
};

struct chain_peaks {
  alignas(32) double sd[chain_width], sv[chain_width], sa[chain_width];
};

// Runs the lanes over g[0 .. count - 1] (finite doubles) from rest, one exact step a sample,
// with the peaks of |u|, |u'| and |omega^2 u + 2 zeta omega u'| at the samples. The state at each
// sample goes to kept: u of the lanes at kept[2 j chain_width], u' at kept[(2 j + 1) chain_width]
// (zeros at j = 0). Each lane's operations are done in the same order on every path, one rounding
// each (no fused multiply-add), so every path gives the same bits.
void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_peaks* peaks);

// A chain stopped at a sample, to go on from there: each lane's u and u', and its peaks so far.
// A series run a block at a time, each block starting from where the last one stopped (its last
// sample again), gives the same bits as run in one go.
// A plain run (without a watch) also leaves the largest |u| and |u'| over its samples, its first
// too: what the watch's bounds need to know of the run as a whole (run::block_note).
struct chain_state {
  alignas(32) double u[chain_width], v[chain_width];
  chain_peaks peaks;
  alignas(32) double most_u[chain_width], most_v[chain_width];
};

// As run_chain, from `state` at g[0] in place of rest (kept's first row is that state), which it
// leaves at g[count - 1] with the peaks taken on.
void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_state* state);

// The ways through the chain: the widest that this processor runs is chosen once.
enum class chain_path : std::uint8_t { scalar, sse2, avx2 };
bool chain_available(chain_path p);
chain_path chain_best();
void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_peaks* peaks);
void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_state* state);

// As run_chain from a state, watching: looks[j] gets bit k set where lane k's peaks could rise
// inside the interval from g[j] to g[j + 1] (j = 0 .. count - 2).
void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_state* state, const chain_watch& watch, std::uint8_t* looks);
void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_state* state, const chain_watch& watch, std::uint8_t* looks);

}  // namespace motion
