// Ground-motion measures and the summary's CSV, against values worked out by hand on signals
// whose integrals are known: a sine of whole periods and a single rectangular pulse.
#include "viewer/measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "motion/oscillator.h"
#include "motion/rotd.h"
#include "programs/kinds.h"
#include "viewer/components.h"
#include "viewer/summary.h"

namespace {

// A kind's facts as the viewer takes them, from the kind table.
viewer::kind_facts kind_of(int volume) {
  return programs::viewed(*programs::traits_of_volume(volume));
}

constexpr double pi = 3.14159265358979323846;

viewer::samples view(const std::vector<float>& v) { return {v.data(), v.size()}; }

// 1000 mm/s² (1 m/s²) at 1 Hz for 10 s, 1000 samples a second, from t = -5 s (the first sample):
//   PGA 1000 mm/s² at 0.25 s from the first sample, -4.75 s;
//   Arias pi / (2 g) * A² L / 2 = 5 pi / 19.6133 = 0.800883 m/s;
//   the running integral A²(t/2 - sin(4 pi t) / (8 pi)) reaches 5 % (0.25) at t = 0.5 s and
//   95 % (4.75) at t = 9.5 s exactly (from the first sample), so D5-95 is 9 s;
//   CAV 2 A L / pi = 20 / pi = 6.36620 m/s.
TEST(measures, sine_of_whole_periods) {
  const double dt = 0.001;
  std::vector<float> a(10001);
  for (std::size_t j = 0; j < a.size(); ++j)
    a[j] = static_cast<float>(1000.0 * std::sin(2.0 * pi * static_cast<double>(j) * dt));
  // A velocity whose largest magnitude is negative: the peak is a magnitude.
  const std::vector<float> v = {10.0f, -159.155f, 80.0f}, d = {0.0f, 25.3f, -3.0f};
  const viewer::motion_measures m = viewer::measure_motion(view(a), view(v), view(d), dt);
  ASSERT_TRUE(m.pga && m.pga_time && m.pgv && m.pgd && m.arias && m.cav && m.d5_95());
  EXPECT_DOUBLE_EQ(*m.pga, 1000.0);
  EXPECT_NEAR(*m.pga_time, -4.75, 1e-12);
  EXPECT_FLOAT_EQ(static_cast<float>(*m.pgv), 159.155f);
  EXPECT_FLOAT_EQ(static_cast<float>(*m.pgd), 25.3f);
  EXPECT_NEAR(*m.arias, 0.800883, 0.800883 * 1e-5);
  EXPECT_NEAR(*m.t5, -4.5, 1e-4);
  EXPECT_NEAR(*m.t95, 4.5, 1e-4);
  EXPECT_NEAR(*m.d5_95(), 9.0, 2e-4);
  EXPECT_NEAR(*m.cav, 20.0 / pi, 20.0 / pi * 1e-5);
}

// -2000 mm/s² for 100 samples (1 s at 0.01 s) starting at sample 1000 of 3000, time from -5 s:
//   PGA 2000 mm/s² at -5 + 10 = 5 s;
//   Arias pi / (2 g) * (2 m/s²)² * 1 s = 4 pi / 19.6133 = 0.640707 m/s;
//   by the trapezoid rule the running integral is (k + 1/2) A² dt at the pulse's k-th sample, so
//   5 % (5 A² dt) falls halfway between its samples 4 and 5: t5 = -5 + 10.045 = 5.045 s, and 95 %
//   between 94 and 95: t95 = 5.945 s; D5-95 = 0.9 s, nine tenths of the pulse;
//   CAV 2 m/s² * 1 s = 2 m/s.
TEST(measures, single_rectangular_pulse) {
  std::vector<float> a(3000, 0.0f);
  for (std::size_t j = 1000; j < 1100; ++j) a[j] = -2000.0f;
  const viewer::motion_measures m = viewer::measure_motion(view(a), {}, {}, 0.01);
  ASSERT_TRUE(m.pga && m.pga_time && m.arias && m.cav && m.d5_95());
  EXPECT_DOUBLE_EQ(*m.pga, 2000.0);
  EXPECT_NEAR(*m.pga_time, 5.0, 1e-9);
  EXPECT_NEAR(*m.arias, 0.6407066, 1e-6);
  EXPECT_NEAR(*m.t5, 5.045, 1e-9);
  EXPECT_NEAR(*m.t95, 5.945, 1e-9);
  EXPECT_NEAR(*m.d5_95(), 0.9, 1e-9);
  EXPECT_NEAR(*m.cav, 2.0, 1e-9);
  // Volume-1: no velocities or displacements, so no PGV or PGD.
  EXPECT_FALSE(m.pgv);
  EXPECT_FALSE(m.pgd);
}

TEST(measures, records_without_motion_or_sample_interval) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Only zeros: a PGA of zero, no duration to speak of.
  const std::vector<float> zeros(50, 0.0f);
  viewer::motion_measures m = viewer::measure_motion(view(zeros), {}, {}, 0.01);
  ASSERT_TRUE(m.pga && m.arias);
  EXPECT_EQ(*m.pga, 0.0);
  EXPECT_EQ(*m.arias, 0.0);
  EXPECT_FALSE(m.d5_95());
  // No usable sample interval: the peak, but no times and no integrals.
  const std::vector<float> some = {1.0f, -4.0f, 2.0f};
  for (double dt : {0.0, -0.01, static_cast<double>(nan)}) {
    m = viewer::measure_motion(view(some), {}, {}, dt);
    ASSERT_TRUE(m.pga);
    EXPECT_EQ(*m.pga, 4.0);
    EXPECT_FALSE(m.pga_time || m.arias || m.cav || m.d5_95()) << dt;
  }
  // Samples that are not numbers are passed over by the peak and count as zero in the integrals:
  // the pulse of 1000 mm/s² over two intervals of 0.5 s gives a CAV of 0.5 m/s.
  const std::vector<float> odd = {nan, 1000.0f, INFINITY};
  m = viewer::measure_motion(view(odd), {}, {}, 0.5);
  ASSERT_TRUE(m.pga && m.cav);
  EXPECT_EQ(*m.pga, 1000.0);
  EXPECT_NEAR(*m.cav, 0.5, 1e-12);
  // No samples at all.
  m = viewer::measure_motion({}, {}, {}, 0.01);
  EXPECT_FALSE(m.pga || m.arias);
}

TEST(measures, spectrum_interpolated_on_log_log_axes) {
  // Periods out of order, and entries a log axis cannot hold among them. Between 0.1 s (500) and
  // 1 s (5000) the spectrum rises as T, so 0.3 s gives 1500; between 1 s and 10 s (50) it falls
  // as T^-2, so 2 s gives 5000 / 4 = 1250.
  const std::vector<float> period = {10.0f, 0.0f, 1.0f, 0.1f, 0.5f}, sa = {50, 7, 5000, 500, -1};
  struct row {
    double at;
    double value;  // 0: blank
  };
  const row rows[] = {{0.3, 1500},
                      {2.0, 1250},
                      {0.1, 500},
                      {10.0, 50},
                      {1.0, 5000},
                      // Outside the table, and a period that is no period.
                      {0.05, 0},
                      {11.0, 0},
                      {0.0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.at);
    const auto v = viewer::log_log_at(period, sa, r.at);
    if (r.value == 0) {
      EXPECT_FALSE(v);
    } else {
      ASSERT_TRUE(v);
      // The periods are single precision: 0.1 s is 0.100000001 s.
      EXPECT_NEAR(*v, r.value, r.value * 1e-7);
    }
  }
  EXPECT_FALSE(viewer::log_log_at({}, {}, 1.0));

  EXPECT_EQ(viewer::five_percent({0.0f, 0.02f, 0.05f, 0.1f}), std::optional<std::size_t>(2));
  EXPECT_FALSE(viewer::five_percent({0.02f, 0.1f, 0.2f}));
  EXPECT_FALSE(viewer::five_percent({}));
}

// The CSV: a row per component, worked by hand. Component N00E is -500, 1000, -500 mm/s² at 0.5 s
// from -5 s, a raw record whose mean is zero, so taking the mean off changes nothing: PGA
// 1000 mm/s² = 0.101972 g at -4.5 s; the trapezoid integral of a² is 0.625 m²/s³, so Arias is
// pi * 0.625 / 19.6133 = 0.10011 m/s; the running integral is 0, 0.3125 and 0.625, so 5 % is a
// tenth into the first interval (-4.95 s), 75 % halfway into the second (-4.25 s) and 95 % nine
// tenths into it (-4.05 s): D5-75 0.7 s, D5-95 0.9 s; CAV 750 mm/s = 0.75 m/s, and CAV5 the
// same, no sample being under 50 mm/s². No filtering line: the band is unknown.
TEST(summary, csv_rows_worked_by_hand) {
  const std::vector<float> a = {-500, 1000, -500}, flat = {0, 0};
  viewer::motion_record r;
  r.kind = kind_of(1);
  r.file = "one,\"two\".v1a";
  r.site = "ABC ";
  r.comp[0] = {"N00E", 0.5, view(a), {}, {}};
  r.comp[1] = {"    ", 0.0, view(flat), {}, {}};
  r.comp[2] = {"UP  ", 0.5, {}, {}, {}};
  std::vector<viewer::summary_row> rows = viewer::summarize(viewer::measured(r));

  viewer::spectra_record s;
  s.kind = kind_of(3);
  s.file = "sp.v3a";
  for (auto& c : s.comp) {
    c.name = "N90E";
    c.site = "ABC ";
    c.damping = {0.02f, 0.05f};
    c.period = {0.1f, 1.0f, 10.0f};
    // At 5 %: rising as T from 0.1 to 1 s, falling as T^-2 to 10 s. In g: 490.3325 mm/s² is
    // 0.05 g, so 0.1 s gives 0.05 g, 0.3 s 0.15 g, 1 s 0.5 g and 2 s 0.125 g.
    c.sa = {{1, 1, 1}, {490.3325f, 4903.325f, 49.03325f}};
  }
  s.comp[2].damping = {0.02f, 0.1f};  // no 5 %: blank
  for (auto& row : viewer::summarize(viewer::measured(s))) rows.push_back(row);
  rows.push_back(viewer::failed_summary("bad.v2a", kind_of(2), 12, "bad.v2a: the file ends early"));

  const std::string expected =
      "file,kind,site,component,status,problem,processing,samples,dt_s,PGA_g,PGA_mm_s2,"
      "PGA_time_s,PGV_mm_s,PGD_mm,Arias_m_s,D5_75_s,D5_95_s,CAV_m_s,CAV5_m_s,band,"
      "longest_period_s,highpass_Hz,lowpass_Hz,PSA_0.1s_g,PSA_0.2s_g,PSA_0.3s_g,PSA_0.5s_g,"
      "PSA_1s_g,PSA_2s_g,PSA_3s_g,RotD_pair,RotD50_PGA_g,RotD50_PGV_mm_s,RotD50_PSA_0.1s_g,"
      "RotD50_PSA_0.2s_g,RotD50_PSA_0.3s_g,RotD50_PSA_0.5s_g,RotD50_PSA_1s_g,RotD50_PSA_2s_g,"
      "RotD50_PSA_3s_g,RotD100_PSA_0.1s_g,RotD100_PSA_0.2s_g,RotD100_PSA_0.3s_g,"
      "RotD100_PSA_0.5s_g,RotD100_PSA_1s_g,RotD100_PSA_2s_g,RotD100_PSA_3s_g,"
      "RotD100_angle_0.1s_deg,RotD100_angle_0.2s_deg,RotD100_angle_0.3s_deg,"
      "RotD100_angle_0.5s_deg,RotD100_angle_1s_deg,RotD100_angle_2s_deg,RotD100_angle_3s_deg,"
      "Sa_0.1s_g,Sa_0.2s_g,Sa_0.3s_g,Sa_0.5s_g,Sa_1s_g,Sa_2s_g,Sa_3s_g\r\n"
      "\"one,\"\"two\"\".v1a\",V1A,ABC,N00E,0,,raw,3,0.5,0.101972,1000,-4.5,,,0.10011,0.7,0.9,"
      "0.75,0.75,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
      // No sample interval: the peak only.
      "\"one,\"\"two\"\".v1a\",V1A,ABC,component 2,0,,raw,2,,0,0,,,,,,,,,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
      ",,,,,,,,,,\r\n"
      "\"one,\"\"two\"\".v1a\",V1A,ABC,UP,0,,raw,0,0.5,,,,,,,,,,,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
      "\r\n"
      // The file's own Sa, with no band known: the values stand. 0.2 s: 0.1 g; 0.5 s: 0.25 g;
      // 3 s: 0.5 / 9 g.
      "sp.v3a,V3A,ABC,N90E,0,,corrected,3,,,,,,,,,,,,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,0.05,0.1,0.15,"
      "0.25,0.5,0.125,0.0555556\r\n"
      "sp.v3a,V3A,ABC,N90E,0,,corrected,3,,,,,,,,,,,,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,0.05,0.1,0.15,"
      "0.25,0.5,0.125,0.0555556\r\n"
      "sp.v3a,V3A,ABC,N90E,0,,corrected,3,,,,,,,,,,,,unknown,"
      ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
      "bad.v2a,V2A,,,12,bad.v2a: the file ends "
      "early,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n";
  EXPECT_EQ(viewer::summary_csv(rows), expected);
}

// A raw record keeps its instrument's offset; its integral measures are taken after removing the
// mean. The sine of whole periods above with 25 mm/s² added has that mean: less it, the sine's
// own Arias, durations and CAV come back, while the peak stays the samples' own (1025 mm/s²).
// Taken as corrected, the offset counts as shaking and every integral grows.
TEST(measures, raw_integrals_after_removing_the_mean) {
  const double dt = 0.001;
  std::vector<float> a(10001);
  for (std::size_t j = 0; j < a.size(); ++j)
    a[j] = static_cast<float>(25.0 + 1000.0 * std::sin(2.0 * pi * static_cast<double>(j) * dt));
  const viewer::motion_measures raw =
      viewer::measure_motion(view(a), {}, {}, dt, viewer::processing::raw);
  ASSERT_TRUE(raw.pga && raw.arias && raw.cav && raw.d5_75() && raw.d5_95());
  EXPECT_FLOAT_EQ(static_cast<float>(*raw.pga), 1025.0f);
  EXPECT_NEAR(*raw.arias, 0.800883, 0.800883 * 1e-5);
  EXPECT_NEAR(*raw.d5_75(), 7.0, 2e-4);
  EXPECT_NEAR(*raw.d5_95(), 9.0, 2e-4);
  EXPECT_NEAR(*raw.cav, 20.0 / pi, 20.0 / pi * 1e-5);
  const viewer::motion_measures kept =
      viewer::measure_motion(view(a), {}, {}, dt, viewer::processing::corrected);
  ASSERT_TRUE(kept.arias && kept.cav);
  // The offset adds (25 mm/s²)^2 * 10 s to the integral of a²: 0.00400 m/s more Arias.
  EXPECT_NEAR(*kept.arias - *raw.arias, pi / (2 * 9.80665) * 25e-3 * 25e-3 * 10.0, 1e-5);
  EXPECT_GT(*kept.cav, *raw.cav);
}

// --- Corrected records: PSA, RotD50 and the usable band ----------------------------------------

// Two horizontals and a vertical, of different shapes, 20 s at 0.01 s.
struct corrected_record {
  std::vector<float> acc[3], vel[3];
  viewer::motion_record r;
  explicit corrected_record(const std::array<const char*, 3>& names,
                            const char* filtering =
                                "Filtered 0.10 Hz high-pass to 25.00 Hz "
                                "low-pass, 2 poles each, zero phase") {
    const double dt = 0.01;
    r.kind = kind_of(2);
    r.file = "c.v2a";
    r.site = "COR ";
    r.header.assign(16, std::string(80, ' '));
    r.header[11] = filtering;
    for (std::size_t i = 0; i < 3; ++i) {
      acc[i].resize(2000);
      vel[i].resize(2000);
      const double k = static_cast<double>(i);
      for (std::size_t j = 0; j < 2000; ++j) {
        const double t = static_cast<double>(j) * dt;
        const double envelope = t * std::exp(1.0 - t / 3.0) / 3.0;
        acc[i][j] = static_cast<float>(
            envelope * (2000.0 * std::sin((3.0 + k) * t) + 800.0 * std::cos((11.0 - 2.0 * k) * t)));
        vel[i][j] = static_cast<float>(envelope * 100.0 * std::cos((2.0 + k) * t));
      }
      r.comp[i] = {names[i], dt, view(acc[i]), view(vel[i]), {}};
    }
  }
};

// The PSA columns are motion::spectrum of each component's accelerations at the summary periods,
// in g; the RotD50 columns motion::rotd and motion::rotd_peak of the two horizontals, on both
// their rows, with the pair named; the vertical's RotD cells are blank and say why.
TEST(summary, psa_and_rotd50_of_a_corrected_record) {
  const corrected_record c({"N15E", "S75E", "UP  "});
  const std::vector<viewer::summary_row> rows = viewer::summarize(viewer::measured(c.r));
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<double> periods(viewer::summary_periods.begin(), viewer::summary_periods.end());
  const std::vector<double> p50 = {50.0};
  const motion::rotd_values rotd = motion::rotd(c.acc[0], c.acc[1], 0.01, periods, 0.05, p50);
  const double pga50 = motion::rotd_peak(c.acc[0], c.acc[1], p50)[0];
  const double pgv50 = motion::rotd_peak(c.vel[0], c.vel[1], p50)[0];
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const viewer::summary_row& s = rows[i];
    EXPECT_EQ(s.band.high_pass_hz, std::optional<double>(0.1));
    const motion::spectrum_values own = motion::spectrum(c.acc[i], 0.01, periods, 0.05);
    for (std::size_t p = 0; p < periods.size(); ++p) {
      ASSERT_TRUE(s.psa[p]);
      EXPECT_EQ(*s.psa[p], own.psa[p] / 9806.65) << periods[p];
    }
    EXPECT_EQ(s.lead, i == 0);
    if (i < 2) {
      EXPECT_EQ(s.rotd_pair, "N15E/S75E");
      EXPECT_EQ(s.rotd50_pga, std::optional<double>(pga50));
      EXPECT_EQ(s.rotd50_pgv, std::optional<double>(pgv50));
      for (std::size_t p = 0; p < periods.size(); ++p)
        EXPECT_EQ(s.rotd50_psa[p], std::optional<double>(rotd.psa[0][p] / 9806.65));
    } else {
      EXPECT_EQ(s.rotd_pair, "none: the vertical");
      EXPECT_FALSE(s.rotd50_pga || s.rotd50_pgv || s.rotd50_psa[0]);
    }
  }
}

// RotD cells are blank, and the row says why, where the horizontals cannot be paired by name:
// azimuths written in the names that are not at right angles, two components named alike, or no
// vertical to tell the horizontals by.
TEST(summary, rotd50_blank_where_the_horizontals_cannot_be_paired) {
  struct row {
    std::array<const char*, 3> names;
    const char* why;
  };
  const row rows[] = {
      {{"N15E", "S80E", "UP  "},
       "none: N15E and S80E are not at right angles (azimuths 15 and 100 degrees)"},
      {{"015 ", "100 ", "Z   "},
       "none: 015 and 100 are not at right angles (azimuths 15 and 100 degrees)"},
      {{"H1  ", "UP  ", "H1  "}, "none: both horizontals are named H1"},
      {{"UP  ", "N15E", "N20W"},
       "none: N15E and N20W are not at right angles (azimuths 15 and 340 degrees)"},
      {{"A   ", "B   ", "C   "}, "none: no component is named as a vertical (A, B, C)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.why);
    const corrected_record c(r.names);
    const std::vector<viewer::summary_row> s = viewer::summarize(viewer::measured(c.r));
    for (const viewer::summary_row& one : s) {
      if (one.component == "UP" || one.component == "Z") {
        EXPECT_EQ(one.rotd_pair, "none: the vertical");
        EXPECT_FALSE(one.lead);
        continue;
      }
      EXPECT_EQ(one.rotd_pair, r.why);
      EXPECT_FALSE(one.rotd50_pga || one.rotd50_pgv);
      for (const auto& v : one.rotd50_psa) EXPECT_FALSE(v);
      // The components' own PSA stands.
      EXPECT_TRUE(one.psa[0]);
    }
    // One row speaks for the record on the page.
    int leads = 0;
    for (const viewer::summary_row& one : s) leads += one.lead ? 1 : 0;
    EXPECT_EQ(leads, 1);
  }
}

// The usable band: spectral values at periods past 0.8 / high-pass corner are blank, in the
// computed PSA and RotD50 of a Volume-2 record as in a Volume-3 file's own Sa. High-passed at
// 10 Hz, nothing is left past 0.08 s, so every summary period is blank; at 0.5 Hz the 2 and 3 s
// cells go. A line whose corners cannot be told gives the values, flagged; a raw record's
// "Filtering: none" is no filter at all.
TEST(summary, spectral_cells_past_the_usable_band_are_blank) {
  struct row {
    const char* line;
    const char* band;
    double longest;    // 0: none
    std::size_t kept;  // summary periods with a value
    bool unsure;
  };
  const row rows[] = {
      {"Filtered 10.00 Hz high-pass to 45.00 Hz low-pass, 2 poles each", "10-45 Hz", 0.08, 0,
       false},
      {"Filtered 0.50 Hz high-pass to 25.00 Hz low-pass, 2 poles each", "0.5-25 Hz", 1.6, 5, false},
      {"Band-pass 0.1-25 Hz", "0.1-25 Hz", 8, 7, false},
      {"HP 0.25 Hz", "high-pass 0.25 Hz", 3.2, 7, false},
      {"low-pass 25 Hz", "low-pass 25 Hz", 0, 7, true},
      {"Filtered 0.1 Hz", "unknown", 0, 7, true},
      {"Filtering: none", "none", 0, 7, true},
  };
  const std::vector<viewer::placed_column> columns = viewer::placed_columns();
  auto cells_of = [&](const viewer::summary_row& s, const std::string& prefix) {
    std::vector<viewer::cell> out;
    for (const viewer::placed_column& c : columns)
      if (c.name.rfind(prefix, 0) == 0) out.push_back(c.of(s));
    return out;
  };
  auto text_of = [&](const viewer::summary_row& s, const std::string& name) {
    for (const viewer::placed_column& c : columns)
      if (c.name == name) return c.of(s);
    return viewer::cell{};
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    const corrected_record c({"N15E", "S75E", "UP  "}, r.line);
    viewer::spectra_record v3;
    v3.file = "c.v3a";
    for (auto& comp : v3.comp) {
      comp.name = "N15E";
      comp.header.assign(16, "");
      comp.header[11] = r.line;
      comp.damping = {0.05f};
      comp.period = {0.05f, 0.1f, 1.0f, 5.0f};
      comp.sa = {{4000, 5000, 2000, 100}};
    }
    std::vector<viewer::summary_row> rows_of = viewer::summarize(viewer::measured(c.r));
    rows_of.push_back(viewer::summarize(viewer::measured(v3))[0]);
    for (const viewer::summary_row& s : rows_of) {
      EXPECT_EQ(text_of(s, "band").text, r.band);
      const auto longest = text_of(s, "longest_period_s").number;
      if (r.longest == 0)
        EXPECT_FALSE(longest);
      else
        EXPECT_NEAR(longest.value_or(0), r.longest, 1e-12);
    }
    for (const char* prefix : {"PSA_", "RotD50_PSA_"}) {
      const std::vector<viewer::cell> cells = cells_of(rows_of[0], prefix);
      ASSERT_EQ(cells.size(), 7u);
      for (std::size_t p = 0; p < cells.size(); ++p) {
        EXPECT_EQ(cells[p].number.has_value(), p < r.kept) << prefix << p;
        EXPECT_EQ(cells[p].unsure, r.unsure && p < r.kept) << prefix << p;
      }
    }
    // The file's own Sa runs from 0.05 to 5 s: every summary period is inside its table.
    const std::vector<viewer::cell> sa = cells_of(rows_of[3], "Sa_");
    for (std::size_t p = 0; p < sa.size(); ++p)
      EXPECT_EQ(sa[p].number.has_value(), p < r.kept) << "Sa " << p;
  }
}

// Which components are the horizontals, by name: the rule on a table of names.
TEST(horizontals, told_by_name) {
  struct row {
    std::array<const char*, 3> names;
    bool found;
    std::size_t first, second;
  };
  const row rows[] = {
      {{"N15E", "S75E", "UP"}, true, 0, 1},    // the examples' names: 15 and 105 degrees
      {{"HNZ", "HNE", "HNN"}, true, 1, 2},     // channel codes: the vertical ends in Z
      {{"015", "105", "up"}, true, 0, 1},      // bearings, and case aside
      {{"DOWN", "N45W", "N45E"}, true, 1, 2},  // 315 and 45 degrees
      {{"S15W", "N75W", "VERT"}, true, 0, 1},  // 195 and 285 degrees
      {{"E", "N", "Z"}, true, 0, 1},
      {{"H1", "H2", "V"}, true, 0, 1},    // no azimuths written: taken as the instrument's
      {{"N15E", "X", "DN"}, true, 0, 1},  // one azimuth: nothing to check it against
      {{"00.HNE", "00.HNN", "00.HNZ"}, true, 0, 1},
      {{"N15E", "S80E", "UP"}, false, 0, 0},  // 15 and 100 degrees
      {{"N00E", "N00E", "UP"}, false, 0, 0},
      {{"A", "B", "C"}, false, 0, 0},      // no vertical
      {{"UP", "Z", "N15E"}, false, 0, 0},  // two verticals
      {{"", "", ""}, false, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.names[0]) + " " + r.names[1] + " " + r.names[2]);
    const viewer::horizontal_pair p = viewer::horizontals_of({r.names[0], r.names[1], r.names[2]});
    EXPECT_EQ(p.found, r.found) << p.why;
    EXPECT_EQ(p.why.empty(), r.found);
    if (r.found) {
      EXPECT_EQ(p.first, r.first);
      EXPECT_EQ(p.second, r.second);
    }
  }
  struct azimuth {
    const char* name;
    double degrees;  // -1: none written
  };
  const azimuth azimuths[] = {
      {"N15E", 15}, {"N15W", 345}, {"S75E", 105}, {"S15W", 195}, {"N00E", 0}, {"S00E", 180},
      {"N90E", 90}, {"015", 15},   {"105 ", 105}, {"360", 0},    {"EW", 90},  {"HNE", 90},
      {"HNN", 0},   {"N95E", -1},  {"400", -1},   {"H1", -1},    {"UP", -1},  {"", -1}};
  for (const azimuth& a : azimuths) {
    const std::optional<double> d = viewer::named_azimuth(a.name);
    if (a.degrees < 0)
      EXPECT_FALSE(d) << a.name;
    else
      EXPECT_EQ(d, std::optional<double>(a.degrees)) << a.name;
  }
}

}  // namespace
