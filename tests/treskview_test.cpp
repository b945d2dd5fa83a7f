// End to end: Treskview on a folder of generated records, failing and missing ones among them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/picture_check.h"
#include "tests/record_text.h"
#include "tests/support.h"

namespace {

using record_text::files_in;
using test_support::file_exists;
using test_support::program_path;
using test_support::read_file;
using test_support::run_program;
using test_support::run_result;
using test_support::scratch_dir;
using test_support::write_file;

void generate(const std::string& kind, int samples, const std::string& path, int seed) {
  const std::string command = "'" + program_path("generate_records") + "' " + kind + " " +
                              std::to_string(samples) + " " + path + " --seed " +
                              std::to_string(seed) + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(text.substr(at, end - at));
  return out;
}

// The report of a converter for the same file, up to its reader's line: what Treskview's report
// must begin with.
std::string converter_report_head(const std::string& program, const std::string& file,
                                  const std::string& bytes) {
  scratch_dir alone;
  write_file(file, bytes);
  write_file("flist.txt", file + "\r\n");
  const run_result r = run_program(program_path(program), alone.path());
  const std::size_t called = r.err.find(" Called from");
  return r.err.substr(0, called);
}

// The page's card of a file: from its heading to the next card.
std::string row_of(const std::string& page, const std::string& file) {
  const std::size_t at = page.find("</span> " + file + "</h3>");
  if (at == std::string::npos) return {};
  return page.substr(at, page.find("<div class=\"card", at) - at);
}

// The cells of Treskview.csv's rows, the header row first; quoted cells as RFC 4180 has them.
std::vector<std::vector<std::string>> csv_cells(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(text)) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const char ch = line[k];
      if (quoted && ch == '"' && k + 1 < line.size() && line[k + 1] == '"') {
        cells.back() += '"';
        ++k;
      } else if (ch == '"') {
        quoted = !quoted;
      } else if (ch == ',' && !quoted) {
        cells.emplace_back();
      } else {
        cells.back() += ch;
      }
    }
    rows.push_back(cells);
  }
  return rows;
}

// The index of a column of Treskview.csv by its name in the header row.
std::size_t column_of(const std::vector<std::string>& header, const std::string& name) {
  return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

TEST(treskview, a_folder_with_failing_and_missing_files) {
  scratch_dir dir;
  generate("v1a", 3000, "alpha.v1a", 2);
  generate("v2a", 3000, "alpha.v2a", 2);
  generate("v3a", 3000, "alpha.v3a", 2);
  generate("v1a", 2000, "Upper.v1a", 5);
  generate("v2a", 2000, "short.v2a", 3);
  generate("v1a", 2000, "badchar.v1a", 4);
  // A record cut short in its data, and one with a letter in a data field.
  std::string cut = read_file("short.v2a");
  cut.resize(cut.size() / 2);
  write_file("short.v2a", cut);
  std::string bad = read_file("badchar.v1a");
  std::vector<std::string> bad_lines = lines_of(bad);
  bad_lines[30][13] = 'x';
  bad.clear();
  for (const std::string& l : bad_lines) bad += l + "\r\n";
  write_file("badchar.v1a", bad);
  ASSERT_EQ(mkdir("folder.v3a", 0755), 0);
  // A picture that cannot be written: its name is taken by a directory.
  generate("v3a", 2000, "blocked.v3a", 6);
  ASSERT_EQ(mkdir("blocked_V3A.svg", 0755), 0);

  const std::string list =
      "alpha.v1a\r\nshort.v2a\r\nnotes.txt\r\nmissing.v1a\r\nalpha.v2a\r\nfolder.v3a\r\n"
      "UPPER.V1A\r\nbadchar.v1a\r\nblocked.v3a\r\nalpha.v3a\r\nmixed.V1a\r\n";
  write_file("flist.txt", list);
  std::map<std::string, std::string> before;
  for (const std::string& f : files_in(dir.path())) before[f] = read_file(f);

  const run_result r = run_program(program_path("Treskview"), dir.path());
  // The worst of a warning (4), errors (8) and a short file (12).
  EXPECT_EQ(r.status, 12) << r.err;

  // Nothing read is changed or created; the pictures of the readable files and the page are
  // all that is new. Names are matched without regard to case: UPPER.V1A reads Upper.v1a.
  std::set<std::string> expected;
  for (const auto& entry : before) expected.insert(entry.first);
  for (const char* made : {"alpha_V1A.svg", "alpha_V2A.svg", "alpha_V2A_psa.svg",
                           "alpha_V2A_fas.svg", "alpha_V3A.svg", "alpha_V3A_log.svg",
                           "UPPER_V1A.svg", "Treskview.html", "Treskview.csv",
                           "Treskview_spectra.csv", "Treskview_fourier.csv"})
    expected.insert(made);
  std::set<std::string> after = files_in(dir.path());
  after.erase(".stdout");
  after.erase(".stderr");
  EXPECT_EQ(after, expected);
  for (const auto& entry : before) {
    if (entry.first == "blocked_V3A.svg" || entry.first == "folder.v3a") continue;
    EXPECT_EQ(read_file(entry.first), entry.second) << entry.first;
  }

  // The console: a progress line per listed record, in list order, then the closing line.
  const std::string out = r.out;
  std::size_t at = 0;
  int n = 0;
  for (const char* name : {"alpha.v1a", "short.v2a", "missing.v1a", "alpha.v2a", "folder.v3a",
                           "UPPER.v1a", "badchar.v1a", "blocked.v3a", "alpha.v3a"}) {
    at = out.find("\r\n" + std::to_string(++n) + "  " + name + "\r\n", at);
    EXPECT_NE(at, std::string::npos) << name << "\n" << out;
  }
  EXPECT_NE(out.find("\r\nFinished ... \r\n"), std::string::npos);

  // Each failure's report: the converters' own for what their readers meet, in list order, and
  // the same text in the file's row of the page.
  const std::string page = read_file("Treskview.html");
  struct failing {
    std::string file;
    std::string report_head;
  };
  const failing failures[] = {
      {"short.v2a", converter_report_head("Tresk2", "short.v2a", cut)},
      {"missing.v1a",
       "The value of the STATUS specifier in an OPEN statement does not match the file status "
       "(unit=40).\r\n Error occurs at or near line 79 of _view_\r\n"},
      {"folder.v3a", "An I/O statement cannot be executed for a directory (unit=30).\r\n"},
      {"badchar.v1a", converter_report_head("Tresk1", "badchar.v1a", bad)},
      {"blocked.v3a", ""},
  };
  std::size_t from = 0;
  for (const failing& f : failures) {
    SCOPED_TRACE(f.file);
    if (!f.report_head.empty()) {
      ASSERT_GT(f.report_head.size(), 20u);
      const std::size_t found = r.err.find(f.report_head, from);
      EXPECT_NE(found, std::string::npos) << r.err;
      if (found != std::string::npos) from = found;
    }
    const std::string row = row_of(page, f.file);
    EXPECT_NE(row.find("<pre class=\"report\">"), std::string::npos) << row;
    // The problem in plain words, naming the file, and the status.
    EXPECT_NE(row.find("<strong>status "), std::string::npos) << row;
    EXPECT_NE(row.find("line 46 of _MAIN__"), std::string::npos) << row;
    EXPECT_EQ(row.find("<img"), std::string::npos);
  }
  EXPECT_NE(row_of(page, "blocked.v3a").find("(unit=41)"), std::string::npos);
  EXPECT_NE(row_of(page, "blocked.v3a")
                .find("blocked_V3A.svg: the name is that of a folder, so the picture cannot be "
                      "written there"),
            std::string::npos);
  EXPECT_NE(row_of(page, "missing.v1a")
                .find("missing.v1a: the file is listed in flist.txt but is not in the folder"),
            std::string::npos);

  // Treskview.csv: a row per component of the readable files, one per failed file, list order.
  const std::vector<std::vector<std::string>> csv = csv_cells(read_file("Treskview.csv"));
  ASSERT_EQ(csv.size(), 1u + 4 * 3 + 5);
  const std::string order[] = {"alpha.v1a", "short.v2a", "missing.v1a", "alpha.v2a", "folder.v3a",
                               "UPPER.v1a", "badchar.v1a", "blocked.v3a", "alpha.v3a"};
  std::size_t k = 1;
  for (const std::string& name : order) {
    const bool failed = name == "short.v2a" || name == "missing.v1a" || name == "folder.v3a" ||
                        name == "badchar.v1a" || name == "blocked.v3a";
    for (int c = 0; c < (failed ? 1 : 3); ++c, ++k) {
      ASSERT_EQ(csv[k].size(), csv[0].size()) << k;
      EXPECT_EQ(csv[k][0], name);
      EXPECT_EQ(csv[k][4] != "0", failed) << name;
      if (failed) {
        EXPECT_EQ(csv[k][5].find(name == "blocked.v3a" ? "blocked_V3A.svg: " : name + ": "), 0u);
      }
    }
  }

  // The page: well-formed, a card for every listed record in list order, pictures for the rest.
  std::string why;
  EXPECT_TRUE(picture_check::well_formed_xml("Treskview.html", &why)) << why;
  EXPECT_TRUE(picture_check::well_formed_html("Treskview.html", &why)) << why;
  std::size_t previous = 0;
  for (const char* name : {"alpha.v1a", "short.v2a", "missing.v1a", "alpha.v2a", "folder.v3a",
                           "UPPER.v1a", "badchar.v1a", "blocked.v3a", "alpha.v3a"}) {
    const std::size_t p = page.find("</span> " + std::string(name) + "</h3>");
    EXPECT_NE(p, std::string::npos) << name;
    EXPECT_GT(p, previous) << name;
    previous = p;
  }
  EXPECT_EQ(page.find("mixed"), std::string::npos);
  for (const char* picture : {"alpha_V1A.svg", "alpha_V2A.svg", "alpha_V3A.svg", "UPPER_V1A.svg"})
    EXPECT_NE(page.find("<img src=\"" + std::string(picture) + "\""), std::string::npos);
  EXPECT_NE(page.find("<a href=\"alpha_V3A_log.svg\">"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"alpha_V2A_psa.svg\">computed PSA</a> \xC2\xB7 <a "
                      "href=\"alpha_V2A_fas.svg\">Fourier spectra</a>"),
            std::string::npos);

  // Every picture is well-formed and renders 800 px wide and at most 1100 px tall (a page 16 cm
  // by 22 cm), at the size the page gives it, with something drawn.
  for (const char* name : {"alpha_V1A.svg", "alpha_V2A.svg", "alpha_V2A_psa.svg",
                           "alpha_V2A_fas.svg", "alpha_V3A.svg", "alpha_V3A_log.svg",
                           "UPPER_V1A.svg"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(picture_check::well_formed_xml(name, &why)) << why;
    picture_check::image img;
    ASSERT_TRUE(picture_check::render(name, std::string(name) + ".png", &img, &why)) << why;
    EXPECT_EQ(img.width, 800);
    EXPECT_GT(img.height, 500);
    EXPECT_LE(img.height, 1100);
    const std::size_t shown = page.find("<img src=\"" + std::string(name) + "\"");
    if (shown != std::string::npos) {
      const std::string tag = page.substr(shown, page.find("/>", shown) - shown);
      EXPECT_NE(tag.find(" width=\"800\" height=\"" + std::to_string(img.height) + "\""),
                std::string::npos)
          << tag;
    }
    EXPECT_GT(picture_check::inked_share(img), 0.03);
    std::remove((std::string(name) + ".png").c_str());
  }
}

// The summary's peaks are those of the values the converters write: the same readers, the same
// numbers. PGA and its time, PGV and PGD of each component, from Treskview.csv.
TEST(treskview, peaks_are_those_of_the_converters_csv) {
  scratch_dir dir;
  generate("v1a", 2500, "q.v1a", 9);
  generate("v2a", 2500, "q.v2a", 9);
  write_file("flist.txt", "q.v1a\r\nq.v2a\r\n");
  ASSERT_EQ(run_program(program_path("Treskview"), dir.path()).status, 0);
  ASSERT_EQ(run_program(program_path("Tresk1"), dir.path()).status, 0);
  ASSERT_EQ(run_program(program_path("Tresk2"), dir.path()).status, 0);
  const std::vector<std::vector<std::string>> summary = csv_cells(read_file("Treskview.csv"));
  ASSERT_EQ(summary.size(), 7u);
  auto column = [&](const std::string& name) { return column_of(summary[0], name); };
  for (const char* kind : {"v1a", "v2a"}) {
    SCOPED_TRACE(kind);
    const bool v2 = kind[1] == '2';
    const std::vector<std::string> rows = lines_of(read_file(std::string("q_") + (v2 ? "V2A" : "V1A") + ".csv"));
    ASSERT_GT(rows.size(), 5u);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::vector<std::string>& cells = summary[(v2 ? 4 : 1) + i];
      // Component i's acceleration, velocity and displacement sit in CSV columns 1 + q * 3 + i.
      const char* names[] = {"PGA_mm_s2", "PGV_mm_s", "PGD_mm"};
      for (std::size_t q = 0; q < (v2 ? 3u : 1u); ++q) {
        double peak = 0.0, when = 0.0;
        for (std::size_t k = 5; k < rows.size(); ++k) {
          std::istringstream fields(rows[k]);
          std::string t, v;
          std::getline(fields, t, ',');
          for (std::size_t skip = 0; skip <= q * 3 + i; ++skip) std::getline(fields, v, ',');
          if (std::fabs(std::stod(v)) > std::fabs(peak)) {
            peak = std::stod(v);
            when = std::stod(t);
          }
        }
        const double shown = std::stod(cells[column(names[q])]);
        EXPECT_NEAR(shown, std::fabs(peak), 1e-5 * std::fabs(peak) + 0.0005) << names[q];
        if (q == 0) {
          EXPECT_NEAR(std::stod(cells[column("PGA_time_s")]), when, 0.0005);
          EXPECT_NEAR(std::stod(cells[column("PGA_g")]), std::fabs(peak) / 9806.65,
                      1e-5 * std::fabs(peak) / 9806.65);
        }
      }
      if (!v2) {
        EXPECT_EQ(cells[column("PGV_mm_s")], "");
      }
    }
  }
}

// The usable band from the files' own filtering lines: a record high-passed at 10 Hz is usable
// to 0.8 / 10 = 0.08 s, short of every summary period, so its computed PSA and RotD50 and the
// Volume-3 file's Sa are all blank, while its peaks and integrals stand. The raw record says it
// is unfiltered.
TEST(treskview, nothing_spectral_past_the_usable_band) {
  scratch_dir dir;
  generate("v1a", 2500, "hp.v1a", 8);
  generate("v2a", 2500, "hp.v2a", 8);
  generate("v3a", 2500, "hp.v3a", 8);
  for (const char* name : {"hp.v2a", "hp.v3a"}) {
    std::string text = read_file(name);
    // Line 12 of every component's header, kept 80 characters long.
    std::string line = "Filtered 10.00 Hz high-pass to 45.00 Hz low-pass, 2 poles each, zero phase";
    line.resize(80, ' ');
    std::size_t replaced = 0;
    for (std::size_t at = 0; (at = text.find("\r\nFiltered ", at)) != std::string::npos;
         ++replaced) {
      text.replace(at + 2, 80, line);
      at += 82;
    }
    EXPECT_EQ(replaced, 3u) << name;
    write_file(name, text);
  }
  write_file("flist.txt", "hp.v1a\r\nhp.v2a\r\nhp.v3a\r\n");
  ASSERT_EQ(run_program(program_path("Treskview"), dir.path()).status, 0);
  const std::vector<std::vector<std::string>> csv = csv_cells(read_file("Treskview.csv"));
  ASSERT_EQ(csv.size(), 10u);
  auto column = [&](const std::string& name) { return column_of(csv[0], name); };
  for (std::size_t k = 1; k < csv.size(); ++k) {
    const std::vector<std::string>& row = csv[k];
    SCOPED_TRACE(row[0] + " " + row[3]);
    const bool raw = row[column("kind")] == "V1A";
    EXPECT_EQ(row[column("processing")], raw ? "raw" : "corrected");
    EXPECT_EQ(row[column("band")], raw ? "none" : "10-45 Hz");
    EXPECT_EQ(row[column("longest_period_s")], raw ? "" : "0.08");
    for (std::size_t c = 0; c < csv[0].size(); ++c) {
      if (csv[0][c].find("Sa_") == 0 || csv[0][c].find("PSA_") != std::string::npos) {
        EXPECT_EQ(row[c], "") << csv[0][c];
      }
    }
    if (row[column("kind")] != "V3A") {
      EXPECT_NE(row[column("PGA_g")], "");
      EXPECT_NE(row[column("CAV5_m_s")], "");
    }
  }
}

// A file Treskview cannot write is named in its report as itself: the Volume-2 record's second
// and third pictures are not its first, and the spectra and Fourier tables are not Treskview.csv,
// though each pair shares a unit.
TEST(treskview, a_file_that_cannot_be_written_is_named) {
  struct blocked {
    std::string name, what;
    bool picture;
  };
  const blocked cases[] = {{"alpha_V2A_psa.svg", "picture", true},
                           {"alpha_V2A_fas.svg", "picture", true},
                           {"Treskview_spectra.csv", "summary", false},
                           {"Treskview_fourier.csv", "summary", false}};
  for (const blocked& b : cases) {
    SCOPED_TRACE(b.name);
    scratch_dir dir;
    generate("v2a", 1500, "alpha.v2a", 2);
    write_file("flist.txt", "alpha.v2a\r\n");
    ASSERT_EQ(mkdir(b.name.c_str(), 0755), 0);
    const run_result r = run_program(program_path("Treskview"), dir.path());
    EXPECT_NE(r.status, 0);
    const std::string line = "Treskview: " + b.name + ": the name is that of a folder, so the " +
                             b.what + " cannot be written there";
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Treskview: alpha_V2A.svg:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Treskview: Treskview.csv:"), std::string::npos) << r.err;
    if (b.picture) {
      // The record's card on the page says the same.
      const std::string row = row_of(read_file("Treskview.html"), "alpha.v2a");
      EXPECT_NE(row.find(b.name + ": the name is that of a folder"), std::string::npos) << row;
    }
  }
}

TEST(treskview, the_examples_draw_cleanly_and_no_list_is_an_error) {
  scratch_dir dir;
  for (const char* f : {"sample.v1a", "sample.v2a", "sample.v3a", "flist.txt"})
    write_file(f, read_file(std::string(TRESK_SOURCE_DIR) + "/examples/" + f));
  const run_result r = run_program(program_path("Treskview"), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* f : {"sample_V1A.svg", "sample_V2A.svg", "sample_V3A.svg", "sample_V3A_log.svg",
                        "Treskview.html", "Treskview.csv"})
    EXPECT_TRUE(file_exists(f)) << f;

  scratch_dir empty;
  const run_result none = run_program(program_path("Treskview"), empty.path());
  EXPECT_EQ(none.status, 8);
  // Its own plain words first, then the report as the converters give it.
  EXPECT_EQ(none.err,
            "Treskview: flist.txt: there is no flist.txt in this folder, so there is nothing to "
            "draw and no page is written (status 8).\r\n"
            "The value of the STATUS specifier in an OPEN statement does not match the file "
            "status (unit=31).\r\n Error occurs at or near line 35 of _MAIN__\r\n");
  EXPECT_FALSE(file_exists("Treskview.html"));
  EXPECT_FALSE(file_exists("Treskview.csv"));
}

}  // namespace
