// The time axis compiled for a processor with fused multiply-add keeps its two roundings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tests/float_bits.h"

// In a file of its own, compiled with -mfma: this one must run anywhere up to
// the check of the processor.
float sample_time_with_fma(long long j, float dt);

namespace {

using test_support::bits_of;
using test_support::float_of;

// The probe has the flags of every target of the tree besides -mfma. The
// product j * dt is rounded to double, then 5 is taken off and the difference
// rounded again; one fused rounding of j * dt - 5 differs for these rows
// (found by search: the product must need more than 53 bits, and the
// difference lie next to a float halfway point).
TEST(fused_arithmetic, sample_time_rounds_the_product_before_the_subtraction) {
#if defined(__GNUC__)
  if (!__builtin_cpu_supports("fma"))
    GTEST_SKIP() << "this processor has no FMA: the guard against fused arithmetic is NOT tested";
#endif
  struct row {
    long long j;
    std::uint32_t dt_bits;
    std::uint32_t time_bits;  // as two roundings give it
  };
  const row rows[] = {
      {3142938475, 0x3caeeaf4u, 0x4c800000u},   // dt 0.0213522688: 2^26; fused 2^26 - 4
      {5429029686, 0x3cca8647u, 0x4d000000u},   // dt 0.0247222316: 2^27; fused 2^27 - 8
      {61195929116, 0x3b0fbc90u, 0x4d000000u},  // dt 0.00219324604: 2^27; fused 2^27 - 8
  };
  for (const row& r : rows) {
    const float dt = float_of(r.dt_bits);
    SCOPED_TRACE(r.j);
    const float fused =
        static_cast<float>(std::fma(static_cast<double>(r.j), static_cast<double>(dt), -5.0));
    ASSERT_NE(bits_of(fused), r.time_bits) << "the row does not tell the two apart";
    EXPECT_EQ(bits_of(sample_time_with_fma(r.j, dt)), r.time_bits);
  }
}

}  // namespace
