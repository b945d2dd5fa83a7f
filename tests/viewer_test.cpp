// The viewer library: reduction of traces, ticks, escaping, and pictures and page as outside
// tools see them (an XML parser, a real SVG renderer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/failure.h"
#include "frame/units.h"
#include "programs/record_kinds.h"
#include "programs/view_records.h"
#include "tests/picture_check.h"
#include "tests/support.h"
#include "viewer/axis.h"
#include "viewer/decimate.h"
#include "viewer/layout.h"
#include "viewer/page.h"
#include "viewer/pictures.h"
#include "viewer/record_measures.h"
#include "viewer/spectrum_panels.h"
#include "viewer/summary.h"
#include "viewer/svg.h"
#include "viewer/text.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

namespace {

// A kind's facts as the viewer takes them, from the kind table.
viewer::kind_facts kind_of(int volume) {
  return programs::viewed(*programs::traits_of_volume(volume));
}

using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

void generate(const std::string& kind, int samples, const std::string& path, int seed = 1) {
  const std::string command = "'" + test_support::program_path("generate_records") + "' " + kind +
                              " " + std::to_string(samples) + " " + path + " --seed " +
                              std::to_string(seed) + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Reads a generated record whole with the programs' own readers into `into`,
// which the caller keeps: the viewer's record views its stores.
void read_whole(programs::record_value& into, const std::string& path) {
  test_support::recorder quiet;
  frame::run_context& ctx = quiet.ctx();
  programs::read_record(ctx, nullptr, path, frame::open_status::old, {1, 0, 2}, into);
  into.path = path;
}

viewer::motion_record read_motion(programs::record_value& into, const std::string& path) {
  read_whole(into, path);
  return std::get<viewer::motion_record>(programs::viewer_record_of(into));
}

viewer::spectra_record read_spectra(const std::string& path) {
  programs::record_value into(volume3::kind);
  read_whole(into, path);
  return std::get<viewer::spectra_record>(programs::viewer_record_of(into));
}

// --- Reduction ------------------------------------------------------------------------------

// Geometry where every x = offset + j * spacing is exact in binary, so the column of each sample
// is beyond doubt: the check below is a plain walk over the columns.
void expect_column_extremes_kept(const std::vector<float>& v, double offset, double spacing,
                                 int columns) {
  const viewer::samples s{v.data(), v.size()};
  const std::vector<std::uint32_t> keep = viewer::decimate(s, offset, spacing, columns);
  ASSERT_LE(keep.size(), 2 * static_cast<std::size_t>(columns));
  for (std::size_t k = 1; k < keep.size(); ++k) ASSERT_LT(keep[k - 1], keep[k]);
  std::vector<float> lo(static_cast<std::size_t>(columns), INFINITY),
      hi(static_cast<std::size_t>(columns), -INFINITY);
  std::vector<float> kept_lo = lo, kept_hi = hi;
  auto column = [&](std::size_t j) {
    return std::floor(offset + static_cast<double>(j) * spacing);
  };
  for (std::size_t j = 0; j < v.size(); ++j) {
    const double c = column(j);
    if (c < 0 || c >= columns || !std::isfinite(v[j])) continue;
    const auto ci = static_cast<std::size_t>(c);
    lo[ci] = std::min(lo[ci], v[j]);
    hi[ci] = std::max(hi[ci], v[j]);
  }
  for (std::uint32_t j : keep) {
    const double c = column(j);
    ASSERT_TRUE(c >= 0 && c < columns) << "sample " << j << " drawn outside the plot";
    ASSERT_TRUE(std::isfinite(v[j]));
    const auto ci = static_cast<std::size_t>(c);
    kept_lo[ci] = std::min(kept_lo[ci], v[j]);
    kept_hi[ci] = std::max(kept_hi[ci], v[j]);
  }
  for (int c = 0; c < columns; ++c) {
    const auto ci = static_cast<std::size_t>(c);
    ASSERT_EQ(kept_lo[ci], lo[ci]) << "column " << c;
    ASSERT_EQ(kept_hi[ci], hi[ci]) << "column " << c;
  }
}

TEST(decimation, keeps_the_extremes_of_a_generated_record) {
  scratch_dir dir;
  generate("v2a", 20000, "long.v2a", 7);
  programs::record_value record(volume2::kind);
  const viewer::motion_record r = read_motion(record, "long.v2a");
  for (const auto& c : r.comp)
    for (viewer::samples s : {c.acc, c.vel, c.dsp}) {
      ASSERT_EQ(s.count, 20000u);
      const std::vector<float> v(s.data, s.data + s.count);
      // 625 columns: 32 samples each; and a plot whose time axis runs on past the record.
      expect_column_extremes_kept(v, 0.0, 1.0 / 32, 625);
      expect_column_extremes_kept(v, 0.0, 1.0 / 64, 400);
      // The plotted extremes are the data's.
      const std::vector<std::uint32_t> keep = viewer::decimate(s, 0.0, 1.0 / 32, 625);
      float data_lo = INFINITY, data_hi = -INFINITY, drawn_lo = INFINITY, drawn_hi = -INFINITY;
      for (float x : v) data_lo = std::min(data_lo, x), data_hi = std::max(data_hi, x);
      for (std::uint32_t j : keep)
        drawn_lo = std::min(drawn_lo, v[j]), drawn_hi = std::max(drawn_hi, v[j]);
      EXPECT_EQ(drawn_lo, data_lo);
      EXPECT_EQ(drawn_hi, data_hi);
    }
}

TEST(decimation, single_sample_spikes_and_values_that_are_not_numbers) {
  std::vector<float> v(64000, 0.0f);
  // Lone spikes, one of them in the last sample, and a column's worth of samples that are not
  // finite: none of those may be drawn, and no spike may be lost.
  for (std::size_t j : {0ul, 777ul, 12345ul, 40000ul, 63999ul}) v[j] = j % 2 ? -500.0f : 900.0f;
  v[20000] = std::numeric_limits<float>::quiet_NaN();
  v[20001] = INFINITY;
  v[20002] = -INFINITY;
  expect_column_extremes_kept(v, 0.0, 1.0 / 128, 500);
  // A shorter trace that starts 37.5 columns into the plot and runs past its right end.
  expect_column_extremes_kept(v, 37.5, 1.0 / 64, 500);
}

TEST(decimation, few_samples_are_all_drawn) {
  const std::vector<float> v = {1, -2, 3, std::numeric_limits<float>::quiet_NaN(), 5};
  const std::vector<std::uint32_t> keep = viewer::decimate({v.data(), v.size()}, 0.5, 10.0, 100);
  EXPECT_EQ(keep, (std::vector<std::uint32_t>{0, 1, 2, 4}));
  const viewer::peak p = viewer::find_peak({v.data(), v.size()});
  EXPECT_TRUE(p.found);
  EXPECT_EQ(p.index, 4u);
}

// --- Ticks and text -------------------------------------------------------------------------

TEST(axes, linear_ticks) {
  struct row {
    double lo, hi, length, spacing;
    std::vector<std::string> labels;
  };
  const std::string minus = "\xE2\x88\x92";
  const row rows[] = {
      {-5.0, 95.0, 852, 90, {"0", "10", "20", "30", "40", "50", "60", "70", "80", "90"}},
      {-2626.4, 2626.4, 150, 34, {minus + "2000", minus + "1000", "0", "1000", "2000"}},
      {-0.0138, 0.0138, 150, 34, {minus + "0.010", minus + "0.005", "0", "0.005", "0.010"}},
      {-5.0, -1.0, 300, 90, {minus + "5", minus + "4", minus + "3", minus + "2", minus + "1"}},
      // A flat series: an axis around its value all the same.
      {3.0, 3.0, 150, 34, {"1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.lo) + " to " + std::to_string(r.hi));
    const viewer::scale s = viewer::linear_scale(r.lo, r.hi, r.length, r.spacing);
    std::vector<std::string> labels;
    for (const viewer::tick& t : s.ticks) labels.push_back(t.label);
    EXPECT_EQ(labels, r.labels);
  }
}

TEST(axes, log_ticks) {
  struct row {
    double lo, hi;
    double axis_lo, axis_hi;
    std::vector<std::string> labels;
  };
  const row rows[] = {
      {0.04, 10.0, 0.02, 10.0, {"0.1", "1", "10"}},
      {150, 900, 100, 1000, {"100", "1000"}},
      // Less than two decades inside: 2 and 5 are labelled too.
      {3, 8, 2, 10, {"2", "5", "10"}},
      // One style of label per axis: past 0.001 or 10000 every label is a power of ten.
      {3e-6,
       20,
       2e-6,
       20,
       {"10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4", "10\xE2\x81\xBB\xC2\xB3",
        "10\xE2\x81\xBB\xC2\xB2", "10\xE2\x81\xBB\xC2\xB9", "10\xE2\x81\xB0", "10\xC2\xB9"}},
      {3000, 2e5, 2000, 2e5, {"10\xE2\x81\xB4", "10\xE2\x81\xB5"}},
      {150, 9000, 100, 10000, {"100", "1000", "10000"}},
      // Past eight decades the small end is cut off.
      {1e-12,
       50,
       5e-7,
       50,
       {"10\xE2\x81\xBB\xE2\x81\xB6", "10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4",
        "10\xE2\x81\xBB\xC2\xB3", "10\xE2\x81\xBB\xC2\xB2", "10\xE2\x81\xBB\xC2\xB9",
        "10\xE2\x81\xB0", "10\xC2\xB9"}},
      // Between two decades 2 and 5 are labelled too, in the same style.
      {3e4,
       8e4,
       2e4,
       1e5,
       {"2\xC3\x97"
        "10\xE2\x81\xB4",
        "5\xC3\x97"
        "10\xE2\x81\xB4",
        "10\xE2\x81\xB5"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.lo) + " to " + std::to_string(r.hi));
    const viewer::scale s = viewer::log_scale(r.lo, r.hi);
    for (const viewer::tick& t : s.ticks) EXPECT_EQ(t.labelled, !t.label.empty());
    EXPECT_DOUBLE_EQ(s.lo, r.axis_lo);
    EXPECT_DOUBLE_EQ(s.hi, r.axis_hi);
    std::vector<std::string> labels;
    for (const viewer::tick& t : s.ticks)
      if (t.labelled) labels.push_back(t.label);
    EXPECT_EQ(labels, r.labels);
  }
}

// A period axis runs where the periods do: 0.04 s to 10 s, not from 0.02 s.
TEST(axes, exact_log_axis_keeps_its_ends) {
  const viewer::scale s = viewer::log_scale(0.04, 10.0, true);
  EXPECT_DOUBLE_EQ(s.lo, 0.04);
  EXPECT_DOUBLE_EQ(s.hi, 10.0);
  std::vector<std::string> labels;
  for (const viewer::tick& t : s.ticks)
    if (t.labelled) labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.1", "1", "10"}));
  EXPECT_NEAR(s.ticks.front().value, 0.04, 1e-12);  // the first minor tick is at the end
}

TEST(text, three_significant_figures) {
  struct row {
    double v;
    const char* text;
  };
  const std::string minus = "\xE2\x88\x92";
  const row rows[] = {{2707, "2710"},         {-3983.3, "-3980"},    {0.27604, "0.276"},
                      {0.040049, "0.0400"},   {9.996, "10.0"},       {99.96, "100"},
                      {0.000698, "0.000698"}, {1234567, "1.23e+06"}, {0.0, "0"},
                      {-0.0004, "-0.000400"}, {100, "100"},          {12.34, "12.3"}};
  for (const row& r : rows) {
    EXPECT_EQ(viewer::three_figures(r.v, false), r.text) << r.v;
    const std::string shown = viewer::three_figures(r.v);
    EXPECT_EQ(shown, viewer::with_minus_sign(r.text)) << r.v;
  }
}

TEST(text, escaping_any_bytes_for_xml) {
  struct row {
    std::string in, out;
  };
  const row rows[] = {
      {"a<b&c>\"'", "a&lt;b&amp;c&gt;&quot;&#39;"},
      {std::string("\x01\x1F\x7F", 3), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("\0", 1), "\xEF\xBF\xBD"},
      {"\t\xE9\xFF\r\n", "\t\xC3\xA9\xC3\xBF\r\n"},  // bytes past ASCII read as Latin-1
  };
  for (const row& r : rows) EXPECT_EQ(viewer::escaped(viewer::from_record(r.in)), r.out) << r.in;
}

TEST(text, values_for_people) {
  struct row {
    double v;
    const char* text;
  };
  const row rows[] = {{1234.5, "1234.5"},   {0.0123, "0.0123"},  {-3000, "-3000"},
                      {123456.7, "123457"}, {12.3456, "12.346"}, {-0.00001, "-1.0000e-05"},
                      {0.0, "0"},           {-0.0, "0"},         {2.5e9, "2.5000e+09"}};
  for (const row& r : rows) EXPECT_EQ(viewer::value_text(r.v), r.text) << r.v;
}

// The page writes each column's numbers in one form: fixed decimals giving the largest three
// figures and the smallest two, or, where that would take more than six decimals or the values
// reach a million, an exponent for every one ("5.95e-06" is never beside "2900").
TEST(text, one_number_form_per_column) {
  struct row {
    std::vector<double> column;
    std::vector<std::string> shown;
  };
  const row rows[] = {
      {{2903.1, 7.0}, {"2903.1", "7.0"}},  // 7 keeps two figures
      {{0.276037, 0.000714}, {"0.27604", "0.00071"}},
      {{1.43, 0.596, 0.0}, {"1.43", "0.60", "0.00"}},  // zero is no smallest value
      {{2903.1, 5.95e-06}, {"2.90e+03", "5.95e-06"}},
      {{2.5e6, 3.0e6}, {"2.50e+06", "3.00e+06"}},
      {{-0.5, 0.25}, {"-0.500", "0.250"}},
      {{64.4, 238.0, 28.0}, {"64", "238", "28"}},
  };
  for (const row& r : rows) {
    const viewer::number_style style = viewer::style_for(r.column);
    for (std::size_t k = 0; k < r.column.size(); ++k)
      EXPECT_EQ(viewer::styled(r.column[k], style), r.shown[k]) << r.column[k];
  }
}

// A picture's line too long for it is cut at blanks into lines that fit; a word longer than the
// width stands alone.
TEST(text, long_lines_wrapped_at_blanks) {
  const std::string reason =
      "No RotD50: more than one component is named as a vertical (component 1, component 2, "
      "component 3)";
  struct row {
    std::string line;
    double width;
    std::size_t lines;
  };
  const row rows[] = {{reason, 702, 2},
                      {reason, 2000, 1},
                      {"short", 702, 1},
                      {"overlong", 20, 1},
                      {"a b c", 20, 3}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.line + " " + std::to_string(r.width));
    const std::vector<std::string> parts = viewer::wrapped(r.line, r.width);
    EXPECT_EQ(parts.size(), r.lines);
    std::string joined;
    for (const std::string& p : parts) {
      if (p.find(' ') != std::string::npos) {
        EXPECT_LE(viewer::label_width(p), r.width) << p;
      }
      joined += (joined.empty() ? "" : " ") + p;
    }
    EXPECT_EQ(joined, r.line);
  }
}

// --- Pictures and page ----------------------------------------------------------------------

struct rendered {
  std::string svg;
  picture_check::image png;
};

rendered check_picture(const std::string& svg, const std::string& name, viewer::picture_size size) {
  rendered out;
  out.svg = svg;
  write_file(name + ".svg", svg);
  std::string why;
  EXPECT_TRUE(picture_check::well_formed_xml(name + ".svg", &why)) << why;
  EXPECT_TRUE(picture_check::render(name + ".svg", name + ".png", &out.png, &why)) << why;
  EXPECT_EQ(out.png.width, size.width);
  EXPECT_EQ(out.png.height, size.height);
  if (const char* keep = std::getenv("TRESK_KEEP_PICTURES"))
    std::system(("cp '" + name + ".svg' '" + name + ".png' '" + keep + "/'").c_str());
  return out;
}

// Each kind from a generated record, as the program's readers leave it: well-formed, rendered
// at its size, with ink where the panels are and the traces in their colours, and every peak
// ringed and labelled.
TEST(pictures, three_kinds_render) {
  scratch_dir dir;
  generate("v1a", 4000, "rec.v1a", 3);
  generate("v2a", 4000, "rec.v2a", 3);
  generate("v3a", 4000, "rec.v3a", 3);
  struct kind {
    std::string name, svg;
    viewer::picture_size size;
    std::uint32_t colour;  // of the first trace
    int rings;
  };
  programs::record_value record1(volume1::kind), record2(volume2::kind);
  const viewer::motion_record v1 = read_motion(record1, "rec.v1a");
  const std::string svg1 = viewer::motion_svg(viewer::measured(v1));
  const viewer::motion_record v2 = read_motion(record2, "rec.v2a");
  const viewer::measured_motion m2 = viewer::measured(v2);
  const std::string svg2 = viewer::motion_svg(m2);
  const std::string svg2_psa = viewer::psa_svg(m2);
  const viewer::spectra_record v3 = read_spectra("rec.v3a");
  const std::string svg3 = viewer::spectra_svg(viewer::measured(v3));
  const std::string svg3_log = viewer::spectra_log_svg(viewer::measured(v3));
  // One ring per panel: a peak per trace; per spectra panel, the 5 % curve's alone; per PSA
  // panel, RotD50's.
  const kind kinds[] = {
      {"v1", svg1, viewer::motion_picture_size(viewer::measured(v1)), 0x1f3f8f, 3},
      {"v2", svg2, viewer::motion_picture_size(viewer::measured(v2)), 0x1f3f8f, 9},
      {"v2psa", svg2_psa, viewer::psa_picture_size(m2), 0x10306e, 2},
      {"v3", svg3, viewer::spectra_picture_size(viewer::measured(v3)), 0x10306e, 12},
      {"v3log", svg3_log, viewer::spectra_log_picture_size(viewer::measured(v3)), 0x10306e, 9}};
  for (const kind& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.size.width, viewer::picture_width);
    const rendered r = check_picture(k.svg, k.name, k.size);
    if (r.png.rgba.empty()) continue;
    const double ink = picture_check::inked_share(r.png);
    EXPECT_GT(ink, 0.03);
    EXPECT_LT(ink, 0.5);
    // The traces fill the panels, left, middle and right alike.
    const int w = k.size.width, h = k.size.height;
    for (int third = 0; third < 3; ++third)
      EXPECT_GT(picture_check::pixels_near(r.png, k.colour, 90 + third * (w - 110) / 3, 60,
                                           90 + (third + 1) * (w - 110) / 3, h - 50),
                100)
          << "third " << third;
    std::size_t rings = 0;
    for (std::size_t at = 0; (at = k.svg.find("r=\"5\" fill=\"none\"", at)) != std::string::npos;
         ++at)
      ++rings;
    EXPECT_EQ(rings, static_cast<std::size_t>(k.rings));
    // No text smaller than 16 px of the 800: 9 pt when printed 16 cm wide.
    for (std::size_t at = 0; (at = k.svg.find("font-size=\"", at)) != std::string::npos; ++at)
      EXPECT_GE(std::stod(k.svg.substr(at + 11)), 16.0) << k.svg.substr(at, 30);
  }
  // The title names the site, and the component names head the columns, as read.
  EXPECT_NE(svg1.find("Site " + std::string(viewer::trimmed(v1.site))), std::string::npos);
  for (const auto& c : v2.comp)
    EXPECT_NE(svg2.find(">" + std::string(viewer::trimmed(c.name)) + "<"), std::string::npos);
}

// The record's identification on every picture: its header lines 1 to 12 as written (escaped,
// inner blanks kept), the filtering line among them; and what time zero is.
TEST(pictures, header_lines_shown_as_written) {
  const std::vector<float> a = {1, -2, 3, 0, 0, 0};
  viewer::motion_record r;
  r.kind = kind_of(2);
  r.file = "id.v2a";
  r.site = "ID  ";
  for (int k = 1; k <= 16; ++k) {
    std::string line = "Line " + std::to_string(k) + "  <&>  \xE9";
    line.resize(80, ' ');
    r.header.push_back(line);
  }
  r.header[11] = "Filtered 0.10 Hz   to 25 Hz \"zero\" phase";
  r.header[11].resize(80, ' ');
  for (auto& c : r.comp) c = {"N00E", 0.01, {a.data(), a.size()}, {a.data(), a.size()}, {}};
  const std::string svg = viewer::motion_svg(viewer::measured(r));
  for (int k = 1; k <= 11; ++k) {
    const std::string shown = ">Line " + std::to_string(k) + "  &lt;&amp;&gt;  \xC3\xA9</text>";
    EXPECT_NE(svg.find(shown), std::string::npos) << k;
  }
  EXPECT_NE(
      svg.find(" font-weight=\"bold\" fill=\"#111\" xml:space=\"preserve\">Filtered 0.10 Hz   "
               "to 25 Hz &quot;zero&quot; phase</text>"),
      std::string::npos);
  // Lines past the twelfth are the component's own, not the record's identification.
  EXPECT_EQ(svg.find(">Line 13 "), std::string::npos);
  EXPECT_NE(svg.find("time 0 is 5 s after the first sample"), std::string::npos);
  // Without header lines the picture is shorter by their block and still well-formed.
  viewer::motion_record bare = r;
  bare.header.clear();
  EXPECT_LT(viewer::motion_picture_size(viewer::measured(bare)).height,
            viewer::motion_picture_size(viewer::measured(r)).height);
  scratch_dir dir;
  check_picture(svg, "id", viewer::motion_picture_size(viewer::measured(r)));
}

// The peak label of each series gives the data's own peak to three figures with its unit and its
// time to the sample interval's decimals; accelerations in g as well, on the line above.
TEST(pictures, peaks_are_the_datas) {
  scratch_dir dir;
  generate("v2a", 3000, "rec.v2a", 11);
  programs::record_value record(volume2::kind);
  const viewer::motion_record r = read_motion(record, "rec.v2a");
  ASSERT_FLOAT_EQ(static_cast<float>(r.comp[0].dt), 0.005f);
  const std::string svg = viewer::motion_svg(viewer::measured(r));
  const char* const units[] = {" mm/s\xC2\xB2", " mm/s", " mm"};
  for (const auto& c : r.comp) {
    int q = 0;
    for (viewer::samples s : {c.acc, c.vel, c.dsp}) {
      std::size_t at = 0;
      for (std::size_t j = 1; j < s.count; ++j)
        if (std::fabs(s.data[j]) > std::fabs(s.data[at])) at = j;
      const double v = s.data[at];
      // At 0.005 s, three decimals.
      const double t = static_cast<double>(at) * c.dt - 5.0;
      const std::string when = "at " + viewer::with_minus_sign(viewer::fixed_text(t, 3)) + " s<";
      const std::vector<std::string> labels =
          q == 0 ? std::vector<std::string>{">" + viewer::three_figures(v) + units[0] + " = " +
                                                viewer::three_figures(v / 9806.65) + " g<",
                                            ">" + when}
                 : std::vector<std::string>{">" + viewer::three_figures(v) + units[q] + " " + when};
      for (const std::string& label : labels)
        EXPECT_NE(svg.find(label), std::string::npos) << label;
      ++q;
    }
  }
}

// Spectra as engineers read them: Sa in g on a linear ordinate over log period, scaled to the 5 %
// curve, which is strong, the others thin, dashed and cut at the frame with a mark; every peak
// label says its damping; the periods past the usable band greyed; the Fourier spectrum against
// frequency.
// A component whose samples are all zero has no peak to ring, in either processing.
TEST(pictures, an_all_zero_component_says_it_has_no_motion) {
  std::vector<float> zero(200, 0.0f), moving(200, 0.0f);
  for (std::size_t j = 0; j < moving.size(); ++j)
    moving[j] = static_cast<float>(300.0 * std::sin(0.3 * static_cast<double>(j)));
  for (int volume : {1, 2}) {
    viewer::motion_record r;
    r.kind = kind_of(volume);
    r.header = std::vector<std::string>(16, std::string(80, 'x'));
    for (auto& c : r.comp)
      c = {"N00E",
           0.01,
           {moving.data(), moving.size()},
           {moving.data(), moving.size()},
           {moving.data(), moving.size()}};
    r.comp[1] = {"N90E",
                 0.01,
                 {zero.data(), zero.size()},
                 {zero.data(), zero.size()},
                 {zero.data(), zero.size()}};
    r.comp[2].name = "UP  ";
    const std::string svg = viewer::motion_svg(viewer::measured(r));
    // A panel each of its quantities says so (acceleration; and velocity and displacement of a
    // corrected record), and none rings 0 as a peak.
    // (On one line, or on two where the panel is narrower than the words.)
    std::size_t notes = 0;
    for (std::size_t at = 0; (at = svg.find(">no motion: every", at)) != std::string::npos; ++at) {
      ++notes;
      EXPECT_NE(svg.find("sample is 0<", at), std::string::npos);
    }
    EXPECT_EQ(notes, volume == 1 ? 1u : 3u);
    EXPECT_EQ(svg.find(" = 0 g"), std::string::npos) << volume;
    EXPECT_NE(svg.find(" = 0.0"), std::string::npos) << volume;  // the moving ones' peaks in g
  }
}

TEST(pictures, spectra_conventions) {
  viewer::spectra_record s;
  s.kind = kind_of(3);
  s.file = "sp.v3a";
  for (auto& c : s.comp) {
    c.name = "N00E";
    c.site = "SP  ";
    // High-passed at 2 Hz: periods past 0.8 / 2 = 0.4 s are outside the usable band.
    c.header.assign(16, "");
    c.header[11] = "Filtered 2.00 Hz high-pass to 25.00 Hz low-pass";
    c.damping = {0.0f, 0.02f, 0.05f, 0.1f};
    c.period = {0.04f, 0.1f, 0.2f, 0.5f, 1.0f, 4.0f};
    for (float d : c.damping) {
      std::vector<float> sa;
      // 5 % peaks at 0.2 s with 4903.325 mm/s², half of g; 0 % at 4/3 g and 2 % at 0.8 g run
      // past the top of a scale made for the 5 % curve (0.54 g), 10 % stays under it.
      for (float p : c.period)
        sa.push_back(4903.325f * (p == 0.2f ? 1.0f : 0.4f) * 0.08f / (d + 0.03f));
      c.sa.push_back(sa);
      c.sv.push_back(sa);
      c.sd.push_back(sa);
    }
    // The Fourier spectrum peaks at 0.5 s: 2 Hz.
    c.fourier = {1, 2, 3, 40, 5, 6};
  }
  const std::string svg = viewer::spectra_svg(viewer::measured(s));
  EXPECT_NE(svg.find(">0.500 g at 0.200 s, 5 %<"), std::string::npos);
  EXPECT_NE(svg.find(">40.0 mm/s at 2.00 Hz<"), std::string::npos);
  EXPECT_NE(svg.find(">Frequency (Hz)<"), std::string::npos);
  for (const char* title : {">Sa (g)<", ">Sv (mm/s)<", ">Sd (mm)<", ">absolute<", ">relative<"})
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  EXPECT_NE(svg.find(">Usable band: periods up to 0.4 s (0.8 / 2 Hz high-pass); greyed past it<"),
            std::string::npos);
  // The limit in three figures, the corner as read.
  for (const auto& [line, text] : std::vector<std::pair<std::string, std::string>>{
           {"Filtered 3.33 Hz high-pass", "periods up to 0.24 s (0.8 / 3.33 Hz high-pass)"},
           {"HP 0.07 Hz", "periods up to 11.4 s (0.8 / 0.07 Hz high-pass)"},
           {"Filtered 0.1-25 Hz", "periods up to 8 s (0.8 / 0.1 Hz high-pass)"}})
    EXPECT_EQ(viewer::band_line(motion::usable_band(line)),
              "Usable band: " + text + "; greyed past it")
        << line;
  // Per panel of the three response spectra rows: one strong curve, three dashed.
  std::size_t strong = 0, dashed = 0;
  for (std::size_t at = 0; (at = svg.find("<path clip-path", at)) != std::string::npos; ++at) {
    const std::string tag = svg.substr(at, svg.find('>', at) - at);
    if (tag.find("stroke=\"#10306e\" stroke-width=\"2.6\"") != std::string::npos) ++strong;
    if (tag.find("stroke-dasharray") != std::string::npos) ++dashed;
  }
  EXPECT_EQ(strong, 9u);
  EXPECT_EQ(dashed, 27u);
  auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // The 0 % and 2 % curves cut at the top of each of the 9 linear panels, one run each.
  EXPECT_EQ(count(svg, "Z\" fill=\"#d95f02\"/>") + count(svg, "Z\" fill=\"#1b9e77\"/>"), 18u);
  // The band greyed in every panel: 9 response spectra and 3 Fourier spectra.
  EXPECT_EQ(count(svg, "fill=\"#d9d9d9\""), 12u);
  scratch_dir dir;
  check_picture(svg, "sp", viewer::spectra_picture_size(viewer::measured(s)));
  const std::string log = viewer::spectra_log_svg(viewer::measured(s));
  // Log ordinates span every curve: nothing is cut.
  EXPECT_EQ(count(log, "Z\" fill=\""), 0u);
  EXPECT_EQ(count(log, "fill=\"#d9d9d9\""), 9u);
  check_picture(log, "sp_log", viewer::spectra_log_picture_size(viewer::measured(s)));
  // A curve largest at the end of its periods has no peak there to ring: a Fourier spectrum
  // rising to the shortest period, Sa rising to the longest.
  viewer::spectra_record ends = s;
  for (auto& c : ends.comp) {
    c.fourier = {6, 5, 4, 3, 2, 1};
    for (auto& row : c.sa) row = {1, 2, 3, 4, 5, 6};
  }
  const std::string end_svg = viewer::spectra_svg(viewer::measured(ends));
  EXPECT_EQ(count(end_svg, " mm/s at "), 0u);
  EXPECT_EQ(count(end_svg, " g at ") + count(end_svg, " g, "), 0u);
  EXPECT_EQ(count(end_svg, "r=\"5\" fill=\"none\""), 6u);  // the Sv and Sd rows' alone
}

// The value scales of spectra: a linear one runs from zero to a little above the 5 % curves, so
// the others are cut; a log one spans every curve's values with no decade to spare.
TEST(axes, spectrum_scales_follow_the_data) {
  viewer::extent five, all;
  for (double v : {0.02, 0.5, 1.4}) five.add(v);
  for (double v : {0.001, 0.02, 0.5, 1.4, 8.0}) all.add(v);
  const viewer::scale linear = viewer::spectrum_scale(false, five, all, 100);
  EXPECT_DOUBLE_EQ(linear.lo, 0.0);
  EXPECT_GT(linear.hi, 1.4);
  EXPECT_LT(linear.hi, 1.6);
  const viewer::scale log = viewer::spectrum_scale(true, five, all, 100);
  EXPECT_LT(log.lo, 0.001);
  EXPECT_GT(log.lo, 0.001 / 1.5);
  EXPECT_GT(log.hi, 8.0);
  EXPECT_LT(log.hi, 8.0 * 1.5);
}

// Text from record files goes into the pictures and the page escaped, whatever its bytes; odd
// records (no samples, values that are not numbers, no sample interval) still give pictures.
TEST(pictures, hostile_records_stay_well_formed) {
  scratch_dir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> a = {1, nan, -3, INFINITY, 2}, b = {0.5f, 0.25f};
  viewer::motion_record r;
  r.kind = kind_of(2);
  r.file = "a&b <c>\xE9.v2a";
  r.site = "<&\"'";
  r.comp[0] = {std::string("\x01\xE9\xFF>", 4), 0.01, {a.data(), a.size()}, {b.data(), 2}, {}};
  r.comp[1] = {"    ", 0.0, {b.data(), b.size()}, {}, {}};
  r.comp[2] = {"UP  ", 0.01, {}, {}, {}};
  const rendered m = check_picture(viewer::motion_svg(viewer::measured(r)), "odd",
                                   viewer::motion_picture_size(viewer::measured(r)));
  EXPECT_NE(m.svg.find("Site &lt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_NE(m.svg.find("a&amp;b &lt;c&gt;\xC3\xA9.v2a"), std::string::npos);
  EXPECT_EQ(m.svg.find("nan"), std::string::npos);
  // Its Fourier picture: no spectrum from the NaN and infinite samples, nor from the others.
  const rendered f = check_picture(viewer::fas_svg(viewer::measured(r)), "odd_fas",
                                   viewer::fas_picture_size(viewer::measured(r)));
  EXPECT_NE(f.svg.find(">no Fourier spectrum<"), std::string::npos);
  EXPECT_EQ(f.svg.find("nan"), std::string::npos);

  viewer::spectra_record s;
  s.kind = kind_of(3);
  s.file = "<s>.v3a";
  s.comp[0].name = "A&B ";
  s.comp[0].site = "\x02   ";
  s.comp[0].damping = {0.0f, 0.05f};
  s.comp[0].period = {0.1f, 0.0f, 1.0f, -2.0f, 3.0f};
  s.comp[0].sa = {{10, 20, 0, 30, 40}, {5, nan, 8, 9, -1}};
  s.comp[0].sv = s.comp[0].sa;
  s.comp[0].sd = s.comp[0].sa;
  s.comp[0].fourier = {1, 2, 3, 4, 5};
  check_picture(viewer::spectra_svg(viewer::measured(s)), "odd3",
                viewer::spectra_picture_size(viewer::measured(s)));
  check_picture(viewer::spectra_log_svg(viewer::measured(s)), "odd3log",
                viewer::spectra_log_picture_size(viewer::measured(s)));

  std::vector<viewer::page_row> rows;
  rows.push_back(viewer::describe(viewer::measured(r), "a&b <c>\xE9_V2A.svg"));
  rows.push_back(viewer::failed_row("bad<1>.v1a", kind_of(1),
                                    "Invalid character in field\r\n  12a4 <&>\xB0\r\n     ?\r\n", 4,
                                    "bad<1>.v1a: a field <&>"));
  rows.push_back(viewer::describe(viewer::measured(s), "s_V3A.svg"));
  write_file("page.html", viewer::page_html(rows));
  std::string why;
  EXPECT_TRUE(picture_check::well_formed_xml("page.html", &why)) << why;
  EXPECT_TRUE(picture_check::well_formed_html("page.html", &why)) << why;
  const std::string page = read_file("page.html");
  EXPECT_NE(page.find("src=\"a%26b%20%3Cc%3E%E9_V2A.svg\""), std::string::npos);
  EXPECT_NE(page.find("bad&lt;1&gt;.v1a: a field &lt;&amp;&gt;"), std::string::npos);
  EXPECT_NE(page.find("12a4 &lt;&amp;&gt;\xC2\xB0"), std::string::npos);
}

// The page: the summary tables on top (a row per component, in list order, measures from the
// data), a card per record below; a failed file in its table with its status, problem and report.
TEST(page, rows_facts_and_reports) {
  scratch_dir dir;
  const std::vector<float> a1 = {1, -7, 3}, a2 = {2, 2}, a3 = {0, 0, 4}, v = {0.5f, -0.25f};
  viewer::motion_record r;
  r.kind = kind_of(1);
  r.file = "one.v1a";
  r.site = "ABC ";
  r.comp[0] = {"N00E", 0.5, {a1.data(), 3}, {}, {}};
  r.comp[1] = {"N90E", 0.5, {a2.data(), 2}, {}, {}};
  r.comp[2] = {"UP  ", 0.5, {a3.data(), 3}, {}, {}};
  viewer::motion_record r2 = r;
  r2.kind = kind_of(2);
  r2.file = "two.v2a";
  for (auto& c : r2.comp) c.vel = {v.data(), v.size()};

  std::vector<viewer::page_row> rows = {
      viewer::describe(viewer::measured(r), "one_V1A.svg"),
      viewer::failed_row("gone.v2a", kind_of(2), "File not found: gone.v2a", 8,
                         "gone.v2a: not there"),
      viewer::describe(viewer::measured(r2), "two_V2A.svg"),
  };
  rows[2].csv = "two_V2A.csv";
  const std::string page = viewer::page_html(rows);
  write_file("page.html", page);
  std::string why;
  EXPECT_TRUE(picture_check::well_formed_xml("page.html", &why)) << why;
  EXPECT_TRUE(picture_check::well_formed_html("page.html", &why)) << why;

  // The motion table: PGA in g and mm/s² per component, rows in list order, then the cards.
  const std::size_t table = page.find("<table class=\"sortable measures\" id=\"motion\">");
  const std::size_t cards = page.find("<div class=\"records\">");
  ASSERT_NE(table, std::string::npos);
  ASSERT_LT(table, cards);
  EXPECT_EQ(page.find("id=\"spectra\""), std::string::npos);  // no Volume-3 file listed
  const std::string motion = page.substr(table, cards - table);
  const std::size_t one = motion.find("<a href=\"one_V1A.svg\">one.v1a</a>"),
                    gone = motion.find("gone.v2a"),
                    two = motion.find("<a href=\"two_V2A.svg\">two.v2a</a>");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, gone);
  EXPECT_LT(gone, two);
  // 7 mm/s² is 7 / 9806.65 = 7.13801e-4 g; the full value is kept for sorting. The column's
  // values run from 2.04e-4 to 7.14e-4: six decimals give the largest three figures.
  for (const char* cell : {"<td>ABC</td><td>N00E</td><td class=\"num\" "
                           "data-v=\"0.000713801\">0.000714</td><td class=\"num\"></td>",
                           "<td>N90E</td><td class=\"num\" data-v=\"0.000203943\">0.000204</td>",
                           "<td>UP</td><td class=\"num\" data-v=\"0.000407886\">0.000408</td>"})
    EXPECT_NE(motion.find(cell), std::string::npos) << cell;
  // Raw and corrected records in groups of their own, each saying what its measures are.
  const std::size_t raw_group = motion.find(
                        ">Raw records (Volume-1): integral measures after "
                        "removing the mean<"),
                    corrected_group = motion.find(">Corrected records (Volume-2)<");
  EXPECT_LT(raw_group, one);
  EXPECT_LT(one, corrected_group);
  EXPECT_LT(corrected_group, gone);
  // PGV only for the Volume-2 record.
  EXPECT_NE(motion.substr(two).find("<td class=\"num\" data-v=\"0.5\">0.500</td>"),
            std::string::npos);
  const std::string failed = motion.substr(gone, two - gone);
  EXPECT_NE(failed.find("<strong>status 8</strong> gone.v2a: not there"), std::string::npos);
  EXPECT_NE(failed.find("<pre class=\"report\">File not found: gone.v2a</pre>"), std::string::npos);

  // The cards: facts, a thumbnail at the picture's size that opens it, the CSV file's link only
  // where there is one. A component lasts from its first sample to its last: (3 - 1) x 0.5 s.
  const std::string card1 = page.substr(page.find("<div class=\"card\">", cards));
  const viewer::picture_size size = viewer::motion_picture_size(viewer::measured(r));
  for (const char* fact : {"site ABC; N00E, N90E, UP", "3, 2, 3 samples at 0.5 s, 1, 0.5, 1 s"})
    EXPECT_NE(card1.find(fact), std::string::npos) << fact;
  EXPECT_NE(card1.find("<a href=\"one_V1A.svg\"><img src=\"one_V1A.svg\" width=\"800\" height=\"" +
                       std::to_string(size.height) + "\""),
            std::string::npos);
  EXPECT_EQ(page.find("one_V1A.csv"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"two_V2A.csv\">CSV file</a>"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"card failed\">"), std::string::npos);

  // Treskview.csv holds the same rows in the same order.
  const std::vector<viewer::summary_row> summary = viewer::summary_of(rows);
  ASSERT_EQ(summary.size(), 7u);
  EXPECT_EQ(summary[3].file, "gone.v2a");
  EXPECT_TRUE(summary[3].failed);
  EXPECT_EQ(summary[3].status, 8);
}

// The page's summary tables show what Treskview.csv holds: under each of a table's columns,
// every row's cell is the CSV file's cell of the same column (its full value where it is a
// number), and a failed file's row spans the table's columns.
TEST(page, summary_tables_show_the_csv_cells) {
  const std::vector<float> a = {1, -7, 3, 0, 2}, v = {0.5f, -0.25f, 0, 1, 0};
  viewer::motion_record r;
  r.kind = kind_of(2);
  r.file = "two.v2a";
  r.site = "ABC ";
  for (auto& c : r.comp) c = {"N00E", 0.5, {a.data(), a.size()}, {v.data(), v.size()}, {}};
  r.comp[1].name = "N90E";
  r.comp[2].name = "UP  ";
  r.comp[2].dt = 0.0;
  viewer::motion_record raw = r;
  raw.kind = kind_of(1);
  raw.file = "one.v1a";
  viewer::spectra_record s;
  s.kind = kind_of(3);
  s.file = "three.v3a";
  for (auto& c : s.comp) {
    c = {"UP  ", "ABC ", {}, {0.02f, 0.05f}, {0.1f, 1.0f, 3.0f}, {}, {}, {}, {}};
    c.sa = {{1, 1, 1}, {490.3325f, 4903.325f, 49.03325f}};
  }
  s.comp[1].damping = {0.02f, 0.1f};
  // List order mixes raw and corrected records; the motion table keeps them in groups.
  const std::vector<viewer::page_row> rows = {
      viewer::describe(viewer::measured(r), "two_V2A.svg"),
      viewer::failed_row("gone.v1a", kind_of(1), "gone", 8),
      viewer::describe(viewer::measured(s), "three_V3A.svg"),
      viewer::describe(viewer::measured(raw), "one_V1A.svg"),
      viewer::failed_row("cut.v3a", kind_of(3), "cut", 12)};
  const std::string page = viewer::page_html(rows);
  const std::vector<viewer::summary_row> summary = viewer::summary_of(rows);

  std::vector<std::vector<std::string>> csv;
  const std::string text = viewer::summary_csv(summary);
  for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    csv.emplace_back(1);
    for (char ch : text.substr(at, end - at)) {
      if (ch == ',')
        csv.back().emplace_back();
      else
        csv.back().back() += ch;
    }
  }
  auto csv_column = [&](const std::string& name) {
    for (std::size_t k = 0; k < csv[0].size(); ++k)
      if (csv[0][k] == name) return k;
    ADD_FAILURE() << name << " is not in the CSV header";
    return std::size_t{0};
  };
  auto between = [](const std::string& t, std::size_t at, const std::string& open,
                    const std::string& close) {
    const std::size_t from = t.find(open, at) + open.size();
    return t.substr(from, t.find(close, from) - from);
  };

  struct table {
    const char* id;
    viewer::page_tables which;
    std::vector<std::string> kinds;  // in the order of the table's groups
    std::size_t columns;             // besides the number and the file
    bool leads;                      // a row per record
    bool failed;                     // failed files have their rows
  };
  using pt = viewer::page_tables;
  const table tables[] = {{"motion", pt::motion, {"V1A", "V2A"}, 10, false, true},
                          {"psa", pt::psa, {"V2A"}, 10, false, false},
                          {"rotd", pt::rotd, {"V2A"}, 11, true, false},
                          {"spectra", pt::spectra, {"V3A"}, 10, false, true}};
  for (const table& t : tables) {
    SCOPED_TRACE(t.id);
    const std::string html = between(page, 0, std::string("id=\"") + t.id + "\">", "</table>");
    std::vector<std::string> names;
    for (const viewer::placed_column& c : viewer::placed_columns())
      if (c.column->on(t.which)) names.push_back(c.name);
    ASSERT_EQ(names.size(), t.columns);
    std::size_t heads = 0;
    for (std::size_t at = 0; (at = html.find("</th>", at)) != std::string::npos; ++at) ++heads;
    EXPECT_EQ(heads, 2 + t.columns + (t.kinds.size() > 1 ? t.kinds.size() : 0));

    // The CSV file's rows of the table's kinds, a group after the other: the table's rows.
    std::vector<std::size_t> lines;
    for (const std::string& kind : t.kinds)
      for (std::size_t line = 1; line < csv.size(); ++line) {
        const viewer::summary_row& row = summary[line - 1];
        if (csv[line][csv_column("kind")] != kind || (row.failed && !t.failed) ||
            (t.leads && !row.failed && !row.lead))
          continue;
        lines.push_back(line);
      }
    std::size_t shown = 0, cells_seen = 0;
    for (std::size_t body_at = 0; (body_at = html.find("<tbody>", body_at)) != std::string::npos;
         ++body_at) {
      const std::string body = between(html, body_at, "<tbody>", "</tbody>");
      for (std::size_t at = 0; (at = body.find("<tr", at)) != std::string::npos; ++at) {
        const std::string tr = body.substr(at, body.find("</tr>", at) - at);
        if (tr.find("class=\"group\"") != std::string::npos) continue;
        ASSERT_LT(shown, lines.size());
        const std::vector<std::string>& line = csv[lines[shown++]];
        if (tr.find("class=\"failed\"") != std::string::npos) {
          EXPECT_EQ(between(tr, 0, "colspan=\"", "\""), std::to_string(t.columns));
          EXPECT_NE(line[csv_column("status")], "0");
          continue;
        }
        std::vector<std::string> cells;
        for (std::size_t td = 0; (td = tr.find("<td", td)) != std::string::npos; ++td) {
          const std::string tag = tr.substr(td, tr.find('>', td) - td);
          cells.push_back(tag.find("data-v=") != std::string::npos
                              ? between(tag, 0, "data-v=\"", "\"")
                          : tag == "<td class=\"num\"" ? std::string()
                                                       : between(tr, td, ">", "</td>"));
        }
        ASSERT_EQ(cells.size(), 2 + t.columns);
        for (std::size_t k = 0; k < names.size(); ++k) {
          SCOPED_TRACE(names[k]);
          EXPECT_EQ(cells[2 + k], line[csv_column(names[k])]);
          if (!cells[2 + k].empty()) ++cells_seen;
        }
      }
    }
    EXPECT_EQ(shown, lines.size());
    EXPECT_GT(cells_seen, 10u);
  }
}

// The picture of a long record is no larger than that of a short one: its size follows the
// width.
TEST(pictures, size_follows_the_width_not_the_length) {
  std::vector<std::size_t> sizes;
  for (std::size_t n : {24000u, 240000u}) {
    std::vector<float> v(n);
    for (std::size_t j = 0; j < n; ++j) {
      const double x = static_cast<double>(j);
      v[j] = static_cast<float>(1000.0 * std::sin(0.01 * x) + 300.0 * std::sin(1.3 * x));
    }
    viewer::motion_record r;
    r.site = "LONG";
    for (auto& c : r.comp) c = {"N00E", 0.005, {v.data(), n}, {}, {}};
    sizes.push_back(viewer::motion_svg(viewer::measured(r)).size());
  }
  EXPECT_LT(sizes[1], 140000u);
  EXPECT_LT(sizes[1], sizes[0] * 11 / 10);
}

// No text over a trace, its extreme or a ring: peak labels stand above the panels, outside
// every plot area, however the trace runs; and spikes at the first and the last sample are drawn
// inside the frame, not on it.
TEST(pictures, labels_and_end_spikes_keep_clear) {
  std::vector<float> v(24000);
  for (std::size_t j = 0; j < v.size(); ++j)
    v[j] = static_cast<float>(900.0 * std::sin(0.37 * static_cast<double>(j)));
  v.front() = 1000.0f;
  v.back() = -1000.0f;
  for (int volume : {1, 2}) {
    SCOPED_TRACE(volume);
    viewer::motion_record r;
    r.kind = kind_of(volume);
    r.site = "EDGE";
    for (auto& c : r.comp) c = {"N00E", 0.01, {v.data(), v.size()}, {v.data(), v.size()}, {}};
    // The last sample's spike in the third component, the first's in the others.
    std::vector<float> last = v;
    last.front() = 0.0f;
    r.comp[2].acc = {last.data(), last.size()};
    const std::string svg = viewer::motion_svg(viewer::measured(r));
    std::vector<viewer::box> plots;
    for (std::size_t at = 0; (at = svg.find("<clipPath", at)) != std::string::npos; ++at) {
      auto number = [&](const char* name) {
        const std::size_t p = svg.find(std::string(" ") + name + "=\"", at);
        return std::stod(svg.substr(p + std::strlen(name) + 3));
      };
      plots.push_back({number("x"), number("y"), number("width"), number("height")});
    }
    ASSERT_FALSE(plots.empty());
    int labels = 0;
    for (std::size_t at = 0; (at = svg.find("fill=\"#c62828\">", at)) != std::string::npos; ++at) {
      const std::size_t tag = svg.rfind("<text", at);
      const double y = std::stod(svg.substr(svg.find(" y=\"", tag) + 4));
      ++labels;
      // The text's box: from 13 px above its baseline to 4 px below.
      for (const viewer::box& b : plots) EXPECT_FALSE(y + 4 > b.y && y - 13 < b.bottom()) << y;
    }
    // Volume-1: a label per panel; Volume-2: the accelerations' on two lines, the velocities' on
    // one, and no displacements.
    EXPECT_EQ(labels, volume == 1 ? 3 : 9);
    // The rings of the first-sample and last-sample spikes lie inside their panels.
    for (std::size_t at = 0; (at = svg.find("<circle", at)) != std::string::npos; ++at) {
      const double cx = std::stod(svg.substr(svg.find(" cx=\"", at) + 5));
      bool inside = false;
      for (const viewer::box& b : plots) inside = inside || (cx > b.x + 3 && cx < b.right() - 3);
      EXPECT_TRUE(inside) << cx;
    }
  }
}

// The 5-95 % and 5-75 % Arias windows are shaded; where the strongest shaking (5-75 % and the
// PGA) fills less than a quarter of the record, a row of panels zoomed to it is added, even when
// later events spread the 5-95 % window over most of the record.
TEST(pictures, strong_motion_window_and_zoom) {
  // 1200 s of quiet at 0.01 s, with 20 s of motion from 100 s after the first sample.
  // The horizontals differ: a pair moving along one line leaves RotD00 at nothing, and the
  // search between samples then looks inside every interval.
  std::vector<float> quiet(120000, 0.0f), across(120000, 0.0f);
  for (std::size_t j = 10000; j < 12000; ++j) {
    quiet[j] = static_cast<float>(1500.0 * std::sin(0.2 * static_cast<double>(j)));
    across[j] = static_cast<float>(900.0 * std::cos(0.13 * static_cast<double>(j)));
  }
  std::vector<float> busy(4000);
  for (std::size_t j = 0; j < busy.size(); ++j)
    busy[j] = static_cast<float>(800.0 * std::sin(0.3 * static_cast<double>(j)));
  viewer::motion_record r;
  r.site = "ZOOM";
  for (auto& c : r.comp) c = {"N00E", 0.01, {quiet.data(), quiet.size()}, {}, {}};
  const viewer::strong_motion sm = viewer::measured(r).measures.strong;
  // The motion runs from 95 s to 115 s (time 0 five seconds after the first sample) at an even
  // amplitude, so the Husid curve rises evenly through it: 5-95 % takes 18 s of it, 5-75 % 14 s.
  ASSERT_FALSE(sm.window[0].empty());
  EXPECT_GT(sm.window[0].lo, 95.0);
  EXPECT_LT(sm.window[0].hi, 115.0);
  EXPECT_NEAR(sm.window[0].hi - sm.window[0].lo, 18.0, 0.1);
  EXPECT_NEAR(sm.strongest[0].hi - sm.strongest[0].lo, 14.0, 0.1);
  EXPECT_DOUBLE_EQ(sm.strongest[0].lo, sm.window[0].lo);
  ASSERT_FALSE(sm.zoom.empty());
  EXPECT_LE(sm.zoom.lo, sm.strongest[0].lo);
  EXPECT_GE(sm.zoom.hi, sm.strongest[0].hi);
  EXPECT_LT(sm.zoom.hi - sm.zoom.lo, 30.0);
  const std::string svg = viewer::motion_svg(viewer::measured(r));
  EXPECT_NE(svg.find(">Zoomed to the strongest shaking, "), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#fbefcb\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#f2d78c\""), std::string::npos);

  // Ten later events of 200 mm/s², 20 s each, every 100 s: each holds (200 / 1500)^2 of the main
  // shock's energy, 8/45 of it in all. 75 % of the whole is still within the main shock, 95 %
  // only in the seventh of them: the 5-95 % window is most of the record, the zoom the main shock.
  std::vector<float> events = quiet;
  for (std::size_t e = 0; e < 10; ++e)
    for (std::size_t j = 20000 + e * 10000; j < 22000 + e * 10000; ++j)
      events[j] = static_cast<float>(200.0 * std::sin(0.2 * static_cast<double>(j)));
  viewer::motion_record several = r;
  for (auto& c : several.comp) c = {"N00E", 0.01, {events.data(), events.size()}, {}, {}};
  const viewer::strong_motion sm2 = viewer::measured(several).measures.strong;
  EXPECT_GT(sm2.window[0].hi - sm2.window[0].lo, 0.25 * 1200);
  ASSERT_FALSE(sm2.zoom.empty());
  EXPECT_GT(sm2.zoom.lo, 90.0);
  EXPECT_LT(sm2.zoom.hi, 120.0);

  viewer::motion_record all_along = r;
  for (auto& c : all_along.comp) c = {"N00E", 0.01, {busy.data(), busy.size()}, {}, {}};
  EXPECT_TRUE(viewer::measured(all_along).measures.strong.zoom.empty());
  EXPECT_EQ(viewer::motion_svg(viewer::measured(all_along)).find("Zoomed"), std::string::npos);
  EXPECT_LT(viewer::motion_picture_size(viewer::measured(all_along)).height,
            viewer::motion_picture_size(viewer::measured(r)).height);
  scratch_dir dir;
  check_picture(svg, "zoom", viewer::motion_picture_size(viewer::measured(r)));
}

// Every picture fits a page 16 cm wide and at most 22 cm tall with its caption: at 800 px to
// 16 cm, no taller than 1100 px as rendered, with a zoomed row, twelve header lines, nine
// dampings.
TEST(pictures, every_kind_fits_a_page) {
  // The horizontals differ: a pair moving along one line leaves RotD00 at nothing, and the
  // search between samples then looks inside every interval.
  std::vector<float> quiet(120000, 0.0f), across(120000, 0.0f);
  for (std::size_t j = 10000; j < 12000; ++j) {
    quiet[j] = static_cast<float>(1500.0 * std::sin(0.2 * static_cast<double>(j)));
    across[j] = static_cast<float>(900.0 * std::cos(0.13 * static_cast<double>(j)));
  }
  std::vector<std::string> header(16, std::string(80, 'x'));
  header[11] = "Filtered 0.10 Hz high-pass to 25.00 Hz low-pass";
  struct picture {
    std::string name, svg;
    viewer::picture_size size;
  };
  std::vector<picture> pictures;
  for (int volume : {1, 2}) {
    viewer::motion_record r;
    r.kind = kind_of(volume);
    r.site = "PAGE";
    r.header = header;
    for (auto& c : r.comp)
      c = {"N00E",
           0.01,
           {quiet.data(), quiet.size()},
           {quiet.data(), quiet.size()},
           {quiet.data(), quiet.size()}};
    r.comp[1].name = "N90E";
    r.comp[1].acc = {across.data(), across.size()};
    r.comp[2].name = "UP  ";
    const viewer::measured_motion m = viewer::measured(r);
    ASSERT_FALSE(m.measures.strong.zoom.empty());
    pictures.push_back(
        {"v" + std::to_string(volume), viewer::motion_svg(m), viewer::motion_picture_size(m)});
    if (volume == 2) {
      pictures.push_back({"psa", viewer::psa_svg(m), viewer::psa_picture_size(m)});
      pictures.push_back({"fas", viewer::fas_svg(m), viewer::fas_picture_size(m)});
      EXPECT_NE(pictures[1].svg.find(">Husid<"), std::string::npos);
    }
  }
  viewer::spectra_record s;
  s.kind = kind_of(3);
  for (auto& c : s.comp) {
    c.header = header;
    c.damping = {0, 0.01f, 0.02f, 0.03f, 0.05f, 0.07f, 0.1f, 0.15f, 0.2f};
    c.period = {0.1f, 1.0f};
    c.sa = c.sv = c.sd = std::vector<std::vector<float>>(9, {1.0f, 2.0f});
    c.fourier = {1.0f, 2.0f};
  }
  pictures.push_back({"v3", viewer::spectra_svg(viewer::measured(s)),
                      viewer::spectra_picture_size(viewer::measured(s))});
  pictures.push_back({"v3log", viewer::spectra_log_svg(viewer::measured(s)),
                      viewer::spectra_log_picture_size(viewer::measured(s))});
  scratch_dir dir;
  for (const picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const rendered out = check_picture(p.svg, p.name, p.size);
    EXPECT_EQ(out.png.width, 800);
    EXPECT_LE(out.png.height, viewer::most_picture_height);
    EXPECT_GT(out.png.height, 600);
  }
  EXPECT_EQ(viewer::most_picture_height, 1100);
}

// --- Text clear of text ----------------------------------------------------------------------

// The box a text of a picture covers, by the width label_width gives it at 16 px (scaled for
// another size), from 13 px above its baseline to 4 px below; a turned text's box turned with it.
struct text_box {
  double x0, y0, x1, y1;
  std::string text;
};

double number_after(const std::string& s, std::size_t from, const std::string& key) {
  const std::size_t p = s.find(key, from);
  return p == std::string::npos ? NAN : std::stod(s.substr(p + key.size()));
}

std::vector<text_box> text_boxes(const std::string& svg) {
  std::vector<text_box> out;
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos; ++at) {
    const std::size_t open_end = svg.find('>', at), close = svg.find("</text>", at);
    const std::string tag = svg.substr(at, open_end - at);
    std::string content = svg.substr(open_end + 1, close - open_end - 1);
    for (const auto& [entity, ch] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                     {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                     {"&#39;", "'"}})
      for (std::size_t e; (e = content.find(entity)) != std::string::npos;)
        content.replace(e, entity.size(), ch);
    const double size = number_after(tag, 0, "font-size=\"");
    const double w = viewer::label_width(content) * size / 16.0;
    const double up = 13.0 * size / 16.0, down = 4.0 * size / 16.0;
    if (tag.find("rotate(-90)") != std::string::npos) {
      const double x = number_after(tag, 0, "translate("), y = number_after(tag, 0, ",");
      out.push_back({x - up, y - w / 2, x + down, y + w / 2, content});
      continue;
    }
    const double x = number_after(tag, 0, " x=\""), y = number_after(tag, 0, " y=\"");
    const double left = tag.find("\"middle\"") != std::string::npos ? x - w / 2
                        : tag.find("\"end\"") != std::string::npos  ? x - w
                                                                     : x;
    out.push_back({left, y - up, left + w, y + down, content});
  }
  return out;
}

// No text of the picture touches another, and every label (a number, a unit: a text without a
// blank) lies inside the picture. label_width is on the wide side for numbers and plainly wider
// than the prose of the title lines, which are not held to the edge by it.
void expect_texts_apart(const std::string& svg, viewer::picture_size size) {
  const std::vector<text_box> boxes = text_boxes(svg);
  ASSERT_FALSE(boxes.empty());
  for (std::size_t a = 0; a < boxes.size(); ++a) {
    const text_box& p = boxes[a];
    if (p.text.find(' ') == std::string::npos) {
      EXPECT_TRUE(p.x0 >= 0 && p.x1 <= size.width && p.y0 >= 0 && p.y1 <= size.height)
          << "\"" << p.text << "\" at " << p.x0 << "," << p.y0 << " past the picture's edge";
    }
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const text_box& q = boxes[b];
      EXPECT_FALSE(p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
          << "\"" << p.text << "\" at " << p.x0 << "," << p.y0 << " and \"" << q.text << "\" at "
          << q.x0 << "," << q.y0;
    }
  }
}

// On a 60-sample record the time axis holds a few hundredths of a second: its tick labels
// ("-4.95", "-4.7") crowd each other and the next panel's ("-4.7-5.0" ran together). Every kind
// of picture keeps its texts apart (tick labels thinned or moved in from the panel's side), a
// zoomed record's as well; the zoomed row has its quantity and unit as the rows above do.
TEST(pictures, no_text_touches_another) {
  scratch_dir dir;
  generate("v1a", 60, "short.v1a", 4);
  generate("v2a", 60, "short.v2a", 4);
  generate("v3a", 60, "short.v3a", 4);
  programs::record_value record1(volume1::kind), record2(volume2::kind);
  const viewer::measured_motion m1 = viewer::measured(read_motion(record1, "short.v1a"));
  const viewer::measured_motion m2 = viewer::measured(read_motion(record2, "short.v2a"));
  const viewer::measured_spectra m3 = viewer::measured(read_spectra("short.v3a"));
  struct picture {
    std::string name, svg;
    viewer::picture_size size;
  };
  std::vector<picture> pictures = {
      {"v1", viewer::motion_svg(m1), viewer::motion_picture_size(m1)},
      {"v2", viewer::motion_svg(m2), viewer::motion_picture_size(m2)},
      {"psa", viewer::psa_svg(m2), viewer::psa_picture_size(m2)},
      {"fas", viewer::fas_svg(m2), viewer::fas_picture_size(m2)},
      {"v3", viewer::spectra_svg(m3), viewer::spectra_picture_size(m3)},
      {"v3log", viewer::spectra_log_svg(m3), viewer::spectra_log_picture_size(m3)}};
  // A record whose shaking is short against it: zoomed, its panels lower.
  std::vector<float> quiet(30000, 0.0f), across(30000, 0.0f);
  for (std::size_t j = 10000; j < 12000; ++j) {
    quiet[j] = static_cast<float>(1500.0 * std::sin(0.2 * static_cast<double>(j)));
    across[j] = static_cast<float>(900.0 * std::cos(0.13 * static_cast<double>(j)));
  }
  for (int volume : {1, 2}) {
    viewer::motion_record r;
    r.kind = kind_of(volume);
    r.site = "ZOOM";
    r.header = std::vector<std::string>(12, std::string(80, 'x'));
    for (auto& c : r.comp)
      c = {"N00E", 0.01, {quiet.data(), quiet.size()}, {quiet.data(), quiet.size()},
           {quiet.data(), quiet.size()}};
    r.comp[1].acc = {across.data(), across.size()};
    const viewer::measured_motion m = viewer::measured(r);
    ASSERT_FALSE(m.measures.strong.zoom.empty());
    const std::string svg = viewer::motion_svg(m);
    // The zoomed row's title, turned beside it: once per row of accelerations and once more.
    const std::string title =
        volume == 1 ? ">Acceleration (mm/s\xC2\xB2)<" : ">Acceleration<";
    std::size_t titles = 0;
    for (std::size_t at = 0; (at = svg.find(title, at)) != std::string::npos; ++at) ++titles;
    EXPECT_EQ(titles, volume == 1 ? 1u : 2u) << volume;
    EXPECT_EQ(svg.find(">(mm/s\xC2\xB2)<") == std::string::npos, volume == 1);
    pictures.push_back({"zoom" + std::to_string(volume), svg, viewer::motion_picture_size(m)});
  }
  for (const picture& p : pictures) {
    SCOPED_TRACE(p.name);
    expect_texts_apart(p.svg, p.size);
    check_picture(p.svg, p.name, p.size);
  }
  // The tick labels of the short record's time axis: more than one per panel still.
  std::size_t time_labels = 0;
  for (const text_box& b : text_boxes(pictures[1].svg))
    if (b.text.rfind("\xE2\x88\x92" "4.", 0) == 0 || b.text == "\xE2\x88\x92" "5.0") ++time_labels;
  EXPECT_GE(time_labels, 6u);
}

// The Husid curve of a record is its running Arias intensity over the whole, by the trapezoid
// rule: linear in time under an even amplitude, and crossing 5, 75 and 95 % where motion's
// intensity puts t5, t75 and t95.
TEST(pictures, husid_curve_crosses_at_the_arias_times) {
  // A constant acceleration: every interval adds the same, so sample j stands at j / (n - 1).
  const std::vector<float> flat(101, -250.0f);
  const std::vector<float> even = viewer::husid({flat.data(), flat.size()});
  ASSERT_EQ(even.size(), flat.size());
  for (std::size_t j = 0; j < even.size(); ++j)
    EXPECT_NEAR(even[j], static_cast<double>(j) / 100.0, 1e-7) << j;
  // Nothing moved, or a sample beyond any number: no curve; a NaN counts as zero.
  const std::vector<float> zero(50, 0.0f);
  EXPECT_TRUE(viewer::husid({zero.data(), zero.size()}).empty());
  EXPECT_TRUE(viewer::husid({flat.data(), 1}).empty());
  std::vector<float> gap = flat;
  gap[50] = NAN;
  const std::vector<float> holed = viewer::husid({gap.data(), gap.size()});
  ASSERT_EQ(holed.size(), gap.size());
  // Two half intervals lost of 100: 49 of 98 intervals' worth by sample 49.5.
  EXPECT_NEAR(holed[49], 49.0 / 99.0, 1e-7);
  EXPECT_NEAR(holed[51], 50.0 / 99.0, 1e-7);

  // A decaying, growing wave: the curve, read linearly between samples, crosses 5, 75 and 95 %
  // at motion's times (on the record's time axis, 5 s before time 0).
  std::vector<float> wave(3000);
  for (std::size_t j = 0; j < wave.size(); ++j) {
    const double t = 0.01 * static_cast<double>(j);
    wave[j] = static_cast<float>(800.0 * t * std::exp(-0.4 * t) * std::sin(9.0 * t));
  }
  const viewer::samples s{wave.data(), wave.size()};
  const viewer::motion_measures m = viewer::measure_motion(s, {}, {}, 0.01);
  const std::vector<float> h = viewer::husid(s);
  const std::pair<std::optional<double>, double> crossings[] = {
      {m.t5, 0.05}, {m.t75, 0.75}, {m.t95, 0.95}};
  for (const auto& [t, share] : crossings) {
    ASSERT_TRUE(t);
    const double at = (*t + 5.0) / 0.01;
    const auto j = static_cast<std::size_t>(std::floor(at));
    ASSERT_LT(j + 1, h.size());
    const double f = at - static_cast<double>(j);
    EXPECT_NEAR(h[j] + f * (h[j + 1] - h[j]), share, 2e-6) << share;
  }
}

// The Fourier picture of a Volume-2 record: log-log axes from the lowest smoothed frequency to a
// quarter past Nyquist, a panel per component with the raw amplitude (light grey) under the
// smoothed curve; greyed below 1.25 times the high-pass corner (as the PSA picture greys periods
// past 0.8 / corner), and past the low-pass corner or Nyquist, whichever comes first. Where the
// band is unknown, only past Nyquist. The dashed lines at those limits stand where a log axis
// puts those frequencies.
TEST(pictures, fourier_picture_greys_outside_its_band) {
  const std::size_t n = 8000;
  std::vector<float> acc(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double t = static_cast<double>(j) * 0.005;
    acc[j] = static_cast<float>(900.0 * std::exp(-0.1 * t) * std::sin(12.0 * t) +
                                300.0 * std::sin(70.0 * t + 0.3 * std::sin(0.9 * t)));
  }
  struct band_case {
    std::string line;
    double dt;
    std::vector<double> limits;  // Hz, left to right
  };
  const band_case cases[] = {
      {"Filtered 0.50 Hz high-pass to 25.00 Hz low-pass", 0.005, {0.625, 25.0}},
      {"Filtered 0.10 Hz high-pass to 60.0 Hz low-pass", 0.02, {0.125, 25.0}},  // Nyquist first
      {"Filtering: none", 0.005, {100.0}},
      {"Processed by hand", 0.01, {50.0}},
  };
  scratch_dir dir;
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.line);
    viewer::motion_record r;
    r.kind = kind_of(2);
    r.site = "FOUR";
    r.header = std::vector<std::string>(12, "x");
    r.header[11] = c.line;
    // Three verticals: no horizontal pair, so no RotD to wait for.
    for (auto& comp : r.comp) comp = {"UP  ", c.dt, {acc.data(), n}, {acc.data(), n}, {}};
    const viewer::measured_motion m = viewer::measured(r);
    const std::string svg = viewer::fas_svg(m);
    ASSERT_FALSE(svg.empty());
    // The first panel: its clip rectangle, then its dashed limit lines up to the next panel's.
    const std::size_t clip = svg.find("<clipPath");
    const double x0 = number_after(svg, clip, " x=\""), w = number_after(svg, clip, " width=\"");
    const std::size_t next = svg.find("<clipPath", clip + 1);
    std::vector<double> lines;
    for (std::size_t at = clip; (at = svg.find("stroke-dasharray=\"4 3\"", at)) < next; ++at)
      lines.push_back(number_after(svg, svg.rfind("<line", at), " x1=\""));
    ASSERT_EQ(lines.size(), c.limits.size());
    const double lo = std::max(0.05, 1.0 / (static_cast<double>(n) * c.dt));
    const double hi = 1.25 * 0.5 / c.dt;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const double f = lo * std::pow(hi / lo, (lines[k] - x0) / w);
      EXPECT_NEAR(f / c.limits[k], 1.0, 0.01) << k;
    }
    // Greyed from the panel's left to the first limit when there is a high-pass corner, and
    // from the last limit to its right.
    std::size_t greys = 0;
    for (std::size_t at = clip; (at = svg.find("fill=\"#d9d9d9\"", at)) < next; ++at) ++greys;
    EXPECT_EQ(greys, c.limits.size());
    // Raw under smoothed, the raw reduced to the pixel columns: 4000 frequencies a component,
    // a few thousand points at most in the picture.
    const std::size_t raw = svg.find("stroke=\"#bdbdbd\""), smooth = svg.find("stroke=\"#10306e\"");
    ASSERT_NE(raw, std::string::npos);
    ASSERT_NE(smooth, std::string::npos);
    EXPECT_LT(raw, smooth);
    EXPECT_LT(svg.size(), 120000u);
    expect_texts_apart(svg, viewer::fas_picture_size(m));
    check_picture(svg, "fas", viewer::fas_picture_size(m));
  }
  // A raw record has none.
  viewer::motion_record raw;
  for (auto& comp : raw.comp) comp = {"N00E", 0.005, {acc.data(), n}, {}, {}};
  EXPECT_EQ(viewer::fas_svg(viewer::measured(raw)), "");
}

// --- Failures in plain words -----------------------------------------------------------------

// What Treskview says of a failure names the file it was met on and says what is wrong with it,
// with the status: the failure's unit tells the list, the record, the picture, the page and the
// summary apart.
TEST(messages, failures_in_plain_words) {
  const frame::traceback calls;
  struct row {
    frame::failure f;
    const char* text;
  };
  const row rows[] = {
      {frame::failure::open_status(calls, 31, 35),
       "flist.txt: there is no flist.txt in this folder, so there is nothing to draw and no page "
       "is written (status 8)."},
      {frame::failure::open_status(calls, 40, 79),
       "r\xC3\xA9"
       "c.v1a: the file is listed in flist.txt but is not in the folder; the run goes on "
       "with the next file (status 8)."},
      {frame::failure::end_of_file(calls, 30, 18),
       "r\xC3\xA9"
       "c.v1a: the file ends before the record does: it is shorter than the counts in its "
       "header say, or it is not a record file of its kind; the run goes on with the next file "
       "(status 12)."},
      {frame::failure::directory(calls, 40, 79),
       "r\xC3\xA9"
       "c.v1a: the name is that of a folder, so the record file cannot be read; the run "
       "goes on with the next file (status 8)."},
      {frame::failure::invalid_character(calls, 40, 24, "  12x4", 4),
       "r\xC3\xA9"
       "c.v1a: a number field holds a character that no number has (the report quotes the "
       "line); the run goes on with the next file (status 4)."},
      {frame::failure::number_range(calls, 40, 24, "9e99"),
       "r\xC3\xA9"
       "c.v1a: a number in the file is too large for the records' numbers; the run goes "
       "on with the next file (status 8)."},
      {frame::failure::directory(calls, 41, 95),
       "r_V1A.svg: the name is that of a folder, so the picture cannot be written there; the run "
       "goes on with the next file (status 8)."},
      {frame::failure::system_call(calls, 41, 96, "WriteFile", 28),
       "r_V1A.svg: the system would not let the picture be written (the report gives its "
       "reason); the run goes on with the next file (status 12)."},
      {frame::failure::system_call(calls, 42, 55, "CreateFile", 13),
       "Treskview.html: the system would not let the page be written (the report gives its "
       "reason) (status 12)."},
      {frame::failure::system_call(calls, 43, 58, "CreateFile", 13),
       "Treskview.csv: the system would not let the summary be written (the report gives its "
       "reason) (status 12)."},
      {frame::failure::system_call(calls, 40, 80, "ReadFile", 5),
       "r\xC3\xA9"
       "c.v1a: the system would not let the record file be opened or read (the report "
       "gives its reason); the run goes on with the next file (status 12)."},
      {frame::failure::memory(calls, 0, 1u << 30),
       "r\xC3\xA9"
       "c.v1a: there was not enough memory to hold the record, or a line of it is "
       "longer than 4 MiB, far past any record's line; the run goes on with the next file "
       "(status 16)."},
      {frame::failure::memory(calls, 71, 5u << 20, frame::list_unit),
       "flist.txt: a line of the list is longer than 4 MiB, far past any file name, or memory "
       "ran out (status 16)."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.f.report());
    // Names are record bytes: Latin-1 shown as UTF-8.
    EXPECT_EQ(programs::explain(r.f,
                                "r\xE9"
                                "c.v1a",
                                "r_V1A.svg"),
              r.text);
  }
}

}  // namespace
