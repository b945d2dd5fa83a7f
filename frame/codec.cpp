// Statements walked through records: pairing values with descriptors, layout reuse.
#include "frame/codec.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "frame/failure.h"

namespace frame {
namespace {

[[noreturn]] void mismatch() { throw std::logic_error("value does not match its descriptor"); }

// The file ended where a statement wanted its next record: that line is the place, of a file
// that is there.
[[noreturn]] void end_of_file(const unit_file& file, int statement) {
  failure f = failure::end_of_file(file.calls(), file.number(), statement);
  if (file.missing())
    f.of_missing_file();
  else
    f.placed(file.records_read() + 1, 0);
  throw f;
}

// Walks one read statement: the current record and the position in the layout.
class read_walk {
 public:
  read_walk(unit_file& file, int statement, const layout& lay)
      : file_(file), statement_(statement), lay_(lay) {}

  bool start() { return file_.next_record(statement_, &record_); }

  // The next descriptor, reading a new record when the layout is used up.
  const descriptor& next() {
    turn();
    return lay_.fields[index_++];
  }

  // The field of `w` columns at the current position, blank-padded past the record's end.
  const char* field(std::size_t w) {
    const char* p;
    if (column_ + w <= record_.size()) {
      p = record_.data() + column_;
    } else {
      padded_.assign(w, ' ');
      if (column_ < record_.size())
        std::memcpy(padded_.data(), record_.data() + column_, record_.size() - column_);
      p = padded_.data();
    }
    return p;
  }

  std::int32_t integer(const descriptor& d) {
    if (d.kind != descriptor_kind::i) mismatch();
    std::size_t w = static_cast<std::size_t>(d.w);
    const char* p = field(w);
    auto r = read_int_field(p, p + w);
    if (r.status != field_status::ok) fail_field(r.status, r.column, p, w);
    column_ += w;
    return r.value;
  }

  float real(const descriptor& d) {
    if (d.kind != descriptor_kind::f && d.kind != descriptor_kind::e) mismatch();
    std::size_t w = static_cast<std::size_t>(d.w);
    const char* p = field(w);
    auto r = read_real_field(p, p + w, d.d);
    if (r.status != field_status::ok) fail_field(r.status, r.column, p, w);
    column_ += w;
    return r.value;
  }

  void text(const descriptor& d, char* target, std::size_t length) {
    if (d.kind != descriptor_kind::a) mismatch();
    std::memcpy(target, field(length), length);
    column_ += length;
  }

  int statement() const { return statement_; }
  const traceback& calls() const { return file_.calls(); }

  // Starts the next record when the layout is used up.
  void turn() {
    if (index_ == lay_.fields.size()) {
      if (!file_.next_record(statement_, &record_)) end_of_file(file_, statement_);
      index_ = lay_.reuse_at;
      column_ = 0;
    }
  }
  // Fields of `w` columns the layout still takes from the current record and
  // that lie wholly inside it.
  std::size_t whole_fields_left(std::size_t w) const {
    const std::size_t by_layout = lay_.fields.size() - index_;
    const std::size_t by_record = column_ < record_.size() ? (record_.size() - column_) / w : 0;
    return std::min(by_layout, by_record);
  }
  const char* position() const { return record_.data() + column_; }
  void passed(std::size_t fields, std::size_t w) {
    index_ += fields;
    column_ += fields * w;
  }

 private:
  [[noreturn]] void fail_field(field_status status, std::size_t at, const char* p, std::size_t w) {
    const std::uint64_t line = file_.records_read();
    if (status == field_status::invalid_character)
      throw failure::invalid_character(file_.calls(), file_.number(), statement_, record_,
                                       column_ + at)
          .placed(line, column_ + at + 1);
    throw failure::number_range(file_.calls(), file_.number(), statement_, std::string_view(p, w))
        .placed(line, column_ + 1);
  }

  unit_file& file_;
  int statement_;
  const layout& lay_;
  std::string_view record_;
  std::size_t index_ = 0;
  std::size_t column_ = 0;
  std::string padded_;
};

// True when every descriptor is the same real one of 8 columns, so that a
// record's fields can be read straight, the usual data form first.
bool uniform_reals8(const layout& lay) {
  if (lay.fields.empty()) return false;
  const descriptor& first = lay.fields.front();
  if ((first.kind != descriptor_kind::f && first.kind != descriptor_kind::e) || first.w != 8)
    return false;
  return std::all_of(lay.fields.begin(), lay.fields.end(), [&first](const descriptor& d) {
    return d.kind == first.kind && d.w == first.w && d.d == first.d;
  });
}

void read_into_store(read_walk& walk, const layout& lay, const read_target& t) {
  auto* v = static_cast<series*>(t.data);
  v->clear();
  // The store grows as the values arrive, doubling each time: a count is no
  // promise that the file holds that many, and no bound taken from the file's
  // size is reached by real data (an empty line alone supplies ten values), so
  // reserving from one would fail in a 32-bit process where the file's own
  // values fit.
  // The first room is a fixed size, whole for the usual record: growing a
  // store of 20000 values from a few made every record pay its copies and
  // fresh pages again (a quarter of Tresk2's time on a batch).
  const std::size_t want = t.count;
  constexpr std::size_t first_room = std::size_t{1} << 16;
  auto make_room = [&](std::size_t more) {
    if (v->capacity() - v->size() >= more) return;
    const std::size_t larger =
        std::min(want, std::max({v->capacity() * 2, v->size() + more, first_room}));
    try {
      v->reserve(larger);
    } catch (const std::bad_alloc&) {
      fail_memory(walk.calls(), walk.statement(), larger * sizeof(float));
    }
  };
  const bool straight = uniform_reals8(lay);
  const int decimals = straight ? lay.fields.front().d : 0;
  std::size_t n = 0;
  while (n < want) {
    if (straight) {
      walk.turn();
      const std::size_t k = std::min(walk.whole_fields_left(8), want - n);
      if (k > 0) {
        make_room(k);
        v->resize(n + k);  // within the room made: the new values are left unset
        const std::size_t got = read_plain_reals8(walk.position(), k, decimals, v->data() + n);
        walk.passed(got, 8);
        n += got;
        if (got == k) continue;
        v->resize(n);
      }
    }
    // Any other field: the general rules, and their reports.
    const float value = walk.real(walk.next());
    make_room(1);
    v->push_back(value);
    ++n;
  }
}

}  // namespace

bool read_statement(run_context& ctx, int unit, int statement, const layout& lay,
                    std::initializer_list<read_target> list, bool end_exit) {
  unit_file& file = ctx.units.find(unit);
  read_walk walk(file, statement, lay);
  if (!walk.start()) {
    if (end_exit) return false;
    end_of_file(file, statement);
  }
  for (const read_target& t : list) {
    switch (t.k) {
      case read_target::kind::integer: {
        auto* out = static_cast<std::int32_t*>(t.data);
        for (std::size_t n = 0; n < t.count; ++n) out[n] = walk.integer(walk.next());
        break;
      }
      case read_target::kind::real: {
        auto* out = static_cast<float*>(t.data);
        for (std::size_t n = 0; n < t.count; ++n) out[n] = walk.real(walk.next());
        break;
      }
      case read_target::kind::text: {
        auto* out = static_cast<char*>(t.data);
        for (std::size_t n = 0; n < t.count; ++n) walk.text(walk.next(), out + n * t.length, t.length);
        break;
      }
      case read_target::kind::store:
        read_into_store(walk, lay, t);
        break;
    }
  }
  return true;
}

void skip_record(run_context& ctx, int unit, int statement) {
  std::string_view record;
  unit_file& file = ctx.units.find(unit);
  if (!file.next_record(statement, &record)) end_of_file(file, statement);
}

void format_records(const layout& lay, const write_item* items, std::size_t count,
                    std::string* out) {
  std::size_t index = 0;
  char field[128];
  for (std::size_t n = 0; n < count; ++n) {
    if (index == lay.fields.size()) {
      out->append("\r\n");
      index = lay.reuse_at;
    }
    const descriptor& d = lay.fields[index++];
    const write_item& it = items[n];
    std::size_t w = static_cast<std::size_t>(d.w);
    if (d.kind != descriptor_kind::a && w > sizeof field) mismatch();
    switch (d.kind) {
      case descriptor_kind::a:
        if (it.k != write_item::kind::text) mismatch();
        out->append(it.s);
        break;
      case descriptor_kind::i:
        if (it.k != write_item::kind::integer) mismatch();
        write_int_field(field, d.w, it.i);
        out->append(field, w);
        break;
      case descriptor_kind::f:
      case descriptor_kind::e:
        if (it.k != write_item::kind::real) mismatch();
        format_real(field, {d.kind, d.w, d.d}, it.f);
        out->append(field, w);
        break;
    }
  }
  out->append("\r\n");
}

void write_statement(run_context& ctx, int unit, int statement, const layout& lay,
                     const write_item* items, std::size_t count) {
  std::string text;
  format_records(lay, items, count, &text);
  unit_file& file = ctx.units.find(unit);
  char* p = file.room(statement, text.size());
  std::memcpy(p, text.data(), text.size());
  file.commit(text.size());
}

std::string write_internal(std::size_t length, const layout& lay,
                           std::initializer_list<write_item> items) {
  std::string text;
  format_records(lay, items.begin(), items.size(), &text);
  text.resize(text.size() - 2);
  text.resize(length, ' ');
  return text;
}

}  // namespace frame
