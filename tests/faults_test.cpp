// Faults under real conditions: failing writes, unreadable files, hostile sizes and bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::run_options;
using test_support::run_program;
using test_support::run_result;
using test_support::scratch_dir;
using test_support::write_file;

using test_support::program_path;

void generate(const char* kind, int samples, const std::string& path) {
  std::string command = "'" + program_path("generate_records") + "' " + kind + " " + std::to_string(samples) + " " +
                        path + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// The report's first line and the traceback's first line.
void expect_report(const run_result& r, int status, const std::string& first_line,
                   const std::string& where) {
  EXPECT_EQ(r.status, status) << r.err;
  EXPECT_EQ(r.err.substr(0, r.err.find("\r\n") + 2), first_line + "\r\n");
  EXPECT_NE(r.err.find("\r\n Error occurs at or near line " + where + "\r\n"), std::string::npos)
      << r.err;
}

// Whether `err` opens with a system-call report of the form a launched build gives: the system's
// text, the line end the system ends it with, then the operation, the code (any when `code` is
// negative) and the unit.
bool in_system_call_form(const std::string& err, const std::string& operation, int code, int unit,
                         const std::string& where) {
  const std::size_t end = err.find_first_of("\r\n");
  if (end == 0 || end == std::string::npos || err.compare(end, 2, "\r\n") != 0) return false;
  const std::string head = " (" + operation + ", errno=";
  std::size_t at = end + 2;
  if (err.compare(at, head.size(), head) != 0) return false;
  at += head.size();
  const std::size_t digits = at;
  while (at < err.size() && err[at] >= '0' && err[at] <= '9') ++at;
  if (code >= 0 && err.substr(digits, at - digits) != std::to_string(code)) return false;
  const std::string tail = ", unit=" + std::to_string(unit) +
                           ").\r\n Error occurs at or near line " + where + "\r\n";
  return at > digits && err.compare(at, tail.size(), tail) == 0;
}

// A system-call failure: natively its first line is exactly `native`. The system's own text
// differs between platforms, so for a launched build the form is fixed, and the Windows code
// where one is given.
void expect_system_call_report(const run_result& r, const std::string& native,
                               const std::string& operation, int unit, const std::string& where,
                               int windows_code = -1) {
  if (!test_support::launched()) {
    expect_report(r, 12, native, where);
    return;
  }
  EXPECT_EQ(r.status, 12) << r.err;
  EXPECT_TRUE(in_system_call_form(r.err, operation, windows_code, unit, where)) << r.err;
}

// One 20-line header block for a Volume-1 component with `count` samples.
std::string v1_header(const std::string& count_field) {
  std::string text;
  for (int n = 0; n < 16; ++n) text += "text line\r\n";
  text += "\r\n\r\n\r\n" + std::string(24, ' ') + count_field + "\r\n";
  for (int n = 0; n < 6; ++n) text += "\r\n";
  return text;
}

TEST(faults, a_write_that_fails_part_way_is_reported_and_earlier_files_stay_whole) {
  if (test_support::launched()) GTEST_SKIP() << "the file-size limit kills a launcher's process";
  scratch_dir dir;
  generate("v1a", 200, "small.v1a");
  generate("v1a", 20000, "large.v1a");
  write_file("flist.txt", "small.v1a\nlarge.v1a\n");
  run_options limited;
  limited.file_size_limit = 256 * 1024;  // the small CSV fits, the large one does not
  run_result r = run_program(program_path("Tresk1"), dir.path(), limited);
  expect_system_call_report(r, "File too large (WriteFile, errno=27, unit=41).", "WriteFile", 41,
                            "105 of _convert_");
  std::string small = read_file("small_V1A.csv");
  EXPECT_EQ(std::count(small.begin(), small.end(), '\n'), 205);
  EXPECT_EQ(small.substr(small.size() - 2), "\r\n");
  // The failing file is cut back to the records whose writing succeeded: nothing torn.
  std::string large = read_file("large_V1A.csv");
  EXPECT_LT(large.size(), 256u * 1024u);
  if (!large.empty()) {
    EXPECT_EQ(large.substr(large.size() - 2), "\r\n");
  }
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
}

TEST(faults, a_write_failing_only_at_the_close_is_reported_as_a_failed_write) {
  if (test_support::launched()) GTEST_SKIP() << "the failing close is a preloaded POSIX library";
  scratch_dir dir;
  generate("v1a", 200, "a.v1a");
  generate("v1a", 200, "b.v1a");
  write_file("flist.txt", "a.v1a\nb.v1a\n");
  auto run_failing_close = [&](const std::string& suffix, const char* program = "Tresk1") {
    run_options failing;
    // A sanitized build wants its runtime first; the preloaded library comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    failing.environment = {"LD_PRELOAD=" + std::string(TRESK_CLOSE_FAULT),
                           "TRESK_FAIL_CLOSE=" + suffix,
                           "ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                               ":verify_asan_link_order=0"};
    return run_program(program_path(program), dir.path(), failing);
  };
  run_result r = run_failing_close("/a_V1A.csv");
  expect_report(r, 12, "Input/output error (WriteFile, errno=5, unit=41).", "108 of _convert_");
  EXPECT_FALSE(file_exists("b_V1A.csv"));  // the run ended there
  // Nothing is lost when a file that was only read fails to close.
  r = run_failing_close("/a.v1a");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists("b_V1A.csv"));
  // Treskview goes on past a picture whose close failed: that failure is
  // reported once, against that picture, and the next file is drawn whole.
  r = run_failing_close("/a_V1A.svg", "Treskview");
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err,
            "Treskview: a_V1A.svg: the system would not let the picture be written (the report "
            "gives its reason); the run goes on with the next file (status 12).\r\n"
            "Input/output error (WriteFile, errno=5, unit=41).\r\n"
            " Error occurs at or near line 97 of _view_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
  const std::string next = read_file("b_V1A.svg");
  EXPECT_NE(next.find("</svg>"), std::string::npos);
  EXPECT_TRUE(file_exists("Treskview.html"));
}

TEST(faults, a_record_file_whose_reading_fails_names_the_read) {
  scratch_dir dir;
  // Reading the start of a process's own memory fails with an input/output error.
  ASSERT_EQ(symlink("/proc/self/mem", "mem.v2a"), 0);
  write_file("flist.txt", "mem.v2a\n");
  run_result r = run_program(program_path("Tresk2"), dir.path());
  expect_system_call_report(r, "Input/output error (ReadFile, errno=5, unit=40).", "ReadFile", 40,
                            "24 of _esin2c_");
  EXPECT_FALSE(file_exists("mem_V2A.csv"));
}

TEST(faults, unusable_names_fail_with_their_own_reports) {
  scratch_dir dir;
  ASSERT_EQ(system("mkdir folder.v1a"), 0);
  struct row {
    const char* list;
    int status;
    std::string first_line;
    std::string where;
    std::string system_call;  // the failing operation of a system-call failure
    int windows_code;         // and its code on Windows
  };
  const row rows[] = {
      // A name taken by a folder is the directory failure on every system.
      {"folder.v1a\n", 8, "An I/O statement cannot be executed for a directory (unit=40).",
       "23 of _esin1c_", "", 0},
      // A missing folder: ERROR_PATH_NOT_FOUND on Windows.
      {"missing/part.v1a\n", 12, "No such file or directory (CreateFile, errno=2, unit=40).",
       "23 of _esin1c_", "CreateFile", 3},
      {"bad//name.v1a\n", 8,
       "The value of the FILE specifier in an OPEN statement is invalid (unit=40).",
       "79 of _convert_", "", 0},
      {"bad /name.v1a\n", 8,
       "The value of the FILE specifier in an OPEN statement is invalid (unit=40).",
       "79 of _convert_", "", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.list);
    write_file("flist.txt", r.list);
    run_result result = run_program(program_path("Tresk1"), dir.path());
    if (r.system_call.empty()) {
      expect_report(result, r.status, r.first_line, r.where);
    } else {
      expect_system_call_report(result, r.first_line, r.system_call, 40, r.where, r.windows_code);
    }
  }
}

TEST(faults, huge_counts_in_a_short_file_meet_its_end_without_a_huge_allocation) {
  scratch_dir dir;
  write_file("big.v1a", v1_header("99999999") + "     1.0     2.0\r\n");
  write_file("big.v2a", v1_header("9999999999999999"));  // fields 34..36 all nines
  write_file("flist.txt", "big.v1a\nbig.v2a\n");
  run_result r1 = run_program(program_path("Tresk1"), dir.path());
  expect_report(r1, 12, "An endfile record was detected in a READ statement (unit=40).",
                "64 of _esin1c_");
  EXPECT_LT(r1.max_rss_kb, 64 * 1024);  // 99999999 samples would need 400 MB
  run_result r2 = run_program(program_path("Tresk2"), dir.path());
  expect_report(r2, 12, "An endfile record was detected in a READ statement (unit=40).",
                "61 of _esin2c_");
  EXPECT_LT(r2.max_rss_kb, 64 * 1024);

  // 20 MB of ordinary data lines: 2.4 million values arrive, far fewer than counted. Room taken
  // from what the file could hold at most (ten values a byte, since an empty line supplies ten)
  // would be 400 MB, more than a 32-bit process can find.
  {
    // Written a line at a time: a test process holding the whole file would count in the
    // program's peak memory, which includes the pages it shared with the test before exec.
    std::ofstream file("long.v1a", std::ios::binary);
    file << v1_header("99999999");
    std::string line;
    for (int k = 1; k <= 10; ++k) line += "    " + std::to_string(k % 10) + ".25";
    line += "\r\n";
    for (int n = 0; n < 250000; ++n) file << line;
  }
  write_file("flist.txt", "long.v1a\n");
  run_result r3 = run_program(program_path("Tresk1"), dir.path());
  expect_report(r3, 12, "An endfile record was detected in a READ statement (unit=40).",
                "64 of _esin1c_");
  EXPECT_LT(r3.max_rss_kb, 64 * 1024);
}

TEST(faults, stores_beyond_a_32_bit_address_space_are_the_memory_failure) {
  if (!test_support::launched_32_bit())
    GTEST_SKIP() << "a 64-bit process has room for every store of this file";
  scratch_dir dir;
  // Nine counts of 99999999 and line ends enough to supply them (an empty line gives ten
  // values): 90 MB that ask for 3.6 GB of stores, more than a 32-bit process can address.
  const std::string component = v1_header(std::string(24, '9')) + std::string(30000000, '\n');
  write_file("huge.v2a", component + component + component);
  write_file("flist.txt", "huge.v2a\n");
  run_result r = run_program(program_path("Tresk2"), dir.path());
  EXPECT_EQ(r.status, 16) << r.err;
  // One line, no traceback: "Error 912 (fatal): line N ..." with a store's statement (61, 62
  // or 63 of esin2c) and both sizes in kilobytes as eight digits. Without a console window, as
  // here, it goes to standard error.
  const std::string head = "Error 912 (fatal): line 6";
  const std::string middle =
      " The dynamic area cannot be reserved because of insufficient area. The used size is ";
  ASSERT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
  std::size_t at = head.size();
  EXPECT_TRUE(r.err[at] >= '1' && r.err[at] <= '3') << r.err;
  ASSERT_EQ(r.err.compare(at + 1, middle.size(), middle), 0) << r.err;
  at += 1 + middle.size();
  const std::string used = r.err.substr(at, 8);
  const std::string between = "KB. The required size is ";
  ASSERT_EQ(r.err.compare(at + 8, between.size(), between), 0) << r.err;
  const std::string required = r.err.substr(at + 8 + between.size(), 8);
  EXPECT_EQ(r.err.substr(at + 16 + between.size()), "KB.\r\n");
  ASSERT_EQ(used.find_first_not_of("0123456789"), std::string::npos) << r.err;
  ASSERT_EQ(required.find_first_not_of("0123456789"), std::string::npos) << r.err;
  // The store doubles its room, so the values held (counted in the memory in use) are at least
  // half of what the failing request asked.
  EXPECT_GE(2 * std::stol(used) + 1, std::stol(required)) << r.err;
  EXPECT_EQ(r.out.substr(r.out.size() - 37), "\r\n1  huge" + std::string(26, ' ') + "\r\n");
  EXPECT_FALSE(file_exists("huge_V2A.csv"));
}

// The memory failure's required size, in KB, from its one-line report; -1 when it is not one.
long required_kb(const std::string& err) {
  const std::string head = "Error 912 (fatal): line ";
  const std::string tail = "KB.\r\n";
  const std::size_t at = err.rfind("The required size is ");
  if (err.compare(0, head.size(), head) != 0 || at == std::string::npos ||
      err.size() < tail.size() || err.compare(err.size() - tail.size(), tail.size(), tail) != 0)
    return -1;
  return std::stol(err.substr(at + 21, 8));
}

// Input that never ends, or a line no record has: the memory failure when the line passes its
// bound of 4 MiB, in a few MB and well under the guards (a minute of processor, 1 GB), where the
// reading once grew without end.
TEST(faults, a_line_past_the_bound_is_the_memory_failure_in_bounded_memory) {
  struct input {
    const char* what;
    const char* program;
    const char* list;     // the list's text; null when the list is the endless device
    const char* endless;  // the name given to the endless input, a record or the list
    bool device;          // /dev/zero itself; otherwise a file of one 5-MiB line
  };
  const input inputs[] = {
      {"the zero device as a record", "Tresk2", "zero.v2a\n", "zero.v2a", true},
      {"the zero device as the list", "Tresk1", nullptr, "flist.txt", true},
      {"one endless line as a record", "Tresk1", "long.v1a\n", "long.v1a", false},
      {"one endless line as the list", "Tresk3", nullptr, "flist.txt", false},
  };
  for (const input& in : inputs) {
    SCOPED_TRACE(in.what);
    if (in.device && test_support::launched()) {
      std::cout << "[ SKIPPED  ] " << in.what << ": Wine opens no POSIX device\n";
      continue;
    }
    scratch_dir dir;
    if (in.list != nullptr) write_file("flist.txt", in.list);
    if (in.device) {
      std::filesystem::create_symlink("/dev/zero", in.endless);
    } else {
      std::ofstream file(in.endless, std::ios::binary);
      const std::string chunk(1 << 20, '7');
      for (int n = 0; n < 5; ++n) file << chunk;
    }
    run_options guard;
    guard.cpu_seconds_limit = 60;
    guard.address_space_limit = 1LL << 30;
    const run_result r = run_program(program_path(in.program), dir.path(), guard);
    EXPECT_EQ(r.status, 16) << r.err;
    // The line so far is what was asked for: past 4 MiB, within the last doubling.
    const long kb = required_kb(r.err);
    EXPECT_GT(kb, 4096) << r.err;
    EXPECT_LE(kb, 8193) << r.err;
    EXPECT_LT(r.max_rss_kb, 64 * 1024);
  }
}

TEST(faults, treskview_records_an_endless_record_and_goes_on) {
  if (test_support::launched()) GTEST_SKIP() << "Wine opens no POSIX device";
  scratch_dir dir;
  generate("v1a", 200, "good.v1a");
  std::filesystem::create_symlink("/dev/zero", "zero.v2a");
  write_file("flist.txt", "zero.v2a\ngood.v1a\n");
  run_options guard;
  guard.cpu_seconds_limit = 60;
  guard.address_space_limit = 1LL << 30;
  const run_result r = run_program(program_path("Treskview"), dir.path(), guard);
  EXPECT_EQ(r.status, 16) << r.err;
  // Treskview's own words for the file, then the report.
  const std::size_t report = r.err.find("Error 912");
  ASSERT_NE(report, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("zero.v2a: there was not enough memory"), std::string::npos) << r.err;
  EXPECT_GT(required_kb(r.err.substr(report, r.err.find("\r\n", report) + 2 - report)), 4096)
      << r.err;
  EXPECT_TRUE(file_exists("good_V1A.svg"));
  const std::string csv = read_file("Treskview.csv");
  EXPECT_NE(csv.find("zero.v2a,V2A,,,16,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("longer than 4 MiB"), std::string::npos) << csv;
}

TEST(faults, hostile_bytes_end_in_reports_never_in_signals) {
  scratch_dir dir;
  // A 10-MB list line without a line end, NUL bytes and lone CRs in names.
  std::string list(10 << 20, 'n');
  list.insert(0, std::string("nul\0name.v3a\rjunk\nlast.v3a\n", 27));
  write_file("flist.txt", list);
  run_result r = run_program(program_path("Tresk3"), dir.path());
  // The NUL name is refused before any file is touched.
  expect_report(r, 8, "The value of the FILE specifier in an OPEN statement is invalid (unit=30).",
                "73 of _convert_");

  // A NUL inside a numeric field is an invalid character, shown as it stands.
  std::string v1 = v1_header("       3");
  v1 += std::string("     1.0\0    2.0     3.0\r\n", 26);
  // Not "nul.v1a": on Windows that names the null device, whatever the extension.
  write_file("nulbyte.v1a", v1);
  write_file("flist.txt", "nulbyte.v1a\n");
  run_result n = run_program(program_path("Tresk1"), dir.path());
  EXPECT_EQ(n.status, 4) << n.err;
  const std::string first_line =
      std::string("Invalid decimal character ") + '\0' + " was detected (unit=40).\r\n";
  EXPECT_EQ(n.err.substr(0, first_line.size()), first_line);
  EXPECT_NE(n.err.find("\r\n        ?\r\n"), std::string::npos) << n.err;
}

TEST(faults, a_list_of_a_hundred_thousand_lines_is_walked_to_its_end) {
  scratch_dir dir;
  std::string list;
  for (int n = 0; n < 100000; ++n) list += "other" + std::to_string(n) + ".v2a\r\n";
  generate("v1a", 50, "only.v1a");
  list += "only.v1a";
  write_file("flist.txt", list);
  run_result r = run_program(program_path("Tresk1"), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\r\n1  only" + std::string(26, ' ') + "\r\nFinished ... \r\n"),
            std::string::npos);
  EXPECT_TRUE(file_exists("only_V1A.csv"));
}

TEST(faults, a_list_past_two_gigabytes_is_read_to_its_end) {
  scratch_dir dir;
  generate("v1a", 50, "only.v1a");
  {
    // Lines of a mebibyte of NUL bytes (skipped), left as holes of a sparse file that takes
    // about 8 MB of disk: positions past 2^31 must not wrap in a 32-bit build.
    std::ofstream list("flist.txt", std::ios::binary);
    const std::streamoff line = 1 << 20;
    for (std::streamoff end = line; end <= (std::streamoff{1} << 31) + 64 * line; end += line) {
      list.seekp(end - 1);
      list.put('\n');
    }
    list << "only.v1a\n";
  }
  ASSERT_GT(std::filesystem::file_size("flist.txt"), std::uintmax_t{1} << 31);
  run_result r = run_program(program_path("Tresk1"), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\r\n1  only" + std::string(26, ' ') + "\r\nFinished ... \r\n"),
            std::string::npos);
  EXPECT_TRUE(file_exists("only_V1A.csv"));
}

}  // namespace
