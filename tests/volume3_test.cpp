// End-to-end tests of Tresk3: Volume-3 files built here, converted by the real program, checked
// byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frame/driver.h"
#include "programs/programs.h"
#include "tests/support.h"

namespace {

using test_support::file_exists;
using test_support::read_file;
using test_support::run_program;
using test_support::run_result;
using test_support::scratch_dir;
using test_support::write_file;

const std::string program = test_support::program_path("Tresk3");
// E10.3 text of zero. It is the fill value of every expected table cell, so it shows wherever no
// component has stored a value.
const std::string zero = " 0.000E+00";

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int n = 0; n < times; ++n) out += text;
  return out;
}

std::string right(const std::string& text, std::size_t width) {
  // Text that is already as wide as width, or wider, comes back whole and is never cut.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded(std::string text, std::size_t width) {
  // resize both pads with blanks and cuts. This is how the expected Filtering text is cut at 80
  // columns.
  text.resize(width, ' ');
  return text;
}

// Every spectral value in the fixtures is n x 10^shift with at most three
// significant digits in n, so its E10.3 text follows from the digits alone:
// 123 x 10^-1 is " 0.123E+02", -100 x 10^-2 is "-0.100E+01".
std::string e103(int n, int shift) {
  if (n == 0) return zero;
  std::string digits = std::to_string(std::abs(n));
  // The decimal exponent places the point before the first digit. For 1230 with shift 0 the digits
  // "1230" give exponent 4, and the trailing zero is then dropped to "123".
  int exponent = static_cast<int>(digits.size()) + shift;
  while (digits.size() > 3 && digits.back() == '0') digits.pop_back();
  // The model has no rounding, so a value needing it would give wrong expected text; failing here
  // keeps the fixtures within three digits.
  if (digits.size() > 3) ADD_FAILURE() << n << " has more than three significant digits";
  // Short digit strings are padded with zeros, so 5 becomes "500" and prints as " 0.500E+01".
  digits.resize(3, '0');
  char text[16];
  std::snprintf(text, sizeof text, "%c0.%sE%c%02d", n < 0 ? '-' : ' ', digits.c_str(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

// The input spelling of the same value, with no decimal point. in_text(101, -3) is "101E-3", which
// e103(101, -3) expects back as " 0.101E+00".
std::string in_text(int n, int shift) { return std::to_string(n) + "E" + std::to_string(shift); }

// One component section. Cell (period k, damping j), both from 1, holds the
// digits n = 100 * tag + k, scaled per table, so components are told apart.
struct section {
  // Sets the hundreds of every cell value, so that each component's numbers differ from the
  // others'.
  int tag = 1;
  // Written as integer field 41, with nper as field 42. Either may be zero, negative or above the
  // table sizes.
  int ndamp = 5;
  int nper = 10;
  std::array<std::string, 16> text;
  std::string site;  // what columns 6 to 9 of text line 2 hold
  std::string comp;  // what columns 11 to 14 of text line 13 hold
  // Input field text and the I5 text of its percentage, ndamp entries.
  std::vector<std::pair<std::string, std::string>> damping;
  // The four lines that precede the acceleration, velocity, displacement and Fourier parts. They
  // hold stray punctuation, and one is empty, so their content must be passed over unread.
  std::array<std::string, 4> separators{"Acceleration spectra (mm/s/s) follow: #1 & more", "",
                                        "-- velocity --, 3 x 2 = six?", "Fourier amplitudes ;;; !"};
};

// For example, tag 2 and period 9 give 209.
int cell(const section& s, int k) { return 100 * s.tag + k; }

section make_section(int tag, int ndamp, int nper) {
  section s;
  s.tag = tag;
  s.ndamp = ndamp;
  s.nper = nper;
  s.site = "ST" + std::to_string(tag) + "x";
  s.comp = "N" + std::to_string(tag) + "E ";
  for (int line = 1; line <= 16; ++line)
    s.text[static_cast<std::size_t>(line - 1)] = "Header line " + std::to_string(line);
  s.text[0] = "CORRECTED RESPONSE SPECTRA, component " + std::to_string(tag);
  s.text[1] = "Site " + s.site + " on the ridge";
  s.text[11] = "Band-pass " + std::to_string(tag) + " to 25 Hz";
  s.text[12] = "Component " + s.comp + "horizontal";
  for (int j = 1; j <= ndamp; ++j) {
    // Tag 1, damping 2 gives 12: input "12E-2" and I5 text "   12".
    int percent = 10 * tag + j;
    s.damping.emplace_back(in_text(percent, -2), right(std::to_string(percent), 5));
  }
  return s;
}

// Lines of `fields` texts, `per_line` to a line, each right-aligned in `width`
// columns; an empty list still takes one line.
void add_fields(std::vector<std::string>* lines, const std::vector<std::string>& fields,
                std::size_t per_line, std::size_t width, const std::string& when_empty = "") {
  // A damping line is still written when ndamp is zero or negative, and an empty line for each
  // empty spectrum group. Every part therefore occupies at least one line.
  if (fields.empty()) lines->push_back(when_empty);
  for (std::size_t n = 0; n < fields.size(); n += per_line) {
    std::string line;
    for (std::size_t m = n; m < std::min(n + per_line, fields.size()); ++m)
      line += right(fields[m], width);
    lines->push_back(line);
  }
}

std::vector<std::string> make_v3(const section& s) {
  // The 16 text lines come first. Together with the 5 integer lines and the 6 real lines they make
  // the 27 header lines the count test adds.
  std::vector<std::string> lines(s.text.begin(), s.text.end());
  std::vector<std::string> ints;
  // 44 integers at 10 per line take 5 lines. Fields 1 to 40 run from -363 to 1080 and have no
  // effect on the output.
  for (int f = 1; f <= 40; ++f) ints.push_back(std::to_string(37 * f - 400));
  ints.insert(ints.end(), {std::to_string(s.ndamp), std::to_string(s.nper), "0", "-7"});
  add_fields(&lines, ints, 10, 8);
  // Text after the 44th field on the fifth line, which a correct reader must skip.
  lines.back() += " never read: 1.5 x y";
  std::vector<std::string> reals;
  for (int f = 1; f <= 60; ++f) reals.push_back(std::to_string(f) + ".25");
  add_fields(&lines, reals, 10, 8);

  std::vector<std::string> damp;
  for (const auto& d : s.damping) damp.push_back(d.first);
  add_fields(&lines, damp, 10, 8, "no damping values here");
  std::vector<std::string> period;
  // Periods hold cell/1000, for example 0.101 for tag 1, period 1.
  for (int k = 1; k <= s.nper; ++k) period.push_back(in_text(cell(s, k), -3));
  add_fields(&lines, period, 10, 8);

  auto spectra = [&](int sign, int direction) {
    // Each damping starts its own group of lines at 8 values per line. With nper 9 a group takes 2
    // lines, so a part takes 2 * ndamp lines.
    for (int j = 1; j <= s.ndamp; ++j) {
      std::vector<std::string> values;
      for (int k = 1; k <= s.nper; ++k) values.push_back(in_text(sign * cell(s, k), direction * j));
      add_fields(&lines, values, 8, 10);
    }
  };
  lines.push_back(s.separators[0]);
  // Accelerations are n x 10^j, velocities are -n x 10^j and displacements are n x 10^-j, for
  // damping column j. Columns can therefore be told apart in the output.
  spectra(1, 1);
  lines.push_back(s.separators[1]);
  spectra(-1, 1);
  lines.push_back(s.separators[2]);
  spectra(1, -1);
  lines.push_back(s.separators[3]);
  std::vector<std::string> fourier;
  // The Fourier spectrum is a single group of n x 10^-5, one value per period.
  for (int k = 1; k <= s.nper; ++k) fourier.push_back(in_text(cell(s, k), -5));
  add_fields(&lines, fourier, 8, 10);
  return lines;
}

std::string join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  // Every line gets its ending, the last one included.
  for (const auto& line : lines) out += line + end;
  return out;
}

std::string make_file(const std::vector<section>& sections, const std::string& end = "\r\n") {
  std::string out;
  for (const auto& s : sections) out += join(make_v3(s), end);
  return out;
}

// What the program's tables should show: the texts of the last value stored in
// each cell, over all components read so far in the run.
struct tables {
  // Sized like the program's tables: 5 damping columns and 100 period rows.
  std::array<std::string, 5> percent;
  std::array<std::string, 100> period, fsp;
  std::array<std::array<std::string, 100>, 5> sacc, svel, sdsp;

  tables() {
    percent.fill("    0");
    period.fill(zero);
    fsp.fill(zero);
    for (auto* t : {&sacc, &svel, &sdsp})
      for (auto& column : *t) column.fill(zero);
  }

  void take(const section& s) {
    // Only the cells a component has are overwritten, and counts above 5 or 100 are clipped. Every
    // other cell keeps its earlier text, which is how values carry over from earlier components.
    for (int m = 0; m < std::min(s.ndamp, 5); ++m)
      percent[static_cast<std::size_t>(m)] = s.damping[static_cast<std::size_t>(m)].second;
    for (int k = 1; k <= std::min(s.nper, 100); ++k) {
      auto row = static_cast<std::size_t>(k - 1);
      int n = cell(s, k);
      period[row] = e103(n, -3);
      fsp[row] = e103(n, -5);
      for (int j = 1; j <= std::min(s.ndamp, 5); ++j) {
        auto column = static_cast<std::size_t>(j - 1);
        // Tag 1, row 1 and column 2 hold 0.101E+05, -0.101E+05 and 0.101E+00 in the three tables.
        sacc[column][row] = e103(n, j);
        svel[column][row] = e103(-n, j);
        sdsp[column][row] = e103(n, -j);
      }
    }
  }
};

// 191 characters long. The count test checks that length directly.
const std::string units_line = "Period," + repeat("Acceleration,", 5) + repeat("Velocity,", 5) +
                               repeat("Displacement,", 5) + "FourierSp";
const std::string measures_line =
    "s," + repeat("mm/s/s,", 5) + repeat("mm/s,", 5) + repeat("mm,", 5) + "mm/s";

std::string block(const section& s, const tables& t) {
  std::string damping;
  for (const auto& p : t.percent) damping += "," + p;
  std::vector<std::string> lines{"Site," + s.site,
                                 "Component," + s.comp,
                                 "Filtering," + padded(s.text[11], 80),
                                 "Damping %" + repeat(damping, 3) + ",na",
                                 units_line,
                                 measures_line};
  // Each row has period, 5 accelerations, 5 velocities, 5 displacements and Fourier. That is 17
  // ten-character fields and 16 commas, 186 characters.
  for (std::size_t k = 0; k < 100; ++k) {
    std::string row = t.period[k];
    for (const auto* table : {&t.sacc, &t.svel, &t.sdsp})
      for (const auto& column : *table) row += "," + column[k];
    lines.push_back(row + "," + t.fsp[k]);
  }
  return join(lines);
}

std::string expected_csv(const std::vector<section>& sections, tables* t) {
  std::string out;
  for (const auto& s : sections) {
    // The same tables take each section before its block is written. Passing one tables object
    // across files models carry-over between files as well.
    t->take(s);
    out += block(s, *t);
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on CRLF only. A trailing CRLF adds no empty line, and a last piece without one is kept.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Names the first line where two texts part, so a mismatch in 318 lines reads quickly.
void expect_same_text(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  // The first offset where the texts differ, counted in expected, or the shorter text's length
  // when one is a prefix of the other.
  auto at = static_cast<std::size_t>(
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
      expected.begin());
  // Searching back from the character before the mismatch means a mismatch on a line's first
  // character still names that line.
  std::size_t line_start = expected.rfind('\n', at == 0 ? 0 : at - 1);
  line_start = line_start == std::string::npos || at == 0 ? 0 : line_start + 1;
  auto line_number =
      std::count(expected.begin(), expected.begin() + static_cast<long>(line_start), '\n') + 1;
  // The actual text may end before line_start; it then shows as a marker instead of throwing.
  auto line_at = [line_start](const std::string& text) {
    if (line_start >= text.size()) return std::string("<end of text>");
    return text.substr(line_start, text.find('\n', line_start) - line_start);
  };
  ADD_FAILURE() << "texts differ in line " << line_number << " (sizes " << actual.size() << " and "
                << expected.size() << ")\n  expected: [" << line_at(expected) << "]\n  actual:   ["
                << line_at(actual) << "]";
}

const std::string banner =
    " \r\n-------------------------------\r\nCreate CSV-format data file ...\r\nResponse "
    "spectra\r\n-------------------------------\r\n \r\nTresk3\r\nOrlenstad\r\n09 August 2013\r\n "
    "\r\nProcesses files from the current directory ... \r\n ";

std::string progress(int count, const std::string& stem) {
  // For example, 1 and "quake" give CRLF, "1", two blanks and "quake" padded to 30 columns.
  return "\r\n" + std::to_string(count) + "  " + padded(stem, 30);
}

std::string traceback(int statement) {
  // Only the reading statement in _esin3a_ varies between failures; the two caller lines are
  // fixed.
  return " Error occurs at or near line " + std::to_string(statement) +
         " of _esin3a_\r\n Called from or near line 78 of _convert_\r\n Called from or near line "
         "44 of _MAIN__\r\n";
}

const std::string end_of_file = "An endfile record was detected in a READ statement (unit=30).";

struct volume3 : ::testing::Test {
  scratch_dir dir;
  run_result run() { return run_program(program, dir.path()); }
};

TEST_F(volume3, a_file_of_three_components_becomes_three_blocks) {
  section first = make_section(1, 5, 91);
  // "-0.025" must print as -3 and "0.005" as 1, with halves rounded away from zero. ".1" gives 10.
  first.damping = {{"0.05", "    5"},
                   {"0.005", "    1"},
                   {"-0.025", "   -3"},
                   {"0.02", "    2"},
                   {".1", "   10"}};
  section second = make_section(2, 3, 9);  // fewer periods and dampings than the first
  // 0.001 and "0." both give 0. The first component's fourth and fifth percentages, 2 and 10, show
  // through in the second block.
  second.damping = {{"0.2", "   20"}, {"0.001", "    0"}, {"0.", "    0"}};
  // With no dampings, this component's own values are only its periods and Fourier values.
  section third = make_section(3, 0, 8);
  third.text[1] = "Sit";  // site and component lie past these short lines
  third.site = "    ";
  third.text[12] = "Component";
  third.comp = "    ";
  // 92 characters, of which the Filtering row keeps the first 80.
  third.text[11] = std::string(70, '=') + "0123456789" + "cut off here";
  write_file("flist.txt", "quake.v3a\r\n");
  // A fourth section and trailing text follow, and neither is read.
  write_file("quake.v3a", make_file({first, second, third}) + join(make_v3(make_section(4, 1, 1))) +
                              "trailing text\r\n");

  run_result r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, banner + progress(1, "quake") + "\r\nFinished ... \r\n");

  std::string csv = read_file("quake_V3A.csv");
  tables t;
  expect_same_text(csv, expected_csv({first, second, third}, &t));

  // Hand-written anchors for what the model above derives.
  std::vector<std::string> lines = lines_of(csv);
  // Three blocks of 106 lines each.
  ASSERT_EQ(lines.size(), 318u);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], "Site,ST1x");
  EXPECT_EQ(lines[1], "Component,N1E ");
  EXPECT_EQ(lines[2], "Filtering,Band-pass 1 to 25 Hz" + std::string(60, ' '));
  EXPECT_EQ(lines[3],
            "Damping %,    5,    1,   -3,    2,   10,    5,    1,   -3,    2,   10,    5,    1,   "
            "-3,    2,   10,na");
  // Row 1 of the first block holds cell 101. Period 101E-3 gives 0.101E+00, acceleration 101 x 10
  // gives 0.101E+04, and Fourier 101E-5 gives 0.101E-02.
  EXPECT_EQ(lines[6],
            " 0.101E+00, 0.101E+04, 0.101E+05, 0.101E+06, 0.101E+07, 0.101E+08,-0.101E+04,"
            "-0.101E+05,-0.101E+06,-0.101E+07,-0.101E+08, 0.101E+02, 0.101E+01, 0.101E+00,"
            " 0.101E-01, 0.101E-02, 0.101E-02");
  // Row 91, the first component's last period, is cell 191.
  EXPECT_EQ(lines[96],
            " 0.191E+00, 0.191E+04, 0.191E+05, 0.191E+06, 0.191E+07, 0.191E+08,"
            "-0.191E+04,-0.191E+05,-0.191E+06,-0.191E+07,-0.191E+08, 0.191E+02,"
            " 0.191E+01, 0.191E+00, 0.191E-01, 0.191E-02, 0.191E-02");
  for (std::size_t row = 97; row < 106; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(lines[row], zero + repeat("," + zero, 16));  // beyond the first component's 91
  }
  // The second component's 20, 0 and 0 are followed by the first component's 2 and 10.
  EXPECT_EQ(lines[106 + 3],
            "Damping %,   20,    0,    0,    2,   10,   20,    0,    0,    2,   10,   20,    0,   "
            " 0,    2,   10,na");
  // Row 10 of the second block: nothing of its own, all of the first component's row 10.
  EXPECT_EQ(lines[106 + 15],
            " 0.110E+00, 0.110E+04, 0.110E+05, 0.110E+06, 0.110E+07, 0.110E+08,"
            "-0.110E+04,-0.110E+05,-0.110E+06,-0.110E+07,-0.110E+08, 0.110E+02,"
            " 0.110E+01, 0.110E+00, 0.110E-01, 0.110E-02, 0.110E-02");
  // Row 1 of the third block: its own period and Fourier value, the second's three
  // dampings, the first's last two.
  EXPECT_EQ(lines[212 + 6],
            " 0.301E+00, 0.201E+04, 0.201E+05, 0.201E+06, 0.101E+07, 0.101E+08,"
            "-0.201E+04,-0.201E+05,-0.201E+06,-0.101E+07,-0.101E+08, 0.201E+02,"
            " 0.201E+01, 0.201E+00, 0.101E-01, 0.101E-02, 0.301E-02");
  EXPECT_EQ(lines[212], "Site,    ");
  EXPECT_EQ(lines[213], "Component,    ");
  EXPECT_EQ(lines[214], "Filtering," + std::string(70, '=') + "0123456789");
  for (std::size_t b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    std::size_t top = 106 * b;
    EXPECT_EQ(lines[top + 2].size(), 90u);
    EXPECT_EQ(lines[top + 3].size(), 102u);
    EXPECT_EQ(lines[top + 4], units_line);
    EXPECT_EQ(lines[top + 4].size(), 191u);
    EXPECT_EQ(lines[top + 5], measures_line);
    EXPECT_EQ(lines[top + 5].size(), 81u);
    // ASSERT stops at the first row of a wrong width, so one bad block cannot flood the log.
    for (std::size_t row = 6; row < 106; ++row) ASSERT_EQ(lines[top + row].size(), 186u) << row;
  }
}

TEST_F(volume3, damping_percentages_are_rounded_halves_away_and_overflow_i5) {
  // Input field, I5 text; five per component.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"0.05", "    5"},   {"0.005", "    1"},  {"-0.025", "   -3"}, {"0.", "    0"},
      {"0.125", "   13"},  {"-0.125", "  -13"}, {"-0.005", "   -1"}, {"0.0049", "    0"},
      {"1.5", "  150"},    {"999.99", "99999"}, {"1000.", "*****"},  {"-100.", "*****"},
      {"-99.99", "-9999"}, {"3.E7", "*****"},   {"-3.E7", "*****"}};
  std::vector<section> sections;
  for (int c = 0; c < 3; ++c) {
    section s = make_section(c + 1, 5, 8);
    s.damping.assign(cases.begin() + 5 * c, cases.begin() + 5 * c + 5);
    sections.push_back(s);
  }
  write_file("flist.txt", "damping.v3a\r\n");
  write_file("damping.v3a", make_file(sections));

  run_result r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = lines_of(read_file("damping_V3A.csv"));
  ASSERT_EQ(lines.size(), 318u);
  for (std::size_t c = 0; c < 3; ++c) {
    std::string five;
    for (std::size_t m = 0; m < 5; ++m) five += "," + cases[5 * c + m].second;
    for (std::size_t m = 0; m < 5; ++m) {
      SCOPED_TRACE("damping " + cases[5 * c + m].first);
      // "Damping %" takes 9 characters, and each entry is a comma plus 5 columns.
      EXPECT_EQ(lines[106 * c + 3].substr(9 + 6 * m, 6), "," + cases[5 * c + m].second);
    }
    EXPECT_EQ(lines[106 * c + 3], "Damping %" + repeat(five, 3) + ",na");
  }
}

TEST_F(volume3, the_counts_decide_the_lines_each_component_takes) {
  struct count_case {
    int ndamp;
    int nper;
    std::size_t lines;  // 27 header lines, damping and period lines, 4 separators, spectra
  };
  const count_case cases[] = {
      {5, 8, 27 + 1 + 1 + 4 + 15 + 1},       {5, 9, 27 + 1 + 1 + 4 + 30 + 2},
      {5, 91, 27 + 1 + 10 + 4 + 180 + 12},   {5, 100, 27 + 1 + 10 + 4 + 195 + 13},
      {0, 8, 27 + 1 + 1 + 4 + 0 + 1},        {3, 9, 27 + 1 + 1 + 4 + 18 + 2},
      {10, 10, 27 + 1 + 1 + 4 + 60 + 2},     {3, 120, 27 + 1 + 12 + 4 + 135 + 15},
      {12, 120, 27 + 2 + 12 + 4 + 540 + 15}, {2, 0, 27 + 1 + 1 + 4 + 6 + 1},
      {-1, 8, 27 + 1 + 1 + 4 + 0 + 1}};
  for (const count_case& c : cases) {
    SCOPED_TRACE("ndamp " + std::to_string(c.ndamp) + ", nper " + std::to_string(c.nper));
    scratch_dir here;
    // The first component of the run, then two that only read well when the
    // first took exactly its lines.
    std::vector<section> sections{make_section(1, c.ndamp, c.nper), make_section(2, 5, 10),
                                  make_section(3, 2, 4)};
    // Checks the fixture against the count formula before the program reads it.
    ASSERT_EQ(make_v3(sections[0]).size(), c.lines);
    write_file("flist.txt", "counts.v3a\r\n");
    write_file("counts.v3a", make_file(sections));

    run_result r = run_program(program, here.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    tables t;
    // Each section is read into the tables, even when its counts exceed the table sizes.
    expect_same_text(read_file("counts_V3A.csv"), expected_csv(sections, &t));
  }
}

TEST_F(volume3, a_second_file_shows_the_first_files_values_where_its_counts_stop) {
  std::vector<section> first{make_section(1, 5, 30), make_section(2, 4, 20),
                             make_section(3, 5, 25)};
  std::vector<section> second{make_section(4, 2, 12), make_section(5, 1, 16),
                              make_section(6, 2, 10)};
  // notes.txt is listed but never written. The expected output gives it no progress entry, and
  // "two" is still numbered 2.
  write_file("flist.txt", "one.v3a\r\nnotes.txt\r\ntwo.v3a\r\n");
  write_file("one.v3a", make_file(first));
  // Bare line feeds and a fourth section, which is never read.
  write_file("two.v3a", make_file(second, "\n") + join(make_v3(make_section(7, 5, 50)), "\n"));

  run_result r = run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, banner + progress(1, "one") + progress(2, "two") + "\r\nFinished ... \r\n");
  // One tables object spans both files, so the second file's expected blocks show the first file's
  // values.
  tables t;
  expect_same_text(read_file("one_V3A.csv"), expected_csv(first, &t));
  expect_same_text(read_file("two_V3A.csv"), expected_csv(second, &t));
  // Anchor: row 22 of the second file's first block comes from the first file's third component.
  EXPECT_EQ(lines_of(read_file("two_V3A.csv")).at(6 + 21).substr(0, 21), " 0.322E+00, 0.322E+04");
}

// In one process, a run that follows another starts from zeros: nothing the
// first run read shows through in the second's file.
TEST_F(volume3, a_new_run_in_the_same_process_starts_from_zeros) {
  std::vector<section> first{make_section(1, 5, 30), make_section(2, 4, 20),
                             make_section(3, 5, 25)};
  std::vector<section> second{make_section(4, 2, 12), make_section(5, 1, 16),
                              make_section(6, 2, 10)};
  write_file("one.v3a", make_file(first));
  write_file("two.v3a", make_file(second));
  write_file("flist.txt", "one.v3a\n");
  {
    // Runs the program in this process through frame::run. The block ends the first recorder
    // before the second run starts.
    test_support::recorder rec;
    ASSERT_EQ(frame::run(programs::tresk3(), rec.ctx()), 0) << rec.err();
  }
  write_file("flist.txt", "two.v3a\n");
  test_support::recorder rec;
  ASSERT_EQ(frame::run(programs::tresk3(), rec.ctx()), 0) << rec.err();
  // Fresh tables: nothing carries over from the first run.
  tables fresh;
  expect_same_text(read_file("two_V3A.csv"), expected_csv(second, &fresh));
}

TEST_F(volume3, a_failure_in_the_second_component_leaves_the_first_block) {
  // The second component's lines: text 0-15, integers 16-20, reals 21-26,
  // damping 27, periods 28, separator 29, accelerations 30-33, separator 34,
  // velocities 35-38, separator 39, displacements 40-43, separator 44, Fourier 45-46.
  struct failure_case {
    const char* what;
    std::size_t line;
    const char* text;  // replaces the line; none: the file ends before it
    int statement;
    int status;
    std::string message;
    char offending;  // the character the report marks, if any
  };
  const std::string invalid = "Invalid decimal character ";
  const failure_case cases[] = {
      {"file ends in the text header", 10, nullptr, 18, 12, end_of_file, 0},
      {"letter in the integer header", 18, "       1       2      3x", 20, 4,
       invalid + "x was detected (unit=30).", 'x'},
      {"stray sign in the real header", 22, "     1.5    2.5#", 27, 4,
       invalid + "# was detected (unit=30).", '#'},
      {"damping beyond single precision", 27, "    0.01  1.0E99", 35, 8,
       "Real number (  1.0e99)is out of range (unit=30).", 0},
      {"letter in a period", 28, "  201E-3  p02E-3", 36, 4, invalid + "p was detected (unit=30).",
       'p'},
      {"file ends in the acceleration spectra", 33, nullptr, 41, 12, end_of_file, 0},
      {"letter in the velocity spectra", 37, "    -201E1    -2o2E1", 46, 4,
       invalid + "o was detected (unit=30).", 'o'},
      {"letter in the displacement spectra", 42, "    201E-2    2k2E-2", 51, 4,
       invalid + "k was detected (unit=30).", 'k'},
      {"file ends before the last separator", 44, nullptr, 54, 12, end_of_file, 0},
      {"letter in the Fourier spectrum", 46, "    209E-5    2l0E-5", 55, 4,
       invalid + "l was detected (unit=30).", 'l'},
  };
  section good = make_section(1, 5, 30);
  section bad = make_section(2, 2, 10);
  std::vector<std::string> bad_lines = make_v3(bad);
  // 27 header lines, 1 damping, 1 period, 4 separators, 12 spectrum lines (two groups of 2 per
  // part) and 2 Fourier lines.
  ASSERT_EQ(bad_lines.size(), 47u);
  tables t;
  // The good component's block alone is everything the failed file may leave in its CSV.
  const std::string one_block = expected_csv({good}, &t);

  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir here;
    std::vector<std::string> lines = bad_lines;
    if (c.text == nullptr)
      lines.resize(c.line);
    else
      lines[c.line] = c.text;
    write_file("flist.txt", "bad.v3a\r\nlater.v3a\r\n");
    write_file("bad.v3a", join(make_v3(good)) + join(lines));
    write_file("later.v3a", make_file({good, good, good}));

    run_result r = run_program(program, here.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, banner + progress(1, "bad") + "\r\n");
    std::string report = c.message + "\r\n";
    if (c.offending != 0) {
      std::string record = c.text;
      std::string heading = "(the relative position causing an error in a record = ";
      std::size_t at = report.size();
      ASSERT_EQ(r.err.compare(at, heading.size(), heading), 0) << r.err;
      report += r.err.substr(at, r.err.find("\r\n", at) + 2 - at);  // its numbering is the frame's
      // The caret line puts "?" under the offending character. For "       1       2      3x",
      // that is 23 blanks.
      report += record + "\r\n" + std::string(record.find(c.offending), ' ') + "?\r\n";
    }
    EXPECT_EQ(r.err, report + traceback(c.statement));
    std::string csv = read_file("bad_V3A.csv");
    EXPECT_EQ(lines_of(csv).size(), 106u);
    expect_same_text(csv, one_block);
    // The failure ends the run, so the later file in the list is never converted.
    EXPECT_FALSE(file_exists("later_V3A.csv"));
  }
}

TEST_F(volume3, a_record_file_that_cannot_be_read_leaves_an_empty_csv_file) {
  struct unreadable_case {
    const char* what;
    bool directory;
    int status;
    std::string message;
  };
  const unreadable_case cases[] = {
      {"missing", false, 12, end_of_file},
      {"a directory", true, 8, "An I/O statement cannot be executed for a directory (unit=30)."},
  };
  for (const unreadable_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir here;
    // A directory under the record file's name fails with status 8 instead of the missing file's
    // end-of-file status 12.
    if (c.directory) {
      ASSERT_EQ(mkdir("gone.v3a", 0755), 0);
    }
    write_file("flist.txt", "gone.v3a\r\n");
    write_file("gone_V3A.csv", "an older conversion\r\n");  // replaced whole, even by nothing

    run_result r = run_program(program, here.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, banner + progress(1, "gone") + "\r\n");
    // Both cases fail at the first text read.
    EXPECT_EQ(r.err, c.message + "\r\n" + traceback(18));
    ASSERT_TRUE(file_exists("gone_V3A.csv"));
    EXPECT_EQ(read_file("gone_V3A.csv"), "");
    ASSERT_TRUE(file_exists("gone.v3a"));
    if (!c.directory) {
      // A missing record file is left behind as an empty file.
      EXPECT_EQ(read_file("gone.v3a"), "");
    }
  }
}

TEST_F(volume3, a_csv_name_that_is_a_directory_fails_at_the_first_write) {
  // A directory takes the CSV's name. The failure comes at the first write, after the three
  // components are read.
  ASSERT_EQ(mkdir("quake_V3A.csv", 0755), 0);
  write_file("flist.txt", "quake.v3a\r\n");
  write_file("quake.v3a",
             make_file({make_section(1, 5, 8), make_section(2, 5, 8), make_section(3, 5, 8)}));

  run_result r = run();
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.out, banner + progress(1, "quake") + "\r\n");
  // Unit 40 is the CSV here, and the trace has no _esin3a_ frame, only convert and main.
  EXPECT_EQ(r.err,
            "An I/O statement cannot be executed for a directory (unit=40).\r\n Error occurs at or "
            "near line 81 of _convert_\r\n Called from or near line 44 of _MAIN__\r\n");
}

}  // namespace
