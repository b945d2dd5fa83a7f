// Reading numeric fields: the usual data form a field or a word at a time, and the general rules.
#include <limits>

#include "frame/numeric.h"
#include "frame/numeric_paths.h"
#include "frame/numeric_rules.h"

namespace frame {
using namespace rules;

namespace {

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

enum class stage : std::uint8_t { integer, fraction, exponent, done };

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
}  // namespace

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

  // The digits before and after the point in one pass: a letter, or a bare sign, after any of
  // them starts the exponent.
  if (next == stage::integer || next == stage::fraction) {
    point = next == stage::fraction;
    next = stage::done;
    for (; p != last; ++p) {
      const char c = *p;
      const unsigned digit = digit_value(c);
      if (digit < 10) {
        if (!point) ++int_digits;
        // Zeros after the point and before any significant digit only place the value; the
        // integer part, when there is one, starts with a significant digit.
        if (kept_count == 0 && digit == 0) {
          ++lead_zeros;
        } else if (kept_count < 10) {
          kept = kept * 10 + digit;
          ++kept_count;
        }
        continue;
      }
      if (is_blank(c)) continue;
      if (c == '.' && !point) {
        point = true;
        continue;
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
  return general_value(kept, k, negative);
}

}  // namespace frame
