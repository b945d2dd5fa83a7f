// From digits to a value and back: the general rules' one rounded operation, exact digits.
#include <limits>

#include "frame/numeric_rules.h"

namespace frame::rules {
namespace {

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

}  // namespace

// round_to_digits where no quick way is exact: from the float's exact
// decimal expansion.
std::uint64_t round_by_expansion(std::uint32_t bits, int n) {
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

// One rounding to double, then one to float.
field_result<float> general_value(std::uint64_t kept, std::int64_t k, bool negative) {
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

}  // namespace frame::rules
