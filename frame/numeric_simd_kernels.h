// The vector kernels of the data fields, written once over the operations of a vector width.
//
// Included only by the file of each width (numeric_simd.cpp, numeric_avx2.cpp),
// which is compiled for that width: everything here has internal linkage, so
// no function compiled for the wider unit can stand in for one that must run
// on any processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/numeric_paths.h"

namespace frame::paths {
namespace {

// 32 bytes of constant lanes; a 128-bit vector takes the first 16.
struct alignas(32) lanes32 {
  std::uint64_t q[4];
};
constexpr lanes32 qwords(std::uint64_t v) { return {{v, v, v, v}}; }
constexpr lanes32 bytes(unsigned char c) { return qwords(c * 0x0101010101010101u); }
constexpr lanes32 words(std::uint16_t w) { return qwords(w * 0x0001000100010001u); }
constexpr lanes32 dwords(std::uint32_t d) { return qwords(d * 0x0000000100000001u); }

// Every constant of the kernels. They are read through a pointer the compiler
// cannot see through (see `constants`), so that each is taken from memory as
// an operand where it is used; a constant the compiler knows it rebuilds from
// immediates in every call, three instructions apiece, and it turns the
// multiplications by 10 into three shifts and adds.
struct kernel_constants {
  // Input.
  lanes32 blank = bytes(' ');
  lanes32 minus = bytes('-');
  lanes32 point = bytes('.');
  lanes32 zero = bytes('0');
  lanes32 nine = bytes(9);
  lanes32 ones = bytes(1);
  lanes32 high_bits = bytes(0x80);
  lanes32 first_byte = qwords(0xff);
  lanes32 last_byte = qwords(0xff00000000000000u);
  lanes32 one = qwords(1);
  lanes32 all = qwords(~std::uint64_t{0});
  lanes32 nothing = qwords(0);
  lanes32 low_bytes = words(0x00ff);
  lanes32 ten_one = words(0x010a);           // bytes 10, 1
  lanes32 ten = words(10);
  lanes32 hundred_one = dwords(0x00010064);  // words 100, 1
  lanes32 ten_thousand = qwords(10000);
  lanes32 gather{{0x0000000200000000u, 0x0000000600000004u, 0x0000000300000001u,
                  0x0000000700000005u}};  // dwords 0 2 4 6 1 3 5 7
  lanes32 powers{{0x412000003f800000u, 0x447a000042c80000u, 0x47c35000461c4000u,
                  0x4b18968049742400u}};  // floats 10^0 .. 10^7 by their bits
  lanes32 sign_bits = dwords(0x80000000u);
  // Output. Doubles by their bits: 1000, -0, 1e9, 2^52, -0.5.
  lanes32 thousand = qwords(0x408f400000000000u);
  lanes32 sign_bit = qwords(0x8000000000000000u);
  lanes32 limit = qwords(0x41cdcd6500000000u);
  lanes32 two52 = qwords(0x4330000000000000u);
  lanes32 minus_half = qwords(0xbfe0000000000000u);
  lanes32 by_1000 = qwords(0x10624dd3u);   // n / 1000 = n * this >> 38 for n < 2^32
  lanes32 by_10000 = qwords(0xd1b71759u);  // w / 10^4 = w * this >> 45 for w < 2^32
  lanes32 thousand_int = qwords(1000);
  lanes32 by_10 = words(6554);  // x / 10 = x * this >> 16 for x < 10^4
  lanes32 places = qwords(0x00ffffffffffffffu);  // the last integer place always shows
  lanes32 blank_of_zero = bytes('0' ^ ' ');
  lanes32 minus_of_blank = bytes(' ' ^ '-');
  lanes32 tail = qwords(0x0000002c3030302eu);  // ".000," over the digits 0 c2 c1 c0 0
  // The first 0, 1, 2 or 3 of four lanes of 64 and of 32 bits.
  lanes32 first64[4] = {{{0, 0, 0, 0}},
                        {{~0ull, 0, 0, 0}},
                        {{~0ull, ~0ull, 0, 0}},
                        {{~0ull, ~0ull, ~0ull, 0}}};
  lanes32 first32[4] = {{{0, 0, 0, 0}},
                        {{0x00000000ffffffffu, 0, 0, 0}},
                        {{~0ull, 0, 0, 0}},
                        {{~0ull, 0x00000000ffffffffu, 0, 0}}};
};
constexpr kernel_constants k_constants{};

const kernel_constants* constants() {
  const kernel_constants* k = &k_constants;
  __asm__("" : "+r"(k));
  return k;
}

// ---------------------------------------------------------------- input
//
// One vector holds A::fields fields of 8 columns, each in a 64-bit lane with
// its first character in the lowest byte. A field is taken when it is blanks,
// an optional minus, then digits with at most one point to its end (the usual
// data form), or blanks with at most a minus or point (which the general rules
// read as zero, and so does this). Its digits then form a whole number t below
// 10^8 and its value is t / 10^f, f the digits after the point. The general
// rules divide in double precision and round the quotient to single; here the
// division is in single precision, which gives the same float: t and 10^f
// are floats exactly (t < 2^24 when there is a point, and f = 0 otherwise),
// and for the quotient of two floats double rounding through a format of at
// least 2 * 24 + 2 bits is the same as rounding once (Figueroa, "When is
// double rounding innocuous?", 1995).

// Reads `lanes` fields of the vector x into out; false, with nothing stored,
// when one of them is not taken.
template <class A>
[[gnu::always_inline]] inline bool read_vector(typename A::vi x, const kernel_constants* k, const lanes32& need_point,
                 float* out, std::size_t lanes) {
  using vi = typename A::vi;
  const vi b = A::eq8(x, A::get(k->blank));
  const vi m = A::eq8(x, A::get(k->minus));
  const vi pt = A::eq8(x, A::get(k->point));
  const vi value = A::sub8(x, A::get(k->zero));
  const vi digit = A::eq8(A::min_u8(value, A::get(k->nine)), value);
  const vi bm = A::or_(b, m);
  const vi known = A::or_(A::or_(bm, pt), digit);
  // A blank or minus must start the field or follow a blank: so blanks lead,
  // and a minus stands between them and the rest.
  vi bad = A::andnot(A::or_(A::template sll64<8>(b), A::get(k->first_byte)), bm);
  const vi point_bit = A::and_(pt, A::get(k->ones));
  // The bytes before the first point; all of them when there is none.
  const vi before = A::sub64(point_bit, A::get(k->one));
  bad = A::or_(bad, A::and_(point_bit, before));  // a second point
  // Without a point the descriptor would place one: left to the general rules.
  bad = A::or_(bad, A::and_(before, A::get(need_point)));
  bad = A::or_(bad, A::andnot(known, A::get(k->all)));
  if (!A::none(bad)) return false;

  // The digits before the point move on one place into it, so that the digits
  // close up with the last one in the last byte.
  const vi after = A::template sll64<8>(A::andnot(before, A::get(k->all)));
  const vi stay = A::or_(after, A::no_point(point_bit, before, k));
  const vi digits = A::and_(value, digit);
  const vi closed = A::select(stay, digits, A::template sll64<8>(digits));
  const vi t = A::whole_number(closed, k);
  const vi f = A::sad(A::and_(after, A::get(k->ones)));
  // A minus becomes the sign bit of the divisor; 0 / -10^f is -0, which the
  // addition of +0 that follows turns into +0, as a minus does not give -0.
  // In each 64-bit lane: the digits below, f and the sign bit above.
  const vi numbers = A::or_(A::or_(t, A::template sll64<32>(f)),
                            A::template sll64<56>(A::sad(A::and_(m, A::get(k->high_bits)))));
  A::store_quotients(out, numbers, k, lanes);
  return true;
}

// Reads the fields while every field of a vector is taken; returns how many
// it read. The last vector ends with the last field, and so reads again some
// fields that the one before has read (to the same values); only when there
// are fewer fields than a vector holds does it leave lanes over, filled with
// blanks and not stored.
template <class A>
std::size_t read_reals8_vectors(const char* p, std::size_t count, int d, float* out) {
  const kernel_constants* k = constants();
  const lanes32& need_point = d != 0 ? k->last_byte : k->nothing;
  std::size_t i = 0;
  for (; count - i > A::fields; i += A::fields) {
    if (!read_vector<A>(A::load(p + 8 * i), k, need_point, out + i, A::fields)) return i;
  }
  if (count >= A::fields) {
    const std::size_t at = count - A::fields;
    return read_vector<A>(A::load(p + 8 * at), k, need_point, out + at, A::fields) ? count : i;
  }
  if (count != 0 && read_vector<A>(A::load_partial(p, count, k), k, need_point, out, count))
    return count;
  return 0;
}

// ---------------------------------------------------------------- output
//
// One vector holds A::fields values as doubles. A value is plain when its
// magnitude is below 10^6: then its thousandths n = round-half-even(|v| * 1000)
// are below 10^9 (the largest such float is 999999.9375), and the field is
// the digits of n / 1000 in six places with their leading zeros blanked, the
// point, and the three digits of n % 1000. n is split into three groups below
// 10^4 (a = n / 10^7, b = n / 1000 % 10^4, c = n % 1000), the groups of all
// values are turned into digits together, in 16-bit lanes, and each value's
// field is laid out as "00" a b in one 64-bit lane and "." c "," in the next.
// A field is stored with three bytes of the next one, which that one then
// overwrites; only the last field of the output is stored alone.

// Writes the fields of `lanes` values, v holding them as doubles; false, with
// nothing written, when one of them is not plain.
template <class A>
[[gnu::always_inline]] inline bool write_vector(char* out, typename A::vd v, const kernel_constants* k, std::size_t lanes,
                  bool final) {
  using vi = typename A::vi;
  using vd = typename A::vd;
  const vd y = A::mul_pd(v, A::get_pd(k->thousand));  // exact
  const vd magnitude = A::andnot_pd(A::get_pd(k->sign_bit), y);
  if (!A::all_below(magnitude, A::get_pd(k->limit))) return false;
  // Adding 2^52 rounds to a whole number, half to even, into the low bits.
  const vi n = A::cast_pd(A::add_pd(magnitude, A::get_pd(k->two52)));
  // A minus shows when the thousandths are not all zero.
  const vi minus_shown = A::cast_pd(A::lt_pd(y, A::get_pd(k->minus_half)));
  const vi w = A::template srl64<38>(A::mul_u32(n, A::get(k->by_1000)));
  const vi c = A::sub64(n, A::mul_u32(w, A::get(k->thousand_int)));  // low half: n % 1000
  const vi a = A::template srl64<45>(A::mul_u32(w, A::get(k->by_10000)));
  const vi b = A::sub64(w, A::mul_u32(a, A::get(k->ten_thousand)));
  // 16-bit groups: a b of two values, then c 0 of the same two.
  const vi q = A::pack_low_dwords(A::or_(a, A::template sll64<16>(b)), c);
  const vi q1 = A::mulhi_u16(q, A::get(k->by_10));
  const vi q2 = A::mulhi_u16(q1, A::get(k->by_10));
  const vi d3 = A::mulhi_u16(q2, A::get(k->by_10));
  const vi d0 = A::sub16(q, A::mullo16(q1, A::get(k->ten)));
  const vi d1 = A::sub16(q1, A::mullo16(q2, A::get(k->ten)));
  const vi d2 = A::sub16(q2, A::mullo16(d3, A::get(k->ten)));
  const vi high = A::or_(d3, A::template sll16<8>(d2));
  const vi low = A::or_(d1, A::template sll16<8>(d0));
  vi heads = A::unpacklo16(high, low);  // per value: 0 0 a1 a0 b3 b2 b1 b0
  const vi tails = A::add8(A::unpackhi16(high, low), A::get(k->tail));
  // The leading zeros become blanks, and the last of them the minus.
  const vi zeros = A::and_(A::eq8(heads, A::get(k->nothing)), A::get(k->places));
  const vi lead = A::andnot(A::add64(zeros, A::get(k->one)), zeros);
  const vi sign_place = A::and_(A::xor_(lead, A::template srl64<8>(lead)), minus_shown);
  heads = A::xor_(A::or_(heads, A::get(k->zero)),
                  A::or_(A::and_(lead, A::get(k->blank_of_zero)),
                         A::and_(sign_place, A::get(k->minus_of_blank))));
  A::store_rows(out, A::unpacklo64(heads, tails), A::unpackhi64(heads, tails), lanes, final);
  return true;
}

// Writes the `count` fields, those of a vector with a value that is not plain
// one at a time. As for input, the last vector ends with the last field, and
// only fewer values than a vector holds leave lanes over, filled with zeros.
template <class A>
void write_f12_3_vectors(char* out, const float* values, std::size_t count) {
  const kernel_constants* k = constants();
  std::size_t i = 0;
  for (; count - i > A::fields; i += A::fields) {
    if (!write_vector<A>(out + 13 * i, A::load_floats(values + i), k, A::fields, false))
      write_f12_3_fields_word(out + 13 * i, values + i, A::fields);
  }
  if (count >= A::fields) {
    const std::size_t at = count - A::fields;
    if (!write_vector<A>(out + 13 * at, A::load_floats(values + at), k, A::fields, true))
      write_f12_3_fields_word(out + 13 * i, values + i, count - i);
    return;
  }
  if (count != 0 && !write_vector<A>(out, A::load_floats_partial(values, count, k), k, count, true))
    write_f12_3_fields_word(out, values, count);
}

}  // namespace
}  // namespace frame::paths
