// The chain's scalar and SSE2 paths, and the choice of path.
#include "motion/chain.h"

#include <cmath>

#include "motion/chain_kernel.h"

#if defined(__SSE2__) || defined(_M_X64)
// GCC or Clang with SSE2 enabled, and MSVC targeting x64 (where SSE2 is part of the base
// instruction set), get the two-lane path. Without it, only the scalar path and, where compiled
// in, the AVX2 path can be chosen.
#define MOTION_SSE2_PATH 1
#include <emmintrin.h>
#endif

namespace motion {

// Defined in the AVX2 unit, the only one compiled with those instructions. run_chain_on calls it
// only when MOTION_AVX2_PATH is set.
void run_chain_avx2(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
                    chain_state* state);
void run_chain_avx2(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
                    chain_state* state, const chain_watch& watch, std::uint8_t* looks);

namespace {

// One double per vector, so the kernel runs n = 8 single-lane vectors. It does the same operations
// in the same order as the wider paths, which is what gives identical bits.
struct scalar_ops {
  using v = double;
  static constexpr std::size_t width = 1;
  static v load(const double* p) { return *p; }
  static void store(double* p, v x) { *p = x; }
  static v set(double x) { return x; }
  static v zero() { return 0.0; }
  static v add(v a, v b) { return a + b; }
  static v mul(v a, v b) { return a * b; }
  // As maxpd: the second operand when either is NaN (a NaN is refused later either way).
  static v max(v a, v b) { return a > b ? a : b; }
  static v abs(v a) { return std::fabs(a); }
  using m = bool;
  static v sub(v a, v b) { return a - b; }
  // False when either side is NaN, as the ordered SSE2 and AVX2 compares are, so a NaN lane marks
  // the same way on every path.
  static m gt(v a, v b) { return a > b; }
  static m lt(v a, v b) { return a < b; }
  static m and_(m a, m b) { return a && b; }
  static m or_(m a, m b) { return a || b; }
  static m andnot(m a, m b) { return !a && b; }
  // One bit for the single lane. The kernel shifts it by i * width, so vector i lands on bit i of
  // looks.
  static unsigned movemask(m a) { return a ? 1u : 0u; }
};

#ifdef MOTION_SSE2_PATH
// Two doubles per vector, so the kernel holds four vectors per coefficient array.
struct sse2_ops {
  using v = __m128d;
  static constexpr std::size_t width = 2;
  static v load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, v x) { _mm_storeu_pd(p, x); }
  static v set(double x) { return _mm_set1_pd(x); }
  static v zero() { return _mm_setzero_pd(); }
  static v add(v a, v b) { return _mm_add_pd(a, b); }
  static v mul(v a, v b) { return _mm_mul_pd(a, b); }
  static v max(v a, v b) { return _mm_max_pd(a, b); }
  // Clearing the sign bit with andnot against -0.0 gives |a| without a branch, for -0.0 and NaN as
  // well.
  static v abs(v a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  using m = __m128d;
  static v sub(v a, v b) { return _mm_sub_pd(a, b); }
  static m gt(v a, v b) { return _mm_cmpgt_pd(a, b); }
  static m lt(v a, v b) { return _mm_cmplt_pd(a, b); }
  static m and_(m a, m b) { return _mm_and_pd(a, b); }
  static m or_(m a, m b) { return _mm_or_pd(a, b); }
  static m andnot(m a, m b) { return _mm_andnot_pd(a, b); }
  // Bit 0 comes from the low lane and bit 1 from the high. Shifted by i * 2 in the kernel, they
  // become lanes 2i and 2i + 1.
  static unsigned movemask(m a) { return static_cast<unsigned>(_mm_movemask_pd(a)); }
};
#endif

}  // namespace

// Scalar can always run. SSE2 can run when compiled in. AVX2 needs both the unit compiled in and
// the running processor to report AVX2 at run time.
bool chain_available(chain_path p) {
  switch (p) {
    case chain_path::scalar: return true;
    case chain_path::sse2:
#ifdef MOTION_SSE2_PATH
      return true;
#else
      return false;
#endif
    case chain_path::avx2:
#ifdef MOTION_AVX2_PATH
      // A GCC/Clang builtin that asks the processor it runs on, not the one it was built for.
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

chain_path chain_best() {
  // A function-local static is initialized once, safely across threads. The processor is therefore
  // queried on the first call only, and every later run takes the same path.
  static const chain_path chosen = chain_available(chain_path::avx2)   ? chain_path::avx2
                                   : chain_available(chain_path::sse2) ? chain_path::sse2
                                                                       : chain_path::scalar;
  return chosen;
}

void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_state* state) {
  switch (p) {
#ifdef MOTION_AVX2_PATH
    case chain_path::avx2: run_chain_avx2(lanes, g, count, kept, state); return;
#endif
#ifdef MOTION_SSE2_PATH
    case chain_path::sse2:
      // The flag picks the instance that skips the |u'| and |a| peaks. Watch stays false, so the
      // run's largest |u| and |u'| still reach the state.
      if (lanes.displacement_only)
        kernel::chain<sse2_ops, false, true>(lanes, g, count, kept, state);
      else
        kernel::chain<sse2_ops>(lanes, g, count, kept, state);
      return;
#endif
    // Any path not compiled in, including avx2 without MOTION_AVX2_PATH, falls through to here and
    // runs the scalar kernel.
    default:
      if (lanes.displacement_only)
        kernel::chain<scalar_ops, false, true>(lanes, g, count, kept, state);
      else
        kernel::chain<scalar_ops>(lanes, g, count, kept, state);
  }
}

void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_state* state, const chain_watch& watch, std::uint8_t* looks) {
  switch (p) {
#ifdef MOTION_AVX2_PATH
    case chain_path::avx2: run_chain_avx2(lanes, g, count, kept, state, watch, looks); return;
#endif
#ifdef MOTION_SSE2_PATH
    case chain_path::sse2:
      // With a watch, the watch's displacement_only picks the instance, not the lanes' flag. It
      // decides both which peaks are taken and whether the Sv and Sa bounds are tested.
      if (watch.displacement_only)
        kernel::chain<sse2_ops, true, true>(lanes, g, count, kept, state, &watch, looks);
      else
        kernel::chain<sse2_ops, true>(lanes, g, count, kept, state, &watch, looks);
      return;
#endif
    default:
      if (watch.displacement_only)
        kernel::chain<scalar_ops, true, true>(lanes, g, count, kept, state, &watch, looks);
      else
        kernel::chain<scalar_ops, true>(lanes, g, count, kept, state, &watch, looks);
  }
}

void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_state* state, const chain_watch& watch, std::uint8_t* looks) {
  // Watching run on the path chosen once by chain_best.
  run_chain_on(chain_best(), lanes, g, count, kept, state, watch, looks);
}

void run_chain_on(chain_path p, const chain_lanes& lanes, const double* g, std::size_t count,
                  double* kept, chain_peaks* peaks) {
  // Value-initialization zeroes u, u' and every peak, so the run starts from rest. Only the peaks
  // are handed back; the final u, u' and run maxima in rest are dropped.
  chain_state rest{};
  run_chain_on(p, lanes, g, count, kept, &rest);
  *peaks = rest.peaks;
}

void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_state* state) {
  // Plain run from a given state, on the best path.
  run_chain_on(chain_best(), lanes, g, count, kept, state);
}

void run_chain(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
               chain_peaks* peaks) {
  // Run from rest, returning only the peaks, on the best path.
  run_chain_on(chain_best(), lanes, g, count, kept, peaks);
}

}  // namespace motion
