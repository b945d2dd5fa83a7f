// The ways through the numeric conversions: the general rules alone, and the fast paths that must agree with them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/numeric.h"

namespace frame::paths {

// The general rules, one field at a time and without any fast path: the
// definition every fast path is checked against. read_real_field and
// write_fixed_field are these behind their fast paths; write_exp_field has none.
field_result<float> read_real_general(const char* first, const char* last, int d);
void write_fixed_general(char* out, int w, int d, float value);

// The fast path of read_real_field: a field in the usual data form, with or
// without an exponent, whose value is in range; false for any other, which
// the general rules then read.
bool read_plain_field(const char* first, const char* last, int d, float* out);

// Each path gives exactly what read_plain_reals8 and write_f12_3_fields
// promise, byte for byte; the vector paths hand what they do not take (a
// vector with a field of another form, or with a value that is not plain) to
// the word path.
enum class path : std::uint8_t { word, sse2, avx2 };

// Whether this build has the path and this processor can run it.
bool available(path p);
// The widest available path, chosen once: what the public functions take.
path best();

// The functions of an available path.
using reader = std::size_t (*)(const char* first, std::size_t count, int d, float* out);
using writer = void (*)(char* out, const float* values, std::size_t count);
reader reader_of(path p);
writer writer_of(path p);

// The word path, in numeric_scan.cpp and numeric_write.cpp.
std::size_t read_plain_reals8_word(const char* first, std::size_t count, int d, float* out);
void write_f12_3_fields_word(char* out, const float* values, std::size_t count);

// The vector paths, each in its own file; absent from builds for other processors.
std::size_t read_plain_reals8_sse2(const char* first, std::size_t count, int d, float* out);
void write_f12_3_fields_sse2(char* out, const float* values, std::size_t count);
std::size_t read_plain_reals8_avx2(const char* first, std::size_t count, int d, float* out);
void write_f12_3_fields_avx2(char* out, const float* values, std::size_t count);

}  // namespace frame::paths
