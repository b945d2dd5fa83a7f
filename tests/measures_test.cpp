// Ground-motion measures and the summary's CSV, against values worked out by hand on signals
// whose integrals are known: a sine of whole periods and a single rectangular pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "viewer/measures.h"
#include "viewer/summary.h"

namespace {

constexpr double pi = 3.14159265358979323846;

viewer::samples view(const std::vector<float>& v) { return {v.data(), v.size()}; }

// 1000 mm/s² (1 m/s²) at 1 Hz for 10 s, 1000 samples a second, from t = 0:
//   PGA 1000 mm/s² at 0.25 s;
//   Arias pi / (2 g) * A² L / 2 = 5 pi / 19.6133 = 0.800883 m/s;
//   the running integral A²(t/2 - sin(4 pi t) / (8 pi)) reaches 5 % (0.25) at t = 0.5 s and
//   95 % (4.75) at t = 9.5 s exactly, so D5-95 is 9 s;
//   CAV 2 A L / pi = 20 / pi = 6.36620 m/s.
TEST(measures, sine_of_whole_periods) {
  const double dt = 0.001;
  std::vector<float> a(10001);
  for (std::size_t j = 0; j < a.size(); ++j)
    a[j] = static_cast<float>(1000.0 * std::sin(2.0 * pi * static_cast<double>(j) * dt));
  // A velocity whose largest magnitude is negative: the peak is a magnitude.
  const std::vector<float> v = {10.0f, -159.155f, 80.0f}, d = {0.0f, 25.3f, -3.0f};
  const viewer::motion_measures m = viewer::measure_motion(view(a), view(v), view(d), 0.0, dt);
  ASSERT_TRUE(m.pga && m.pga_time && m.pgv && m.pgd && m.arias && m.cav && m.d5_95());
  EXPECT_DOUBLE_EQ(*m.pga, 1000.0);
  EXPECT_NEAR(*m.pga_time, 0.25, 1e-12);
  EXPECT_FLOAT_EQ(static_cast<float>(*m.pgv), 159.155f);
  EXPECT_FLOAT_EQ(static_cast<float>(*m.pgd), 25.3f);
  EXPECT_NEAR(*m.arias, 0.800883, 0.800883 * 1e-5);
  EXPECT_NEAR(*m.t5, 0.5, 1e-4);
  EXPECT_NEAR(*m.t95, 9.5, 1e-4);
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
  const viewer::motion_measures m = viewer::measure_motion(view(a), {}, {}, -5.0, 0.01);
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
  viewer::motion_measures m = viewer::measure_motion(view(zeros), {}, {}, -5.0, 0.01);
  ASSERT_TRUE(m.pga && m.arias);
  EXPECT_EQ(*m.pga, 0.0);
  EXPECT_EQ(*m.arias, 0.0);
  EXPECT_FALSE(m.d5_95());
  // No usable sample interval: the peak, but no times and no integrals.
  const std::vector<float> some = {1.0f, -4.0f, 2.0f};
  for (double dt : {0.0, -0.01, static_cast<double>(nan)}) {
    m = viewer::measure_motion(view(some), {}, {}, -5.0, dt);
    ASSERT_TRUE(m.pga);
    EXPECT_EQ(*m.pga, 4.0);
    EXPECT_FALSE(m.pga_time || m.arias || m.cav || m.d5_95()) << dt;
  }
  // Samples that are not numbers are passed over by the peak and count as zero in the integrals:
  // the pulse of 1000 mm/s² over two intervals of 0.5 s gives a CAV of 0.5 m/s.
  const std::vector<float> odd = {nan, 1000.0f, INFINITY};
  m = viewer::measure_motion(view(odd), {}, {}, 0.0, 0.5);
  ASSERT_TRUE(m.pga && m.cav);
  EXPECT_EQ(*m.pga, 1000.0);
  EXPECT_NEAR(*m.cav, 0.5, 1e-12);
  // No samples at all.
  m = viewer::measure_motion({}, {}, {}, -5.0, 0.01);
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
  const row rows[] = {{0.3, 1500}, {2.0, 1250}, {0.1, 500}, {10.0, 50}, {1.0, 5000},
                      // Outside the table, and a period that is no period.
                      {0.05, 0}, {11.0, 0}, {0.0, 0}};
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

// The CSV: a row per component, worked by hand. Component N00E is 0, 1000, 0 mm/s² at 0.5 s from
// -5 s: PGA 1000 mm/s² = 0.101972 g at -4.5 s; the trapezoid integral of a² is 0.5 m²/s³, so
// Arias is pi * 0.5 / 19.6133 = 0.0800883 m/s; the running integral is 0, 0.25 and 0.5, so 5 %
// is a tenth into the first interval (-4.95 s) and 95 % nine tenths into the second (-4.05 s),
// D5-95 0.9 s; CAV 500 mm/s = 0.5 m/s.
TEST(summary, csv_rows_worked_by_hand) {
  const std::vector<float> a = {0, 1000, 0}, flat = {0, 0};
  viewer::motion_record r;
  r.volume = 1;
  r.file = "one,\"two\".v1a";
  r.site = "ABC ";
  r.comp[0] = {"N00E", 0.5, view(a), {}, {}};
  r.comp[1] = {"    ", 0.0, view(flat), {}, {}};
  r.comp[2] = {"UP  ", 0.5, {}, {}, {}};
  std::vector<viewer::summary_row> rows = viewer::summarize(r);

  viewer::spectra_record s;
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
  for (auto& row : viewer::summarize(s)) rows.push_back(row);
  rows.push_back(viewer::failed_summary("bad.v2a", 2, 12, "bad.v2a: the file ends early"));

  const std::string expected =
      "file,kind,site,component,status,problem,samples,dt_s,PGA_g,PGA_mm_s2,PGA_time_s,PGV_mm_s,"
      "PGD_mm,Arias_m_s,D5_95_s,CAV_m_s,Sa_0.1s_g,Sa_0.2s_g,Sa_0.3s_g,Sa_0.5s_g,Sa_1s_g,Sa_2s_g,"
      "Sa_3s_g\r\n"
      "\"one,\"\"two\"\".v1a\",V1A,ABC,N00E,0,,3,0.5,0.101972,1000,-4.5,,,0.0800883,0.9,0.5,,,,,,,"
      "\r\n"
      // No sample interval: the peak only.
      "\"one,\"\"two\"\".v1a\",V1A,ABC,component 2,0,,2,,0,0,,,,,,,,,,,,,\r\n"
      "\"one,\"\"two\"\".v1a\",V1A,ABC,UP,0,,0,0.5,,,,,,,,,,,,,,,\r\n"
      // 0.2 s: 0.1 g; 0.5 s: 0.25 g; 3 s: 0.5 / 9 g.
      "sp.v3a,V3A,ABC,N90E,0,,3,,,,,,,,,,0.05,0.1,0.15,0.25,0.5,0.125,0.0555556\r\n"
      "sp.v3a,V3A,ABC,N90E,0,,3,,,,,,,,,,0.05,0.1,0.15,0.25,0.5,0.125,0.0555556\r\n"
      "sp.v3a,V3A,ABC,N90E,0,,3,,,,,,,,,,,,,,,,\r\n"
      "bad.v2a,V2A,,,12,bad.v2a: the file ends early,,,,,,,,,,,,,,,,,\r\n";
  EXPECT_EQ(viewer::summary_csv(rows), expected);
}

}  // namespace
