// End-to-end tests of Tresk2: Volume-2 record files built here, run through the real program.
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

using test_support::read_file;
using test_support::run_program;
using test_support::scratch_dir;
using test_support::write_file;

// The binary under test, which run_program starts on a scratch directory in each test.
const std::string program = test_support::program_path("Tresk2");

// One component block. The counts go to integer fields 34, 35, 36 (line 4, columns
// 25-48), dt to real field 26 (line 3, columns 41-48); the lines of the three data
// parts (accelerations, velocities, displacements) are given as written.
struct component {
  int nacl, nvel, ndsp;
  std::string dt;
  // Appended after the header lines exactly as given. A part whose count is zero or negative can
  // therefore still carry lines, and the second test shows each such part passes over one line.
  std::vector<std::string> data;
  std::string line12 = "Filter of another component: never written";
  std::string line2 = "Site QQQQ";        // site: columns 6-9, used for component 1 only
  std::string line13 = "Component ABCD";  // component name: columns 11-14
};

// Builds one component's lines in file order: 16 text lines, then four lines of integer fields
// with the second left blank, then two lines of real fields separated by a blank one. After those
// come a blank line, the line "  1 2.5" and another blank line, and finally the data lines.
std::vector<std::string> block_lines(const component& c, int i) {
  std::vector<std::string> lines;
  lines.push_back("CORRECTED ACCELEROGRAM, VELOCITY AND DISPLACEMENT, COMPONENT " +
                  std::to_string(i));
  lines.push_back(c.line2);
  for (int k = 3; k <= 11; ++k) lines.push_back(k % 4 == 0 ? "" : "Text line " + std::to_string(k));
  lines.push_back(c.line12);
  lines.push_back(c.line13);
  for (int k = 14; k <= 16; ++k) lines.push_back("Text line " + std::to_string(k));
  // The tenth integer differs per component (10, 20, 30). No expected output shows any of these
  // integers.
  lines.push_back(ten({"1", "-2", "+0003", "4", "5", "6", "7", "8", "9", std::to_string(10 * i)}));
  lines.push_back("");
  lines.push_back(ten({"21", "22", "23", "24", "25", "26", "27", "28", "29", "30"}));
  lines.push_back(ten({"31", "32", "33", std::to_string(c.nacl), std::to_string(c.nvel),
                       std::to_string(c.ndsp), "37"}));
  // Real fields in several spellings: exponent without a point, a blank field, a trailing point
  // and a leading point. The conversions end with status 0, so each of them reads.
  lines.push_back(ten({"1.5", "-2.25", "3E2", "", "0.", ".5", "7", "8", "9", "10"}));
  lines.push_back("");
  // dt lands in real field 26. Field 27 holds -1.0E+20, which leaves no trace in any expected
  // output.
  lines.push_back(ten({"21", "22", "23", "24", "25", c.dt, "-1.0E+20"}));
  lines.push_back("");
  lines.push_back("  1 2.5");
  lines.push_back("");
  for (const std::string& d : c.data) lines.push_back(d);
  return lines;
}

// Hands block_lines to record_text::file_lines, which assembles the blocks of every component
// given.
std::vector<std::string> file_lines(const std::vector<component>& components) {
  return record_text::file_lines(components, block_lines);
}

// Rows 4 and 5 of every CSV. They hold a time column, then three columns each for acceleration,
// velocity and displacement, one column per component.
const std::string labels =
    "Time,Acceleration,Acceleration,Acceleration,Velocity,Velocity,Velocity,"
    "Displacement,Displacement,Displacement\r\n"
    "s,mm/s/s,mm/s/s,mm/s/s,mm/s,mm/s,mm/s,mm,mm,mm\r\n";

// Exact standard output before the first progress entry. It ends on a single space with no line
// end, so the progress text follows it directly.
const std::string banner =
    " \r\n----------------------------------------\r\nCreate CSV-format data file ...         \r\n"
    "Accelerations, velocities, displacements\r\n----------------------------------------\r\n"
    " \r\nTresk2\r\nOrlenstad\r\n09 August 2013\r\n \r\n"
    "Processes files from the current directory ... \r\n ";

TEST(tresk2, converts_a_record_file_byte_for_byte) {
  scratch_dir dir;
  const std::string filter = " Band-pass  0.10 to 25.0 Hz";
  // Component 1 declares no displacements, so its third data line is skipped. Component 2 has
  // three accelerations against the four rows, so its last acceleration cell is 0.
  std::vector<std::string> lines = file_lines({
      {4, 2, 0, "0.01",
       {ten({"1.5", "-2.25", "1000000.", "NaN"}), ten({"10", "-20.5"}),
        "no displacements: this line is passed over"},
       filter, "Site ABC", "Component HNE"},
      {3, 4, 4, "0.1",
       {ten({"0.0625", "1.2345E8", "-0.5"}), ten({"1", "2", "3", "4"}),
        ten({"-1", "-2", "-3", "-4"})},
       "Filter of component 2", "Site QQQQ", "Component HNN"},
      {4, 4, 5, "0.02",
       {ten({"0.1", "0.2", "0.3", "0.4"}), ten({"5", "6", "7", "8"}),
        ten({"11", "12", "13", "14", "15"})},
       "Filter of component 3", "Site QQQQ", "Component HNZ"},
  });
  // A fourth component and trailing text are never read.
  lines.push_back("CORRECTED ACCELEROGRAM, VELOCITY AND DISPLACEMENT, COMPONENT 4");
  // The conversion stops after three components, so these unreadable fields raise no error.
  lines.push_back(ten({"not", "numbers", "1.2.3"}));
  write_file("main.v2a", join(lines));
  // flist.txt names the record files to convert. Each CSV keeps the stem and adds _V2A.csv.
  write_file("flist.txt", "main.v2a\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // A successful run ends with the Finished line after one progress entry per listed file.
  EXPECT_EQ(r.out, banner + progress(1, "main") + "\r\nFinished ... \r\n");

  // Rows follow component 3's four accelerations at dt 0.02; no rejection limit applies;
  // 123450000 needs 13 columns; below a series' own count the column holds 0.
  const std::string z = "0.000";
  std::string expected =
      "Site,ABC ,ABC ,ABC ,ABC ,ABC ,ABC ,ABC ,ABC ,ABC \r\n"
      "Component,HNE ,HNN ,HNZ ,HNE ,HNN ,HNZ ,HNE ,HNN ,HNZ \r\n"
      "Filtering," + filter + std::string(80 - filter.size(), ' ') + "\r\n" + labels +
      row({"-5.000", "1.500", "0.062", "0.100", "10.000", "1.000", "5.000", z, "-1.000",
           "11.000"}) +
      row({"-4.980", "-2.250", "************", "0.200", "-20.500", "2.000", "6.000", z, "-2.000",
           "12.000"}) +
      row({"-4.960", "1000000.000", "-0.500", "0.300", z, "3.000", "7.000", z, "-3.000",
           "13.000"}) +
      row({"-4.940", "NaN         ", z, "0.400", z, "4.000", "8.000", z, "-4.000", "14.000"});
  std::string csv = read_file("main_V2A.csv");
  EXPECT_EQ(csv, expected);
  // The fixed widths, apart from the text above.
  EXPECT_EQ(csv.find("\r\n"), 49u);
  EXPECT_EQ(csv.find("\r\n", 51) - 51, 54u);
}

TEST(tresk2, filtering_row_is_text_line_12_of_component_1_in_80_columns) {
  scratch_dir dir;
  const std::string long_line(60, 'a');
  write_file("blank.v2a", join(file_lines({
                              {1, 1, 1, "1", {ten({"1"}), ten({"2"}), ten({"3"})}, ""},
                              {1, 1, 1, "1", {ten({"4"}), ten({"5"}), ten({"6"})}},
                              {1, 1, 1, "0.5", {ten({"7"}), ten({"8"}), ten({"9"})}},
                          })));
  write_file("LONG.v2a",
             join(file_lines({
                 {1, 1, 1, "1", {ten({"1"}), ten({"2"}), ten({"3"})},
                  long_line + std::string(20, 'b') + "cut after column 80", "Site WXYZ9"},
                 {0, 0, 0, "1", {"passed", "over", "thrice"}},
                 {0, -1, 0, "1", {"a zero", "or negative count", "passes one line"}},
             })));
  // The listed name has a capitalised extension while the file was written as LONG.v2a. The
  // expected output still shows it converted under the stem LONG.
  write_file("flist.txt", "blank.v2a\nLONG.V2A\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, banner + progress(1, "blank") + progress(2, "LONG") + "\r\nFinished ... \r\n");

  // Every component here keeps the default "Component ABCD", so all nine name columns match.
  const std::string names = "Component,ABCD,ABCD,ABCD,ABCD,ABCD,ABCD,ABCD,ABCD,ABCD\r\n";
  struct expectation {
    std::string csv;
    std::string content;
  };
  const expectation table[] = {
      {"blank_V2A.csv", "Site,QQQQ,QQQQ,QQQQ,QQQQ,QQQQ,QQQQ,QQQQ,QQQQ,QQQQ\r\n" + names +
                            "Filtering," + std::string(80, ' ') + "\r\n" + labels +
                            row({"-5.000", "1.000", "4.000", "7.000", "2.000", "5.000", "8.000",
                                 "3.000", "6.000", "9.000"})},
      // No rows: the data statement still ends one line.
      {"LONG_V2A.csv", "Site,WXYZ,WXYZ,WXYZ,WXYZ,WXYZ,WXYZ,WXYZ,WXYZ,WXYZ\r\n" + names +
                           "Filtering," + long_line + std::string(20, 'b') + "\r\n" + labels +
                           "\r\n"},
  };
  for (const expectation& e : table) {
    SCOPED_TRACE(e.csv);
    EXPECT_EQ(read_file(e.csv), e.content);
  }
}

// Reading failures: the report, the status, no CSV file, and the record file left as it was.
TEST(tresk2, a_reading_failure_is_reported_and_leaves_no_csv) {
  // A well-formed component with one value in each part, reused to fill the cases.
  const component one = {1, 1, 1, "1", {ten({"1"}), ten({"2"}), ten({"3"})}};
  // Component 2 promises 15 displacements but supplies 3, so the read hits end of file and the run
  // ends with status 12.
  std::vector<std::string> cut =
      file_lines({one, {1, 1, 15, "1", {ten({"1"}), ten({"2"}), ten({"3", "4", "5"})}}});
  // Component 3 writes "3,5" among its velocities. The comma sits at position 23 of that record,
  // so the report's caret line puts "?" after 22 blanks, and the status is 4.
  std::vector<std::string> comma = file_lines(
      {one, one,
       {4, 4, 4, "1",
        {ten({"1", "2", "3", "4"}), "     1.0     2.0     3,5     4.0", ten({"1", "2", "3", "4"})}}});

  // The two caller lines shared by every reading failure. Only the first trace line, naming the
  // reading statement, differs between cases.
  const std::string trace_tail =
      " Called from or near line 82 of _convert_\r\n Called from or near line 46 of _MAIN__\r\n";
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
       " Error occurs at or near line 24 of _esin2c_\r\n" + trace_tail},
      {"displacement part shorter than its count", false, join(cut), 12,
       "An endfile record was detected in a READ statement (unit=40).\r\n"
       " Error occurs at or near line 63 of _esin2c_\r\n" + trace_tail},
      {"invalid character in a velocity field", false, join(comma), 4,
       "Invalid decimal character , was detected (unit=40).\r\n"
       "(the relative position causing an error in a record = 23)\r\n"
       "     1.0     2.0     3,5     4.0\r\n"
       "                      ?\r\n"
       " Error occurs at or near line 62 of _esin2c_\r\n" + trace_tail},
  };
  for (const failure_case& f : table) {
    SCOPED_TRACE(f.name);
    scratch_dir dir;
    // In the missing case no record file is written, and the run is expected to leave an empty
    // a.v2a behind.
    if (!f.missing) write_file("a.v2a", f.file);
    // A CSV file from an earlier conversion. A reading failure must leave it untouched, so no
    // partial output replaces it.
    write_file("a_V2A.csv", "an older CSV file\r\n");
    write_file("flist.txt", "a.v2a\n");
    auto r = run_program(program, dir.path());
    EXPECT_EQ(r.status, f.status);
    // The progress entry is followed by a line end but no Finished line.
    EXPECT_EQ(r.out, banner + progress(1, "a") + "\r\n");
    EXPECT_EQ(r.err, f.err);
    EXPECT_EQ(read_file("a.v2a"), f.file);  // a missing one is left behind empty
    EXPECT_EQ(read_file("a_V2A.csv"), "an older CSV file\r\n");
    // No file appears beyond the three set up here.
    EXPECT_EQ(files_in(dir.path()), (std::set<std::string>{"flist.txt", "a.v2a", "a_V2A.csv"}));
  }
}

// A CSV file that cannot be written fails at the first header row, inside convert.
TEST(tresk2, a_csv_name_taken_by_a_directory_fails_at_the_first_header_row) {
  scratch_dir dir;
  const component one = {1, 1, 1, "1", {ten({"1"}), ten({"2"}), ten({"3"})}};
  write_file("a.v2a", join(file_lines({one, one, one})));
  // A directory takes the CSV's name, so unit 41 fails with status 8. The trace holds only the
  // convert and main frames, with no reading frame.
  std::filesystem::create_directory("a_V2A.csv");
  write_file("flist.txt", "a.v2a\n");

  auto r = run_program(program, dir.path());
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, banner + progress(1, "a") + "\r\n");
  EXPECT_EQ(r.err,
            "An I/O statement cannot be executed for a directory (unit=41).\r\n"
            " Error occurs at or near line 100 of _convert_\r\n"
            " Called from or near line 46 of _MAIN__\r\n");
}

}  // namespace
