// Fuzz target: integer and real input fields, every fast path of the fields and rows against the general rules, and the round trip of what they read.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/numeric.h"
#include "frame/numeric_paths.h"

namespace {

constexpr frame::paths::path k_paths[] = {frame::paths::path::word, frame::paths::path::sse2,
                                         frame::paths::path::avx2};

std::uint32_t bits_of(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// The usual data form, which every path must take: blanks, an optional minus,
// then digits with at most one point (a point needed when d is not 0).
bool usual(const char* f, int d) {
  int k = 0;
  while (k < 8 && f[k] == ' ') ++k;
  if (k < 8 && f[k] == '-') ++k;
  int digits = 0;
  int points = 0;
  for (; k < 8; ++k) {
    if (f[k] >= '0' && f[k] <= '9') {
      ++digits;
    } else if (f[k] == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1 && (points == 1 || d == 0);
}

// Whole 8-column fields read on each path agree with the general rules bit
// for bit; the first field a path hands back is not of the usual form; nothing
// is stored for the fields it does not take.
void check_data_fields(const char* first, std::size_t fields, int d) {
  static float values[8193];
  for (frame::paths::path p : k_paths) {
    if (!frame::paths::available(p)) continue;
    for (std::size_t k = 0; k <= fields; ++k) values[k] = -7.0f;
    const std::size_t taken = frame::paths::reader_of(p)(first, fields, d, values);
    if (taken > fields) __builtin_trap();
    for (std::size_t k = 0; k < taken; ++k) {
      auto g = frame::paths::read_real_general(first + 8 * k, first + 8 * k + 8, d);
      if (g.status != frame::field_status::ok || bits_of(values[k]) != bits_of(g.value))
        __builtin_trap();
    }
    if (taken < fields && usual(first + 8 * taken, d)) __builtin_trap();
    for (std::size_t k = taken; k <= fields; ++k)
      if (values[k] != -7.0f) __builtin_trap();
  }
}

// The same bytes as floats, written as an F12.3 row on each path and as an
// E10.3 row: each field as the general rules write it, with its comma, and
// not a byte beyond.
void check_rows(const std::uint8_t* data, std::size_t size) {
  static float values[64];
  static char want[13 * 64];
  static char got[13 * 64 + 16];
  const std::size_t count = size / 4 < 64 ? size / 4 : 64;
  std::memcpy(values, data, 4 * count);
  for (std::size_t k = 0; k < count; ++k) {
    frame::write_exp_field(want + 11 * k, 10, 3, values[k]);
    want[11 * k + 10] = ',';
  }
  std::memset(got, '#', sizeof got);
  frame::write_e10_3_fields(got, values, count);
  if (std::memcmp(got, want, 11 * count) != 0) __builtin_trap();
  for (std::size_t k = 11 * count; k < 11 * count + 16; ++k)
    if (got[k] != '#') __builtin_trap();
  for (std::size_t k = 0; k < count; ++k) {
    frame::paths::write_fixed_general(want + 13 * k, 12, 3, values[k]);
    want[13 * k + 12] = ',';
  }
  for (frame::paths::path p : k_paths) {
    if (!frame::paths::available(p)) continue;
    std::memset(got, '#', sizeof got);
    frame::paths::writer_of(p)(got, values, count);
    if (std::memcmp(got, want, 13 * count) != 0) __builtin_trap();
    for (std::size_t k = 13 * count; k < 13 * count + 16; ++k)
      if (got[k] != '#') __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int d = data[0] % 6;
  const char* first = reinterpret_cast<const char*>(data + 1);
  const char* last = first + (size - 1);

  auto i = frame::read_int_field(first, last);
  if (i.status == frame::field_status::invalid_character && i.column >= size - 1) __builtin_trap();

  // The whole fields alone, in a block of their own length: the input goes on
  // for up to 7 bytes past the last, where a path reading too far would land
  // unseen.
  const std::size_t fields = (size - 1) / 8 < 8192 ? (size - 1) / 8 : 8192;
  const std::unique_ptr<char[]> exact(new char[8 * fields]);
  std::memcpy(exact.get(), first, 8 * fields);
  check_data_fields(exact.get(), fields, d);
  check_rows(data + 1, size - 1);

  // The fast path of a single field reads what it takes as the general rules do.
  auto r = frame::read_real_field(first, last, d);
  auto general = frame::paths::read_real_general(first, last, d);
  if (r.status != general.status || bits_of(r.value) != bits_of(general.value) ||
      r.column != general.column)
    __builtin_trap();
  float fast;
  if (frame::paths::read_plain_field(first, last, d, &fast) &&
      (general.status != frame::field_status::ok || bits_of(fast) != bits_of(general.value)))
    __builtin_trap();
  if (r.status == frame::field_status::invalid_character && r.column >= size - 1) __builtin_trap();
  if (r.status != frame::field_status::ok || !std::isfinite(r.value)) return 0;

  // Nine significant digits name every float: written under E16.9 and read
  // back, the value must come back bit for bit (zero's sign aside).
  char text[16];
  frame::write_exp_field(text, 16, 9, r.value);
  auto back = frame::read_real_field(text, text + 16, 0);
  if (back.status != frame::field_status::ok) __builtin_trap();
  float a = r.value == 0.0f ? 0.0f : r.value;
  if (bits_of(a) != bits_of(back.value)) __builtin_trap();

  // Every output form fills its field exactly, whatever the value.
  char out[40];
  std::memset(out, 0x01, sizeof out);
  frame::write_fixed_field(out, 12, 3, r.value);
  for (int k = 0; k < 12; ++k)
    if (out[k] == 0x01) __builtin_trap();
  if (out[12] != 0x01) __builtin_trap();
  return 0;
}
