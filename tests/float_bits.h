// A float's bits and back, for comparing reals bit for bit in the tests, fuzz targets and benchmarks.
#pragma once

#include <cstdint>
#include <cstring>

namespace test_support {

inline std::uint32_t bits_of(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

inline float float_of(std::uint32_t b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

}  // namespace test_support
