// Numeric field conversions: one-pass readers and exactly rounded, fast-pathed writers.
#include "frame/numeric.h"

#include <cfloat>
#include <cstring>

#include "frame/numeric_paths.h"
#include <limits>

// The conversions below round through float and double arithmetic exactly as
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

namespace frame {
namespace {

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

constexpr int k_max_pow10 = 308;
constexpr double k_pow10[k_max_pow10 + 1] = {
    FRAME_POS_TEN(),   FRAME_POS_TEN(1),  FRAME_POS_TEN(2),  FRAME_POS_TEN(3),  FRAME_POS_TEN(4),
    FRAME_POS_TEN(5),  FRAME_POS_TEN(6),  FRAME_POS_TEN(7),  FRAME_POS_TEN(8),  FRAME_POS_TEN(9),
    FRAME_POS_TEN(10), FRAME_POS_TEN(11), FRAME_POS_TEN(12), FRAME_POS_TEN(13), FRAME_POS_TEN(14),
    FRAME_POS_TEN(15), FRAME_POS_TEN(16), FRAME_POS_TEN(17), FRAME_POS_TEN(18), FRAME_POS_TEN(19),
    FRAME_POS_TEN(20), FRAME_POS_TEN(21), FRAME_POS_TEN(22), FRAME_POS_TEN(23), FRAME_POS_TEN(24),
    FRAME_POS_TEN(25), FRAME_POS_TEN(26), FRAME_POS_TEN(27), FRAME_POS_TEN(28), FRAME_POS_TEN(29),
    FRAME_POS(300),    FRAME_POS(301),    FRAME_POS(302),    FRAME_POS(303),    FRAME_POS(304),
    FRAME_POS(305),    FRAME_POS(306),    FRAME_POS(307),    FRAME_POS(308)};

// k_neg_pow10[i] is 10^-i; floats reach down to about 1.4e-45.
constexpr int k_min_pow10 = -46;
// clang-format off
constexpr double k_neg_pow10[-k_min_pow10 + 1] = {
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
constexpr std::uint64_t k_pow10_u64[20] = {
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
constexpr digit_pairs k_pairs{};

// Writes the decimal digits of v so that they end just before `end`; returns
// the first digit. Zero gives "0".
char* put_digits(char* end, std::uint64_t v) {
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

int digit_count(std::uint64_t v) {
  int n = 1;
  while (n < 20 && v >= k_pow10_u64[n]) ++n;
  return n;
}

void fill(char* out, std::ptrdiff_t n, char c) {
  if (n > 0) std::memset(out, c, static_cast<std::size_t>(n));
}

void stars(char* out, int w) { fill(out, w, '*'); }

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

// "INF" or "NAN" starting at `at`, then only blanks.
field_result<float> read_inf_nan(const char* first, const char* at, const char* last,
                                 bool negative) {
  if (last - at < 3) return invalid_at<float>(first, at);
  const bool infinity = (*at | 0x20) == 'i';
  const char* word = infinity ? "inf" : "nan";
  // Only the two letters of each case map onto a lowercase letter under | 0x20.
  for (int i = 1; i < 3; ++i) {
    if ((at[i] | 0x20) != word[i]) return invalid_at<float>(first, at + i);
  }
  for (const char* p = at + 3; p != last; ++p) {
    if (!is_blank(*p)) return invalid_at<float>(first, p);
  }
  if (!infinity) return ok(std::numeric_limits<float>::quiet_NaN());
  const float inf = std::numeric_limits<float>::infinity();
  return ok(negative ? -inf : inf);
}

// A written exponent is accumulated only up to here: far beyond any value that
// matters, and far from overflowing.
constexpr std::int64_t k_exponent_cap = 1000000;
constexpr std::int64_t k_max_written_exponent = 4968;
// Halfway between the largest float and 2^128: anything above rounds to infinity.
constexpr double k_float_limit = 3.4028235677973366e+38;

enum class stage : std::uint8_t { integer, fraction, exponent, done };

struct float_parts {
  std::uint32_t mantissa;  // with the hidden bit
  int power;               // value = mantissa * 2^power
  int log2_floor;          // floor(log2(value))
};

float_parts split(std::uint32_t bits) {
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
int decimal_exponent(double x, int log2_floor) {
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
std::uint64_t round_half_even(double y) {
  constexpr double two52 = 4503599627370496.0;
  if (y >= two52) return static_cast<std::uint64_t>(y);  // already whole
  return static_cast<std::uint64_t>((y + two52) - two52);
}

// Exact decimal expansion of a float: x = 0.d1 d2 ... d_length * 10^exponent.
struct exact_decimal {
  char digits[120];
  int length;
  int exponent;
};

void multiply_small(std::uint32_t* limbs, int& count, std::uint32_t factor) {
  constexpr std::uint64_t base = 1000000000u;
  std::uint64_t carry = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint64_t t = static_cast<std::uint64_t>(limbs[i]) * factor + carry;
    limbs[i] = static_cast<std::uint32_t>(t % base);
    carry = t / base;
  }
  while (carry != 0) {
    limbs[count++] = static_cast<std::uint32_t>(carry % base);
    carry /= base;
  }
}

// x = m * 2^q. For q < 0 that is m * 5^-q / 10^-q, so the digits are those of
// the integer m * 5^-q (at most 112 of them); for q >= 0 of m * 2^q (at most 39).
void expand(std::uint32_t bits, exact_decimal& out) {
  float_parts parts = split(bits);
  while ((parts.mantissa & 1u) == 0) {  // fewer trailing zeros, fewer limbs
    parts.mantissa >>= 1;
    ++parts.power;
  }

  std::uint32_t limbs[14];  // base 1e9, least significant first
  int count = 1;
  limbs[0] = parts.mantissa;  // below 2^24, so one limb
  if (parts.power > 0) {
    for (int left = parts.power; left > 0; left -= 29) {
      multiply_small(limbs, count, 1u << (left < 29 ? left : 29));
    }
  } else {
    constexpr std::uint32_t pow5[14] = {1u,       5u,        25u,        125u,       625u,
                                        3125u,    15625u,    78125u,     390625u,    1953125u,
                                        9765625u, 48828125u, 244140625u, 1220703125u};
    for (int left = -parts.power; left > 0; left -= 13) {
      multiply_small(limbs, count, pow5[left < 13 ? left : 13]);
    }
  }

  char* p = out.digits;
  char top[10];
  char* end = top + sizeof top;
  char* first = put_digits(end, limbs[count - 1]);
  std::memcpy(p, first, static_cast<std::size_t>(end - first));
  p += end - first;
  for (int i = count - 2; i >= 0; --i) {
    std::uint32_t v = limbs[i];
    for (int k = 8; k >= 0; --k) {
      p[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    p += 9;
  }
  out.length = static_cast<int>(p - out.digits);
  out.exponent = out.length + (parts.power < 0 ? parts.power : 0);
}

// round_half_even(x / 10^(e - n)) for finite x > 0 with 10^(e-1) <= x < 10^e,
// 0 <= n <= 9. The result lies in [0, 10^n].
std::uint64_t round_to_digits(double x, std::uint32_t bits, int e, int n) {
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
  exact_decimal ex;
  expand(bits, ex);
  std::uint64_t q = 0;
  for (int i = 0; i < n; ++i) q = q * 10 + (i < ex.length ? digit_value(ex.digits[i]) : 0u);
  if (n < ex.length) {
    const char next = ex.digits[n];
    bool up = next > '5';
    if (next == '5') {
      bool rest = false;
      for (int i = n + 1; i < ex.length && !rest; ++i) rest = ex.digits[i] != '0';
      up = rest || (q & 1u) != 0;
    }
    if (up) ++q;
  }
  return q;
}

void write_inf_nan(char* out, int w, bool negative, bool nan) {
  const int length = negative ? 4 : 3;
  if (length > w) return stars(out, w);
  char* p = out;
  if (negative) *p++ = '-';
  std::memcpy(p, nan ? "NaN" : "Inf", 3);
  fill(p + 3, out + w - (p + 3), ' ');
}

// Writes, right-justified in w columns, the value digits * 10^(zeros - d) with
// exactly d fraction digits. The caller has checked d + 1 <= w.
void emit_fixed(char* out, int w, int d, std::uint64_t digits, int zeros, bool negative) {
  if (digits == 0) {
    // Zero: no sign, and the 0 before the point only when there is room.
    char* p = out + w - d;
    fill(p, d, '0');
    *--p = '.';
    if (p != out) *--p = '0';
    return fill(out, p - out, ' ');
  }
  const int total = digit_count(digits) + zeros;  // digits of value * 10^d
  const int int_digits = total > d ? total - d : 0;
  const int need = (negative ? 1 : 0) + int_digits + 1 + d;
  if (need > w) return stars(out, w);

  char buf[20];
  char* const buf_end = buf + sizeof buf;
  const char* src = put_digits(buf_end, digits);
  char* p = out + w;
  if (zeros >= d) {
    // All fraction digits are zeros.
    fill(p - d, d, '0');
    p -= d;
    *--p = '.';
    fill(p - (zeros - d), zeros - d, '0');
    p -= zeros - d;
    const std::ptrdiff_t n = buf_end - src;
    p -= n;
    std::memcpy(p, src, static_cast<std::size_t>(n));
  } else {
    fill(p - zeros, zeros, '0');
    p -= zeros;
    const std::ptrdiff_t n = buf_end - src;
    const std::ptrdiff_t in_fraction = d - zeros;  // fraction places the zeros left open
    if (n <= in_fraction) {
      p -= n;
      std::memcpy(p, src, static_cast<std::size_t>(n));
      fill(p - (in_fraction - n), in_fraction - n, '0');
      p -= in_fraction - n;
      *--p = '.';
      if (need < w) *--p = '0';
    } else {
      p -= in_fraction;
      std::memcpy(p, buf_end - in_fraction, static_cast<std::size_t>(in_fraction));
      *--p = '.';
      const std::ptrdiff_t whole = n - in_fraction;
      p -= whole;
      std::memcpy(p, src, static_cast<std::size_t>(whole));
    }
  }
  if (negative) *--p = '-';
  fill(out, p - out, ' ');
}

// "ddd" (and a zero byte) for every number of three digits.
struct digit_triples {
  char text[1000][4];
  constexpr digit_triples() : text{} {
    for (int i = 0; i < 1000; ++i) {
      text[i][0] = static_cast<char>('0' + i / 100);
      text[i][1] = static_cast<char>('0' + i / 10 % 10);
      text[i][2] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr digit_triples k_triples{};

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FRAME_WORD_TEXT 1
// Words of text: character i is byte i of the word.
constexpr std::uint64_t k_ones = 0x0101010101010101u;

// The first n bytes of a word, 0 <= n < 8.
constexpr std::uint64_t low_bytes(int n) { return (std::uint64_t{1} << (8 * n)) - 1; }

std::uint64_t triple(std::uint32_t v) {
  std::uint32_t t;
  std::memcpy(&t, k_triples.text[v], 4);
  return t;
}
#endif

// F12.3 of a value whose digits * 10^-3 is below 10^6, zero included. Data
// values vary in length from one to the next, so the text is built without a
// branch on it: all six integer places are formed at once, and the leading
// zeros are then blanked through a mask.
void emit_f12_3(char* out, std::uint32_t digits, bool negative) {
  const std::uint32_t whole = digits / 1000;
  const std::uint32_t fraction = digits - whole * 1000;
  // A value that rounds to zero is written without its sign.
  const bool minus = negative && digits != 0;
#ifdef FRAME_WORD_TEXT
  const std::uint32_t high = whole / 1000;
  // "00" and the six integer places.
  const std::uint64_t places =
      (k_ones * '0' & 0xffffu) | triple(high) << 16 | triple(whole - high * 1000) << 40;
  // Leading zeros to blank (at least the first two); the last place always shows.
  const int blanks = __builtin_ctzll((places ^ k_ones * '0') | std::uint64_t{1} << 56) / 8;
  const std::uint64_t mask = low_bytes(blanks);
  std::uint64_t head = (places & ~mask) | (k_ones * ' ' & mask);
  head ^= static_cast<std::uint64_t>(minus) * (std::uint64_t{' ' ^ '-'} << (8 * (blanks - 1)));
  const auto tail = static_cast<std::uint32_t>('.' | triple(fraction) << 8);
  std::memcpy(out, &head, 8);
  std::memcpy(out + 8, &tail, 4);
#else
  std::memset(out, ' ', 12);
  char* p = out + 12;
  p[-1] = static_cast<char>('0' + fraction % 10);
  p[-2] = static_cast<char>('0' + fraction / 10 % 10);
  p[-3] = static_cast<char>('0' + fraction / 100);
  p[-4] = '.';
  p = put_digits(p - 4, whole);
  if (minus) p[-1] = '-';
#endif
}

std::uint32_t bits_of(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

// Wider fields than the record formats use can exceed int32: they report
// out_of_range (after any invalid character, which takes precedence).
field_result<std::int32_t> read_int_field(const char* first, const char* last) {
  const char* p = first;
  bool negative = false;
  for (; p != last; ++p) {
    const char c = *p;
    if (c == ' ' || c == '+' || c == '0') continue;
    if (c == '-') {
      negative = true;
      continue;
    }
    if (c >= '1' && c <= '9') break;
    return invalid_at<std::int32_t>(first, p);
  }
  constexpr std::uint64_t too_big = 2147483649u;  // past |INT32_MIN|
  std::uint64_t magnitude = 0;
  for (; p != last; ++p) {
    const char c = *p;
    const unsigned digit = digit_value(c);
    if (digit < 10) {
      if (magnitude < too_big) magnitude = magnitude * 10 + digit;
      continue;
    }
    if (is_blank(c)) continue;
    return invalid_at<std::int32_t>(first, p);
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  if (magnitude > limit) return out_of_range<std::int32_t>();
  // Negate in 64 bits so that INT32_MIN needs no case of its own.
  const std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return ok(static_cast<std::int32_t>(value));
}

namespace {
// The value digits * 10^k as the general rules compute it, k = written
// exponent - digits after the point; false when it is out of range (which
// the general rules report) or needs a power beyond the table.
bool scaled_value(std::uint64_t digits, int k, bool negative, float* out) {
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

// The exponent that ends a plain field at p: a letter, a sign or both, then
// one to three digits, then blanks.
[[gnu::noinline]] bool plain_exponent(const char* p, const char* last, std::uint64_t digits,
                                      int fraction, bool negative, float* out) {
  const bool letter = is_exponent_letter(*p);
  if (letter) ++p;
  const bool minus = p != last && *p == '-';
  if (p != last && (minus || *p == '+')) {
    // Before any significant digit or point a bare sign is not an exponent
    // but a sign of the value ("0+78" is 78): the general rules read it.
    if (!letter && digits == 0 && fraction < 0) return false;
    ++p;
  } else if (!letter) {
    return false;
  }
  const char* const exponent_first = p;
  int exponent = 0;
  for (; p != last && p - exponent_first < 4; ++p) {
    const unsigned digit = digit_value(*p);
    if (digit >= 10) break;
    exponent = exponent * 10 + static_cast<int>(digit);
  }
  if (p == exponent_first || p - exponent_first > 3) return false;
  for (; p != last; ++p)
    if (*p != ' ') return false;
  return scaled_value(digits, (minus ? -exponent : exponent) - (fraction < 0 ? 0 : fraction),
                      negative, out);
}
}  // namespace

// The usual data field: blanks, an optional minus, at most ten digits with at
// most one point, then optionally an exponent (a letter, a sign or both, and
// one to three digits), then blanks. Every such field whose value is in range
// is read as the general rules read it: all digits kept, and the one double
// operation with the same power of ten. Anything else returns false.
bool read_plain_real(const char* first, const char* last, int d, float* out) {
  const char* p = first;
  while (p != last && *p == ' ') ++p;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = -1;  // digits after the point; -1 without a point
  for (; p != last; ++p) {
    const unsigned digit = digit_value(*p);
    if (digit < 10) {
      digits = digits * 10 + digit;
      ++count;
      if (fraction >= 0) ++fraction;
    } else if (*p == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  if (count == 0 || count > 10 || (fraction < 0 && d != 0)) return false;
  if (p != last && *p != ' ') return plain_exponent(p, last, digits, fraction, negative, out);
  for (; p != last; ++p)
    if (*p != ' ') return false;
  if (digits == 0) {
    *out = 0.0f;  // a minus sign does not give -0
    return true;
  }
  const float f = static_cast<float>(static_cast<double>(digits) / k_pow10[fraction < 0 ? 0 : fraction]);
  *out = negative ? -f : f;
  return true;
}

#ifdef FRAME_WORD_TEXT
namespace {
// Eight characters in the usual data form, read as a word: the digits as a
// whole number, the count after the point, and the minus. False for any other
// form, and for one without a point when the descriptor would place one.
struct word_number {
  std::uint64_t digits;
  int fraction;
  bool minus;
};
bool read_word8(std::uint64_t x, int d, word_number* n) {
  constexpr std::uint64_t highs = 0x8080808080808080u;
  // Positions are bit offsets of bytes: character k is at 8k.
  const std::uint64_t not_blank = x ^ (k_ones * ' ');
  if (not_blank == 0) return false;
  const unsigned lead = static_cast<unsigned>(__builtin_ctzll(not_blank)) & ~7u;
  // The sign is taken without a branch: signs in data are as random as digits.
  const std::uint32_t minus = ((x >> lead) & 0xffu) == '-' ? 1u : 0u;
  unsigned first_digit = lead + 8 * minus;
  // The first point (the lowest flagged byte is exact; borrows only flag
  // bytes above it). Blanks and the sign lie before any point.
  const std::uint64_t q = x ^ (k_ones * '.');
  const std::uint64_t points = (q - k_ones) & ~q & highs;
  int fraction = 0;
  if (points != 0) {
    // Take the point out: the characters before it move one place on.
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(points)) & ~7u;
    const std::uint64_t before = (std::uint64_t{1} << at) - 1;
    x = (x & before) << 8 | (x & (~before << 8));
    fraction = 7 - static_cast<int>(at / 8);
    first_digit += 8;
  } else if (d != 0) {
    return false;
  }
  if (first_digit >= 64) return false;  // no digit at all
  // The digits, with zeros in place of the blanks and sign before them.
  std::uint64_t t = (x ^ (k_ones * '0')) & (~std::uint64_t{0} << first_digit);
  if (((t | ((t & (k_ones * 0x7f)) + k_ones * 0x76)) & highs) != 0) return false;
  t = t * 10 + (t >> 8);
  t = (((t & 0x000000ff000000ffu) * (100 + (1000000ull << 32))) +
       (((t >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32)))) >>
      32;
  *n = {t, fraction, minus != 0};
  return true;
}
}  // namespace
#endif

std::size_t paths::read_plain_reals8_word(const char* p, std::size_t count, int d, float* out) {
#ifdef FRAME_WORD_TEXT
  for (std::size_t i = 0; i < count; ++i, p += 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    word_number n;
    if (!read_word8(x, d, &n)) return i;
    // Zero takes no sign: a minus does not give -0.
    const float f = static_cast<float>(static_cast<double>(n.digits) / k_pow10[n.fraction]);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    bits |= static_cast<std::uint32_t>(n.minus && n.digits != 0) << 31;
    std::memcpy(out + i, &bits, sizeof bits);
  }
  return count;
#else
  for (std::size_t i = 0; i < count; ++i, p += 8)
    if (!read_plain_real(p, p + 8, d, out + i)) return i;
  return count;
#endif
}

namespace {
// A field of 8 to 12 columns that ends in an exponent of a letter, a sign and
// two digits, its mantissa in the usual data form: how records write E-format
// values. Read on words, and as the general rules read it (as read_plain_real).
bool read_exponent_field(const char* first, const char* last, int d, float* out) {
#ifdef FRAME_WORD_TEXT
  const std::ptrdiff_t w = last - first;
  if (w < 8 || w > 12) return false;
  const char* e = last - 4;
  const unsigned high = digit_value(e[2]);
  const unsigned low = digit_value(e[3]);
  if (!is_exponent_letter(e[0]) || (e[1] != '+' && e[1] != '-') || high > 9 || low > 9)
    return false;
  // The mantissa, after blanks in the places it leaves free.
  std::uint64_t x;
  std::memcpy(&x, first, 8);
  const int free = static_cast<int>(12 - w);  // 0 .. 4 places
  if (free != 0) x = x << (8 * free) | (low_bytes(free) & (k_ones * ' '));
  word_number n;
  if (!read_word8(x, d, &n)) return false;
  const int exponent = static_cast<int>(high * 10 + low);
  return scaled_value(n.digits, (e[1] == '-' ? -exponent : exponent) - n.fraction, n.minus, out);
#else
  (void)first, (void)last, (void)d, (void)out;
  return false;
#endif
}
}  // namespace

bool paths::read_plain_field(const char* first, const char* last, int d, float* out) {
  return read_exponent_field(first, last, d, out) || read_plain_real(first, last, d, out);
}

field_result<float> read_real_field(const char* first, const char* last, int d) {
  float plain;
  if (paths::read_plain_field(first, last, d, &plain)) return ok(plain);
  return paths::read_real_general(first, last, d);
}

// Choices where the rules leave room: a sign in the exponent is taken only
// before its first digit ("E0+3" is invalid); a written exponent above 4968
// is out_of_range even when there is no significant digit ("0E4969"); zeros
// may precede INF/NAN like blanks and signs; NAN reads as a positive quiet NaN
// whatever its sign; a negative value that underflows keeps its sign (-0.0f).
field_result<float> paths::read_real_general(const char* first, const char* last, int d) {
  const char* p = first;
  bool negative = false;
  std::uint64_t kept = 0;  // the first ten significant digits
  int kept_count = 0;
  std::int64_t int_digits = 0;  // integer digits from the first significant one
  std::int64_t lead_zeros = 0;  // zeros between the point and the first significant digit
  bool point = false;
  bool exponent_signed = false;
  bool exponent_negative = false;
  std::int64_t exponent = 0;
  stage next = stage::done;

  for (; p != last; ++p) {
    const char c = *p;
    if (c == ' ' || c == '+' || c == '0') continue;
    if (c == '-') {
      negative = true;
      continue;
    }
    if (c >= '1' && c <= '9') {
      next = stage::integer;
      break;
    }
    if (c == '.') {
      next = stage::fraction;
      ++p;
      break;
    }
    if (is_exponent_letter(c)) {
      next = stage::exponent;
      ++p;
      break;
    }
    if (c == 'I' || c == 'i' || c == 'N' || c == 'n') return read_inf_nan(first, p, last, negative);
    return invalid_at<float>(first, p);
  }

  if (next == stage::integer) {
    next = stage::done;
    for (; p != last; ++p) {
      const char c = *p;
      const unsigned digit = digit_value(c);
      if (digit < 10) {
        ++int_digits;
        if (kept_count < 10) {
          kept = kept * 10 + digit;
          ++kept_count;
        }
        continue;
      }
      if (is_blank(c)) continue;
      if (c == '.') {
        next = stage::fraction;
        ++p;
        break;
      }
      if (is_exponent_letter(c) || c == '+' || c == '-') {
        // A bare sign both starts the exponent and is its sign.
        exponent_signed = c == '+' || c == '-';
        exponent_negative = c == '-';
        next = stage::exponent;
        ++p;
        break;
      }
      return invalid_at<float>(first, p);
    }
  }

  if (next == stage::fraction) {
    point = true;
    next = stage::done;
    for (; p != last; ++p) {
      const char c = *p;
      const unsigned digit = digit_value(c);
      if (digit < 10) {
        if (kept_count == 0 && digit == 0) {
          ++lead_zeros;
        } else if (kept_count < 10) {
          kept = kept * 10 + digit;
          ++kept_count;
        }
        continue;
      }
      if (is_blank(c)) continue;
      if (is_exponent_letter(c) || c == '+' || c == '-') {
        exponent_signed = c == '+' || c == '-';
        exponent_negative = c == '-';
        next = stage::exponent;
        ++p;
        break;
      }
      return invalid_at<float>(first, p);
    }
  }

  if (next == stage::exponent) {
    bool any_digit = false;
    for (; p != last; ++p) {
      const char c = *p;
      const unsigned digit = digit_value(c);
      if (digit < 10) {
        any_digit = true;
        if (exponent < k_exponent_cap) exponent = exponent * 10 + digit;
        continue;
      }
      if (is_blank(c)) continue;
      // One sign, and only before the first exponent digit.
      if ((c == '+' || c == '-') && !exponent_signed && !any_digit) {
        exponent_signed = true;
        exponent_negative = c == '-';
        continue;
      }
      return invalid_at<float>(first, p);
    }
  }

  const std::int64_t written = exponent_negative ? -exponent : exponent;
  if (written > k_max_written_exponent) return out_of_range<float>();
  if (kept_count == 0) return ok(0.0f);

  const std::int64_t decimal_exp =
      (int_digits > 0 ? int_digits : -lead_zeros) + written - (point ? 0 : d);
  const std::int64_t k = decimal_exp - kept_count;
  double value = static_cast<double>(kept);  // at most ten digits: exact
  if (k >= 0) {
    value = k <= k_max_pow10 ? value * k_pow10[k] : std::numeric_limits<double>::infinity();
  } else {
    value = -k <= k_max_pow10 ? value / k_pow10[-k] : 0.0;
  }
  if (value > k_float_limit) return out_of_range<float>();
  const float f = static_cast<float>(value);
  return ok(negative ? -f : f);
}

void write_int_field(char* out, int w, std::int32_t value) {
  if (w <= 0) return;
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char buf[12];
  char* const end = buf + sizeof buf;
  char* first = put_digits(end, magnitude);
  if (negative) *--first = '-';
  const int length = static_cast<int>(end - first);
  if (length > w) return stars(out, w);
  fill(out, w - length, ' ');
  std::memcpy(out + (w - length), first, static_cast<std::size_t>(length));
}

namespace {
// F12.3 of a finite value below 10^6, the usual data value; false for any other.
bool write_plain_f12_3(char* out, float value) {
  const std::uint32_t bits = bits_of(value);
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;
  if (magnitude_bits >= 0x7f800000u) return false;
  float magnitude;
  std::memcpy(&magnitude, &magnitude_bits, sizeof magnitude);
  // Exact; and below 10^9 it rounds below 10^9 too, the largest float under
  // 10^6 being 999999.9375.
  const double y = static_cast<double>(magnitude) * 1000.0;
  if (!(y < 1e9)) return false;
  // Adding 2^52 rounds to a whole number, half to even (see round_half_even),
  // and leaves it in the low bits of the sum.
  const double shifted = y + 4503599627370496.0;
  std::uint64_t sum;
  std::memcpy(&sum, &shifted, sizeof sum);
  emit_f12_3(out, static_cast<std::uint32_t>(sum), (bits >> 31) != 0);
  return true;
}
}  // namespace

void paths::write_f12_3_fields_word(char* out, const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, out += 13) {
    if (!write_plain_f12_3(out, values[i])) write_fixed_field(out, 12, 3, values[i]);
    out[12] = ',';
  }
}

// A negative d is taken as 0, for both writers.
void write_fixed_field(char* out, int w, int d, float value) {
  if (w == 12 && d == 3 && write_plain_f12_3(out, value)) return;
  paths::write_fixed_general(out, w, d, value);
}

void paths::write_fixed_general(char* out, int w, int d, float value) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  const std::uint32_t bits = bits_of(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;
  if (magnitude_bits >= 0x7f800000u) {
    return write_inf_nan(out, w, negative, magnitude_bits > 0x7f800000u);
  }
  if (d >= w) return stars(out, w);  // not even room for the point and fraction
  if (magnitude_bits == 0) return emit_fixed(out, w, d, 0, 0, false);

  const double x = negative ? -static_cast<double>(value) : static_cast<double>(value);
  if (d <= 12) {
    // Below 10^9 after scaling, the rounding position is 10^-d (at most nine
    // significant digits), and x * 10^d is exact: a float has 24 bits and
    // 5^12 < 2^28.
    const double y = x * k_pow10[d];
    if (y < 1e9) {
      return emit_fixed(out, w, d, round_half_even(y), 0, negative);
    }
  }
  const int e = decimal_exponent(x, split(bits).log2_floor);
  const int n = e + d < 9 ? e + d : 9;
  if (n < 0) return emit_fixed(out, w, d, 0, 0, false);
  // Rounded value = digits * 10^(e - n); a carry keeps that form.
  const std::uint64_t digits = round_to_digits(x, bits, e, n);
  emit_fixed(out, w, d, digits, e - n + d, negative);
}

namespace {
// E10.3 of a value that is zero, or normal with its rounding to three digits
// on one of the quick exact ways of round_to_digits; false for any other. The
// field then always has the same shape: a blank or minus, "0.", three digits,
// "E", the sign and two digits of the exponent.
bool write_plain_e10_3(char* out, float value) {
  const std::uint32_t bits = bits_of(value);
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;
  if (magnitude_bits == 0) {
    std::memcpy(out, " 0.000E+00", 10);
    return true;
  }
  if (magnitude_bits < 0x00800000u || magnitude_bits >= 0x7f800000u) return false;
  float magnitude;
  std::memcpy(&magnitude, &magnitude_bits, sizeof magnitude);
  const double x = static_cast<double>(magnitude);
  int e = decimal_exponent(x, static_cast<int>(magnitude_bits >> 23) - 127);
  const int j = e - 3;
  std::uint64_t digits;
  if (j <= 0 && j >= -12) {
    digits = round_half_even(x * k_pow10[-j]);
  } else if (j > 0 && j <= 22 && x < 8388608.0) {
    digits = round_half_even(x / k_pow10[j]);
  } else {
    return false;
  }
  if (digits >= 1000) {  // a carry into a new leading digit
    digits /= 10;
    ++e;
  }
  const int magnitude_e = e < 0 ? -e : e;
  char text[12];
  text[0] = (bits >> 31) != 0 ? '-' : ' ';
  text[1] = '0';
  text[2] = '.';
  std::memcpy(text + 3, k_triples.text[digits], 3);
  text[6] = 'E';
  text[7] = e < 0 ? '-' : '+';
  std::memcpy(text + 8, k_pairs.text + 2 * magnitude_e, 2);
  std::memcpy(out, text, 10);
  return true;
}
}  // namespace

void write_e10_3_fields(char* out, const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, out += 11) {
    if (!write_plain_e10_3(out, values[i])) write_exp_field(out, 10, 3, values[i]);
    out[10] = ',';
  }
}

// With d = 0 no digit is written and only the exponent shows the rounding:
// 7 under E6.0 is "0.E+02", 5 (a tie, kept even) is "0.E+01".
void write_exp_field(char* out, int w, int d, float value) {
  if (w <= 0) return;
  if (d < 0) d = 0;
  const std::uint32_t bits = bits_of(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t magnitude_bits = bits & 0x7fffffffu;
  if (magnitude_bits >= 0x7f800000u) {
    return write_inf_nan(out, w, negative, magnitude_bits > 0x7f800000u);
  }
  const int mantissa_w = w - 4;
  if (d >= mantissa_w) return stars(out, w);

  char* p = out + mantissa_w;  // mantissa is filled leftwards from here
  if (magnitude_bits == 0) {
    std::memcpy(p, "E+00", 4);
    fill(p - d, d, '0');
    p -= d;
    *--p = '.';
    if (p != out) *--p = '0';
    return fill(out, p - out, ' ');
  }

  const double x = negative ? -static_cast<double>(value) : static_cast<double>(value);
  int e = decimal_exponent(x, split(bits).log2_floor);
  const int n = d < 9 ? d : 9;
  std::uint64_t digits = round_to_digits(x, bits, e, n);
  if (digits >= k_pow10_u64[n]) {
    // Carry into a new leading digit.
    digits /= 10;
    ++e;
  }

  const int need = (negative ? 1 : 0) + 1 + d;
  const int magnitude_e = e < 0 ? -e : e;
  if (need > mantissa_w || magnitude_e > 999) return stars(out, w);

  char* x_out = out + mantissa_w;
  if (magnitude_e <= 99) {
    x_out[0] = 'E';
    x_out[1] = e < 0 ? '-' : '+';
    std::memcpy(x_out + 2, k_pairs.text + 2 * magnitude_e, 2);
  } else {
    x_out[0] = e < 0 ? '-' : '+';
    x_out[1] = static_cast<char>('0' + magnitude_e / 100);
    std::memcpy(x_out + 2, k_pairs.text + 2 * (magnitude_e % 100), 2);
  }

  fill(p - (d - n), d - n, '0');
  p -= d - n;
  if (n > 0) {
    char buf[20];
    char* const buf_end = buf + sizeof buf;
    const char* src = put_digits(buf_end, digits);  // exactly n digits: no carry left
    p -= n;
    std::memcpy(p, src, static_cast<std::size_t>(n));
  }
  *--p = '.';
  if (need < mantissa_w) *--p = '0';
  if (negative) *--p = '-';
  fill(out, p - out, ' ');
}

}  // namespace frame
