// Writing numeric fields: exactly w characters each, rounded as the general rules say.
#include "frame/numeric.h"
#include "frame/numeric_paths.h"
#include "frame/numeric_rules.h"

namespace frame {
using namespace rules;

namespace {

int digit_count(std::uint64_t v) {
  int n = 1;
  while (n < 20 && v >= k_pow10_u64[n]) ++n;
  return n;
}

void fill(char* out, std::ptrdiff_t n, char c) {
  if (n > 0) std::memset(out, c, static_cast<std::size_t>(n));
}

void stars(char* out, int w) { fill(out, w, '*'); }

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

#ifdef FRAME_WORD_TEXT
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

}  // namespace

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
