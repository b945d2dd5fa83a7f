// The chain's AVX2 path: built for this unit alone, and taken only where the processor has it.
#include "motion/chain.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "motion/chain_kernel.h"

namespace motion {
namespace {

// Four doubles per vector, so the eight lanes are two vectors. Each operation is the direct AVX
// counterpart of the scalar and SSE2 ones, with no fused multiply-add, so the bits match.
struct avx2_ops {
  using v = __m256d;
  static constexpr std::size_t width = 4;
  static v load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, v x) { _mm256_storeu_pd(p, x); }
  static v set(double x) { return _mm256_set1_pd(x); }
  static v zero() { return _mm256_setzero_pd(); }
  static v add(v a, v b) { return _mm256_add_pd(a, b); }
  static v mul(v a, v b) { return _mm256_mul_pd(a, b); }
  static v max(v a, v b) { return _mm256_max_pd(a, b); }
  static v abs(v a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  using m = __m256d;
  static v sub(v a, v b) { return _mm256_sub_pd(a, b); }
  // _CMP_GT_OQ and _CMP_LT_OQ are ordered compares: false when either operand is NaN, as the SSE2
  // compares and scalar operators are. So every path marks the same lanes.
  static m gt(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static m lt(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static m and_(m a, m b) { return _mm256_and_pd(a, b); }
  static m or_(m a, m b) { return _mm256_or_pd(a, b); }
  static m andnot(m a, m b) { return _mm256_andnot_pd(a, b); }
  // Four bits, lane 0 lowest. The kernel shifts them by i * 4 to fill the byte of looks.
  static unsigned movemask(m a) { return static_cast<unsigned>(_mm256_movemask_pd(a)); }
};

}  // namespace

void run_chain_avx2(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
                    chain_state* state) {
  // The same choice of kernel instance as the SSE2 and scalar paths, so the same run gives the
  // same bits whichever path is taken.
  if (lanes.displacement_only)
    kernel::chain<avx2_ops, false, true>(lanes, g, count, kept, state);
  else
    kernel::chain<avx2_ops>(lanes, g, count, kept, state);
}

void run_chain_avx2(const chain_lanes& lanes, const double* g, std::size_t count, double* kept,
                    chain_state* state, const chain_watch& watch, std::uint8_t* looks) {
  // The watch's flag, not the lanes', picks the instance here, as on the other paths.
  if (watch.displacement_only)
    kernel::chain<avx2_ops, true, true>(lanes, g, count, kept, state, &watch, looks);
  else
    kernel::chain<avx2_ops, true>(lanes, g, count, kept, state, &watch, looks);
}

}  // namespace motion
#endif
