// The Fourier window's far sums on AVX2: built for this unit alone, and taken only where the
// processor has it.
#include <cstddef>

#if defined(__AVX2__)
#include <immintrin.h>

namespace motion {

// Terms from .. to - 1 (from a multiple of 4, to - from too) of the sums of (s^2)^2 and, for
// each of `count` series (at most 3), (s^2)^2 amplitudes[m][k], s = (sines[k] cc - cosines[k]
// sc) / (b (logs[k] - lc)), term k into weights[k mod 4] and weighted[4 m + k mod 4]: each lane
// does the scalar operations in their order, so the bits are those of the other paths.
void far_sums_avx2(std::size_t from, std::size_t to, double b, const double* logs,
                   const double* sines, const double* cosines, double lc, double sc, double cc,
                   const double* const* amplitudes, std::size_t count, double* weights,
                   double* weighted) {
  const __m256d vb = _mm256_set1_pd(b), vlc = _mm256_set1_pd(lc), vsc = _mm256_set1_pd(sc),
                vcc = _mm256_set1_pd(cc);
  __m256d w = _mm256_loadu_pd(weights), a[3];
  for (std::size_t m = 0; m < count; ++m) a[m] = _mm256_loadu_pd(weighted + 4 * m);
  for (std::size_t k = from; k < to; k += 4) {
    const __m256d z = _mm256_mul_pd(vb, _mm256_sub_pd(_mm256_loadu_pd(logs + k), vlc));
    const __m256d s = _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(sines + k), vcc),
                                                  _mm256_mul_pd(_mm256_loadu_pd(cosines + k), vsc)),
                                    z);
    const __m256d s2 = _mm256_mul_pd(s, s), s4 = _mm256_mul_pd(s2, s2);
    w = _mm256_add_pd(w, s4);
    for (std::size_t m = 0; m < count; ++m)
      a[m] = _mm256_add_pd(a[m], _mm256_mul_pd(s4, _mm256_loadu_pd(amplitudes[m] + k)));
  }
  _mm256_storeu_pd(weights, w);
  for (std::size_t m = 0; m < count; ++m) _mm256_storeu_pd(weighted + 4 * m, a[m]);
}

}  // namespace motion
#endif
