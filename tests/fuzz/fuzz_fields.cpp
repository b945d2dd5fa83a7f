// Fuzz target: integer and real input fields, the straight reading of data fields, and the round trip of what they read.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/numeric.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int d = data[0] % 6;
  const char* first = reinterpret_cast<const char*>(data + 1);
  const char* last = first + (size - 1);

  auto i = frame::read_int_field(first, last);
  if (i.status == frame::field_status::invalid_character && i.column >= size - 1) __builtin_trap();

  // Whole 8-column fields read straight agree with the general rules, bit for bit.
  const std::size_t fields = (size - 1) / 8;
  float straight[8192];
  const std::size_t taken = frame::read_plain_reals8(first, fields < 8192 ? fields : 8192, d, straight);
  for (std::size_t k = 0; k < taken; ++k) {
    auto g = frame::read_real_field(first + 8 * k, first + 8 * k + 8, d);
    std::uint32_t a, b;
    std::memcpy(&a, &straight[k], 4);
    std::memcpy(&b, &g.value, 4);
    if (g.status != frame::field_status::ok || a != b) __builtin_trap();
  }

  auto r = frame::read_real_field(first, last, d);
  if (r.status == frame::field_status::invalid_character && r.column >= size - 1) __builtin_trap();
  if (r.status != frame::field_status::ok || !std::isfinite(r.value)) return 0;

  // Nine significant digits name every float: written under E16.9 and read
  // back, the value must come back bit for bit (zero's sign aside).
  char text[16];
  frame::write_exp_field(text, 16, 9, r.value);
  auto back = frame::read_real_field(text, text + 16, 0);
  if (back.status != frame::field_status::ok) __builtin_trap();
  float a = r.value == 0.0f ? 0.0f : r.value;
  std::uint32_t x, y;
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &back.value, 4);
  if (x != y) __builtin_trap();

  // Every output form fills its field exactly, whatever the value.
  char out[40];
  std::memset(out, 0x01, sizeof out);
  frame::write_fixed_field(out, 12, 3, r.value);
  for (int k = 0; k < 12; ++k)
    if (out[k] == 0x01) __builtin_trap();
  if (out[12] != 0x01) __builtin_trap();
  return 0;
}
