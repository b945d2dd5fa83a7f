// Conversion of one numeric field between its text and its value (Iw, Fw.d, Ew.d).
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

enum class field_status : std::uint8_t { ok, invalid_character, out_of_range };

// Result of reading one input field. On invalid_character, `column` is the
// 0-based index within the field of the offending character.
template <class T>
struct field_result {
  field_status status;
  T value;
  std::size_t column;
};

// Input. The field is exactly [first, last): the caller has already padded a
// field that runs past the end of its record with blanks. Blanks inside the
// field are ignored; an all-blank field reads as zero. `d` is the descriptor's
// decimal count, applied only when the field has no decimal point.
field_result<std::int32_t> read_int_field(const char* first, const char* last);
field_result<float> read_real_field(const char* first, const char* last, int d);
// Reads up to `count` adjacent fields of 8 columns at `p` into `out`, as
// read_real_field reads them, at least while each has the usual data form:
// blanks, an optional minus, then digits with at most one point to the end of
// the field. Returns how many it read; the first field it leaves is for
// read_real_field.
std::size_t read_plain_reals8(const char* p, std::size_t count, int d, float* out);

// Output. Each writes exactly `w` characters at `out` (w asterisks when the
// value does not fit) and never allocates.
void write_int_field(char* out, int w, std::int32_t value);
void write_fixed_field(char* out, int w, int d, float value);
void write_exp_field(char* out, int w, int d, float value);
// `count` F12.3 fields, each followed by a comma: 13 * count characters.
void write_f12_3_fields(char* out, const float* values, std::size_t count);
// `count` E10.3 fields, each followed by a comma: 11 * count characters.
void write_e10_3_fields(char* out, const float* values, std::size_t count);

}  // namespace frame
