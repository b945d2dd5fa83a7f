// End-to-end tests of Tresk1: Volume-1 record files built here, run through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/record_text.h"
#include "tests/support.h"

namespace {

using record_text::files_in;
using record_text::join;
using record_text::progress;
using record_text::row;
using record_text::ten;

using test_support::file_exists;
using test_support::read_file;
using test_support::run_program;
using test_support::scratch_dir;
using test_support::write_file;

// Path to the Tresk1 executable; each test runs it with its scratch directory as the working
// directory, so flist.txt and the record files are found there.
const std::string program = test_support::program_path("Tresk1");

// One component block. The count goes to integer field 34 (line 4, columns 25-32),
// dt to real field 26 (line 3, columns 41-48); the data lines are given as written.
struct component {
  int count;
  std::string dt;
  std::vector<std::string> data;
  std::string line2 = "Site QQQQ";       // site: columns 6-9, used for component 1 only
  std::string line13 = "Component ABCD";  // component name: columns 11-14
};

std::vector<std::string> block_lines(const component& c, int i) {
  std::vector<std::string> lines;
  lines.push_back("VOLUME 1 UNCORRECTED ACCELEROGRAM, COMPONENT " + std::to_string(i));
  lines.push_back(c.line2);
  for (int k = 3; k <= 12; ++k) lines.push_back(k % 4 == 0 ? "" : "Text line " + std::to_string(k));
  lines.push_back(c.line13);
  for (int k = 14; k <= 16; ++k) lines.push_back("Text line " + std::to_string(k));
  // Unused integer fields hold numbers of their own; line 4 stops after field 34.
  lines.push_back(ten({"1", "-2", "+0003", "4", "5", "6", "7", "8", "9", std::to_string(10 * i)}));
  lines.push_back(ten({"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}));
  lines.push_back("");
  lines.push_back(ten({"31", "32", "33", std::to_string(c.count)}));
  lines.push_back(ten({"1.5", "-2.25", "3E2", "", "0.", ".5", "7", "8", "9", "10"}));
  lines.push_back("");
  lines.push_back(ten({"21", "22", "23", "24", "25", c.dt}));
  lines.push_back("");
  lines.push_back("  1 2.5");
  lines.push_back("");
  for (const std::string& d : c.data) lines.push_back(d);
  return lines;
}

// Passes block_lines as the builder for each component's block.
std::vector<std::string> file_lines(const std::vector<component>& components) {
  return record_text::file_lines(components, block_lines);
}

// The five CRLF-ended CSV header rows, with the site written once per acceleration column. Site
// and component names are fixed four-character fields. "Site AB" gives "AB  ", "Site WXYZ9" gives
// "WXYZ", "Component HNZ1extra" gives "HNZ1", and a line shorter than the field gives blanks.
std::string head(const std::string& site, const std::string& comps) {
  return "Site," + site + "," + site + "," + site + "\r\nComponent," + comps +
         "\r\nFiltering,None\r\nTime,Acceleration,Acceleration,Acceleration\r\n"
         "s,mm/s/s,mm/s/s,mm/s/s\r\n";
}

// Standard output before the first file is processed, compared byte for byte.
const std::string banner =
    " \r\n-------------------------------\r\nCreate CSV-format data file ...\r\n"
    "Raw accelerations only         \r\n-------------------------------\r\n \r\nTresk1\r\n"
    "Orlenstad\r\n09 August 2013\r\n \r\nProcesses files from the current directory ... \r\n ";

// Printed only after every listed file has converted; a failing run ends with a bare "\r\n"
// instead.
const std::string finished = "\r\nFinished ... \r\n";

// A small file reused by several cases: counts 1, 1, 3 and dt 0.25.
const std::vector<component> small = {
    {1, "0.25", {ten({"7"})}, "Site WXYZ9"},
    {1, "0.25", {ten({"8"})}},
    {3, "0.25", {ten({"9", "-9", "0.75"})}},
};
// There are three rows because the third component's count is 3, and the times step by its dt of
// 0.25 from -5. Components 1 and 2 have one sample each, so their later rows read 0.000.
const std::string small_csv = head("WXYZ", "ABCD,ABCD,ABCD") +
                              row({"-5.000", "7.000", "8.000", "9.000"}) +
                              row({"-4.750", "0.000", "0.000", "-9.000"}) +
                              row({"-4.500", "0.000", "0.000", "0.750"});

TEST(tresk1, converts_a_record_file_byte_for_byte) {
  scratch_dir dir;
  // Component 1 has count 12 and 11 values. Component 2 has count 0, so its column stays zero.
  // Component 3's count of 25 fixes the row count, and its dt fixes the times.
  std::vector<component> c = {
      {12, "0.01",
       {ten({"1.5", "-12.25", "0.0625", "1.5E+3", "999999.0", "1000000.", "-1.0E+20", "NaN",
             "999999.1", "-9999999"}),
        ten({"-7.5"})},  // a short line: field 12 is blank, so 0
       "Site AB", "Component HNE"},
      {0, "0.1", {"a data part of no values: this line is passed over"}, "Site QQQQ", "Comp"},
      {25, "0.0225",
       {ten({"0.5", "-0.0004", "-0.0006", "-INF", "inf", "1 2", "12345.67", "1000000", "999999",
             "-1.0E+30"}),
        ten({"0.1875", "0.0005", "-0.125", "100", "1e-3", "2.5D-1", "-1.5Q", "+0000012", ".5",
             "1234567."}),
        // Columns after the fifth field of the last line are never read.
        ten({"21", "-22", "23.5", "24.25", "25.125"}) + "x-x never read: 1.2.3 ABC"},
       "Site QQQQ", "Component HNZ1extra"},
  };
  // The file has no final line end, and it still converts fully.
  write_file("main.v1a", join(file_lines(c), /*last_end=*/false));
  // The list uses CRLF line ends; its names carry the .v1a extension.
  write_file("flist.txt", "main.v1a\r\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // progress(1, "main") shows the record name without its extension.
  EXPECT_EQ(r.out, banner + progress(1, "main") + finished);

  // Times are (j-1)*dt-5 with dt the single-precision 0.0225 (0.02250000089...), formed in
  // double and rounded to single once: row 20 is -4.57249998 in double, -4.5724998 in single,
  // shown -4.572; rounding the product to single first would give -4.5725002 and -4.573.
  // Above 999999.0 (999999.1 is 999999.125), NaN and +Inf become 0; negatives of any size stay.
  const std::string z = "0.000";
  // "-Inf" is padded to twelve characters, and values too wide for the field (-1.0E+20, -1.0E+30)
  // print as twelve asterisks. Other examples from component 3: "1 2" reads as 12, "2.5D-1" as
  // 0.25, "-1.5Q" as -1.5, and -0.0004 prints as 0.000.
  std::string expected =
      head("AB  ", "HNE ,    ,HNZ1") +
      row({"-5.000", "1.500", z, "0.500"}) + row({"-4.977", "-12.250", z, z}) +
      row({"-4.955", "0.062", z, "-0.001"}) + row({"-4.932", "1500.000", z, "-Inf        "}) +
      row({"-4.910", "999999.000", z, z}) + row({"-4.887", z, z, "12.000"}) +
      row({"-4.865", "************", z, "12345.670"}) + row({"-4.843", z, z, z}) +
      row({"-4.820", z, z, "999999.000"}) + row({"-4.798", "-9999999.000", z, "************"}) +
      row({"-4.775", "-7.500", z, "0.188"}) + row({"-4.753", z, z, "0.001"}) +
      row({"-4.730", z, z, "-0.125"}) + row({"-4.707", z, z, "100.000"}) +
      row({"-4.685", z, z, "0.001"}) + row({"-4.662", z, z, "0.250"}) +
      row({"-4.640", z, z, "-1.500"}) + row({"-4.617", z, z, "12.000"}) +
      row({"-4.595", z, z, "0.500"}) + row({"-4.572", z, z, z}) +
      row({"-4.550", z, z, "21.000"}) + row({"-4.528", z, z, "-22.000"}) +
      row({"-4.505", z, z, "23.500"}) + row({"-4.483", z, z, "24.250"}) +
      row({"-4.460", z, z, "25.125"});
  // The output name is the record name with "_V1A.csv" appended.
  EXPECT_EQ(read_file("main_V1A.csv"), expected);
}

TEST(tresk1, every_component_keeps_its_own_count_and_rows_follow_the_third) {
  scratch_dir dir;
  // Component 2's fifth sample has no row, because the third component's count of 4 sets the row
  // count and its dt of 0.5 sets the time step.
  std::vector<std::string> b = file_lines({
      {2, "0.01", {ten({"1", "2"})}, "Site WXYZ9"},
      {5, "0.01", {ten({"10", "20", "30", "40", "50"})}},
      {4, "0.5", {ten({"100", "200", "300", "400"})}},
  });
  // What follows the third component is never read.
  b.push_back("A FOURTH COMPONENT, NOT READ");
  b.push_back(ten({"not", "numbers"}));
  write_file("b.v1a", join(b));
  write_file("c.v1a", join(file_lines({
                          {3, "0.01", {ten({"1", "2", "3"})}, "Site"},
                          {0, "0.01", {"a count of zero passes over one line"}},
                          {-4, "0.01", {"and so does a negative one"}},
                      })));
  // A longer, older output file, which the test expects the conversion to replace entirely.
  write_file("c_V1A.csv", std::string(5000, 'o'));
  write_file("X.v1a", join(file_lines(small)));
  // Line ends are LF here. skip.v2a does not exist; it gets no progress line and no number, and X
  // is still numbered 3.
  write_file("flist.txt", "b.v1a\nskip.v2a\nc.v1a\nX.V1A\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, banner + progress(1, "b") + progress(2, "c") + progress(3, "X") + finished);

  struct expectation {
    std::string csv;
    std::string content;
  };
  const expectation table[] = {
      // Component 2 has more samples than component 1, the third sets the rows.
      {"b_V1A.csv", head("WXYZ", "ABCD,ABCD,ABCD") + row({"-5.000", "1.000", "10.000", "100.000"}) +
                        row({"-4.500", "2.000", "20.000", "200.000"}) +
                        row({"-4.000", "0.000", "30.000", "300.000"}) +
                        row({"-3.500", "0.000", "40.000", "400.000"})},
      // A text line 2 of four characters gives a blank site. No rows: the data statement
      // still ends one line; the older, longer file is gone.
      {"c_V1A.csv", head("    ", "ABCD,ABCD,ABCD") + "\r\n"},
      // Listed as X.V1A, read from X.v1a; nothing of b's samples shows through.
      {"X_V1A.csv", small_csv},
  };
  // SCOPED_TRACE names the CSV file in any failure message.
  for (const expectation& e : table) {
    SCOPED_TRACE(e.csv);
    EXPECT_EQ(read_file(e.csv), e.content);
  }
  // An exact set: the test expects no file for skip.v2a and no stray outputs.
  EXPECT_EQ(files_in(dir.path()),
            (std::set<std::string>{"flist.txt", "b.v1a", "b_V1A.csv", "c.v1a", "c_V1A.csv",
                                   "X.v1a", "X_V1A.csv"}));
}

TEST(tresk1, where_names_differ_in_case_only_the_name_built_with_v1a_is_read) {
  // Skipped when launched() is true, because this case needs both names to exist side by side.
  if (test_support::launched())
    GTEST_SKIP() << "on Windows two names that differ only in case cannot both exist";
  scratch_dir dir;
  write_file("X.v1a", join(file_lines(small)));
  // A decoy: if this file were read, the header parse would fail.
  write_file("X.V1A", "not the record file");
  write_file("flist.txt", "X.V1A\n");
  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // small_csv can only come from X.v1a, so this shows the lowercase name was the one opened.
  EXPECT_EQ(read_file("X_V1A.csv"), small_csv);
}

TEST(tresk1, a_count_above_240000_keeps_every_sample) {
  scratch_dir dir;
  // 24000 lines of ten 1s, plus one -2.5, make 240001 samples, matching the count.
  std::vector<std::string> data(24000, ten(std::vector<std::string>(10, "1")));
  data.push_back(ten({"-2.5"}));
  write_file("big.v1a", join(file_lines({
                            {1, "0.01", {ten({"7"})}},
                            {0, "0.01", {""}},
                            {240001, "0.005", data},
                        })));
  write_file("flist.txt", "big.v1a\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string first = row({"-5.000", "7.000", "0.000", "1.000"});
  // The last two times are (240000-1)*0.005-5 = 1194.995 and (240001-1)*0.005-5 = 1195.
  const std::string last = row({"1194.995", "0.000", "0.000", "1.000"}) +
                           row({"1195.000", "0.000", "0.000", "-2.500"});
  std::string csv = read_file("big_V1A.csv");
  const std::string start = head("QQQQ", "ABCD,ABCD,ABCD") + first;
  // The size matches only if all 240000 rows after the first are as long as the first one, so no
  // sample is dropped past 240000.
  ASSERT_EQ(csv.size(), start.size() + 240000 * first.size());
  EXPECT_EQ(csv.substr(0, start.size()), start);
  EXPECT_EQ(csv.substr(csv.size() - last.size()), last);
}

// Reading failures: the report, the status, no CSV file, and the record file left as it was.
TEST(tresk1, a_reading_failure_is_reported_and_leaves_no_csv) {
  std::vector<std::string> letter = file_lines(small);
  // Field 3 spans columns 17-24, so B sits at column 22, the position the error report gives.
  letter[27 + 17] = "      11      12     B13";  // component 2, integer line 2, field 3
  std::vector<std::string> point = file_lines(small);
  // The second decimal point is at column 7.
  point[25] = "   1.2.3";  // component 1, real line 6, field 1
  std::vector<std::string> range = file_lines(small);
  // The last line of the small file is component 3's only data line.
  range.back() = ten({"9", "1.0E99", "0.75"});  // component 3, second value
  // The count of 25 promises more values than the two data lines hold, so reading the data runs
  // out at end of file.
  std::vector<std::string> cut = file_lines({{25, "0.01", {ten({"1"}), ten({"2"})}}});

  const std::string trace_tail =
      " Called from or near line 80 of _convert_\r\n Called from or near line 46 of _MAIN__\r\n";
  // status is the exit status expected; missing means a.v1a is never written.
  struct failure_case {
    const char* name;
    bool missing;
    std::string file;
    int status;
    std::string err;
  };
  const failure_case table[] = {
      {"missing record file", true, "", 12,
       "An endfile record was detected in a READ statement (unit=40).\r\n"
       " Error occurs at or near line 23 of _esin1c_\r\n" + trace_tail},
      {"letter in an unused integer field", false, join(letter), 4,
       "Invalid decimal character B was detected (unit=40).\r\n"
       "(the relative position causing an error in a record = 22)\r\n"
       "      11      12     B13\r\n"
       "                     ?\r\n"
       " Error occurs at or near line 25 of _esin1c_\r\n" + trace_tail},
      {"second decimal point in a real header field", false, join(point), 4,
       "Invalid decimal character . was detected (unit=40).\r\n"
       "(the relative position causing an error in a record = 7)\r\n"
       "   1.2.3\r\n"
       "      ?\r\n"
       " Error occurs at or near line 35 of _esin1c_\r\n" + trace_tail},
      {"exponent out of range in a data field", false, join(range), 8,
       "Real number (  1.0e99)is out of range (unit=40).\r\n"
       " Error occurs at or near line 64 of _esin1c_\r\n" + trace_tail},
      {"data block shorter than its count", false, join(cut), 12,
       "An endfile record was detected in a READ statement (unit=40).\r\n"
       " Error occurs at or near line 64 of _esin1c_\r\n" + trace_tail},
  };
  for (const failure_case& f : table) {
    SCOPED_TRACE(f.name);
    // Each case gets a fresh directory, so earlier cases leave no files behind.
    scratch_dir dir;
    if (!f.missing) write_file("a.v1a", f.file);
    write_file("flist.txt", "a.v1a\n");
    auto r = run_program(program, dir.path());
    EXPECT_EQ(r.status, f.status);
    EXPECT_EQ(r.out, banner + progress(1, "a") + "\r\n");
    EXPECT_EQ(r.err, f.err);
    EXPECT_EQ(read_file("a.v1a"), f.file);  // a missing one is left behind empty
    // Besides the list, only the record file is left; the test expects no CSV, even a partial one.
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"flist.txt", "a.v1a"}));
  }
}

TEST(tresk1, a_failing_file_keeps_the_earlier_csv_and_its_own_older_one) {
  scratch_dir dir;
  write_file("good.v1a", join(file_lines(small)));
  std::vector<std::string> two = file_lines(small);
  // Drops the last 27 lines, the whole third block, so the read fails where component 3 should
  // start.
  two.resize(two.size() - 27);  // the third component is missing
  write_file("bad.v1a", join(two));
  write_file("bad_V1A.csv", "an older CSV file\r\n");
  write_file("later.v1a", join(file_lines(small)));
  write_file("flist.txt", "good.v1a\nbad.v1a\nlater.v1a\n");

  auto r = run_program(program, dir.path());
  // The run stops at bad.v1a, and later.v1a is never opened.
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.out, banner + progress(1, "good") + progress(2, "bad") + "\r\n");
  EXPECT_EQ(r.err,
            "An endfile record was detected in a READ statement (unit=40).\r\n"
            " Error occurs at or near line 23 of _esin1c_\r\n"
            " Called from or near line 80 of _convert_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
  EXPECT_EQ(read_file("good_V1A.csv"), small_csv);
  // A failing file leaves its older CSV untouched.
  EXPECT_EQ(read_file("bad_V1A.csv"), "an older CSV file\r\n");
  EXPECT_FALSE(file_exists("later_V1A.csv"));
}

// A CSV file that cannot be written fails at the first header row, inside convert.
TEST(tresk1, a_csv_name_taken_by_a_directory_fails_at_the_first_header_row) {
  scratch_dir dir;
  write_file("a.v1a", join(file_lines(small)));
  // A directory takes the CSV name, so opening or writing it fails on unit 41.
  std::filesystem::create_directory("a_V1A.csv");
  write_file("flist.txt", "a.v1a\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, banner + progress(1, "a") + "\r\n");
  EXPECT_EQ(r.err,
            "An I/O statement cannot be executed for a directory (unit=41).\r\n"
            " Error occurs at or near line 98 of _convert_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
}

}  // namespace
