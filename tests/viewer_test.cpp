// The viewer library: reduction of traces, ticks, escaping, and pictures and page as outside
// tools see them (an XML parser, a real SVG renderer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "frame/units.h"
#include "programs/view_records.h"
#include "tests/picture_check.h"
#include "tests/support.h"
#include "viewer/axis.h"
#include "viewer/decimate.h"
#include "viewer/page.h"
#include "viewer/pictures.h"
#include "viewer/text.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

namespace {

using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

void generate(const std::string& kind, int samples, const std::string& path, int seed = 1) {
  const std::string command = "'" + test_support::program_path("generate_records") + "' " + kind +
                              " " + std::to_string(samples) + " " + path + " --seed " +
                              std::to_string(seed) + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Reads a generated record with the programs' own readers, in the run of
// `run`, whose stores the record's samples view.
viewer::motion_record read_motion(test_support::recorder& run, int volume,
                                  const std::string& path) {
  frame::run_context& ctx = run.ctx();
  ctx.units.open(40, path, frame::open_status::old, frame::direction::read, 1);
  if (volume == 1)
    volume1::esin1c(ctx, 40);
  else
    volume2::esin2c(ctx, 40);
  ctx.units.close(40, 2);
  return programs::motion_from_esv2c(ctx, volume, path);
}

viewer::spectra_record read_spectra(const std::string& path) {
  test_support::recorder quiet;
  frame::run_context& ctx = quiet.ctx();
  viewer::spectra_record r;
  r.file = path;
  ctx.units.open(30, path, frame::open_status::old, frame::direction::read, 1);
  for (auto& c : r.comp) {
    volume3::esin3a(ctx, 30);
    c = programs::spectra_from_esv3a(ctx);
  }
  ctx.units.close(30, 2);
  return r;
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
  test_support::recorder run;
  const viewer::motion_record r = read_motion(run, 2, "long.v2a");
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
      {3e-6,
       20,
       2e-6,
       20,
       {"10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4", "0.001", "0.01", "0.1", "1",
        "10"}},
      {3000, 2e5, 2000, 2e5, {"10000", "10\xE2\x81\xB5"}},
      // Past eight decades the small end is cut off.
      {1e-12,
       50,
       5e-7,
       50,
       {"10\xE2\x81\xBB\xE2\x81\xB6", "10\xE2\x81\xBB\xE2\x81\xB5", "10\xE2\x81\xBB\xE2\x81\xB4",
        "0.001", "0.01", "0.1", "1", "10"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.lo) + " to " + std::to_string(r.hi));
    const viewer::scale s = viewer::log_scale(r.lo, r.hi);
    EXPECT_DOUBLE_EQ(s.lo, r.axis_lo);
    EXPECT_DOUBLE_EQ(s.hi, r.axis_hi);
    std::vector<std::string> labels;
    for (const viewer::tick& t : s.ticks)
      if (t.labelled) labels.push_back(t.label);
    EXPECT_EQ(labels, r.labels);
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
// at its size, with ink where the panels are and the traces in their colours.
TEST(pictures, three_kinds_render) {
  scratch_dir dir;
  generate("v1a", 4000, "rec.v1a", 3);
  generate("v2a", 4000, "rec.v2a", 3);
  generate("v3a", 4000, "rec.v3a", 3);
  struct kind {
    std::string name, svg;
    viewer::picture_size size;
    std::uint32_t colour;  // of the first trace
  };
  test_support::recorder run1, run2;
  const viewer::motion_record v1 = read_motion(run1, 1, "rec.v1a");
  const std::string svg1 = viewer::motion_svg(v1);
  const viewer::motion_record v2 = read_motion(run2, 2, "rec.v2a");
  const std::string svg2 = viewer::motion_svg(v2);
  const std::string svg3 = viewer::spectra_svg(read_spectra("rec.v3a"));
  const kind kinds[] = {{"v1", svg1, viewer::motion_picture_size(1), 0x1f3f8f},
                        {"v2", svg2, viewer::motion_picture_size(2), 0x1f3f8f},
                        {"v3", svg3, viewer::spectra_picture_size(), 0x1b4f9c}};
  for (const kind& k : kinds) {
    SCOPED_TRACE(k.name);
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
    // Peaks are marked with their values.
    EXPECT_NE(k.svg.find(">peak "), std::string::npos);
  }
  // The title names the site and the components as read.
  EXPECT_NE(svg1.find("Site " + std::string(viewer::trimmed(v1.site))), std::string::npos);
  for (const auto& c : v2.comp)
    EXPECT_NE(svg2.find(">" + std::string(viewer::trimmed(c.name)) + "<"), std::string::npos);
}

// The peak label of each series gives the data's own peak and its time.
TEST(pictures, peaks_are_the_datas) {
  scratch_dir dir;
  generate("v2a", 3000, "rec.v2a", 11);
  test_support::recorder run;
  const viewer::motion_record r = read_motion(run, 2, "rec.v2a");
  const std::string svg = viewer::motion_svg(r);
  const char* units[] = {" mm/s\xC2\xB2 at ", " mm/s at ", " mm at "};
  for (const auto& c : r.comp) {
    int q = 0;
    for (viewer::samples s : {c.acc, c.vel, c.dsp}) {
      std::size_t at = 0;
      for (std::size_t j = 1; j < s.count; ++j)
        if (std::fabs(s.data[j]) > std::fabs(s.data[at])) at = j;
      const std::string label =
          "peak " + viewer::with_minus_sign(viewer::value_text(s.data[at])) + units[q++] +
          viewer::with_minus_sign(viewer::fixed_text(static_cast<double>(at) * c.dt - 5.0, 3)) +
          " s<";
      EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
  }
}

// Text from record files goes into the pictures and the page escaped, whatever its bytes; odd
// records (no samples, values that are not numbers, no sample interval) still give pictures.
TEST(pictures, hostile_records_stay_well_formed) {
  scratch_dir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> a = {1, nan, -3, INFINITY, 2}, b = {0.5f, 0.25f};
  viewer::motion_record r;
  r.volume = 2;
  r.file = "a&b <c>\xE9.v2a";
  r.site = "<&\"'";
  r.comp[0] = {std::string("\x01\xE9\xFF>", 4), 0.01, {a.data(), a.size()}, {b.data(), 2}, {}};
  r.comp[1] = {"    ", 0.0, {b.data(), b.size()}, {}, {}};
  r.comp[2] = {"UP  ", 0.01, {}, {}, {}};
  const rendered m = check_picture(viewer::motion_svg(r), "odd", viewer::motion_picture_size(2));
  EXPECT_NE(m.svg.find("Site &lt;&amp;&quot;&#39;"), std::string::npos);
  EXPECT_NE(m.svg.find("a&amp;b &lt;c&gt;\xC3\xA9.v2a"), std::string::npos);
  EXPECT_EQ(m.svg.find("nan"), std::string::npos);

  viewer::spectra_record s;
  s.file = "<s>.v3a";
  s.comp[0].name = "A&B ";
  s.comp[0].site = "\x02   ";
  s.comp[0].damping = {0.0f, 0.05f};
  s.comp[0].period = {0.1f, 0.0f, 1.0f, -2.0f, 3.0f};
  s.comp[0].sa = {{10, 20, 0, 30, 40}, {5, nan, 8, 9, -1}};
  s.comp[0].sv = s.comp[0].sa;
  s.comp[0].sd = s.comp[0].sa;
  s.comp[0].fourier = {1, 2, 3, 4, 5};
  check_picture(viewer::spectra_svg(s), "odd3", viewer::spectra_picture_size());

  std::vector<viewer::page_row> rows;
  rows.push_back(viewer::describe(r, "a&b <c>\xE9_V2A.svg"));
  rows.push_back(viewer::failed_row("bad<1>.v1a", 1,
                                    "Invalid character in field\r\n  12a4 <&>\xB0\r\n     ?\r\n"));
  rows.push_back(viewer::describe(s, "s_V3A.svg"));
  write_file("page.html", viewer::page_html(rows));
  std::string why;
  EXPECT_TRUE(picture_check::well_formed_xml("page.html", &why)) << why;
  EXPECT_TRUE(picture_check::well_formed_html("page.html", &why)) << why;
  const std::string page = read_file("page.html");
  EXPECT_NE(page.find("src=\"a%26b%20%3Cc%3E%E9_V2A.svg\""), std::string::npos);
  EXPECT_NE(page.find("12a4 &lt;&amp;&gt;\xC2\xB0"), std::string::npos);
}

// The page: a row per record in the order given, facts and peaks from the data, the report in
// place of the picture for a file that could not be read.
TEST(page, rows_facts_and_reports) {
  scratch_dir dir;
  const std::vector<float> a1 = {1, -7, 3}, a2 = {2, 2}, a3 = {0, 0, 4}, v = {0.5f, -0.25f};
  viewer::motion_record r;
  r.volume = 1;
  r.file = "one.v1a";
  r.site = "ABC ";
  r.comp[0] = {"N00E", 0.5, {a1.data(), 3}, {}, {}};
  r.comp[1] = {"N90E", 0.5, {a2.data(), 2}, {}, {}};
  r.comp[2] = {"UP  ", 0.5, {a3.data(), 3}, {}, {}};
  viewer::motion_record r2 = r;
  r2.volume = 2;
  r2.file = "two.v2a";
  for (auto& c : r2.comp) c.vel = {v.data(), v.size()};

  std::vector<viewer::page_row> rows = {
      viewer::describe(r, "one_V1A.svg"),
      viewer::failed_row("gone.v3a", 3, "File not found: gone.v3a"),
      viewer::describe(r2, "two_V2A.svg"),
  };
  const std::string page = viewer::page_html(rows);
  const std::size_t one = page.find("<td class=\"file\">one.v1a</td>"),
                    gone = page.find("<td class=\"file\">gone.v3a</td>"),
                    two = page.find("<td class=\"file\">two.v2a</td>");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(gone, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, gone);
  EXPECT_LT(gone, two);
  const std::string row1 = page.substr(one, gone - one), row3 = page.substr(two);
  for (const char* fact : {"<td>ABC</td>", "<td>N00E, N90E, UP</td>", ">3, 2, 3</td>", ">0.5</td>",
                           ">1.5, 1, 1.5</td>", "<td>-7 at -4.500 s</td>", "<td>2 at -5.000 s</td>",
                           "<td>4 at -4.000 s</td>", "<img src=\"one_V1A.svg\""})
    EXPECT_NE(row1.find(fact), std::string::npos) << fact;
  EXPECT_NE(row3.find("<td>0.5 at -5.000 s</td>"), std::string::npos);
  const std::string row2 = page.substr(gone, two - gone);
  EXPECT_NE(row2.find("<pre class=\"report\">File not found: gone.v3a</pre>"), std::string::npos);
  EXPECT_EQ(row2.find("<img"), std::string::npos);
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
    sizes.push_back(viewer::motion_svg(r).size());
  }
  EXPECT_LT(sizes[1], 140000u);
  EXPECT_LT(sizes[1], sizes[0] * 11 / 10);
}

// The peak label goes to a corner the trace keeps out of: here the top right holds a second
// spike almost as high as the peak at the left, and the top left the peak itself.
TEST(pictures, peak_labels_keep_clear_of_the_trace) {
  std::vector<float> v(2000, 0.0f);
  v[100] = 1000.0f;  // the peak, left
  v[1900] = 990.0f;  // under the top right corner
  viewer::motion_record r;
  r.site = "EDGE";
  for (auto& c : r.comp) c = {"N00E", 0.01, {v.data(), v.size()}, {}, {}};
  const std::string svg = viewer::motion_svg(r);
  const std::size_t label = svg.find(">peak 1000 mm/s");
  ASSERT_NE(label, std::string::npos);
  const std::size_t tag = svg.rfind("<text", label);
  const std::string attributes = svg.substr(tag, label - tag);
  // A bottom corner: below the middle of the first panel (70 to 220 px).
  const double y = std::stod(attributes.substr(attributes.find("y=\"") + 3));
  EXPECT_GT(y, 145.0) << attributes;
}

}  // namespace
