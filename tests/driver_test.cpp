// The batch driver and the opening rules: banner, list walk, stems, progress, missing files.
#include "frame/driver.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <new>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"
#include "tests/support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::recorder;
using test_support::run_to_stop;
using test_support::scratch_dir;
using test_support::write_file;

constexpr frame::record_kind test_kind{"v1", 1, {"V1A", "v1a"}, 40, ".v1a", 50, "_V1A.csv", 40, 41};

const frame::program test_program{
    "Prog",
    {" ", "----", "Create", "Kind", "----", " ", "Prog", "Maker", "Date", " ", "Processes", " "},
    {&test_kind},
    {21, 35, 39, 46, 51},
    frame::failure_policy::stop_at_first};

// A step per file, with what the files gave kept for the test to read.
using step = void (*)(frame::run_context& ctx, const frame::file_job& job,
                      std::vector<std::string>& seen);
struct test_steps final : frame::file_steps {
  explicit test_steps(step s) : each(s) {}
  void convert(frame::run_context& ctx, const frame::file_job& job) override {
    each(ctx, job, seen);
  }
  step each;
  std::vector<std::string> seen;
};

const std::string banner =
    " \r\n----\r\nCreate\r\nKind\r\n----\r\n \r\nProg\r\nMaker\r\nDate\r\n \r\nProcesses\r\n \r\n";

void remember_stem(frame::run_context&, const frame::file_job& job,
                   std::vector<std::string>& seen) {
  seen.push_back(job.stem);
}

struct driver : ::testing::Test {
  scratch_dir dir;
  recorder rec;
  frame::run_context& ctx = rec.ctx();
  std::vector<std::string> stems;  // what the steps of the last run kept
  int run(step each = remember_stem) {
    test_steps steps(each);
    const int status = frame::run(test_program, steps, ctx);
    stems = steps.seen;
    return status;
  }
};

TEST_F(driver, an_empty_list_gives_the_banner_and_the_closing_line) {
  write_file("flist.txt", "");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rec.out(), banner + "Finished ... \r\n");
  EXPECT_EQ(rec.err(), "");
}

TEST_F(driver, a_missing_list_is_the_open_status_failure_after_the_banner) {
  EXPECT_EQ(run(), 8);
  EXPECT_EQ(rec.out(), banner);
  EXPECT_EQ(rec.err(),
            "The value of the STATUS specifier in an OPEN statement does not match the file status "
            "(unit=31).\r\n Error occurs at or near line 35 of _MAIN__\r\n");
}

TEST_F(driver, a_list_that_is_a_directory_fails_at_its_first_read) {
  ASSERT_TRUE(std::filesystem::create_directory("flist.txt"));
  EXPECT_EQ(run(), 8);
  EXPECT_EQ(rec.err(),
            "An I/O statement cannot be executed for a directory (unit=31).\r\n"
            " Error occurs at or near line 39 of _MAIN__\r\n");
}

TEST_F(driver, accepts_its_own_endings_and_counts_only_accepted_lines) {
  std::string list =
      "p.v1a\r\n"
      "q.v2a\n"
      "ABC.V1A   \n"                                      // trailing blanks are ignored
      "abc.V1a\n"                                         // mixed case is skipped
      "x.v1a\t\n"                                         // so is anything after the ending
      "\n"
      "  \n"
      "v1a\n"                                             // an empty stem
      "dataV1A\n"                                         // four characters always go
      " lead in.v1a\n"                                    // leading and inner blanks stay
      "0123456789012345678901234567890123456789.v1a\n"    // judged on 40 characters: skipped
      "0123456789012345678901234567890123.v1a\n"          // the stem is cut to 30
      "p.v1a";                                            // listed twice, converted twice
  write_file("flist.txt", list);
  EXPECT_EQ(run(), 0);
  auto padded = [](std::string s) {
    s.resize(30, ' ');
    return s;
  };
  std::vector<std::string> expected = {padded("p"),        padded("ABC"),
                                       padded(""),         padded("dat"),
                                       padded(" lead in"), padded("012345678901234567890123456789"),
                                       padded("p")};
  EXPECT_EQ(stems, expected);
  std::string progress;
  for (std::size_t n = 0; n < expected.size(); ++n)
    progress += std::to_string(n + 1) + "  " + expected[n] + "\r\n";
  EXPECT_EQ(rec.out(), banner + progress + "Finished ... \r\n");
}

TEST_F(driver, list_bytes_of_any_kind_are_read_without_harm) {
  std::string list("a\0b.v1a\n", 8);
  list += std::string(100000, 'L') + "\n";
  list += "c\rd.v1a\n";  // a lone CR ends the record: "c" is skipped
  list += "\xff\xfe.v1a";
  write_file("flist.txt", list);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(stems.size(), 2u);
  EXPECT_EQ(stems[0].substr(0, 3), std::string("a\0b", 3));
  EXPECT_EQ(stems[1].substr(0, 2), "\xff\xfe");
}

TEST_F(driver, a_byte_order_mark_only_at_the_very_start_of_the_list_is_skipped) {
  auto padded = [](std::string s) {
    s.resize(30, ' ');
    return s;
  };
  const std::string mark = "\xEF\xBB\xBF";
  struct row {
    std::string list;
    std::vector<std::string> stems;
  };
  const row rows[] = {
      {mark + "p.v1a\r\nq.v1a\r\n", {padded("p"), padded("q")}},
      {mark, {}},
      {mark + "\n" + mark + "p.v1a", {padded(mark + "p")}},  // a blank first line; then a name
      {"q.v1a\n" + mark + "p.v1a\n", {padded("q"), padded(mark + "p")}},
      {mark + mark + "p.v1a", {padded(mark + "p")}},     // one mark is skipped, not two
      {"\xEF\xBBp.v1a", {padded("\xEF\xBBp")}},          // not a whole mark
      {" " + mark + "p.v1a", {padded(" " + mark + "p")}},
      // 40 characters after the mark: judged without it, so taken.
      {mark + "012345678901234567890123456789012345.v1a", {padded("012345678901234567890123456789")}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.list);
    write_file("flist.txt", r.list);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(stems, r.stems);
  }
}

TEST_F(driver, file_names_are_built_from_the_stem_in_lower_case) {
  write_file("flist.txt", "dir/My File.V1A\n");
  EXPECT_EQ(run([](frame::run_context&, const frame::file_job& job, std::vector<std::string>& seen) {
              seen.push_back(job.file_name(40, ".v1a"));
              seen.push_back(job.file_name(50, "_V1A.csv"));
            }),
            0);
  EXPECT_EQ(stems,
            (std::vector<std::string>{"dir/My File.v1a", "dir/My File_V1A.csv"}));
}

// What a failure below the main program leaves: the waiting console line
// ended, every open file closed as a normal close does, the report, the status.
TEST_F(driver, a_failure_in_convert_is_reported_after_the_files_are_closed) {
  write_file("flist.txt", "abc.v1a\nnext.v1a\n");
  write_file("old.csv", std::string(500, 'z'));
  const int status = run([](frame::run_context& c, const frame::file_job&,
                             std::vector<std::string>& seen) {
    seen.emplace_back();
    frame::routine here(c.calls, "_convert_");
    c.units.open(41, "old.csv", frame::open_status::none, frame::direction::write, 95);
    frame::write_statement(c, 41, 98, frame::parse_layout("(A)"), {frame::item("kept")});
    here.calls(80);
    frame::fail_end_of_file(c.calls, 40, 23);
  });
  EXPECT_EQ(status, 12);
  EXPECT_EQ(stems.size(), 1u);  // the run ends at the first failure
  EXPECT_EQ(rec.out(), banner + "1  abc" + std::string(27, ' ') + "\r\n");
  EXPECT_EQ(rec.err(),
            "An endfile record was detected in a READ statement (unit=40).\r\n"
            " Error occurs at or near line 23 of _convert_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
  EXPECT_EQ(read_file("old.csv"), "kept\r\n");
}

TEST_F(driver, running_out_of_memory_anywhere_is_the_memory_failure_on_the_console_window) {
  write_file("flist.txt", "abc.v1a\n");
  rec.keep_window_apart();
  EXPECT_EQ(run([](frame::run_context&, const frame::file_job&, std::vector<std::string>&) {
              throw std::bad_alloc();
            }),
            16);
  EXPECT_EQ(rec.window().rfind("Error 912 (fatal): The dynamic area cannot be reserved", 0), 0u)
      << rec.window();
  EXPECT_EQ(rec.err(), "");
}

// The system-call failure for a file in a folder that does not exist: the system's own text,
// with the line end it brings on Windows, and its code.
std::string missing_folder_report() {
#ifdef _WIN32
  char buffer[256];
  const std::string text(frame::platform::error_text(3, buffer));  // ERROR_PATH_NOT_FOUND
  EXPECT_EQ(text.find_first_of("\r\n"), text.size() - 2) << "one line, ending in CR LF: " << text;
  EXPECT_EQ(text.find("Unknown error"), std::string::npos) << text;
  return text + " (CreateFile, errno=3, unit=40).\r\n";
#else
  return "No such file or directory (CreateFile, errno=2, unit=40).\r\n";
#endif
}

#ifndef _WIN32
// Two names that differ in case only, and a folder time set by hand: POSIX file systems.
void read_three(frame::run_context& ctx, const char* name, std::vector<std::string>& seen) {
  ctx.units.open(40, name, frame::open_status::old, frame::direction::read, 79);
  char text[3];
  frame::read_statement(ctx, 40, 23, frame::parse_layout("(A)"), {frame::text(text)});
  ctx.units.close(40, 80);
  seen.emplace_back(text, 3);
}

// Within a run the folder listings that matching names needs are kept: a name
// the run made, or one another program made meanwhile, is still found.
TEST_F(driver, names_made_during_a_run_are_matched_ignoring_case) {
  write_file("flist.txt", "a.v1a\nb.v1a\nc.v1a\n");
  write_file("PICK.csv", "yes\n");
  write_file("Pick.csv", "no\n");
  write_file("pIck.csv", "no\n");
  const int status = run([](frame::run_context& c, const frame::file_job& job,
                             std::vector<std::string>& seen) {
        switch (job.count) {
          case 1:
            read_three(c, "pick.csv", seen);
            c.units.open(41, "Made.csv", frame::open_status::none, frame::direction::write, 95);
            frame::write_statement(c, 41, 98, frame::parse_layout("(A)"), {frame::item("one")});
            c.units.close(41, 99);
            break;
          case 2: {
            read_three(c, "MADE.CSV", seen);
            // Made by someone else; the folder's time is set apart from the
            // run's own change, as a later clock tick would set it.
            write_file("LATER.csv", "two\n");
            const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, ".", times, 0), 0);
            break;
          }
          default: read_three(c, "later.CSV", seen); break;
        }
      });
  EXPECT_EQ(status, 0) << rec.err();
  std::string read_back;
  for (const std::string& t : stems) read_back += t;
  EXPECT_EQ(read_back, "yesonetwo");
  EXPECT_FALSE(file_exists("MADE.CSV"));
  EXPECT_FALSE(file_exists("later.CSV"));
}
#endif

struct opening : ::testing::Test {
  scratch_dir dir;
  recorder rec;
  frame::run_context& ctx = rec.ctx();
};

TEST_F(opening, a_missing_file_is_created_empty_and_its_first_read_meets_the_end) {
  ctx.units.open(40, "gone.v1a", frame::open_status::none, frame::direction::read, 79);
  EXPECT_TRUE(file_exists("gone.v1a"));
  EXPECT_EQ(run_to_stop(rec, [&] { frame::skip_record(ctx, 40, 23); }), 12);
  EXPECT_EQ(read_file("gone.v1a"), "");
}

TEST_F(opening, opening_a_unit_again_closes_its_earlier_file_first) {
  write_file("first.csv", std::string(100, 'z'));
  ctx.units.open(41, "first.csv", frame::open_status::none, frame::direction::write, 95);
  frame::write_statement(ctx, 41, 98, frame::parse_layout("(A)"), {frame::item("kept")});
  ctx.units.open(41, "second.csv", frame::open_status::none, frame::direction::write, 95);
  EXPECT_EQ(read_file("first.csv"), "kept\r\n");  // flushed and cut, as its close does
  ctx.units.close(41, 108);
  EXPECT_EQ(read_file("second.csv"), "");
}

TEST_F(opening, names_match_existing_files_ignoring_case) {
  ASSERT_TRUE(std::filesystem::create_directories("Sub/Deeper"));
  write_file("Sub/Deeper/ABC.v1a", "hello\n");
#ifndef _WIN32
  // Of several that differ in case only, the first in byte order (on Windows they are one file).
  for (const char* other : {"Sub/Deeper/abC.v1a", "Sub/Deeper/aBC.v1a", "Sub/Deeper/Abc.v1a"})
    write_file(other, "wrong\n");
#endif
  ctx.units.open(40, "sub\\deeper/abc.V1A", frame::open_status::none, frame::direction::read, 79);
  char text[5];
  frame::read_statement(ctx, 40, 23, frame::parse_layout("(A)"), {frame::text(text)});
  EXPECT_EQ(std::string(text, 5), "hello");
#ifndef _WIN32
  // Nothing is made under the name as written (on Windows that name is the same folder).
  EXPECT_FALSE(file_exists("sub"));
#endif
}

TEST_F(opening, bad_names_and_unusable_files_fail_where_they_should) {
  ASSERT_TRUE(std::filesystem::create_directory("adir"));
  struct row {
    const char* name;
    frame::direction dir;
    int status;
    std::string report;
  };
  const std::string bad_name =
      "The value of the FILE specifier in an OPEN statement is invalid (unit=40).\r\n";
  const row rows[] = {
      {"a//b.v1a", frame::direction::read, 8, bad_name},
      {"a\\/b.v1a", frame::direction::read, 8, bad_name},
      {"a /b.v1a", frame::direction::write, 8, bad_name},
      {"adir", frame::direction::read, 8,
       "An I/O statement cannot be executed for a directory (unit=40).\r\n"},
      {"adir", frame::direction::write, 8,
       "An I/O statement cannot be executed for a directory (unit=40).\r\n"},
      {"nowhere/x_V1A.csv", frame::direction::write, 12, missing_folder_report()},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recorder each;
    frame::run_context& c = each.ctx();
    EXPECT_EQ(run_to_stop(each, [&] {
                c.units.open(40, r.name, frame::open_status::none, r.dir, 7);
                if (r.dir == frame::direction::read)
                  frame::skip_record(c, 40, 8);
                else
                  frame::write_statement(c, 40, 8, frame::parse_layout("(A)"), {frame::item("x")});
              }),
              r.status);
    EXPECT_EQ(each.err(), r.report);
  }
}

}  // namespace

// A name as the file system gives it, as UTF-8 for the page and the summary: UTF-8 stays, a byte
// of no UTF-8 sequence shows as Latin-1; on Windows the ANSI code page's bytes are converted.
TEST(file_names, are_shown_as_the_file_system_gives_them) {
  using frame::platform::name_text;
#ifdef _WIN32
  // The euro sign is at 0x80 in code page 1252 alone: Wine's and an English Windows' default.
  if (name_text("\x80") != "\xE2\x82\xAC") GTEST_SKIP() << "the ANSI code page is not 1252";
  EXPECT_EQ(name_text("s\xE9isme.v2a"), "s\xC3\xA9isme.v2a");
  EXPECT_EQ(name_text("s\xC3\xA9isme.v2a"), "s\xC3\x83\xC2\xA9isme.v2a");
  EXPECT_EQ(frame::platform::url_bytes("s\xE9isme_V2A.svg"), "s\xC3\xA9isme_V2A.svg");
#else
  // A link names the file by its own bytes.
  EXPECT_EQ(frame::platform::url_bytes("s\xE9isme_V2A.svg"), "s\xE9isme_V2A.svg");
  const std::pair<std::string, std::string> cases[] = {
      {"plain.v2a", "plain.v2a"},
      {"s\xC3\xA9isme.v2a", "s\xC3\xA9isme.v2a"},                        // UTF-8, as it stands
      {"\xE5\x9C\xB0\xE9\x9C\x87.v2a", "\xE5\x9C\xB0\xE9\x9C\x87.v2a"},  // three-byte sequences
      {"\xF0\x9F\x8C\x8B.v1a", "\xF0\x9F\x8C\x8B.v1a"},                  // four bytes
      {"s\xE9isme.v2a", "s\xC3\xA9isme.v2a"},                            // Latin-1 bytes
      {"cut\xC3", "cut\xC3\x83"},                                // a sequence the name ends inside
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                          // an overlong '/'
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},              // a surrogate
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // past U+10FFFF
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(name_text(name), shown) << name;
#endif
}
