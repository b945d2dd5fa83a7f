// Failures as values: message folding, record display, traceback, status, the memory report.
#include "frame/failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "frame/platform.h"
#include "tests/support.h"

namespace {

using test_support::recorder;
using test_support::run_to_stop;

// Fails inside a reader called from convert called from the main program.
template <class Fail>
int fail_in_reader(recorder& rec, Fail fail) {
  // Builds the caller chain _MAIN__ → _convert_ → _esin1c_. Each calls(n) records the line in the
  // caller where the next routine is called. The reader records no line because the failure is
  // raised inside it. The status run_to_stop returns is the failure's status.
  frame::traceback& calls = rec.ctx().calls;
  return run_to_stop(rec, [&] {
    frame::routine main_routine(calls, "_MAIN__");
    main_routine.calls(46);
    frame::routine convert(calls, "_convert_");
    convert.calls(80);
    frame::routine reader(calls, "_esin1c_");
    fail(calls);
  });
}

#ifdef _WIN32
// Asks the platform for the system's own text for a Windows error code, so the expected report
// matches whatever the system says, line end included.
std::string windows_error_text(int error) {
  char buffer[256];
  return std::string(frame::platform::error_text(error, buffer));
}
#endif

// The lines that follow "Error occurs" when the failure is met in the reader: innermost caller
// first, _MAIN__ last.
const char* const chain =
    " Called from or near line 80 of _convert_\r\n"
    " Called from or near line 46 of _MAIN__\r\n";

// The expected messages fold to lower case except for the marked words (READ, OPEN, STATUS, FILE,
// I/O). In the range row the field's own text is folded too: " 1.0E+99" is shown as " 1.0e+99".
TEST(failure, catalogue_messages_fold_case_but_keep_marked_words) {
  struct row {
    const char* name;
    void (*fail)(const frame::traceback&);
    int status;
    std::string first_line;
  };
  const row rows[] = {
      {"end of file", [](const frame::traceback& t) { frame::fail_end_of_file(t, 30, 18); }, 12,
       "An endfile record was detected in a READ statement (unit=30)."},
      {"open status", [](const frame::traceback& t) { frame::fail_open_status(t, 31, 18); }, 8,
       "The value of the STATUS specifier in an OPEN statement does not match the file status "
       "(unit=31)."},
      {"invalid name", [](const frame::traceback& t) { frame::fail_invalid_name(t, 41, 18); }, 8,
       "The value of the FILE specifier in an OPEN statement is invalid (unit=41)."},
      {"directory", [](const frame::traceback& t) { frame::fail_directory(t, 40, 18); }, 8,
       "An I/O statement cannot be executed for a directory (unit=40)."},
      {"range: the field is folded too", [](const frame::traceback& t) { frame::fail_number_range(t, 40, 18, " 1.0E+99"); }, 8,
       "Real number ( 1.0e+99)is out of range (unit=40)."},
#ifdef _WIN32
      // The system's text keeps its line end.
      {"system call", [](const frame::traceback& t) { frame::fail_system_call(t, 41, 18, "CreateFile", 5); }, 12,
       windows_error_text(5) + " (CreateFile, errno=5, unit=41)."},
#else
      {"system call", [](const frame::traceback& t) { frame::fail_system_call(t, 41, 18, "CreateFile", 13); }, 12,
       "Permission denied (CreateFile, errno=13, unit=41)."},
#endif
      {"command", [](const frame::traceback& t) { frame::fail_command(t, 18, 2); }, 12,
       "An error was detected in the system service routine (system call=SYSTEM, errno=2)."},
  };
  // Each row gets a fresh recorder, so the error text holds only that row's report. Standard
  // output must stay empty, since the report goes only to standard error.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recorder rec;
    EXPECT_EQ(fail_in_reader(rec, r.fail), r.status);
    EXPECT_EQ(rec.err(),
              r.first_line + "\r\n Error occurs at or near line 18 of _esin1c_\r\n" + chain);
    EXPECT_EQ(rec.out(), "");
  }
}

// The position given is zero-based: 15 is reported as position 16, and the marker line has 15
// blanks before the '?'. This failure gives status 4.
TEST(failure, invalid_character_shows_the_record_and_marks_the_character) {
  recorder rec;
  EXPECT_EQ(
      fail_in_reader(rec, [](const frame::traceback& t) { frame::fail_invalid_character(t, 40, 25, "       1      2X", 15); }),
      4);
  EXPECT_EQ(rec.err(),
            "Invalid decimal character X was detected (unit=40).\r\n"
            "(the relative position causing an error in a record = 16)\r\n"
            "       1      2X\r\n"
            "               ?\r\n"
            " Error occurs at or near line 25 of _esin1c_\r\n" +
                std::string(chain));
}

TEST(failure, memory_failure_is_one_line_with_sizes_in_kilobytes) {
  recorder rec;
  EXPECT_EQ(run_to_stop(rec, [&] { frame::fail_memory(rec.ctx().calls, 56, 1024 * 1024); }), 16);
  const std::string& e = rec.err();
  const std::string head =
      "Error 912 (fatal): line 56 The dynamic area cannot be reserved because of insufficient "
      "area. The used size is ";
  ASSERT_EQ(e.compare(0, head.size(), head), 0) << e;
  // Skipping eight characters after the head steps over the used size, which depends on the
  // process and cannot be fixed in the expectation.
  EXPECT_EQ(e.substr(head.size() + 8), "KB. The required size is 00001025KB.\r\n");
}

// Counts the heap allocations made while `counting` is set.
bool counting = false;
// Raised by the replacement operator new at the end of this file while counting is true.
int allocations = 0;

// The memory report, and the system-call report with the system's own text.
TEST(failure, reports_are_made_without_the_heap) {
  frame::traceback calls;
  // The routine is still alive when both failures are built, so both reports include _MAIN__.
  frame::routine main_routine(calls, "_MAIN__");
  const frame::failure failures[] = {frame::failure::memory(calls, 64, 400000000),
                                     frame::failure::system_call(calls, 41, 108, "WriteFile", 28)};
  for (const frame::failure& f : failures) {
    char written[512];
    std::size_t size = 0;
    allocations = 0;
    counting = true;
    f.write_report([&](std::string_view piece) {
      std::memcpy(written + size, piece.data(), std::min(piece.size(), sizeof written - size));
      size += piece.size();
    });
    // counting is reset before f.report() builds a std::string, so only the write_report call
    // itself is counted.
    counting = false;
    EXPECT_EQ(allocations, 0) << f.report();
    EXPECT_EQ(std::string(written, size), f.report());
  }
  EXPECT_NE(failures[0].report().find("The required size is 00390626KB."), std::string::npos);
  EXPECT_NE(failures[1].report().find("(WriteFile, errno=28, unit=41)."), std::string::npos);
}

TEST(failure, the_traceback_is_the_chain_when_the_failure_was_met) {
  // Caught after the routines have gone: the value keeps the chain it was made under.
  frame::traceback calls;
  // The placeholder from end_of_file(calls, 0, 0) gives caught a value that the catch block can
  // assign over.
  frame::failure caught = frame::failure::end_of_file(calls, 0, 0);
  try {
    frame::routine main_routine(calls, "_MAIN__");
    main_routine.calls(46);
    frame::routine reader(calls, "_esin1c_");
    frame::fail_end_of_file(calls, 40, 64);
  } catch (const frame::failure& f) {
    // The copy is made after unwinding has destroyed both routines. The report below still names
    // them, because the failure kept the chain from when it was raised.
    caught = f;
  }
  EXPECT_EQ(caught.kind(), frame::failure_kind::end_of_file);
  EXPECT_EQ(caught.unit(), 40);
  EXPECT_EQ(caught.statement(), 64);
  EXPECT_EQ(caught.report(),
            "An endfile record was detected in a READ statement (unit=40).\r\n"
            " Error occurs at or near line 64 of _esin1c_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
}

// A call made at some depth reports without the callers at that depth and above; the routine the
// failure was met in stays even when it is one of them.
TEST(failure, a_report_from_a_depth_leaves_out_the_callers_above_it) {
  frame::traceback calls;
  std::size_t below_main = 0;
  // Both variables start from a placeholder so the catch blocks can assign to them.
  frame::failure in_reader = frame::failure::end_of_file(calls, 0, 0), in_main = in_reader;
  try {
    frame::routine main_routine(calls, "_MAIN__");
    main_routine.calls(46);
    below_main = calls.depth();
    frame::routine convert(calls, "_convert_");
    convert.calls(80);
    frame::routine reader(calls, "_esin1c_");
    EXPECT_EQ(calls.depth(), 3u);
    frame::fail_end_of_file(calls, 40, 64);
  } catch (const frame::failure& f) {
    in_reader = f;
  }
  try {
    frame::routine main_routine(calls, "_MAIN__");
    frame::fail_open_status(calls, 40, 0);
  } catch (const frame::failure& f) {
    in_main = f;
  }
  EXPECT_EQ(below_main, 1u);
  const std::string message = "An endfile record was detected in a READ statement (unit=40).\r\n";
  const std::string error = " Error occurs at or near line 64 of _esin1c_\r\n";
  // report_from(n) drops the "Called from" lines of the n outermost routines: 1 drops _MAIN__, and
  // 2 drops _convert_ as well. In each case here the "Error occurs" line for the failing routine
  // stays.
  EXPECT_EQ(in_reader.report_from(0), message + error + chain);
  EXPECT_EQ(in_reader.report_from(1), message + error + " Called from or near line 80 of _convert_\r\n");
  EXPECT_EQ(in_reader.report_from(2), message + error);
  // The failing routine is _MAIN__ at depth 1, and it stays in the report even though n = 1 would
  // leave it out as a caller.
  EXPECT_EQ(in_main.report_from(1), in_main.report());
  EXPECT_NE(in_main.report().find(" Error occurs at or near line 0 of _MAIN__\r\n"), std::string::npos);
}

}  // namespace

// Every allocation of this test program passes here.
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  // A request for zero bytes still asks malloc for one, so each call returns a distinct pointer
  // that is not null. A failed malloc throws std::bad_alloc as the standard operator new does.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from the replacement new comes from malloc, so both the plain and the sized delete hand
// it back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
