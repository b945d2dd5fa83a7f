// Statements: formatted reads and writes walked through records under a layout, and the console lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frame/layout.h"
#include "frame/numeric.h"
#include "frame/series.h"
#include "frame/units.h"

namespace frame {

// What a read statement stores into, in list order. A `store` grows a vector
// to `count` values as the file supplies them, doubling its room, so a count
// larger than the file can hold never takes much more memory than the values
// that did arrive.
struct read_target {
  enum class kind : std::uint8_t { integer, real, text, store };
  kind k;
  void* data;
  std::size_t count;
  std::size_t length;  // declared length of each text value
};

inline read_target ints(std::int32_t* p, std::size_t n) {
  return {read_target::kind::integer, p, n, 0};
}
inline read_target reals(float* p, std::size_t n) { return {read_target::kind::real, p, n, 0}; }
inline read_target texts(char* p, std::size_t n, std::size_t length) {
  return {read_target::kind::text, p, n, length};
}
// `count` <= 0 transfers nothing; the store is emptied first.
inline read_target store(series* v, std::int32_t count) {
  return {read_target::kind::store, v, count > 0 ? static_cast<std::size_t>(count) : 0, 0};
}

// A formatted read. With `end_exit`, running out of records before the
// statement starts returns false instead of failing.
bool read_statement(int unit, int statement, const layout& lay,
                    std::initializer_list<read_target> list, bool end_exit = false);
// A list-directed read with an empty list: passes over one record.
void skip_record(int unit, int statement);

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

// Builds the records of a formatted write; each record ends with CR LF.
void format_records(const layout& lay, const write_item* items, std::size_t count,
                    std::string* out);
void write_statement(int unit, int statement, const layout& lay, const write_item* items,
                     std::size_t count);
inline void write_statement(int unit, int statement, const layout& lay,
                            std::initializer_list<write_item> items) {
  write_statement(unit, statement, lay, items.begin(), items.size());
}
// An internal record: the variable of `length` characters written from column 1, blank-filled.
std::string write_internal(std::size_t length, const layout& lay,
                           std::initializer_list<write_item> items);

// Data rows of the form (k(Dw.d,A),Dw.d), every A being ",": one record per
// row of `columns` reals, filled by `fill(row, values)` for rows 0..rows-1.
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

template <class Fill>
void write_rows(int unit, int statement, const real_field& field, std::size_t columns,
                long long rows, Fill fill) {
  unit_file& file = find_unit(unit);
  if (rows <= 0) {
    file.write_record(statement, {});
    return;
  }
  float values[64];
  const std::size_t w = static_cast<std::size_t>(field.w);
  const std::size_t width = columns * (w + 1) - 1 + 2;
  const bool f12_3 = field.kind == descriptor_kind::f && field.w == 12 && field.d == 3;
  for (long long r = 0; r < rows; ++r) {
    fill(r, values);
    char* p = file.room(statement, width);
    if (f12_3) {
      write_f12_3_fields(p, values, columns);
      p += columns * (w + 1);
    } else {
      for (std::size_t c = 0; c < columns; ++c) {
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

// Console lines: list-directed writes of integers and texts to standard output.
struct console_item {
  bool is_integer;
  std::int32_t i;
  std::string_view s;
};
inline console_item say(std::int32_t v) { return {true, v, {}}; }
inline console_item say(std::string_view v) { return {false, 0, v}; }
inline console_item say(const char* v) { return {false, 0, v}; }

void console_write(std::initializer_list<console_item> items);
// Writes the line end still pending after the last console line, once.
void console_finish();
// Forgets the console state; for tests that run several programs in one process.
void console_reset();

}  // namespace frame
