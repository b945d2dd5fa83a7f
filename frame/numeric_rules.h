// What the numeric conversions share: exact arithmetic, powers of ten, digits and rounding.
//
// Private to the three files of the conversions: numeric_scan.cpp reads
// fields, numeric_convert.cpp turns digits into values and values into
// digits, numeric_write.cpp writes fields. What a fast path calls is inline
// here, so that it costs no call between the files.
#pragma once

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/numeric.h"

// The conversions round through float and double arithmetic exactly as
// IEEE 754 says (F12.3 rounds by adding 2^52, for one). Reassociation, or
// extra precision kept in registers, would change printed digits without a
// word, so such a build is refused rather than made.
#if defined(__FAST_MATH__)
#error "the numeric conversions need exact IEEE arithmetic: build without -ffast-math"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "the numeric conversions need float and double evaluated in their own precision (FLT_EVAL_METHOD 0; on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
// Nor may a multiplication and an addition be fused into one rounding where
// the processor has the instruction. No compiler says whether it fuses, so
// the build states that it does not (see tresk_rules in CMakeLists.txt).
#if (defined(__FMA__) || defined(__FP_FAST_FMA) || defined(__ARM_FEATURE_FMA)) && \
    !defined(FRAME_NO_FP_CONTRACT)
#error "the numeric conversions need each operation rounded on its own: with fused multiply-add, build with -ffp-contract=off and define FRAME_NO_FP_CONTRACT"
#endif

namespace frame::rules {

// Powers of ten as the compiler's correctly rounded double literals: exact up
// to 1e22, nearest double beyond.
#define FRAME_POS(k) 1e##k
#define FRAME_NEG(k) 1e-##k
#define FRAME_POS_TEN(a)                                                               \
  FRAME_POS(a##0), FRAME_POS(a##1), FRAME_POS(a##2), FRAME_POS(a##3), FRAME_POS(a##4), \
      FRAME_POS(a##5), FRAME_POS(a##6), FRAME_POS(a##7), FRAME_POS(a##8), FRAME_POS(a##9)
#define FRAME_NEG_TEN(a)                                                               \
  FRAME_NEG(a##0), FRAME_NEG(a##1), FRAME_NEG(a##2), FRAME_NEG(a##3), FRAME_NEG(a##4), \
      FRAME_NEG(a##5), FRAME_NEG(a##6), FRAME_NEG(a##7), FRAME_NEG(a##8), FRAME_NEG(a##9)

inline constexpr int k_max_pow10 = 308;
inline constexpr double k_pow10[k_max_pow10 + 1] = {
    FRAME_POS_TEN(),   FRAME_POS_TEN(1),  FRAME_POS_TEN(2),  FRAME_POS_TEN(3),  FRAME_POS_TEN(4),
    FRAME_POS_TEN(5),  FRAME_POS_TEN(6),  FRAME_POS_TEN(7),  FRAME_POS_TEN(8),  FRAME_POS_TEN(9),
    FRAME_POS_TEN(10), FRAME_POS_TEN(11), FRAME_POS_TEN(12), FRAME_POS_TEN(13), FRAME_POS_TEN(14),
    FRAME_POS_TEN(15), FRAME_POS_TEN(16), FRAME_POS_TEN(17), FRAME_POS_TEN(18), FRAME_POS_TEN(19),
    FRAME_POS_TEN(20), FRAME_POS_TEN(21), FRAME_POS_TEN(22), FRAME_POS_TEN(23), FRAME_POS_TEN(24),
    FRAME_POS_TEN(25), FRAME_POS_TEN(26), FRAME_POS_TEN(27), FRAME_POS_TEN(28), FRAME_POS_TEN(29),
    FRAME_POS(300),    FRAME_POS(301),    FRAME_POS(302),    FRAME_POS(303),    FRAME_POS(304),
    FRAME_POS(305),    FRAME_POS(306),    FRAME_POS(307),    FRAME_POS(308)};

// k_neg_pow10[i] is 10^-i; floats reach down to about 1.4e-45.
inline constexpr int k_min_pow10 = -46;
// clang-format off
inline constexpr double k_neg_pow10[-k_min_pow10 + 1] = {
    1.0,           FRAME_NEG(1),  FRAME_NEG(2),  FRAME_NEG(3),  FRAME_NEG(4),  FRAME_NEG(5),
    FRAME_NEG(6),  FRAME_NEG(7),  FRAME_NEG(8),  FRAME_NEG(9),  FRAME_NEG_TEN(1),
    FRAME_NEG_TEN(2),             FRAME_NEG_TEN(3),
    FRAME_NEG(40), FRAME_NEG(41), FRAME_NEG(42), FRAME_NEG(43), FRAME_NEG(44), FRAME_NEG(45),
    FRAME_NEG(46)};
// clang-format on

#undef FRAME_POS
#undef FRAME_NEG
#undef FRAME_POS_TEN
#undef FRAME_NEG_TEN

constexpr double pow10_of(int k) { return k >= 0 ? k_pow10[k] : k_neg_pow10[-k]; }

// Comparing a float against these doubles decides x >= 10^k exactly only if no
// inexact power is itself a float: then no float lies between 10^k and its
// double, because that float would be a closer double.
constexpr bool inexact_powers_are_not_floats() {
  for (int k = k_min_pow10; k <= 39; ++k) {
    const double p = pow10_of(k);
    const bool exact = k >= 0 && k <= 22;
    if (!exact && static_cast<double>(static_cast<float>(p)) == p) return false;
  }
  return true;
}
static_assert(inexact_powers_are_not_floats(), "decimal_exponent relies on this");

// clang-format off
inline constexpr std::uint64_t k_pow10_u64[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull};
// clang-format on

struct digit_pairs {
  char text[200];
  constexpr digit_pairs() : text{} {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr digit_pairs k_pairs{};

// Writes the decimal digits of v so that they end just before `end`; returns
// the first digit. Zero gives "0".
inline char* put_digits(char* end, std::uint64_t v) {
  while (v >= 100) {
    const std::uint64_t r = v % 100;
    v /= 100;
    end -= 2;
    std::memcpy(end, k_pairs.text + 2 * r, 2);
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, k_pairs.text + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

constexpr bool is_blank(char c) { return c == ' '; }

constexpr unsigned digit_value(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

constexpr bool is_exponent_letter(char c) {
  switch (c) {
    case 'E':
    case 'e':
    case 'D':
    case 'd':
    case 'Q':
    case 'q':
      return true;
    default:
      return false;
  }
}

template <class T>
field_result<T> invalid_at(const char* first, const char* at) {
  return {field_status::invalid_character, T{}, static_cast<std::size_t>(at - first)};
}

template <class T>
field_result<T> out_of_range() {
  return {field_status::out_of_range, T{}, 0};
}

template <class T>
field_result<T> ok(T value) {
  return {field_status::ok, value, 0};
}

// Halfway between the largest float and 2^128: anything above rounds to infinity.
inline constexpr double k_float_limit = 3.4028235677973366e+38;

struct float_parts {
  std::uint32_t mantissa;  // with the hidden bit
  int power;               // value = mantissa * 2^power
  int log2_floor;          // floor(log2(value))
};

inline float_parts split(std::uint32_t bits) {
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7fffffu;
  if (biased == 0) {
    // Subnormal: the top set bit gives the binade. Rare, so a plain loop
    // (no compiler builtins, which not every supported compiler has).
    int top = 22;
    while ((fraction >> top) == 0) --top;
    return {fraction, -149, top - 149};
  }
  return {fraction | 0x800000u, static_cast<int>(biased) - 150, static_cast<int>(biased) - 127};
}

// e such that 0.1 <= x / 10^e < 1, for finite x > 0.
inline int decimal_exponent(double x, int log2_floor) {
  // floor(b * log10(2)): 1292913986 / 2^32 lies just below log10(2), close
  // enough to give the exact floor for every |b| < 150. Right shift of a
  // negative value is arithmetic with every supported compiler.
  const int t = static_cast<int>((static_cast<std::int64_t>(log2_floor) * 1292913986) >> 32);
  // x lies in [2^b, 2^(b+1)), so floor(log10 x) is t or t + 1.
  return x >= pow10_of(t + 1) ? t + 2 : t + 1;
}

// Round half to even of a nonnegative double below 2^53. Below 2^52, adding
// 2^52 leaves no fraction bits, so the addition itself rounds, half to even, in
// the default rounding mode: no branch on the fraction, which in data is as
// often above a half as below and defeats branch prediction.
inline std::uint64_t round_half_even(double y) {
  constexpr double two52 = 4503599627370496.0;
  if (y >= two52) return static_cast<std::uint64_t>(y);  // already whole
  return static_cast<std::uint64_t>((y + two52) - two52);
}

// round_to_digits from the exact decimal expansion of the float, where no
// quicker way is exact (numeric_convert.cpp).
std::uint64_t round_by_expansion(std::uint32_t bits, int n);

// round_half_even(x / 10^(e - n)) for finite x > 0 with 10^(e-1) <= x < 10^e,
// 0 <= n <= 9. The result lies in [0, 10^n].
inline std::uint64_t round_to_digits(double x, std::uint32_t bits, int e, int n) {
  const int j = e - n;
  if (j <= 0 && j >= -12) {
    // x = m * 2^q with m < 2^24 and 5^12 < 2^28: the product is exact.
    return round_half_even(x * k_pow10[-j]);
  }
  if (j > 0 && j <= 22 && x < 8388608.0) {
    // Here x = m * 2^q with q < 0, so a quotient that is not exactly a tie is at
    // least quotient * 2^-24 away from one, while the correctly rounded
    // division errs by at most quotient * 2^-53: its rounding is the exact one.
    return round_half_even(x / k_pow10[j]);
  }
  if (j > 0 && j <= 19 && x < 18446744073709551616.0) {
    // x >= 2^23 is an integer.
    const std::uint64_t xi = static_cast<std::uint64_t>(x);
    const std::uint64_t p = k_pow10_u64[j];
    std::uint64_t q = xi / p;
    const std::uint64_t r = xi % p;
    if (r > p - r || (r == p - r && (q & 1u) != 0)) ++q;
    return q;
  }
  return round_by_expansion(bits, n);
}

// The value digits * 10^k as the general rules compute it, k = written
// exponent - digits after the point; false when it is out of range (which
// the general rules report) or needs a power beyond the table.
inline bool scaled_value(std::uint64_t digits, int k, bool negative, float* out) {
  if (digits == 0) {
    *out = 0.0f;  // a minus sign does not give -0
    return true;
  }
  double value = static_cast<double>(digits);
  if (k >= 0) {
    if (k > k_max_pow10) return false;
    value *= k_pow10[k];
  } else {
    if (-k > k_max_pow10) return false;
    value /= k_pow10[-k];
  }
  if (value > k_float_limit) return false;
  const float f = static_cast<float>(value);
  *out = negative ? -f : f;
  return true;
}

// kept * 10^k as the general rules read a field (numeric_convert.cpp).
field_result<float> general_value(std::uint64_t kept, std::int64_t k, bool negative);

inline std::uint32_t bits_of(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FRAME_WORD_TEXT 1
// Words of text: character i is byte i of the word.
inline constexpr std::uint64_t k_ones = 0x0101010101010101u;

// The first n bytes of a word, 0 <= n < 8.
constexpr std::uint64_t low_bytes(int n) { return (std::uint64_t{1} << (8 * n)) - 1; }
#endif

}  // namespace frame::rules
