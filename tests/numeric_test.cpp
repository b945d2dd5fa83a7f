// Checks the Iw, Fw.d and Ew.d field conversions against worked cases and the C library.
#include "frame/numeric.h"
#include "frame/numeric_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/exact_text.h"
#include "tests/float_bits.h"

namespace {

using test_support::bits_of;
using test_support::float_of;

using frame::field_status;
using test_support::exact_text;

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string stars(int n) { return std::string(static_cast<std::size_t>(n), '*'); }

std::string right(const std::string& s, int w) {
  return blanks(w - static_cast<int>(s.size())) + s;
}

std::string show(const std::string& s) { return "[" + s + "]"; }

std::string fixed_text(int w, int d, float v) {
  std::string out(static_cast<std::size_t>(w), '#');
  frame::write_fixed_field(out.data(), w, d, v);
  return out;
}

// The general rules alone, without the fast path of F12.3.
std::string general_fixed_text(int w, int d, float v) {
  std::string out(static_cast<std::size_t>(w), '#');
  frame::paths::write_fixed_general(out.data(), w, d, v);
  return out;
}

std::string exp_text(int w, int d, float v) {
  std::string out(static_cast<std::size_t>(w), '#');
  frame::write_exp_field(out.data(), w, d, v);
  return out;
}

std::string int_text(int w, std::int32_t v) {
  std::string out(static_cast<std::size_t>(w), '#');
  frame::write_int_field(out.data(), w, v);
  return out;
}

frame::field_result<float> read_real(const std::string& s, int d) {
  const exact_text field(s);
  return frame::read_real_field(field.first(), field.last(), d);
}

const float inf = std::numeric_limits<float>::infinity();
const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float flt_max = std::numeric_limits<float>::max();
const float smallest = float_of(1);  // smallest subnormal

// ---------------------------------------------------------------- Iw input

TEST(read_int_field, worked_cases) {
  struct row {
    std::string text;
    field_status status;
    std::int32_t value;
    std::size_t column;
  };
  const row rows[] = {
      {"      -7", field_status::ok, -7, 0},
      {"- 7     ", field_status::ok, -7, 0},
      {"7-      ", field_status::invalid_character, 0, 1},
      {"        ", field_status::ok, 0, 0},
      {"", field_status::ok, 0, 0},
      {"+0000012", field_status::ok, 12, 0},
      {"12.5    ", field_status::invalid_character, 0, 2},
      {"1 2     ", field_status::ok, 12, 0},
      {"  12 34 ", field_status::ok, 1234, 0},
      {"-+7     ", field_status::ok, -7, 0},  // nothing makes it positive again
      {"+-0-+07 ", field_status::ok, -7, 0},
      {"   -0000", field_status::ok, 0, 0},
      {"\t5      ", field_status::invalid_character, 0, 0},
      {"5\t      ", field_status::invalid_character, 0, 1},
      {"0x12    ", field_status::invalid_character, 0, 1},
      {"  5+    ", field_status::invalid_character, 0, 3},
      {"-1e3    ", field_status::invalid_character, 0, 2},
      // Wider than any record field: the int32 range is reported, not wrapped.
      {"  2147483647", field_status::ok, std::numeric_limits<std::int32_t>::max(), 0},
      {" -2147483648", field_status::ok, std::numeric_limits<std::int32_t>::min(), 0},
      {"  2147483648", field_status::out_of_range, 0, 0},
      {" -2147483649", field_status::out_of_range, 0, 0},
      {"99999999999999999999999999", field_status::out_of_range, 0, 0},
      {"9999999999999999999999999x", field_status::invalid_character, 0, 25},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(show(r.text));
    const exact_text field(r.text);
    const auto got = frame::read_int_field(field.first(), field.last());
    EXPECT_EQ(got.status, r.status);
    if (r.status == field_status::ok) {
      EXPECT_EQ(got.value, r.value);
    }
    if (r.status == field_status::invalid_character) {
      EXPECT_EQ(got.column, r.column);
    }
  }
}

// ---------------------------------------------------------- Fw.d/Ew.d input

TEST(read_real_field, worked_cases) {
  struct row {
    std::string text;
    int d;
    field_status status;
    float value;
    std::size_t column;
  };
  const auto ok = field_status::ok;
  const auto bad = field_status::invalid_character;
  const auto range = field_status::out_of_range;
  const row rows[] = {
      // F8.0
      {"0.0     ", 0, ok, 0.0f, 0},
      {"   0.0  ", 0, ok, 0.0f, 0},
      {"     0.0", 0, ok, 0.0f, 0},
      {"1.5     ", 0, ok, 1.5f, 0},
      {"  1.5   ", 0, ok, 1.5f, 0},
      {"     1.5", 0, ok, 1.5f, 0},
      {"  -12.25", 0, ok, -12.25f, 0},
      {"1.5E3   ", 0, ok, 1500.0f, 0},
      {"1.5D3   ", 0, ok, 1500.0f, 0},
      {"1.5e+3  ", 0, ok, 1500.0f, 0},
      {"1.5+3   ", 0, ok, 1500.0f, 0},
      {"1.5q+3  ", 0, ok, 1500.0f, 0},
      {"1.5d 0 3", 0, ok, 1500.0f, 0},
      {"12-3    ", 0, ok, 0.012f, 0},
      {"1.5-3   ", 0, ok, 0.0015f, 0},
      {"        ", 0, ok, 0.0f, 0},
      {"", 0, ok, 0.0f, 0},
      {"   12345", 0, ok, 12345.0f, 0},
      {"1 2     ", 0, ok, 12.0f, 0},
      {"  1 5   ", 0, ok, 15.0f, 0},
      {"   .    ", 0, ok, 0.0f, 0},
      {"   -    ", 0, ok, 0.0f, 0},  // a minus alone does not give -0
      {"  -0.00 ", 0, ok, 0.0f, 0},
      {"  -E5   ", 0, ok, 0.0f, 0},
      {"  -.5   ", 0, ok, -0.5f, 0},
      {"- -+1.5 ", 0, ok, -1.5f, 0},
      {"1.5E    ", 0, ok, 1.5f, 0},
      {"1.5E+   ", 0, ok, 1.5f, 0},
      {"1.5-    ", 0, ok, 1.5f, 0},
      {"0.00125 ", 0, ok, 0.00125f, 0},
      {".000125E3", 0, ok, 0.125f, 0},
      {"1.2.3   ", 0, bad, 0, 3},
      {"\t1.5    ", 0, bad, 0, 0},
      {"1.5\t    ", 0, bad, 0, 3},
      {"1,5     ", 0, bad, 0, 1},
      {"  1.5x  ", 0, bad, 0, 5},
      {"1.5E+-3 ", 0, bad, 0, 5},
      {"1.5E3-  ", 0, bad, 0, 5},
      {"1.5E0+3 ", 0, bad, 0, 5},
      {"1.5E3.0 ", 0, bad, 0, 5},
      {"1.5EE3  ", 0, bad, 0, 4},
      {"1.5E3E  ", 0, bad, 0, 5},
      {"12+3.   ", 0, bad, 0, 4},
      {" x      ", 0, bad, 0, 1},
      // d applies only without a written point, exponent or not.
      {"     12345", 3, ok, 12.345f, 0},
      {"      12E2", 3, ok, 1.2f, 0},
      {"      12.5", 3, ok, 12.5f, 0},
      {"        -5", 2, ok, -0.05f, 0},
      {"   12345  ", 0, ok, 12345.0f, 0},
      // Only ten significant digits count, cut without rounding: all digits
      // would put this above the midpoint 16777217 and round up to 16777218.
      {"16777217.0000001", 0, ok, 16777216.0f, 0},
      {"123456789012", 0, ok, static_cast<float>(123456789000.0), 0},
      // Dropped integer digits still count for the magnitude: all eleven
      // would put this above the midpoint 2^34 + 1024 and round up.
      {"17179870209", 0, ok, 17179869184.0f, 0},
      {"000000000000012.5", 0, ok, 12.5f, 0},
      // Range.
      {"1E99", 0, range, 0, 0},
      {"1E39", 0, range, 0, 0},
      {"1E4969", 0, range, 0, 0},
      {"0E4969", 0, range, 0, 0},  // the written exponent alone decides
      {"0E4968", 0, ok, 0.0f, 0},
      {"3.4028235E38", 0, ok, flt_max, 0},
      {"3.4028236E38", 0, range, 0, 0},
      {"-3.4028236E38", 0, range, 0, 0},
      {"1.0E38", 0, ok, 1.0e38f, 0},
      {"1E999999999999999999999", 0, range, 0, 0},
      {"1E-999999999999999999999", 0, ok, 0.0f, 0},
      {"1E-5000", 0, ok, 0.0f, 0},
      // Underflow gives what rounding to float gives; half the smallest
      // subnormal is about 7.006E-46.
      {"1E-45", 0, ok, smallest, 0},
      {"8E-46", 0, ok, smallest, 0},
      {"7E-46", 0, ok, 0.0f, 0},
      {"-7E-46", 0, ok, -0.0f, 0},
      {"1E-40", 0, ok, 1e-40f, 0},
      // Infinity and NaN.
      {"INF", 0, ok, inf, 0},
      {"  -iNf  ", 0, ok, -inf, 0},
      {" +-+Inf ", 0, ok, -inf, 0},
      {"nan", 0, ok, nan_value, 0},
      {" -NaN   ", 0, ok, nan_value, 0},
      {"00INF", 0, ok, inf, 0},  // zeros are passed over like blanks
      {"IN", 0, bad, 0, 0},
      {"    IN", 0, bad, 0, 4},
      {"   INX  ", 0, bad, 0, 5},
      {"NAX", 0, bad, 0, 2},
      {"NBN", 0, bad, 0, 1},
      {"INF X", 0, bad, 0, 4},
      {"INFINITY", 0, bad, 0, 3},
      {"1INF", 0, bad, 0, 1},
      {".INF", 0, bad, 0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(show(r.text) + " d=" + std::to_string(r.d));
    const auto got = read_real(r.text, r.d);
    EXPECT_EQ(got.status, r.status);
    if (r.status == field_status::ok) {
      EXPECT_EQ(bits_of(got.value), bits_of(r.value));
    }
    if (r.status == field_status::invalid_character) {
      EXPECT_EQ(got.column, r.column);
    }
  }
}

// Plain decimal fields of at most ten significant digits whose scaling power
// is exact (|k| <= 22): then one correctly rounded double operation is what
// strtod computes, and the float is that double rounded again. Blanks are
// sprinkled in and exponent letters varied; strtod sees the clean text.
TEST(read_real_field, matches_strtod_on_plain_decimals) {
  std::mt19937_64 rng(0x5eed1234u);
  auto pick = [&](int lo, int hi) {
    return lo + static_cast<int>(rng() % static_cast<std::uint64_t>(hi - lo + 1));
  };
  const char letters[] = "EeDdQq";
  for (int i = 0; i < 1000000; ++i) {
    const int count = pick(1, 10);
    std::string digits(1, static_cast<char>('1' + pick(0, 8)));
    for (int k = 1; k < count; ++k) digits += static_cast<char>('0' + pick(0, 9));
    const bool with_point = pick(0, 3) != 0;
    const int d = pick(0, 5);
    const int int_count = with_point ? pick(0, count) : count;
    const int lead_zeros = int_count == 0 ? pick(0, 4) : 0;
    const int frac_count = count - int_count;
    // value = digits * 10^k
    int k_low = -22 + frac_count + lead_zeros;
    int k_high = 22 + frac_count + lead_zeros;
    if (!with_point) {
      k_low = -22 + d;
      k_high = 22 + d;
    }
    const int exp_form = pick(0, 3);  // none, letter, letter+sign, bare sign
    const int written =
        exp_form == 0 ? 0 : pick(k_low < -30 ? -30 : k_low, k_high > 30 ? 30 : k_high);
    const bool negative = pick(0, 1) != 0;

    std::string field;
    std::string clean;
    if (negative) {
      field += '-';
      clean += '-';
    } else if (pick(0, 3) == 0) {
      field += '+';
    }
    if (pick(0, 3) == 0) field += "00";
    field += digits.substr(0, static_cast<std::size_t>(int_count));
    clean += int_count > 0 ? digits.substr(0, static_cast<std::size_t>(int_count)) : "0";
    if (with_point) {
      const std::string frac = std::string(static_cast<std::size_t>(lead_zeros), '0') +
                               digits.substr(static_cast<std::size_t>(int_count));
      field += "." + frac;
      clean += "." + frac;
    }
    const int clean_exponent = with_point ? written : written - d;
    if (exp_form != 0) {
      if (exp_form == 3 && written != 0) {
        field += written < 0 ? '-' : '+';
      } else {
        field += letters[pick(0, 5)];
        if (written < 0) {
          field += '-';
        } else if (exp_form == 2) {
          field += '+';
        }
      }
      field += std::to_string(written < 0 ? -written : written);
    }
    clean += "e" + std::to_string(clean_exponent);
    // Blanks are ignored anywhere.
    for (int b = pick(0, 3); b > 0; --b) {
      field.insert(static_cast<std::size_t>(pick(0, static_cast<int>(field.size()))), 1, ' ');
    }

    SCOPED_TRACE(show(field) + " d=" + std::to_string(d) + " clean=" + clean);
    const auto got = read_real(field, d);
    const float want = static_cast<float>(std::strtod(clean.c_str(), nullptr));
    ASSERT_EQ(got.status, field_status::ok);
    ASSERT_EQ(bits_of(got.value), bits_of(want));
  }
}

// The ways through the two data-field conversions this build and processor
// have: one field at a time, and several at a time with SSE2 or AVX2.
struct path_case {
  frame::paths::path p;
  const char* name;
};

std::vector<path_case> available_paths() {
  std::vector<path_case> paths;
  for (const path_case& c : {path_case{frame::paths::path::word, "word"},
                             path_case{frame::paths::path::sse2, "sse2"},
                             path_case{frame::paths::path::avx2, "avx2"}}) {
    if (frame::paths::available(c.p)) paths.push_back(c);
  }
  return paths;
}

TEST(paths, the_public_functions_take_the_widest_available_path) {
  const std::vector<path_case> paths = available_paths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front().p, frame::paths::path::word);
#if defined(__SSE2__)
  EXPECT_TRUE(frame::paths::available(frame::paths::path::sse2));  // the baseline of these builds
#endif
  EXPECT_EQ(frame::paths::best(), paths.back().p);
}

// The cases of every path loop over the paths this machine runs: without AVX2
// its path drops out of them, which must show in the test summary rather
// than pass unseen.
TEST(paths, the_avx2_path_is_tested_on_this_processor) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
  if (!__builtin_cpu_supports("avx2"))
    GTEST_SKIP() << "this processor has no AVX2: the AVX2 path of the data fields is NOT tested";
  // Where the processor has it, a build for x86 has the path and takes it.
  EXPECT_TRUE(frame::paths::available(frame::paths::path::avx2));
  EXPECT_EQ(frame::paths::best(), frame::paths::path::avx2);
#else
  GTEST_SKIP() << "not an x86 build: there is no AVX2 path to test";
#endif
}

// The usual form: blanks, an optional minus, digits with at most one point, to the end.
bool usual_field(const std::string& f, int d) {
  std::size_t p = f.find_first_not_of(' ');
  if (p == std::string::npos) return false;
  if (f[p] == '-') ++p;
  int digits = 0;
  int points = 0;
  for (; p < f.size(); ++p) {
    if (f[p] >= '0' && f[p] <= '9') {
      ++digits;
    } else if (f[p] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1 && (points == 1 || d == 0);
}

// An 8-column field: mostly digits and a point after some blanks, sometimes
// anything of an alphabet that also makes other forms.
std::string random_field8(std::mt19937_64& rng) {
  const char alphabet[] = " -.0123456789+Ee";
  std::string field(8, ' ');
  const int lead = static_cast<int>(rng() % 9);
  const bool noisy = rng() % 4 == 0;
  for (int k = lead; k < 8; ++k) {
    const std::uint64_t r = rng() % 40;
    field[static_cast<std::size_t>(k)] = r < 30 ? static_cast<char>('0' + r % 10)
                                         : r < 34 ? '.'
                                         : r < 36 ? '-'
                                         : noisy  ? alphabet[rng() % (sizeof alphabet - 1)]
                                                  : static_cast<char>('0' + r % 10);
  }
  return field;
}

// An exponent as records end E-format fields with (a letter, a sign, two
// digits), or one of the other forms the general rules read or refuse.
std::string random_exponent(std::mt19937_64& rng) {
  const char letters[] = "EeDdQqx";
  std::string tail;
  if (rng() % 8 != 0) tail += letters[rng() % 6];
  if (rng() % 8 != 0) tail += "+- "[rng() % 3];
  for (int n = rng() % 8 == 0 ? static_cast<int>(rng() % 4) : 2; n > 0; --n)
    tail += static_cast<char>('0' + rng() % 10);
  return tail;
}

// read_real_field tries its fast path first: what that takes it reads as the
// general rules do, and it takes every field of the usual form with the
// exponent records write, whenever the value is in range.
TEST(read_real_field, the_fast_path_agrees_with_the_general_rules_and_takes_usual_fields) {
  std::mt19937_64 rng(0x5e10u);
  long long taken = 0;
  for (int i = 0; i < 1000000; ++i) {
    const int d = rng() % 8 == 0 ? static_cast<int>(rng() % 4) : 0;
    std::string field = random_field8(rng);
    field = field.substr(static_cast<std::size_t>(rng() % 5));  // a mantissa of 4 to 8 columns
    const bool with_exponent = rng() % 4 != 0;
    if (with_exponent) field += random_exponent(rng);
    SCOPED_TRACE(show(field) + " d=" + std::to_string(d));
    const exact_text exact(field);
    const char* first = exact.first();
    const char* last = exact.last();
    const auto general = frame::paths::read_real_general(first, last, d);
    const auto got = frame::read_real_field(first, last, d);
    ASSERT_EQ(got.status, general.status);
    ASSERT_EQ(bits_of(got.value), bits_of(general.value));
    ASSERT_EQ(got.column, general.column);
    float fast = -7.0f;
    if (frame::paths::read_plain_field(first, last, d, &fast)) {
      ASSERT_EQ(general.status, field_status::ok);
      ASSERT_EQ(bits_of(fast), bits_of(general.value));
      ++taken;
    } else {
      ASSERT_EQ(fast, -7.0f);
      const std::size_t w = field.size();
      const std::string mantissa = with_exponent && w >= 4 ? field.substr(0, w - 4) : field;
      const std::string tail = field.substr(mantissa.size());
      const bool usual_exponent = tail.size() == 4 &&
                                  std::string("EeDdQq").find(tail[0]) != std::string::npos &&
                                  (tail[1] == '+' || tail[1] == '-') && std::isdigit(tail[2]) &&
                                  std::isdigit(tail[3]);
      const bool usual = (tail.empty() || usual_exponent) &&
                         usual_field(std::string(8 - std::min<std::size_t>(8, mantissa.size()),
                                                 ' ') + mantissa, d) &&
                         mantissa.size() <= 8;
      ASSERT_FALSE(usual && general.status == field_status::ok);
    }
  }
  EXPECT_GT(taken, 300000);
}

// Each path reads what it takes exactly as the general rules do, takes every
// field of the usual form before the first it hands back, and stores nothing
// for the fields it does not take. Runs of 1 to 13 fields fill whole vectors
// and leave every number of fields over.
TEST(read_plain_reals8, every_path_agrees_with_the_general_rules_and_takes_every_usual_field) {
  for (const path_case& path : available_paths()) {
    SCOPED_TRACE(path.name);
    const frame::paths::reader read = frame::paths::reader_of(path.p);
    std::mt19937_64 rng(0x8c01u);
    long long taken = 0;
    long long runs_taken_whole = 0;
    for (int i = 0; i < 400000; ++i) {
      const std::size_t count = 1 + static_cast<std::size_t>(rng() % 13);
      std::string text;
      for (std::size_t k = 0; k < count; ++k) text += random_field8(rng);
      const int d = rng() % 8 == 0 ? static_cast<int>(rng() % 4) : 0;
      float values[14];
      for (float& v : values) v = -7.0f;
      const exact_text fields(text);
      const std::size_t n = read(fields.first(), count, d, values);
      SCOPED_TRACE(show(text) + " d=" + std::to_string(d));
      ASSERT_LE(n, count);
      for (std::size_t k = 0; k < n; ++k) {
        const char* f = fields.first() + 8 * k;
        const auto general = frame::paths::read_real_general(f, f + 8, d);
        ASSERT_EQ(general.status, field_status::ok) << "field " << k;
        ASSERT_EQ(bits_of(values[k]), bits_of(general.value)) << "field " << k;
      }
      if (n < count) {
        ASSERT_FALSE(usual_field(text.substr(8 * n, 8), d)) << "field " << n;
      }
      for (std::size_t k = n; k < 14; ++k) ASSERT_EQ(values[k], -7.0f) << "field " << k;
      taken += static_cast<long long>(n);
      if (n == count) ++runs_taken_whole;
    }
    // The usual form was in fact exercised, whole runs of it included.
    EXPECT_GT(taken, 400000);
    EXPECT_GT(runs_taken_whole, 40000);
  }
}

TEST(read_plain_reals8, every_path_stops_at_the_first_field_of_another_form) {
  for (const path_case& path : available_paths()) {
    SCOPED_TRACE(path.name);
    const frame::paths::reader read = frame::paths::reader_of(path.p);
    const exact_text fields(std::string("   -1.25") + " 000.500" + "     12." + "   1.5E2" +
                            "    7.25" + "       1");
    float values[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(read(fields.first(), 6, 0, values), 3u);
    EXPECT_EQ(values[0], -1.25f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(values[2], 12.0f);
    EXPECT_EQ(values[3], 0.0f);  // not stored
    EXPECT_EQ(read(fields.first() + 24, 3, 0, values), 0u);
    ASSERT_EQ(read(fields.first() + 32, 2, 0, values), 2u);
    EXPECT_EQ(values[0], 7.25f);
    EXPECT_EQ(values[1], 1.0f);
    // Without a point, the descriptor's decimals would place one: left to the general rules.
    const exact_text integer("    1234");
    EXPECT_EQ(read(integer.first(), 1, 2, values), 0u);
    ASSERT_EQ(read(integer.first(), 1, 0, values), 1u);
    EXPECT_EQ(values[0], 1234.0f);
    // A minus before zero gives zero, not -0.
    const exact_text minus_zero("   -0.00");
    ASSERT_EQ(read(minus_zero.first(), 1, 0, values), 1u);
    EXPECT_EQ(bits_of(values[0]), 0u);
    // Eight digits, and seven after a point, are the widest.
    const exact_text widest("99999999.9999999");
    ASSERT_EQ(read(widest.first(), 2, 0, values), 2u);
    EXPECT_EQ(values[0], 99999999.0f);
    EXPECT_EQ(values[1], 0.9999999f);
  }
}

// ---------------------------------------------------------------- Iw output

TEST(write_int_field, worked_cases) {
  struct row {
    int w;
    std::int32_t value;
    std::string text;
  };
  const row rows[] = {
      {5, 5, "    5"},
      {5, -40, "  -40"},
      {5, 0, "    0"},
      {5, 99999, "99999"},
      {5, -9999, "-9999"},
      {5, 100000, "*****"},
      {5, -10000, "*****"},
      {5, 123456, "*****"},
      {1, 0, "0"},
      {1, -1, "*"},
      {8, -1234567, "-1234567"},
      {8, 10203040, "10203040"},
      {11, std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {10, std::numeric_limits<std::int32_t>::min(), "**********"},
      {10, std::numeric_limits<std::int32_t>::max(), "2147483647"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("I" + std::to_string(r.w) + " " + std::to_string(r.value));
    EXPECT_EQ(int_text(r.w, r.value), r.text);
  }
}

TEST(write_int_field, matches_printf) {
  std::mt19937 rng(77);
  for (int i = 0; i < 200000; ++i) {
    const auto v = static_cast<std::int32_t>(rng() >> (rng() % 32));
    const std::int32_t value = (i & 1) != 0 ? -v : v;
    char want[16];
    std::snprintf(want, sizeof want, "%11d", value);
    SCOPED_TRACE(value);
    ASSERT_EQ(int_text(11, value), want);
  }
}

// ---------------------------------------------------------------- Fw.d output

TEST(write_fixed_field, worked_cases) {
  struct row {
    int w;
    int d;
    float value;
    std::string text;
  };
  const row rows[] = {
      {12, 3, 1.5f, blanks(7) + "1.500"},
      {12, 3, -1.5f, blanks(6) + "-1.500"},
      {12, 3, 0.25f, blanks(7) + "0.250"},
      {12, 3, -0.25f, blanks(6) + "-0.250"},
      {12, 3, 0.0f, blanks(7) + "0.000"},
      {12, 3, -0.0f, blanks(7) + "0.000"},
      {12, 3, 12345.678f, blanks(3) + "12345.678"},
      {12, 3, 12345678.0f, "12345678.000"},
      {12, 3, 100000000.0f, stars(12)},
      {12, 3, -10000000.0f, stars(12)},
      {12, 3, 1.0e9f, stars(12)},
      {12, 3, 0.0625f, blanks(7) + "0.062"},
      {12, 3, 0.1875f, blanks(7) + "0.188"},
      {12, 3, 0.0006f, blanks(7) + "0.001"},
      {12, 3, 0.0004f, blanks(7) + "0.000"},
      {12, 3, -0.0004f, blanks(7) + "0.000"},
      {12, 3, -0.0006f, blanks(6) + "-0.001"},
      {12, 3, 0.99996f, blanks(7) + "1.000"},
      {12, 3, 1e-40f, blanks(7) + "0.000"},
      {8, 3, 9.9996f, "  10.000"},
      {5, 3, 0.9996f, "1.000"},
      // Half to even on the exact binary value.
      {4, 0, 2.5f, "  2."},
      {4, 0, 3.5f, "  4."},
      {4, 0, 0.5f, "  0."},
      {4, 0, 1.5f, "  2."},
      {4, 0, 0.0f, "  0."},
      // The 0 before the point goes only when there is no room for it.
      {4, 3, 0.25f, ".250"},
      {5, 3, 0.25f, "0.250"},
      {5, 3, -0.25f, "-.250"},
      {4, 3, -0.25f, "****"},
      {3, 3, 0.25f, "***"},
      {4, 3, 0.0f, ".000"},
      {5, 3, 0.0f, "0.000"},
      {3, 3, 0.0f, "***"},
      {3, 3, 1.5f, "***"},
      {5, 3, 1.5f, "1.500"},
      {5, 3, -1.5f, "*****"},
      // At most nine significant digits; later ones written as zeros.
      {12, 1, 123456789.0f, " 123456792.0"},     // the float is 123456792
      {14, 1, 1234567890.0f, "  1234567940.0"},  // 1234567936 to nine digits
      {20, 15, 0.1f, blanks(3) + "0.100000001000000"},
      {16, 13, 0x1p-14f, " 0.0000610351562"},  // 2^-14: a tie at the ninth digit
      {45, 0, flt_max, blanks(5) + "340282347" + std::string(30, '0') + "."},
      {45, 0, -flt_max, blanks(4) + "-340282347" + std::string(30, '0') + "."},
      {14, 2, 16777216.0f, "   16777216.00"},
      {22, 1, 18446744073709551616.0f, "18446744100000000000.0"},  // 2^64
      {21, 1, 18446744073709551616.0f, stars(21)},
      // Inf and NaN at the left.
      {12, 3, inf, "Inf" + blanks(9)},
      {12, 3, -inf, "-Inf" + blanks(8)},
      {12, 3, nan_value, "NaN" + blanks(9)},
      {12, 3, -nan_value, "-NaN" + blanks(8)},
      {3, 1, inf, "Inf"},
      {3, 1, -inf, "***"},
      {2, 0, nan_value, "**"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("F" + std::to_string(r.w) + "." + std::to_string(r.d) + " bits " +
                 std::to_string(bits_of(r.value)));
    EXPECT_EQ(fixed_text(r.w, r.d, r.value), r.text);
  }
}

// ---------------------------------------------------------------- Ew.d output

TEST(write_exp_field, worked_cases) {
  struct row {
    int w;
    int d;
    float value;
    std::string text;
  };
  const row rows[] = {
      {10, 3, 12.345f, " 0.123E+02"},
      {10, 3, -1.0f, "-0.100E+01"},
      {10, 3, 0.00012345f, " 0.123E-03"},
      {10, 3, 9.9996f, " 0.100E+02"},
      {10, 3, 0.0f, " 0.000E+00"},
      {10, 3, -0.0f, " 0.000E+00"},
      {10, 3, 1.0e10f, " 0.100E+11"},
      {10, 3, 0.99996f, " 0.100E+01"},
      {10, 3, flt_max, " 0.340E+39"},
      {10, 3, -flt_max, "-0.340E+39"},
      {10, 3, 1e-40f, " 0.100E-39"},
      {10, 3, smallest, " 0.140E-44"},
      {10, 3, 16777216.0f, " 0.168E+08"},
      // The 0 before the point goes first, then the whole field.
      {9, 3, 1.0f, "0.100E+01"},
      {9, 3, -1.0f, "-.100E+01"},
      {8, 3, 1.0f, ".100E+01"},
      {8, 3, -1.0f, "********"},
      {8, 3, 0.0f, ".000E+00"},
      {7, 3, 0.0f, "*******"},
      {4, 0, 1.0f, "****"},
      // Half to even on the exact binary value, whichever way it is reached.
      {9, 2, 0.125f, " 0.12E+00"},
      {9, 2, 0.375f, " 0.38E+00"},
      {9, 2, 1250.0f, " 0.12E+04"},
      {9, 2, 1350.0f, " 0.14E+04"},
      {11, 4, 16775000.0f, " 0.1678E+08"},
      {11, 4, 16785000.0f, " 0.1678E+08"},
      // Beyond nine digits, zeros.
      {18, 12, 0.1f, "0.100000001000E+00"},
      // 2^-14 = 0.00006103515625: a tie at the ninth digit, kept even.
      {15, 9, 0x1p-14f, "0.610351562E-04"},
      // No digit at all: only the exponent tells, a carry included.
      {6, 0, 7.0f, "0.E+02"},
      {6, 0, 5.0f, "0.E+01"},
      {6, 0, -7.0f, "-.E+02"},
      {10, 3, inf, "Inf" + blanks(7)},
      {10, 3, -nan_value, "-NaN" + blanks(6)},
      {3, 3, -inf, "***"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE("E" + std::to_string(r.w) + "." + std::to_string(r.d) + " bits " +
                 std::to_string(bits_of(r.value)));
    EXPECT_EQ(exp_text(r.w, r.d, r.value), r.text);
  }
}

// ------------------------------------------- real output against the C library

// The C library prints the exact binary value correctly rounded, half to even
// under the default rounding mode: the same digits as ours up to nine.

// Lays out a signed "int.frac" text in w columns as Fw.d does.
std::string lay_out_fixed(const std::string& text, int w) {
  const int n = static_cast<int>(text.size());
  if (n <= w) return right(text, w);
  const std::size_t zero = text[0] == '-' ? 1 : 0;
  if (n - 1 <= w && text.compare(zero, 2, "0.") == 0) {
    return right(text.substr(0, zero) + text.substr(zero + 1), w);
  }
  return stars(w);
}

std::string printf_fixed(int w, int d, float v) {
  // 10^(9-d): below it no more than nine significant digits are written.
  static const double limit[13] = {1e9, 1e8, 1e7, 1e6,  1e5,  1e4, 1e3,
                                   1e2, 1e1, 1e0, 1e-1, 1e-2, 1e-3};
  const double x = std::fabs(static_cast<double>(v));
  char buf[96];
  std::string body;
  if (x < limit[d]) {
    std::snprintf(buf, sizeof buf, "%#.*f", d, x);
    body = buf;
  } else {
    // Nine significant digits, the rest zeros.
    std::snprintf(buf, sizeof buf, "%.8e", x);
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 8);
    const int e = std::atoi(buf + 11) + 1;
    if (e > 0) {
      digits.resize(static_cast<std::size_t>(e + d), '0');
      body = digits.substr(0, static_cast<std::size_t>(e)) + "." +
             digits.substr(static_cast<std::size_t>(e));
    } else {
      std::string frac = std::string(static_cast<std::size_t>(-e), '0') + digits;
      frac.resize(static_cast<std::size_t>(d), '0');
      body = "0." + frac;
    }
  }
  const bool nonzero = body.find_first_of("123456789") != std::string::npos;
  return lay_out_fixed((std::signbit(v) && nonzero ? "-" : "") + body, w);
}

std::string printf_exp(int w, int d, float v) {
  const int n = d < 9 ? d : 9;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", n - 1, std::fabs(static_cast<double>(v)));
  const char* e_at = std::strchr(buf, 'e');
  std::string digits;
  for (const char* p = buf; p != e_at; ++p) {
    if (*p != '.') digits += *p;
  }
  digits.resize(static_cast<std::size_t>(d), '0');
  const int e = std::atoi(e_at + 1) + 1;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  const std::string mantissa = (std::signbit(v) ? "-" : "") + std::string("0.") + digits;
  const std::string laid = lay_out_fixed(mantissa, w - 4);
  return laid[0] == '*' ? stars(w) : laid + exponent;
}

// Values where conversions go wrong: every binade, exact ties (odd multiples
// of a small power of two), and short decimals as records hold them.
float random_value(std::mt19937_64& rng) {
  float v = 0.0f;
  switch (rng() % 4) {
    case 0: {
      std::uint32_t b;
      do b = static_cast<std::uint32_t>(rng()) & 0x7fffffffu;
      while (b >= 0x7f800000u || b == 0);
      v = float_of(b);
      break;
    }
    case 1: {
      const double t = static_cast<double>(rng() >> 11) * 0x1p-53;
      v = static_cast<float>(std::pow(10.0, -8.0 + 18.0 * t));
      break;
    }
    case 2: {
      const auto odd = static_cast<double>(2 * (rng() % (1u << 20)) + 1);
      v = static_cast<float>(std::ldexp(odd, -static_cast<int>(1 + rng() % 16)));
      break;
    }
    default: {
      static const double scale[7] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
      v = static_cast<float>(static_cast<double>(1 + rng() % 9999999) / scale[rng() % 7]);
      break;
    }
  }
  return (rng() & 1) != 0 ? -v : v;
}

TEST(write_fixed_field, matches_correctly_rounded_printf) {
  std::mt19937_64 rng(0xf12u);
  for (int i = 0; i < 1000000; ++i) {
    const float v = random_value(rng);
    const int d = static_cast<int>(rng() % 13);
    SCOPED_TRACE("bits " + std::to_string(bits_of(v)) + " d=" + std::to_string(d));
    ASSERT_EQ(fixed_text(12, 3, v), printf_fixed(12, 3, v));
    ASSERT_EQ(fixed_text(60, d, v), printf_fixed(60, d, v));
  }
}

TEST(write_exp_field, matches_correctly_rounded_printf) {
  std::mt19937_64 rng(0xe103u);
  for (int i = 0; i < 1000000; ++i) {
    const float v = random_value(rng);
    const int d = 1 + static_cast<int>(rng() % 12);
    SCOPED_TRACE("bits " + std::to_string(bits_of(v)) + " d=" + std::to_string(d));
    ASSERT_EQ(exp_text(10, 3, v), printf_exp(10, 3, v));
    ASSERT_EQ(exp_text(d + 8, d, v), printf_exp(d + 8, d, v));
  }
}

// Values of data rows, and the ones a row writer must hand on: all binades,
// ties at the thousandths, the largest plain value and the first that is not,
// values that round to zero with either sign, infinities and NaN.
float random_row_value(std::mt19937_64& rng) {
  static const float specials[] = {0.0f,       -0.0f,      0.0004f,   -0.0004f,  0.0006f,
                                   -0.0006f,   0.0625f,    -0.1875f,  999999.9375f,
                                   -999999.9375f, 1e6f,    -1e6f,     1e-40f,    -1e-40f,
                                   inf,        -inf,       nan_value, -nan_value, flt_max};
  switch (rng() % 8) {
    case 0:
      return specials[rng() % (sizeof specials / sizeof specials[0])];
    case 1:
    case 2:
      return random_value(rng);
    default: {
      // A record's value: up to six integer digits and a few decimals, or an
      // exact tie of thousandths (an odd multiple of 2^-4 .. 2^-10 below 2^20).
      if (rng() % 4 == 0) {
        const auto odd = static_cast<double>(2 * (rng() % (1u << 16)) + 1);
        const float v = static_cast<float>(std::ldexp(odd, -static_cast<int>(4 + rng() % 7)));
        return (rng() & 1) != 0 ? -v : v;
      }
      static const double scale[5] = {1, 1e1, 1e2, 1e3, 1e4};
      const double v = static_cast<double>(rng() % 1000000000) / scale[rng() % 5] /
                       (rng() % 3 == 0 ? 1000.0 : 1.0);
      return static_cast<float>((rng() & 1) != 0 ? -v : v);
    }
  }
}

// Each path writes a row as the general rules write each of its values, every
// field followed by its comma, and not a byte beyond.
TEST(write_f12_3_fields, every_path_writes_each_field_as_the_general_rules_do) {
  for (const path_case& path : available_paths()) {
    SCOPED_TRACE(path.name);
    const frame::paths::writer write = frame::paths::writer_of(path.p);
    std::mt19937_64 rng(0xf123u);
    for (int i = 0; i < 300000; ++i) {
      const std::size_t count = 1 + static_cast<std::size_t>(rng() % 13);
      float values[13];
      std::string want;
      for (std::size_t k = 0; k < count; ++k) {
        values[k] = random_row_value(rng);
        want += general_fixed_text(12, 3, values[k]) + ",";
      }
      std::string got(13 * count + 16, '#');
      write(got.data(), values, count);
      std::string bits;
      for (std::size_t k = 0; k < count; ++k) bits += " " + std::to_string(bits_of(values[k]));
      SCOPED_TRACE("bits" + bits);
      ASSERT_EQ(got.substr(0, 13 * count), want);
      ASSERT_EQ(got.substr(13 * count), std::string(16, '#'));
    }
  }
}

TEST(write_e10_3_fields, writes_each_field_as_write_exp_field_does) {
  std::mt19937_64 rng(0xe1030u);
  for (int i = 0; i < 300000; ++i) {
    const std::size_t count = 1 + static_cast<std::size_t>(rng() % 17);
    float values[17];
    std::string want;
    for (std::size_t k = 0; k < count; ++k) {
      // Spectra span many decades: every binade as often as row values.
      values[k] = rng() % 2 == 0 ? random_value(rng) : random_row_value(rng);
      if (rng() % 64 == 0) values[k] = float_of(static_cast<std::uint32_t>(rng() % 0x00800000u));
      want += exp_text(10, 3, values[k]) + ",";
    }
    std::string got(11 * count + 16, '#');
    frame::write_e10_3_fields(got.data(), values, count);
    std::string bits;
    for (std::size_t k = 0; k < count; ++k) bits += " " + std::to_string(bits_of(values[k]));
    SCOPED_TRACE("bits" + bits);
    ASSERT_EQ(got.substr(0, 11 * count), want);
    ASSERT_EQ(got.substr(11 * count), std::string(16, '#'));
  }
}

#ifdef TRESK_LONG_SWEEPS
// Every positive finite float through the two hot output formats.
TEST(long_sweep, every_float_f12_3_and_e10_3) {
  for (std::uint32_t b = 1; b < 0x7f800000u; ++b) {
    const float v = float_of(b);
    if (v < 1e6f) {
      ASSERT_EQ(fixed_text(12, 3, v), printf_fixed(12, 3, v)) << "bits " << b;
    }
    ASSERT_EQ(exp_text(10, 3, v), printf_exp(10, 3, v)) << "bits " << b;
  }
}
#endif

}  // namespace
