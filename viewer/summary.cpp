// The summary's rows and its CSV text.
#include "viewer/summary.h"

#include <cmath>
#include <cstdio>

#include "viewer/text.h"

namespace viewer {

namespace {

// The columns of Treskview.csv, in order; README and the manual page list them with their units.
constexpr const char* csv_head =
    "file,kind,site,component,status,problem,samples,dt_s,PGA_g,PGA_mm_s2,PGA_time_s,PGV_mm_s,"
    "PGD_mm,Arias_m_s,D5_95_s,CAV_m_s,Sa_0.1s_g,Sa_0.2s_g,Sa_0.3s_g,Sa_0.5s_g,Sa_1s_g,Sa_2s_g,"
    "Sa_3s_g";

// A text cell: quoted when it holds a comma, a quote or a line end, quotes doubled.
void text_cell(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

void number_cell(std::string& out, const std::optional<double>& v) {
  out += ',';
  if (v && std::isfinite(*v)) out += csv_number(*v);
}

std::optional<double> in_g(const std::optional<double>& mm_s2) {
  if (!mm_s2) return std::nullopt;
  return *mm_s2 / standard_gravity;
}

}  // namespace

std::string csv_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v == 0.0 ? 0.0 : v);
  return buf;
}

std::vector<summary_row> summarize(const motion_record& r) {
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    summary_row s;
    s.file = r.file;
    s.volume = r.volume;
    s.site = from_record(trimmed(r.site));
    s.component = display_name(c.name, static_cast<int>(i) + 1);
    s.samples = c.acc.count;
    if (std::isfinite(c.dt) && c.dt > 0.0) s.dt = c.dt;
    s.motion = measure_motion(c.acc, c.vel, c.dsp, first_sample_time, c.dt);
    rows.push_back(std::move(s));
  }
  return rows;
}

std::vector<summary_row> summarize(const spectra_record& r) {
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    summary_row s;
    s.file = r.file;
    s.volume = 3;
    s.site = from_record(trimmed(c.site));
    s.component = display_name(c.name, static_cast<int>(i) + 1);
    s.samples = c.period.size();
    if (const auto k = five_percent(c.damping); k && *k < c.sa.size())
      for (std::size_t p = 0; p < summary_periods.size(); ++p)
        s.sa[p] = in_g(log_log_at(c.period, c.sa[*k], summary_periods[p]));
    rows.push_back(std::move(s));
  }
  return rows;
}

summary_row failed_summary(std::string file, int volume, int status, std::string problem) {
  summary_row s;
  s.file = std::move(file);
  s.volume = volume;
  s.failed = true;
  s.status = status;
  s.problem = std::move(problem);
  return s;
}

std::string summary_csv(const std::vector<summary_row>& rows) {
  std::string out = csv_head;
  out += "\r\n";
  for (const summary_row& r : rows) {
    text_cell(out, from_record(r.file));
    out += ",V" + std::to_string(r.volume) + "A,";
    text_cell(out, r.site);
    out += ',';
    text_cell(out, r.component);
    out += ',' + std::to_string(r.status) + ',';
    text_cell(out, r.problem);
    out += ',';
    if (!r.failed) out += std::to_string(r.samples);
    number_cell(out, r.dt);
    const motion_measures& m = r.motion;
    number_cell(out, in_g(m.pga));
    number_cell(out, m.pga);
    number_cell(out, m.pga_time);
    number_cell(out, m.pgv);
    number_cell(out, m.pgd);
    number_cell(out, m.arias);
    number_cell(out, m.d5_95());
    number_cell(out, m.cav);
    for (const auto& sa : r.sa) number_cell(out, sa);
    out += "\r\n";
  }
  return out;
}

}  // namespace viewer
