// The summary's rows, its table of columns and its CSV text.
#include "viewer/summary.h"

#include <cmath>
#include <cstdio>

#include "viewer/labels.h"
#include "viewer/text.h"

namespace viewer {

namespace {

std::optional<double> in_g(const std::optional<double>& mm_s2) {
  if (!mm_s2) return std::nullopt;
  return *mm_s2 / standard_gravity;
}

cell text(std::string t) { return {std::move(t), std::nullopt}; }
cell number(std::optional<double> v) { return {{}, v}; }

// The columns of Treskview.csv, in order; README and the manual page list them with their units.
// The page's motion table shows the motion measures, its spectra table the spectral values; both
// lead with the order in the list and the file, which are the page's own.
using row = const summary_row&;
constexpr page_tables csv_only = page_tables::none;
constexpr summary_column summary_columns[] = {
    {"file", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text(from_record(r.file)); }},
    {"kind", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text("V" + std::to_string(r.volume) + "A"); }},
    {"site", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text(r.site); }},
    {"component", "", cell_format::text, page_tables::both, "Component", "",
     [](row r, std::size_t) { return text(r.component); }},
    {"status", "", cell_format::whole, csv_only, "", "",
     [](row r, std::size_t) { return number(r.status); }},
    {"problem", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text(r.problem); }},
    {"samples", "", cell_format::whole, csv_only, "", "",
     [](row r, std::size_t) {
       return number(r.failed ? std::nullopt
                              : std::optional<double>(static_cast<double>(r.samples)));
     }},
    {"dt_s", "s", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.dt); }},
    {"PGA_g", "g", cell_format::figures, page_tables::motion, "PGA",
     "largest absolute acceleration, in units of standard gravity",
     [](row r, std::size_t) { return number(in_g(r.motion.pga)); }},
    {"PGA_mm_s2", "mm/s\xC2\xB2", cell_format::figures, page_tables::motion, "PGA",
     "largest absolute acceleration", [](row r, std::size_t) { return number(r.motion.pga); }},
    {"PGA_time_s", "s", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.motion.pga_time); }},
    {"PGV_mm_s", "mm/s", cell_format::figures, page_tables::motion, "PGV",
     "largest absolute velocity (Volume-2 files)",
     [](row r, std::size_t) { return number(r.motion.pgv); }},
    {"PGD_mm", "mm", cell_format::figures, page_tables::motion, "PGD",
     "largest absolute displacement (Volume-2 files)",
     [](row r, std::size_t) { return number(r.motion.pgd); }},
    {"Arias_m_s", "m/s", cell_format::figures, page_tables::motion, "Arias",
     "Arias intensity: pi / 2g times the integral of the squared acceleration",
     [](row r, std::size_t) { return number(r.motion.arias); }},
    {"D5_95_s", "s", cell_format::figures, page_tables::motion,
     "D5\xE2\x80\x93"
     "95",
     "significant duration: from 5 % to 95 % of the Arias intensity",
     [](row r, std::size_t) { return number(r.motion.d5_95()); }},
    {"CAV_m_s", "m/s", cell_format::figures, page_tables::motion, "CAV",
     "cumulative absolute velocity: the integral of the absolute acceleration",
     [](row r, std::size_t) { return number(r.motion.cav); }},
    {"Sa_{T}s_g", "g", cell_format::figures, page_tables::spectra, "Sa {T} s", "",
     [](row r, std::size_t p) { return number(r.sa[p]); }},
};

// The row of component i of a record, before its counts and measures.
summary_row component_row(const std::string& file, int volume, std::string_view site,
                          std::string_view name, std::size_t i) {
  summary_row s;
  s.file = file;
  s.volume = volume;
  s.site = from_record(trimmed(site));
  s.component = display_name(name, static_cast<int>(i) + 1);
  return s;
}

// `pattern` with its "{T}" (if any) replaced by the period.
std::string at_period(std::string_view pattern, std::size_t period) {
  std::string out(pattern);
  const std::size_t at = out.find("{T}");
  if (at != std::string::npos) out.replace(at, 3, csv_number(summary_periods[period]));
  return out;
}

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

void csv_cell(std::string& out, cell_format format, const cell& c) {
  if (format == cell_format::text) {
    text_cell(out, c.text);
  } else if (c.number && std::isfinite(*c.number)) {
    out += number_text(format, *c.number);
  }
}

}  // namespace

std::string csv_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v == 0.0 ? 0.0 : v);
  return buf;
}

std::string number_text(cell_format format, double v) {
  return format == cell_format::whole ? std::to_string(static_cast<long long>(v)) : csv_number(v);
}

std::vector<placed_column> placed_columns() {
  std::vector<placed_column> out;
  for (const summary_column& c : summary_columns) {
    const bool per_period = c.name.find("{T}") != std::string_view::npos;
    for (std::size_t p = 0; p < (per_period ? summary_periods.size() : 1); ++p)
      out.push_back({&c, p, at_period(c.name, p), at_period(c.head, p)});
  }
  return out;
}

std::vector<summary_row> summarize(const motion_record& r, const motion_record_measures& m) {
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    summary_row& s = rows.emplace_back(component_row(r.file, r.volume, r.site, c.name, i));
    s.samples = c.acc.count;
    if (usable_dt(c.dt)) s.dt = c.dt;
    s.motion = m.comp[i];
  }
  return rows;
}

std::vector<summary_row> summarize(const spectra_record& r, const spectra_record_measures& m) {
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    summary_row& s = rows.emplace_back(component_row(r.file, 3, c.site, c.name, i));
    s.samples = c.period.size();
    s.sa = m.comp[i].sa;
  }
  return rows;
}

std::vector<summary_row> summarize(const motion_record& r) {
  return summarize(r, measure_record(r));
}

std::vector<summary_row> summarize(const spectra_record& r) {
  return summarize(r, measure_record(r));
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
  const std::vector<placed_column> columns = placed_columns();
  std::string out;
  for (const placed_column& c : columns) {
    if (&c != &columns.front()) out += ',';
    out += c.name;
  }
  out += "\r\n";
  for (const summary_row& r : rows) {
    for (const placed_column& c : columns) {
      if (&c != &columns.front()) out += ',';
      csv_cell(out, c.column->format, c.of(r));
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace viewer
