// The SSE2 path of the data fields, and the choice of path: SSE2 is what every build for these processors has.
#include "frame/numeric_paths.h"

#include <atomic>
#include <cstring>

#include "frame/numeric.h"

#if defined(__SSE2__)
#define FRAME_SSE2_PATH 1
#include <emmintrin.h>

#include "frame/numeric_simd_kernels.h"
#endif

namespace frame::paths {

#ifdef FRAME_SSE2_PATH
namespace {

// Operations of a 128-bit vector for the kernels: two fields, or two values.
struct sse2_ops {
  using vi = __m128i;
  using vd = __m128d;
  static constexpr std::size_t fields = 2;

  static vi get(const lanes32& c) { return _mm_load_si128(reinterpret_cast<const __m128i*>(c.q)); }
  static vd get_pd(const lanes32& c) { return _mm_load_pd(reinterpret_cast<const double*>(c.q)); }
  static vi load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // One field, and blanks in the lane beyond.
  static vi load_partial(const char* p, std::size_t, const kernel_constants* k) {
    return _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                        _mm_andnot_si128(get(k->first64[1]), get(k->blank)));
  }
  static vi and_(vi a, vi b) { return _mm_and_si128(a, b); }
  static vi or_(vi a, vi b) { return _mm_or_si128(a, b); }
  static vi xor_(vi a, vi b) { return _mm_xor_si128(a, b); }
  static vi andnot(vi a, vi b) { return _mm_andnot_si128(a, b); }  // ~a & b
  // Bytes of a where the mask is set, of b elsewhere.
  static vi select(vi mask, vi a, vi b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }
  static vi add8(vi a, vi b) { return _mm_add_epi8(a, b); }
  static vi sub8(vi a, vi b) { return _mm_sub_epi8(a, b); }
  static vi eq8(vi a, vi b) { return _mm_cmpeq_epi8(a, b); }
  static vi min_u8(vi a, vi b) { return _mm_min_epu8(a, b); }
  static vi sub16(vi a, vi b) { return _mm_sub_epi16(a, b); }
  static vi mullo16(vi a, vi b) { return _mm_mullo_epi16(a, b); }
  static vi mulhi_u16(vi a, vi b) { return _mm_mulhi_epu16(a, b); }
  static vi add64(vi a, vi b) { return _mm_add_epi64(a, b); }
  static vi sub64(vi a, vi b) { return _mm_sub_epi64(a, b); }
  static vi mul_u32(vi a, vi b) { return _mm_mul_epu32(a, b); }
  template <int n>
  static vi sll16(vi a) {
    return _mm_slli_epi16(a, n);
  }
  template <int n>
  static vi sll64(vi a) {
    return _mm_slli_epi64(a, n);
  }
  template <int n>
  static vi srl64(vi a) {
    return _mm_srli_epi64(a, n);
  }
  static vi sad(vi a) { return _mm_sad_epu8(a, _mm_setzero_si128()); }
  static vi unpacklo16(vi a, vi b) { return _mm_unpacklo_epi16(a, b); }
  static vi unpackhi16(vi a, vi b) { return _mm_unpackhi_epi16(a, b); }
  static vi unpacklo64(vi a, vi b) { return _mm_unpacklo_epi64(a, b); }
  static vi unpackhi64(vi a, vi b) { return _mm_unpackhi_epi64(a, b); }
  // The low halves of the 64-bit lanes of a, then those of b.
  static vi pack_low_dwords(vi a, vi b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static bool none(vi bad) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) == 0xffff;
  }

  // Lanes without a point: there `before` is all ones, up to its top bit.
  static vi no_point(vi, vi before, const kernel_constants*) {
    return _mm_shuffle_epi32(_mm_srai_epi32(before, 31), _MM_SHUFFLE(3, 3, 1, 1));
  }
  // Eight digit bytes, the first the highest, as one number in each 64-bit lane.
  static vi whole_number(vi digits, const kernel_constants* k) {
    const vi pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, get(k->low_bytes)),
                                                   get(k->ten)),
                                   _mm_srli_epi16(digits, 8));
    const vi quads = _mm_madd_epi16(pairs, get(k->hundred_one));
    return _mm_add_epi64(_mm_mul_epu32(quads, get(k->ten_thousand)), _mm_srli_epi64(quads, 32));
  }
  // 10^f as a float in the low lane. The powers are stored as 64-bit words, so
  // their bytes are copied out: reading them through a float pointer would
  // break the aliasing rules, which the optimiser may act on.
  static __m128 power(const kernel_constants* k, int f) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(k->powers.q);
    float p;
    std::memcpy(&p, bytes + sizeof p * static_cast<unsigned>(f), sizeof p);
    return _mm_set_ss(p);
  }
  // numbers: per 64-bit lane the digits t, then f, whose top bit is the sign.
  static void store_quotients(float* out, vi numbers, const kernel_constants* k,
                              std::size_t lanes) {
    // t of both lanes, then f with its sign of both.
    const vi t = _mm_shuffle_epi32(numbers, _MM_SHUFFLE(3, 1, 2, 0));
    const vi f = _mm_shuffle_epi32(numbers, _MM_SHUFFLE(2, 0, 3, 1));
    const __m128 divisor = _mm_xor_ps(
        _mm_unpacklo_ps(power(k, _mm_cvtsi128_si32(f) & 7), power(k, _mm_extract_epi16(f, 2) & 7)),
        _mm_castsi128_ps(_mm_and_si128(f, get(k->sign_bits))));
    const __m128 q =
        _mm_add_ps(_mm_div_ps(_mm_cvtepi32_ps(t), divisor), _mm_setzero_ps());
    if (lanes == fields)
      _mm_storel_pi(reinterpret_cast<__m64*>(out), q);
    else
      _mm_store_ss(out, q);
  }

  static vd load_floats(const float* p) {
    return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(p), _mm_load_ss(p + 1)));
  }
  static vd load_floats_partial(const float* p, std::size_t, const kernel_constants*) {
    return _mm_cvtps_pd(_mm_load_ss(p));
  }
  static vd mul_pd(vd a, vd b) { return _mm_mul_pd(a, b); }
  static vd add_pd(vd a, vd b) { return _mm_add_pd(a, b); }
  static vd andnot_pd(vd a, vd b) { return _mm_andnot_pd(a, b); }
  static vd lt_pd(vd a, vd b) { return _mm_cmplt_pd(a, b); }
  static bool all_below(vd a, vd limit) { return _mm_movemask_pd(_mm_cmplt_pd(a, limit)) == 3; }
  static vi cast_pd(vd a) { return _mm_castpd_si128(a); }

  // The fields of the rows in the low halves of `first` and `second`.
  static void store_rows(char* out, vi first, vi second, std::size_t lanes, bool final) {
    if (lanes == 2) {
      store_whole(out, first);
      store_row(out + 13, second, final);
    } else {
      store_row(out, first, final);
    }
  }
  static void store_whole(char* out, vi row) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), row);
  }
  // The last field alone: bytes 0..7, then 5..12.
  static void store_row(char* out, vi row, bool alone) {
    if (!alone) return store_whole(out, row);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 5), _mm_srli_si128(row, 5));
  }
};

}  // namespace

std::size_t read_plain_reals8_sse2(const char* first, std::size_t count, int d, float* out) {
  const std::size_t i = read_reals8_vectors<sse2_ops>(first, count, d, out);
  return i == count ? i : i + read_plain_reals8_word(first + 8 * i, count - i, d, out + i);
}

void write_f12_3_fields_sse2(char* out, const float* values, std::size_t count) {
  write_f12_3_vectors<sse2_ops>(out, values, count);
}
#endif

bool available(path p) {
  switch (p) {
    case path::word:
      return true;
    case path::sse2:
#ifdef FRAME_SSE2_PATH
      return true;
#else
      return false;
#endif
    case path::avx2:
#ifdef FRAME_AVX2_PATH
      return __builtin_cpu_supports("avx2") != 0;
#else
      return false;
#endif
  }
  return false;
}

path best() {
  static const path chosen = available(path::avx2)   ? path::avx2
                             : available(path::sse2) ? path::sse2
                                                     : path::word;
  return chosen;
}

reader reader_of(path p) {
  switch (p) {
#ifdef FRAME_AVX2_PATH
    case path::avx2:
      return read_plain_reals8_avx2;
#endif
#ifdef FRAME_SSE2_PATH
    case path::sse2:
      return read_plain_reals8_sse2;
#endif
    default:
      return read_plain_reals8_word;
  }
}

writer writer_of(path p) {
  switch (p) {
#ifdef FRAME_AVX2_PATH
    case path::avx2:
      return write_f12_3_fields_avx2;
#endif
#ifdef FRAME_SSE2_PATH
    case path::sse2:
      return write_f12_3_fields_sse2;
#endif
    default:
      return write_f12_3_fields_word;
  }
}

}  // namespace frame::paths

namespace frame {
namespace {

// The public functions take the path chosen at their first call, through a
// pointer that the first call sets: after that each call is one indirect
// jump, where a guarded local would cost a dozen instructions a row.
std::size_t read_first(const char* first, std::size_t count, int d, float* out);
void write_first(char* out, const float* values, std::size_t count);
std::atomic<paths::reader> chosen_reader{read_first};
std::atomic<paths::writer> chosen_writer{write_first};

std::size_t read_first(const char* first, std::size_t count, int d, float* out) {
  const paths::reader read = paths::reader_of(paths::best());
  chosen_reader.store(read, std::memory_order_relaxed);
  return read(first, count, d, out);
}

void write_first(char* out, const float* values, std::size_t count) {
  const paths::writer write = paths::writer_of(paths::best());
  chosen_writer.store(write, std::memory_order_relaxed);
  write(out, values, count);
}

}  // namespace

std::size_t read_plain_reals8(const char* first, std::size_t count, int d, float* out) {
  return chosen_reader.load(std::memory_order_relaxed)(first, count, d, out);
}

void write_f12_3_fields(char* out, const float* values, std::size_t count) {
  chosen_writer.load(std::memory_order_relaxed)(out, values, count);
}

}  // namespace frame
