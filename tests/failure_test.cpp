// The failure reporter: message folding, record display, traceback, status, files at the stop.
#include "frame/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/codec.h"
#include "frame/platform.h"
#include "frame/units.h"
#include "tests/support.h"

namespace {

using test_support::read_file;
using test_support::recorder;
using test_support::run_to_stop;
using test_support::scratch_dir;
using test_support::write_file;

// Fails inside a reader called from convert called from the main program.
template <class Fail>
int fail_in_reader(Fail fail) {
  return run_to_stop([&] {
    frame::routine main_routine("_MAIN__");
    main_routine.calls(46);
    frame::routine convert("_convert_");
    convert.calls(80);
    frame::routine reader("_esin1c_");
    fail();
  });
}

const char* const chain =
    " Called from or near line 80 of _convert_\r\n"
    " Called from or near line 46 of _MAIN__\r\n";

TEST(failure, catalogue_messages_fold_case_but_keep_marked_words) {
  struct row {
    const char* name;
    void (*fail)();
    int status;
    std::string first_line;
  };
  const row rows[] = {
      {"end of file", [] { frame::fail_end_of_file(30, 18); }, 12,
       "An endfile record was detected in a READ statement (unit=30)."},
      {"open status", [] { frame::fail_open_status(31, 18); }, 8,
       "The value of the STATUS specifier in an OPEN statement does not match the file status "
       "(unit=31)."},
      {"invalid name", [] { frame::fail_invalid_name(41, 18); }, 8,
       "The value of the FILE specifier in an OPEN statement is invalid (unit=41)."},
      {"directory", [] { frame::fail_directory(40, 18); }, 8,
       "An I/O statement cannot be executed for a directory (unit=40)."},
      {"range: the field is folded too", [] { frame::fail_number_range(40, 18, " 1.0E+99"); }, 8,
       "Real number ( 1.0e+99)is out of range (unit=40)."},
#ifdef _WIN32
      // The system's text keeps its line end.
      {"system call", [] { frame::fail_system_call(41, 18, "CreateFile", 5); }, 12,
       frame::platform::error_text(5) + " (CreateFile, errno=5, unit=41)."},
#else
      {"system call", [] { frame::fail_system_call(41, 18, "CreateFile", 13); }, 12,
       "Permission denied (CreateFile, errno=13, unit=41)."},
#endif
      {"command", [] { frame::fail_command(18, 2); }, 12,
       "An error was detected in the system service routine (system call=SYSTEM, errno=2)."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    recorder rec;
    EXPECT_EQ(fail_in_reader(r.fail), r.status);
    EXPECT_EQ(rec.err(), r.first_line + "\r\n Error occurs at or near line 18 of _esin1c_\r\n" + chain);
    EXPECT_EQ(rec.out(), "");
  }
}

TEST(failure, invalid_character_shows_the_record_and_marks_the_character) {
  recorder rec;
  EXPECT_EQ(fail_in_reader([] { frame::fail_invalid_character(40, 25, "       1      2X", 15); }), 4);
  EXPECT_EQ(rec.err(),
            "Invalid decimal character X was detected (unit=40).\r\n"
            "(the relative position causing an error in a record = 16)\r\n"
            "       1      2X\r\n"
            "               ?\r\n"
            " Error occurs at or near line 25 of _esin1c_\r\n" +
                std::string(chain));
}

TEST(failure, a_waiting_console_line_gets_its_end_before_the_report) {
  recorder rec;
  frame::console_write({frame::say(1), frame::say(" "), frame::say("abc")});
  EXPECT_EQ(run_to_stop([] { frame::fail_end_of_file(40, 23); }), 12);
  EXPECT_EQ(rec.out(), "1  abc\r\n");
  EXPECT_EQ(rec.err(), "An endfile record was detected in a READ statement (unit=40).\r\n");
}

TEST(failure, memory_failure_is_one_line_with_sizes_in_kilobytes) {
  recorder rec;
  EXPECT_EQ(run_to_stop([] { frame::fail_memory(56, 1024 * 1024); }), 16);
  const std::string& e = rec.err();
  const std::string head =
      "Error 912 (fatal): line 56 The dynamic area cannot be reserved because of insufficient "
      "area. The used size is ";
  ASSERT_EQ(e.compare(0, head.size(), head), 0) << e;
  EXPECT_EQ(e.substr(head.size() + 8), "KB. The required size is 00001025KB.\r\n");
}

TEST(failure, open_files_are_closed_as_a_normal_close_does) {
  scratch_dir dir;
  recorder rec;
  write_file("old.csv", std::string(500, 'z'));
  frame::open_unit(40, "old.csv", frame::open_status::none, frame::direction::write, 1);
  frame::write_statement(40, 2, frame::parse_layout("(A)"), {frame::item("kept")});
  EXPECT_EQ(run_to_stop([] { frame::fail_end_of_file(30, 18); }), 12);
  EXPECT_EQ(read_file("old.csv"), "kept\r\n");
}

TEST(failure, the_normal_stop_finishes_the_console_and_ends_with_zero) {
  recorder rec;
  frame::console_write({frame::say("Finished ... ")});
  EXPECT_EQ(run_to_stop([] { frame::normal_stop(); }), 0);
  EXPECT_EQ(rec.out(), "Finished ... \r\n");
  EXPECT_EQ(rec.err(), "");
}

}  // namespace
