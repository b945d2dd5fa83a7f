// Statements: formatted reads and writes walked through records under a layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/context.h"
#include "frame/layout.h"
#include "frame/numeric.h"
#include "frame/series.h"
#include "frame/units.h"

namespace frame {

// What a read statement stores into, in list order. A `store` grows a vector
// to `count` values as the file supplies them, doubling its room, so a count
// larger than the file can hold never takes much more memory than the values
// that did arrive. Arrays are passed whole, so their extents come from their types.
struct read_target {
  enum class kind : std::uint8_t { integer, real, text, store };
  kind k;
  void* data;
  std::size_t count;
  std::size_t length;  // declared length of each text value
};

template <std::size_t N>
read_target ints(std::int32_t (&values)[N]) {
  return {read_target::kind::integer, values, N, 0};
}
template <std::size_t N>
read_target reals(float (&values)[N]) {
  return {read_target::kind::real, values, N, 0};
}
// N text values of L characters each.
template <std::size_t N, std::size_t L>
read_target texts(char (&values)[N][L]) {
  return {read_target::kind::text, values, N, L};
}
// One text value of L characters.
template <std::size_t L>
read_target text(char (&value)[L]) {
  return {read_target::kind::text, value, 1, L};
}
// One text value as long as the string already is.
inline read_target text(std::string* value) {
  return {read_target::kind::text, value->data(), 1, value->size()};
}
// `count` <= 0 transfers nothing; the store is emptied first.
inline read_target store(series* v, std::int32_t count) {
  return {read_target::kind::store, v, count > 0 ? static_cast<std::size_t>(count) : 0, 0};
}

// A formatted read. With `end_exit`, running out of records before the
// statement starts returns false instead of failing.
bool read_statement(run_context& ctx, int unit, int statement, const layout& lay,
                    std::initializer_list<read_target> list, bool end_exit = false);
// A list-directed read with an empty list: passes over one record.
void skip_record(run_context& ctx, int unit, int statement);

struct write_item {
  enum class kind : std::uint8_t { integer, real, text };
  kind k;
  std::int32_t i;
  float f;
  std::string_view s;
};
inline write_item item(std::int32_t v) { return {write_item::kind::integer, v, 0.0f, {}}; }
inline write_item item(float v) { return {write_item::kind::real, 0, v, {}}; }
inline write_item item(std::string_view v) { return {write_item::kind::text, 0, 0.0f, v}; }
inline write_item item(const char* v) { return item(std::string_view(v)); }

// Builds the records of a formatted write; each record ends with CR LF. A
// value whose kind does not fit its descriptor throws std::logic_error: a
// fault of the program, which the tests meet on their first run through it.
void format_records(const layout& lay, const write_item* items, std::size_t count,
                    std::string* out);
void write_statement(run_context& ctx, int unit, int statement, const layout& lay,
                     const write_item* items, std::size_t count);
inline void write_statement(run_context& ctx, int unit, int statement, const layout& lay,
                            std::initializer_list<write_item> items) {
  write_statement(ctx, unit, statement, lay, items.begin(), items.size());
}

// A write list of exactly N items, filled in order where a loop builds it.
template <std::size_t N>
class item_list {
 public:
  item_list& operator<<(const write_item& it) {
    if (size_ == N) throw std::logic_error("more write items than the list holds");
    items_[size_++] = it;
    return *this;
  }
  const write_item* data() const { return items_; }
  std::size_t size() const { return size_; }

 private:
  write_item items_[N];
  std::size_t size_ = 0;
};
template <std::size_t N>
void write_statement(run_context& ctx, int unit, int statement, const layout& lay,
                     const item_list<N>& items) {
  if (items.size() != N) throw std::logic_error("fewer write items than the list holds");
  write_statement(ctx, unit, statement, lay, items.data(), N);
}

// An internal record: the variable of `length` characters written from column 1, blank-filled.
std::string write_internal(std::size_t length, const layout& lay,
                           std::initializer_list<write_item> items);

// Data rows of the form (k(Dw.d,A),Dw.d), every A being ",": one record per
// row of `Columns` reals, filled by `fill(row, values)` for rows 0..rows-1.
// No rows still writes one empty record, as the statement with an empty list does.
struct real_field {
  descriptor_kind kind;  // f or e
  int w;
  int d;
};

inline void format_real(char* out, const real_field& field, float value) {
  if (field.kind == descriptor_kind::f)
    write_fixed_field(out, field.w, field.d, value);
  else
    write_exp_field(out, field.w, field.d, value);
}

template <std::size_t Columns, class Fill>
void write_rows(run_context& ctx, int unit, int statement, const real_field& field,
                long long rows, Fill fill) {
  static_assert(Columns > 0, "a data row holds at least one value");
  unit_file& file = ctx.units.find(unit);
  if (rows <= 0) {
    file.write_record(statement, {});
    return;
  }
  float values[Columns];
  const std::size_t w = static_cast<std::size_t>(field.w);
  const std::size_t width = Columns * (w + 1) - 1 + 2;
  const bool f12_3 = field.kind == descriptor_kind::f && field.w == 12 && field.d == 3;
  const bool e10_3 = field.kind == descriptor_kind::e && field.w == 10 && field.d == 3;
  for (long long r = 0; r < rows; ++r) {
    fill(r, values);
    char* p = file.room(statement, width);
    if (f12_3) {
      write_f12_3_fields(p, values, Columns);
      p += Columns * (w + 1);
    } else if (e10_3) {
      write_e10_3_fields(p, values, Columns);
      p += Columns * (w + 1);
    } else {
      for (std::size_t c = 0; c < Columns; ++c) {
        format_real(p, field, values[c]);
        p[w] = ',';
        p += w + 1;
      }
    }
    p[-1] = '\r';
    p[0] = '\n';
    file.commit(width);
  }
}

}  // namespace frame
