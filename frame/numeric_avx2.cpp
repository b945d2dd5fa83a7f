// The AVX2 path of the data fields: built for that unit alone, and taken only where the processor has it.
#include "frame/numeric_paths.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstring>

#include "frame/numeric_simd_kernels.h"

namespace frame::paths {
namespace {

// Operations of a 256-bit vector for the kernels: four fields, or four values.
// Shuffles and unpacks work within each 128-bit half, as the kernels expect.
struct avx2_ops {
  using vi = __m256i;
  using vd = __m256d;
  static constexpr std::size_t fields = 4;

  static vi get(const lanes32& c) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(c.q));
  }
  static vd get_pd(const lanes32& c) { return _mm256_load_pd(reinterpret_cast<const double*>(c.q)); }
  static vi load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  // The first fields, and blanks in the lanes beyond; the bytes beyond are not read.
  static vi load_partial(const char* p, std::size_t lanes, const kernel_constants* k) {
    const vi mask = get(k->first64[lanes]);
    return _mm256_or_si256(_mm256_maskload_epi64(reinterpret_cast<const long long*>(p), mask),
                           _mm256_andnot_si256(mask, get(k->blank)));
  }
  static vi and_(vi a, vi b) { return _mm256_and_si256(a, b); }
  static vi or_(vi a, vi b) { return _mm256_or_si256(a, b); }
  static vi xor_(vi a, vi b) { return _mm256_xor_si256(a, b); }
  static vi andnot(vi a, vi b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static vi select(vi mask, vi a, vi b) { return _mm256_blendv_epi8(b, a, mask); }
  static vi add8(vi a, vi b) { return _mm256_add_epi8(a, b); }
  static vi sub8(vi a, vi b) { return _mm256_sub_epi8(a, b); }
  static vi eq8(vi a, vi b) { return _mm256_cmpeq_epi8(a, b); }
  static vi min_u8(vi a, vi b) { return _mm256_min_epu8(a, b); }
  static vi sub16(vi a, vi b) { return _mm256_sub_epi16(a, b); }
  static vi mullo16(vi a, vi b) { return _mm256_mullo_epi16(a, b); }
  static vi mulhi_u16(vi a, vi b) { return _mm256_mulhi_epu16(a, b); }
  static vi add64(vi a, vi b) { return _mm256_add_epi64(a, b); }
  static vi sub64(vi a, vi b) { return _mm256_sub_epi64(a, b); }
  static vi mul_u32(vi a, vi b) { return _mm256_mul_epu32(a, b); }
  template <int n>
  static vi sll16(vi a) {
    return _mm256_slli_epi16(a, n);
  }
  template <int n>
  static vi sll64(vi a) {
    return _mm256_slli_epi64(a, n);
  }
  template <int n>
  static vi srl64(vi a) {
    return _mm256_srli_epi64(a, n);
  }
  static vi sad(vi a) { return _mm256_sad_epu8(a, _mm256_setzero_si256()); }
  static vi unpacklo16(vi a, vi b) { return _mm256_unpacklo_epi16(a, b); }
  static vi unpackhi16(vi a, vi b) { return _mm256_unpackhi_epi16(a, b); }
  static vi unpacklo64(vi a, vi b) { return _mm256_unpacklo_epi64(a, b); }
  static vi unpackhi64(vi a, vi b) { return _mm256_unpackhi_epi64(a, b); }
  static vi pack_low_dwords(vi a, vi b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                 _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static bool none(vi bad) { return _mm256_testz_si256(bad, bad) != 0; }

  static vi no_point(vi point_bit, vi, const kernel_constants* k) {
    return _mm256_cmpeq_epi64(point_bit, get(k->nothing));
  }
  static vi whole_number(vi digits, const kernel_constants* k) {
    const vi pairs = _mm256_maddubs_epi16(digits, get(k->ten_one));
    const vi quads = _mm256_madd_epi16(pairs, get(k->hundred_one));
    return _mm256_add_epi64(_mm256_mul_epu32(quads, get(k->ten_thousand)),
                            _mm256_srli_epi64(quads, 32));
  }
  // numbers: per 64-bit lane the digits t, then f, whose top bit is the sign.
  // They are gathered into the two halves of one vector: t of the four lanes,
  // then f; the divisors are then looked up eight lanes at a time.
  static void store_quotients(float* out, vi numbers, const kernel_constants* k,
                              std::size_t lanes) {
    const vi gathered = _mm256_permutevar8x32_epi32(numbers, get(k->gather));
    const vi divisors = _mm256_xor_si256(_mm256_permutevar8x32_epi32(get(k->powers), gathered),
                                         _mm256_and_si256(gathered, get(k->sign_bits)));
    const __m128 q = _mm_add_ps(
        _mm_div_ps(_mm_cvtepi32_ps(_mm256_castsi256_si128(gathered)),
                   _mm_castsi128_ps(_mm256_extracti128_si256(divisors, 1))),
        _mm_setzero_ps());
    if (lanes == fields)
      _mm_storeu_ps(out, q);
    else
      _mm_maskstore_ps(out, _mm256_castsi256_si128(get(k->first32[lanes])), q);
  }

  // One load for each value: a row's values are stored one by one just before
  // the call, and a load wider than one such store cannot take its data from
  // the store buffer; it waits for the stores to reach the cache, which took
  // three times as long as the whole conversion of a Volume-1 row.
  static vd load_floats(const float* p) {
    __m128i v = _mm_cvtsi32_si128(bits(p));
    v = _mm_insert_epi32(v, bits(p + 1), 1);
    v = _mm_insert_epi32(v, bits(p + 2), 2);
    v = _mm_insert_epi32(v, bits(p + 3), 3);
    return _mm256_cvtps_pd(_mm_castsi128_ps(v));
  }
  static int bits(const float* p) {
    int b;
    std::memcpy(&b, p, sizeof b);
    return b;
  }
  static vd load_floats_partial(const float* p, std::size_t lanes, const kernel_constants* k) {
    return _mm256_cvtps_pd(_mm_maskload_ps(p, _mm256_castsi256_si128(get(k->first32[lanes]))));
  }
  static vd mul_pd(vd a, vd b) { return _mm256_mul_pd(a, b); }
  static vd add_pd(vd a, vd b) { return _mm256_add_pd(a, b); }
  static vd andnot_pd(vd a, vd b) { return _mm256_andnot_pd(a, b); }
  static vd lt_pd(vd a, vd b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static bool all_below(vd a, vd limit) {
    return _mm256_movemask_pd(_mm256_cmp_pd(a, limit, _CMP_LT_OQ)) == 0xf;
  }
  static vi cast_pd(vd a) { return _mm256_castpd_si256(a); }

  // `first` holds the rows of values 0 and 2, `second` those of 1 and 3.
  static void store_rows(char* out, vi first, vi second, std::size_t lanes, bool final) {
    const __m128i r0 = _mm256_castsi256_si128(first);
    const __m128i r1 = _mm256_castsi256_si128(second);
    const __m128i r2 = _mm256_extracti128_si256(first, 1);
    const __m128i r3 = _mm256_extracti128_si256(second, 1);
    if (!final) {
      store_whole(out, r0);
      store_whole(out + 13, r1);
      store_whole(out + 26, r2);
      store_whole(out + 39, r3);
      return;
    }
    switch (lanes) {
      case 1:
        return store_alone(out, r0);
      case 2:
        store_whole(out, r0);
        return store_alone(out + 13, r1);
      case 3:
        store_whole(out, r0);
        store_whole(out + 13, r1);
        return store_alone(out + 26, r2);
      default:
        store_whole(out, r0);
        store_whole(out + 13, r1);
        store_whole(out + 26, r2);
        return store_alone(out + 39, r3);
    }
  }
  static void store_whole(char* out, __m128i row) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), row);
  }
  // The last field alone: bytes 0..7, then 5..12.
  static void store_alone(char* out, __m128i row) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 5), _mm_srli_si128(row, 5));
  }
};

}  // namespace

std::size_t read_plain_reals8_avx2(const char* first, std::size_t count, int d, float* out) {
  const std::size_t i = read_reals8_vectors<avx2_ops>(first, count, d, out);
  return i == count ? i : i + read_plain_reals8_word(first + 8 * i, count - i, d, out + i);
}

void write_f12_3_fields_avx2(char* out, const float* values, std::size_t count) {
  write_f12_3_vectors<avx2_ops>(out, values, count);
}

}  // namespace frame::paths
#endif
