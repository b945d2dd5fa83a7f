// The record codec: records and line ends, the walk of a statement, reuse, console lines.
#include "frame/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/console.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/series.h"
#include "frame/units.h"
#include "tests/exact_text.h"
#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::recorder;
using test_support::run_to_stop;
using test_support::scratch_dir;
using test_support::write_file;

const frame::layout text_layout = frame::parse_layout("(A)");
const frame::layout ten_i8 = frame::parse_layout("(10I8)");
const frame::layout ten_f8 = frame::parse_layout("(10F8.0)");

struct codec : ::testing::Test {
  scratch_dir dir;
  recorder rec;
  frame::run_context& ctx = rec.ctx();

  void open_input(std::string_view bytes) {
    write_file("in.txt", bytes);
    ctx.units.open(40, "in.txt", frame::open_status::none, frame::direction::read, 1);
  }
  std::string next_text(std::size_t length) {
    std::string s(length, '#');
    frame::read_statement(ctx, 40, 2, text_layout, {frame::text(&s)});
    return s;
  }
};

TEST_F(codec, records_end_at_cr_lf_bare_lf_lone_cr_or_the_end_of_the_file) {
  open_input("one\r\ntwo\nthree\rhidden\nfour");
  EXPECT_EQ(next_text(6), "one   ");
  EXPECT_EQ(next_text(6), "two   ");
  EXPECT_EQ(next_text(6), "three ");  // a lone CR ends the record; the rest of the line is passed
  EXPECT_EQ(next_text(6), "four  ");  // the last line needs no line end
  EXPECT_EQ(run_to_stop(rec, [&] { next_text(6); }), 12);
  EXPECT_NE(rec.err().find("An endfile record was detected in a READ statement (unit=40)."),
            std::string::npos);
}

// Lines of every length, with carriage returns anywhere, over more than one
// fill of the read buffer: each record is its line up to the first CR.
TEST_F(codec, records_end_where_the_plain_rule_ends_them_across_buffer_fills) {
  std::mt19937 gen(15);
  const char* ends[] = {"\r\n", "\n", "\r\r\n", "\rtail\n", "\r\rx\r\n"};
  for (bool last_ended : {true, false}) {
    SCOPED_TRACE(last_ended ? "last line ended" : "last line without its end");
    std::string bytes;
    while (bytes.size() < (std::size_t{3} << 19)) {
      std::string line(gen() % 200, 'a');
      for (char& c : line) c = static_cast<char>('a' + gen() % 26);
      bytes += line;
      bytes += ends[gen() % std::size(ends)];
    }
    if (!last_ended) bytes += "no end";
    std::vector<std::string> want;
    for (std::size_t start = 0; start < bytes.size();) {
      const std::size_t lf = std::min(bytes.find('\n', start), bytes.size());
      const std::string line = bytes.substr(start, lf - start);
      std::string text = line.substr(0, line.find('\r'));
      text.resize(256, ' ');
      want.push_back(text);
      start = lf + 1;
    }
    ctx.units.close(40, 3);
    open_input(bytes);
    std::vector<std::string> got;
    std::string text(256, '#');
    while (frame::read_statement(ctx, 40, 2, text_layout, {frame::text(&text)}, true)) got.push_back(text);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "record " << i;
  }
}

TEST_F(codec, a_file_ending_in_a_line_end_has_no_further_record) {
  open_input("only\r\n");
  EXPECT_EQ(next_text(4), "only");
  char line[4];
  EXPECT_FALSE(frame::read_statement(ctx, 40, 2, text_layout, {frame::text(line)}, true));
}

TEST_F(codec, text_fields_are_cut_or_padded_to_the_declared_length) {
  open_input(std::string(50, 'x') + "\nabc\n\n");
  EXPECT_EQ(next_text(40), std::string(40, 'x'));
  EXPECT_EQ(next_text(40), "abc" + std::string(37, ' '));
  EXPECT_EQ(next_text(40), std::string(40, ' '));
}

TEST_F(codec, layout_reuse_reads_new_records_and_the_next_statement_starts_on_a_new_one) {
  // 25 values under (10I8): records of 10, 10 and 5 fields; the rest of the
  // third record is never examined, so its junk is no failure.
  std::string bytes;
  for (int line = 0; line < 3; ++line) {
    for (int f = 0; f < 10; ++f) {
      char field[16];
      std::snprintf(field, sizeof field, "%8d", line * 10 + f);
      bytes += field;
    }
    if (line == 2) bytes.replace(bytes.size() - 40, 8, "  junk! ");
    bytes += "\r\n";
  }
  bytes += "     777\n";
  open_input(bytes);
  std::int32_t v[25];
  frame::read_statement(ctx, 40, 3, ten_i8, {frame::ints(v)});
  for (int n = 0; n < 25; ++n) EXPECT_EQ(v[n], n);
  std::int32_t next[1] = {0};
  frame::read_statement(ctx, 40, 3, ten_i8, {frame::ints(next)});
  EXPECT_EQ(next[0], 777);
}

TEST_F(codec, short_records_read_missing_columns_as_blanks) {
  open_input("     1.5    -2.5\n  12\n");
  float v[10];
  std::fill(std::begin(v), std::end(v), 99.0f);
  frame::read_statement(ctx, 40, 3, ten_f8, {frame::reals(v)});
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], -2.5f);
  for (int n = 2; n < 10; ++n) EXPECT_EQ(v[n], 0.0f);
  // A field cut by the record's end keeps its characters: "  12" reads 12.
  std::int32_t i[1] = {0};
  frame::read_statement(ctx, 40, 3, ten_i8, {frame::ints(i)});
  EXPECT_EQ(i[0], 12);
}

TEST_F(codec, an_empty_list_still_passes_over_exactly_one_record) {
  open_input("first\nsecond\nthird\n");
  frame::read_statement(ctx, 40, 3, ten_f8, {});
  frame::skip_record(ctx, 40, 4);
  EXPECT_EQ(next_text(5), "third");
  EXPECT_EQ(run_to_stop(rec, [&] { frame::skip_record(ctx, 40, 4); }), 12);
}

TEST_F(codec, a_store_takes_its_count_and_room_only_as_values_arrive) {
  open_input("     1.0     2.0     3.0\n     4.0\nnext\n");
  frame::series v;
  frame::read_statement(ctx, 40, 5, frame::parse_layout("(3F8.0)"), {frame::store(&v, 4)});
  EXPECT_EQ(v, (frame::series{1, 2, 3, 4}));
  EXPECT_EQ(next_text(4), "next");

  // A count far beyond the data: 30000 lines supply 300000 values (short lines are padded),
  // and the room grows with them past its fixed first size, never to what the count or the
  // file's size might promise.
  std::string lines;
  for (int n = 0; n < 30000; ++n) lines += "     1.0\n";
  open_input(lines);
  frame::series big;
  EXPECT_EQ(run_to_stop(rec, [&] {
              frame::read_statement(ctx, 40, 64, ten_f8, {frame::store(&big, 99999999)});
            }),
            12);
  EXPECT_EQ(big.size(), 300000u);
  EXPECT_LE(big.capacity(), 2 * big.size());
}

// Data records are read straight while their fields have the usual form; any
// other field, a short record or a bad character takes the general rules.
TEST_F(codec, a_store_reads_every_field_form_as_single_fields_do) {
  const char* forms[] = {"   -1.25", " 000.500", "     12.", "   1.5E2", "  +3.0  ",
                         "        ", "      -.", "     1 2", "   .0625", "  -99999"};
  std::mt19937 gen(11);
  std::string text;
  std::vector<float> want;
  for (int r = 0; r < 300; ++r) {
    // Now and then a record ends early: its missing fields read as blanks.
    const int fields = gen() % 7 == 0 ? 1 + static_cast<int>(gen() % 9) : 10;
    for (int f = 0; f < 10; ++f) {
      const char* field = f < fields ? forms[gen() % std::size(forms)] : "        ";
      if (f < fields) text += field;
      const test_support::exact_text exact(field);
      want.push_back(frame::read_real_field(exact.first(), exact.last(), 0).value);
    }
    text += gen() % 2 ? "\r\n" : "\n";
  }
  open_input(text + "next\n");
  frame::series got;
  frame::read_statement(ctx, 40, 5, ten_f8, {frame::store(&got, static_cast<std::int32_t>(want.size()))});
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(float)), 0) << "value " << i;
  }
  EXPECT_EQ(next_text(4), "next");

  // A bad character in the middle of a data record is reported at its own column.
  open_input("     1.0     2.0     3.0     4.0     5.0     6.0     7.0     8.0     9.0    10.0\n"
             "     1.0     2.0     3.0    4x.0     5.0\n");
  EXPECT_EQ(run_to_stop(rec, [&] { frame::read_statement(ctx, 40, 61, ten_f8, {frame::store(&got, 20)}); }),
            4);
  EXPECT_NE(rec.err().find("(the relative position causing an error in a record = 30)"),
            std::string::npos)
      << rec.err();
}

TEST_F(codec, records_longer_than_the_read_buffer_are_read_whole) {
  std::string longline(3 << 20, 'y');
  longline.replace(0, 3, "abc");
  open_input(longline + "\nafter\n");
  EXPECT_EQ(next_text(3), "abc");
  EXPECT_EQ(next_text(5), "after");
}

// The bound on a line: one of exactly max_line_length bytes is a line, one byte more the memory
// failure at that line on its unit, whether or not it ends in a line end.
TEST_F(codec, a_line_past_the_bound_is_the_memory_failure_at_that_line) {
  const std::size_t bound = frame::max_line_length;
  for (const char* end : {"\r\nthird\n", ""}) {
    SCOPED_TRACE(*end ? "with a line end" : "at the end of the file");
    open_input("first\n" + std::string(bound, 'y') + end);
    EXPECT_EQ(next_text(5), "first");
    EXPECT_EQ(next_text(1), "y");
    ctx.units.close(40, 3);
    open_input("first\n" + std::string(bound + 1, 'y') + end);
    EXPECT_EQ(next_text(5), "first");
    try {
      next_text(1);
      ADD_FAILURE() << "a line past the bound was read";
    } catch (const frame::failure& f) {
      EXPECT_EQ(f.kind(), frame::failure_kind::memory);
      EXPECT_EQ(f.status(), 16);
      EXPECT_EQ(f.unit(), 40);
      EXPECT_EQ(f.line(), 2u);
    }
    ctx.units.close_all();
  }
}

// A run told to stop meets it at the next line it reads, not a failure: no report, no status.
TEST(cancel, a_cancelled_run_stops_at_its_next_line) {
  scratch_dir dir;
  write_file("in.txt", "one\ntwo\n");
  std::atomic<bool> stop{false};
  recorder sink;
  frame::run_context ctx(sink, {}, &stop);
  ctx.units.open(40, "in.txt", frame::open_status::none, frame::direction::read, 1);
  std::string s(3, ' ');
  frame::read_statement(ctx, 40, 2, text_layout, {frame::text(&s)});
  EXPECT_EQ(s, "one");
  stop = true;
  EXPECT_THROW(frame::read_statement(ctx, 40, 2, text_layout, {frame::text(&s)}),
               frame::cancelled);
  EXPECT_THROW(ctx.check_cancel(), frame::cancelled);
  EXPECT_EQ(sink.err(), "");
}

TEST_F(codec, write_statements_reuse_the_layout_and_end_each_record) {
  ctx.units.open(41, "out.csv", frame::open_status::none, frame::direction::write, 1);
  const frame::layout row = frame::parse_layout("(2(F6.1,A),F6.1)");
  frame::write_statement(ctx, 41, 2, row,
                         {frame::item(1.0f), frame::item(","), frame::item(-2.5f), frame::item(","),
                          frame::item(3.0f), frame::item(4.0f)});
  frame::write_statement(ctx, 41, 3, text_layout, nullptr, 0);  // an empty list: one empty record
  frame::write_statement(ctx, 41, 4, frame::parse_layout("(A,2(A,I3),A)"),
                         {frame::item("D"), frame::item(","), frame::item(5), frame::item(","),
                          frame::item(-7), frame::item(",na "), frame::item(","), frame::item(1)});
  ctx.units.close(41, 5);
  EXPECT_EQ(read_file("out.csv"),
            "   1.0,  -2.5,   3.0\r\n   4.0\r\n\r\nD,  5, -7,na \r\n,  1\r\n");
}

TEST_F(codec, closing_a_written_file_cuts_what_lay_beyond_the_last_record) {
  write_file("out.csv", std::string(1000, 'z'));
  ctx.units.open(41, "out.csv", frame::open_status::none, frame::direction::write, 1);
  frame::write_statement(ctx, 41, 2, text_layout, {frame::item("new")});
  ctx.units.close(41, 3);
  EXPECT_EQ(read_file("out.csv"), "new\r\n");

  ctx.units.open(41, "out.csv", frame::open_status::none, frame::direction::write, 1);
  ctx.units.close(41, 3);
  EXPECT_EQ(read_file("out.csv"), "");
}

TEST_F(codec, data_rows_match_the_general_walk_of_their_layout) {
  ctx.units.open(41, "fast.csv", frame::open_status::none, frame::direction::write, 1);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> value(-2e6f, 2e6f);
  std::vector<float> values(4 * 500);
  for (float& v : values) v = value(gen) / static_cast<float>(1 << (gen() % 20));
  frame::write_rows<4>(ctx, 41, 2, {frame::descriptor_kind::f, 12, 3}, 500,
                       [&](long long r, float(&out)[4]) {
                         std::memcpy(out, &values[static_cast<std::size_t>(r) * 4], sizeof out);
                       });
  frame::write_rows<4>(ctx, 41, 3, {frame::descriptor_kind::e, 10, 3}, 0, [](long long, float(&)[4]) {});
  ctx.units.close(41, 4);

  std::string expected;
  std::vector<frame::write_item> items;
  for (std::size_t n = 0; n < values.size(); ++n) {
    if (n % 4 != 0) items.push_back(frame::item(","));
    items.push_back(frame::item(values[n]));
  }
  frame::format_records(frame::parse_layout("(3(F12.3,A),F12.3)"), items.data(), items.size(),
                        &expected);
  expected += "\r\n";
  EXPECT_EQ(read_file("fast.csv"), expected);
}

// A list that does not fit its layout is a fault of the program: it throws
// where a test runs the statement, never a failure report.
TEST_F(codec, a_list_that_does_not_fit_its_layout_throws) {
  open_input("       1       2\n");
  float reals[2];
  EXPECT_THROW(frame::read_statement(ctx, 40, 3, ten_i8, {frame::reals(reals)}), std::logic_error);
  ctx.units.open(41, "out.csv", frame::open_status::none, frame::direction::write, 1);
  EXPECT_THROW(frame::write_statement(ctx, 41, 2, frame::parse_layout("(I5)"), {frame::item("a")}),
               std::logic_error);
  frame::item_list<3> short_list;
  short_list << frame::item("a") << frame::item("b");
  EXPECT_THROW(frame::write_statement(ctx, 41, 2, frame::parse_layout("(3A)"), short_list),
               std::logic_error);
  EXPECT_THROW(short_list << frame::item("c") << frame::item("d"), std::logic_error);
}

// A long record's store blocks may be kept by its run for the next record
// once released, but a block is never handed to two stores at once, and kept
// blocks given back leave no memory in use.
TEST(stores, released_large_blocks_are_reused_alone_and_given_back_whole) {
  const std::size_t n = std::size_t{1} << 20;  // 4 MiB of values each
  const std::uint64_t before = frame::platform::memory_in_use();
  frame::platform::block_cache cache;
  const frame::block_allocator<float> from_cache(&cache);
  {
    frame::series a(n, 1.0f, from_cache), b(n, 2.0f, from_cache);
  }
  {
    frame::series c(n, 3.0f, from_cache), d(n, 4.0f, from_cache), e(n, 5.0f, from_cache);
    for (const auto& [store, value] :
         {std::pair<frame::series*, float>{&c, 3.0f}, {&d, 4.0f}, {&e, 5.0f}}) {
      EXPECT_EQ(store->front(), value);
      EXPECT_EQ(store->back(), value);
    }
  }
  cache.give_back();
  EXPECT_LT(frame::platform::memory_in_use(), before + n);
  EXPECT_EQ(cache.lent(), 0u);
}

// A store that outlives the run whose blocks it took would give its block back to a dead cache:
// the cache stops the process when it dies first, and a store moved on takes its cache along.
TEST(stores, a_store_that_outlives_its_cache_stops_the_process) {
  const std::size_t n = std::size_t{1} << 20;
  EXPECT_DEATH(
      {
        // The stores are never destroyed here: the cache's death must stop the process first.
        auto* cache = new frame::platform::block_cache();
        auto* kept = new frame::series(n, 1.0f, frame::block_allocator<float>(cache));
        auto* moved = new frame::series(std::move(*kept));
        (void)moved;
        delete cache;
      },
      "");
  frame::platform::block_cache cache;
  {
    frame::series a(n, 1.0f, frame::block_allocator<float>(&cache));
    frame::series b = std::move(a);
    EXPECT_EQ(cache.lent(), 1u);
  }
  EXPECT_EQ(cache.lent(), 0u);
}

TEST(internal_record, is_written_from_column_one_and_blank_filled) {
  std::string name =
      frame::write_internal(12, frame::parse_layout("(2A)"), {frame::item("ab"), frame::item(".v1a")});
  EXPECT_EQ(name, "ab.v1a      ");
}

TEST(console, list_directed_lines_and_the_console_rule) {
  recorder rec;
  frame::console screen(rec);
  screen.write({frame::say(" ")});
  screen.write({frame::say(3), frame::say(" "), frame::say("abc  ")});
  screen.write({frame::say("n="), frame::say(12), frame::say(-4)});
  screen.write({frame::say("Finished ... ")});
  screen.finish();
  screen.finish();  // the pending line end is written once
  // Not a terminal: nothing for the first record, CR LF before each later one.
  EXPECT_EQ(rec.out(), " \r\n3  abc  \r\nn= 12 -4\r\nFinished ... \r\n");
}

}  // namespace
