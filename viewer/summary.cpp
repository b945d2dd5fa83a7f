// The summary's rows, its table of columns and its CSV text.
#include "viewer/summary.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "viewer/labels.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Gives the value in g by dividing by standard_gravity, so the argument must be in mm/s² (PGA_g
// and PGA_mm_s2 read the same measure); an empty value stays empty and becomes a blank cell.
std::optional<double> in_g(const std::optional<double>& mm_s2) {
  if (!mm_s2) return std::nullopt;
  return *mm_s2 / standard_gravity;
}

// A text cell carries no number, and a number cell carries empty text; number(std::nullopt) is how
// every column asks for a blank cell.
cell text(std::string t) { return {std::move(t), std::nullopt}; }
cell number(std::optional<double> v) { return {{}, v}; }

// A spectral value at summary period p: blank past the record's longest usable period, flagged
// where the band is not known.
cell spectral(const summary_row& r, std::size_t p, std::optional<double> v) {
  // An unknown band falls out of the switch: the value is kept, and it is flagged unsure only when
  // there is a value, so a missing one stays a plain blank.
  switch (motion::usable_at(r.band, summary_periods[p])) {
    case motion::usability::usable: return number(v);
    case motion::usability::outside: return number(std::nullopt);
    case motion::usability::unknown: break;
  }
  cell c = number(v);
  c.unsure = v.has_value();
  return c;
}

// The columns of Treskview.csv, in order; README and the manual page list them with their units.
// The page's tables lead with the order in the list and the file, which are the page's own.
using row = const summary_row&;
using pt = page_tables;
// With no bits set, summary_column::on is false for every table, so such a column is written to
// the CSV file and never shown on the page.
constexpr page_tables csv_only = page_tables::none;
// Declaration order is the CSV header order; placed_columns expands each name holding "{T}" into
// one column per summary period. The lambdas capture nothing, which lets them convert to the
// `make` function pointer, and only the per-period ones read their period index.
constexpr summary_column summary_columns[] = {
    {"file", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text(from_file_name(r.file)); }},
    {"kind", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) { return text(std::string(r.kind.tag)); }},
    {"site", "", cell_format::text, pt::motion | pt::psa | pt::rotd | pt::spectra, "Site", "",
     [](row r, std::size_t) { return text(r.site); }},
    {"component", "", cell_format::text, pt::motion | pt::psa | pt::spectra, "Component", "",
     [](row r, std::size_t) { return text(r.component); }},
    {"status", "", cell_format::whole, csv_only, "", "",
     [](row r, std::size_t) { return number(r.status); }},
    {"problem", "", cell_format::text, csv_only, "", "",
     // Words already: the file name in them was made text where they were written, and a second
     // conversion would turn a Windows name's UTF-8 into mojibake.
     [](row r, std::size_t) { return text(r.problem); }},
    {"processing", "", cell_format::text, csv_only, "", "",
     [](row r, std::size_t) {
       // A row of a file that could not be read has no processing to name, so the cell is left
       // empty rather than "raw" or "corrected".
       if (r.failed) return text({});
       return text(r.how() == processing::raw ? "raw" : "corrected");
     }},
    {"samples", "", cell_format::whole, csv_only, "", "",
     [](row r, std::size_t) {
       // The count goes out as a double only to fit the cell; cell_format::whole writes it back as
       // an integer.
       return number(r.failed ? std::nullopt
                              : std::optional<double>(static_cast<double>(r.samples)));
     }},
    {"dt_s", "s", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.dt); }},
    {"PGA_g", "g", cell_format::figures, pt::motion, "PGA",
     "largest absolute acceleration, in units of standard gravity",
     [](row r, std::size_t) { return number(in_g(r.motion.pga)); }},
    {"PGA_mm_s2", "mm/s\xC2\xB2", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.motion.pga); }},
    {"PGA_time_s", "s", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.motion.pga_time); }},
    {"PGV_mm_s", "mm/s", cell_format::figures, pt::motion, "PGV",
     "largest absolute velocity (Volume-2 files)",
     [](row r, std::size_t) { return number(r.motion.pgv); }},
    {"PGD_mm", "mm", cell_format::figures, pt::motion, "PGD",
     "largest absolute displacement (Volume-2 files)",
     [](row r, std::size_t) { return number(r.motion.pgd); }},
    {"Arias_m_s", "m/s", cell_format::figures, pt::motion, "Arias",
     "Arias intensity: pi / 2g times the integral of the squared acceleration",
     [](row r, std::size_t) { return number(r.motion.arias); }},
    {"D5_75_s", "s", cell_format::figures, pt::motion,
     "D5\xE2\x80\x93"
     "75",
     "significant duration: from 5 % to 75 % of the Arias intensity",
     [](row r, std::size_t) { return number(r.motion.d5_75()); }},
    {"D5_95_s", "s", cell_format::figures, pt::motion,
     "D5\xE2\x80\x93"
     "95",
     "significant duration: from 5 % to 95 % of the Arias intensity",
     [](row r, std::size_t) { return number(r.motion.d5_95()); }},
    {"CAV_m_s", "m/s", cell_format::figures, pt::motion, "CAV",
     "cumulative absolute velocity: the integral of the absolute acceleration",
     [](row r, std::size_t) { return number(r.motion.cav); }},
    {"CAV5_m_s", "m/s", cell_format::figures, pt::motion, "CAV5",
     "the integral of the absolute acceleration where it is at least 5 cm/s\xC2\xB2",
     [](row r, std::size_t) { return number(r.motion.cav5); }},
    {"band", "", cell_format::text, pt::psa | pt::spectra, "Band",
     "filter corners read from the record's filtering line (header line 12)",
     [](row r, std::size_t) { return text(r.failed ? std::string() : band_text(r.band)); }},
    {"longest_period_s", "s", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.band.longest_period()); }},
    {"highpass_Hz", "Hz", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.band.high_pass_hz); }},
    {"lowpass_Hz", "Hz", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t) { return number(r.band.low_pass_hz); }},
    {"PSA_{T}s_g", "g", cell_format::figures, pt::psa, "PSA {T}\xC2\xA0s", "",
     [](row r, std::size_t p) { return spectral(r, p, r.psa[p]); }},
    {"RotD_pair", "", cell_format::text, pt::rotd, "Horizontals",
     "the two horizontals RotD50 is of, or why it is not given",
     [](row r, std::size_t) { return text(r.rotd_pair); }},
    {"RotD50_PGA_g", "g", cell_format::figures, pt::rotd, "PGA",
     "median over rotation angles of the peak of the rotated horizontal accelerations",
     [](row r, std::size_t) { return number(in_g(r.rotd50_pga)); }},
    {"RotD50_PGV_mm_s", "mm/s", cell_format::figures, pt::rotd, "PGV",
     "median over rotation angles of the peak of the rotated horizontal velocities",
     [](row r, std::size_t) { return number(r.rotd50_pgv); }},
    {"RotD50_PSA_{T}s_g", "g", cell_format::figures, pt::rotd, "PSA {T}\xC2\xA0s", "",
     [](row r, std::size_t p) { return spectral(r, p, r.rotd50_psa[p]); }},
    {"RotD100_PSA_{T}s_g", "g", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t p) { return spectral(r, p, r.rotd100_psa[p]); }},
    {"RotD100_angle_{T}s_deg", "\xC2\xB0", cell_format::figures, csv_only, "", "",
     [](row r, std::size_t p) { return spectral(r, p, r.rotd100_angle[p]); }},
    {"Sa_{T}s_g", "g", cell_format::figures, pt::spectra, "Sa {T}\xC2\xA0s", "",
     [](row r, std::size_t p) { return spectral(r, p, r.sa[p]); }},
};

// A view of the vector's data, valid only while the vector lives and is not resized.
samples samples_of(const std::vector<float>& v) { return {v.data(), v.size()}; }

// Why a component gets no measures: NaN or infinite values in the series named (the format's
// fields may hold them, and every measure of such a series would be wrong); empty when none.
std::string not_finite(std::initializer_list<std::pair<const char*, samples>> series) {
  // Each series with at least one non-finite value adds its name, comma-separated. For example, if
  // the velocities and displacements both hold NaN, the result is "no measures: NaN or infinite
  // values in its velocities, displacements". An empty series passes all_of and is never named.
  std::string which;
  for (const auto& [name, s] : series)
    if (!std::all_of(s.data, s.data + s.count, [](float v) { return std::isfinite(v); }))
      which += (which.empty() ? "" : ", ") + std::string(name);
  return which.empty() ? which : "no measures: NaN or infinite values in its " + which;
}

// The row of component i of a record, before its counts and measures.
summary_row component_row(const std::string& file, const kind_facts& kind, std::string_view site,
                          std::string_view name, std::size_t i) {
  // The site is trimmed before it is converted from the record's bytes. The component's number is
  // 1-based, so index 2 is offered to display_name as 3.
  summary_row s;
  s.file = file;
  s.kind = kind;
  s.site = from_record(trimmed(site));
  s.component = display_name(name, static_cast<int>(i) + 1);
  return s;
}

// `pattern` with its "{T}" (if any) replaced by the period.
std::string at_period(std::string_view pattern, std::size_t period) {
  // Only the first "{T}" is replaced, by csv_number's form of the period. A name without one comes
  // back unchanged, which is what placed_columns relies on for the heads of single columns.
  std::string out(pattern);
  const std::size_t at = out.find("{T}");
  if (at != std::string::npos) out.replace(at, 3, csv_number(summary_periods[period]));
  return out;
}

}  // namespace

// A text cell is quoted only when it holds a comma, a quote, CR or LF, and each quote inside is
// doubled: a"b is written as "a""b", while plain text goes out as it is.
void csv_text(std::string& out, std::string_view text) {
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

namespace {

// A text column writes its text even when it is empty. A number column writes nothing for a
// missing, NaN or infinite value, so those become blank cells.
void csv_cell(std::string& out, cell_format format, const cell& c) {
  if (format == cell_format::text) {
    csv_text(out, c.text);
  } else if (c.number && std::isfinite(*c.number)) {
    out += number_text(format, *c.number);
  }
}

}  // namespace

// The comparison turns a negative zero into a positive one, so -0.0 is never printed with a sign.
std::string csv_number(double v) {
  return printed(v == 0.0 ? 0.0 : v, std::chars_format::general, 6);
}

// A whole column's value is truncated toward zero by the cast, and every other column goes through
// csv_number.
std::string number_text(cell_format format, double v) {
  return format == cell_format::whole ? std::to_string(static_cast<long long>(v)) : csv_number(v);
}

// Per-period columns appear in ascending index of summary_periods, right where they are declared.
// Each placed column points into the static summary_columns array, so the pointers outlive the
// returned vector.
std::vector<placed_column> placed_columns() {
  std::vector<placed_column> out;
  for (const summary_column& c : summary_columns) {
    const bool per_period = c.name.find("{T}") != std::string_view::npos;
    for (std::size_t p = 0; p < (per_period ? summary_periods.size() : 1); ++p)
      out.push_back({&c, p, at_period(c.name, p), at_period(c.head, p)});
  }
  return out;
}

// A filtered band with both corners reads "hp-lp Hz", with only a high-pass corner "high-pass …
// Hz", and otherwise it is taken to have a low-pass corner.
std::string band_text(const motion::band& b) {
  switch (b.kind) {
    case motion::band_kind::unknown: return "unknown";
    case motion::band_kind::unfiltered: return "none";
    case motion::band_kind::filtered: break;
  }
  if (b.high_pass_hz && b.low_pass_hz)
    return csv_number(*b.high_pass_hz) + "-" + csv_number(*b.low_pass_hz) + " Hz";
  if (b.high_pass_hz) return "high-pass " + csv_number(*b.high_pass_hz) + " Hz";
  return "low-pass " + csv_number(*b.low_pass_hz) + " Hz";
}

// Makes one row per component index, from 0 to `components`. Each row gets its counts, the
// record's band and any non-finite problem; the per-component measures are copied only when there
// is no problem. PSA and RotD are added in a second pass, and only for records with corrected
// measures.
std::vector<summary_row> summarize(const measured_motion& x) {
  const motion_record& r = x.record;
  const motion_record_measures& m = x.measures;
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    summary_row& s = rows.emplace_back(component_row(r.file, r.kind, r.site, c.name, i));
    s.samples = c.acc.count;
    // A dt that usable_dt rejects leaves the dt cell blank.
    if (usable_dt(c.dt)) s.dt = c.dt;
    s.band = m.band;
    s.problem =
        not_finite({{"accelerations", c.acc}, {"velocities", c.vel}, {"displacements", c.dsp}});
    // A component with a problem keeps default motion measures rather than figures computed from
    // non-finite samples.
    if (s.problem.empty()) s.motion = m.comp[i];
  }
  // Without corrected measures, no row gets PSA or RotD values and `lead` stays false on every
  // row.
  if (!m.corrected) return rows;
  const corrected_measures& k = *m.corrected;
  // The row that speaks for the pair: its first horizontal, or without a pair the first row that
  // is not the vertical, which gives the reason.
  std::size_t lead = k.pair.found ? k.pair.first : 0;
  if (!k.pair.found && k.pair.vertical && *k.pair.vertical == 0) lead = 1;
  // A pair with a component of no measures has no RotD either.
  std::string unmeasured;
  // The pair's components are checked in order, first then second, and only the first one with a
  // problem supplies the reason.
  if (k.pair.found)
    for (std::size_t i : {k.pair.first, k.pair.second})
      if (unmeasured.empty() && !rows[i].problem.empty())
        unmeasured = rows[i].component + " has NaN or infinite samples";
  for (std::size_t i = 0; i < components; ++i) {
    summary_row& s = rows[i];
    // PSA is converted to g only when it was computed for this component and the component has no
    // problem.
    if (!k.psa[i].empty() && s.problem.empty())
      for (std::size_t p = 0; p < summary_periods.size(); ++p)
        s.psa[p] = k.psa[i][p] / standard_gravity;
    // Assigned on every row, so exactly the row at index `lead` is marked.
    s.lead = i == lead;
    // The choices run in order of precedence: the vertical first, then a reason for no RotD
    // (k.no_rotd before `unmeasured`), then the RotD values. When rotd50 is empty and there is no
    // reason, rotd_pair stays empty.
    if (k.pair.vertical && i == *k.pair.vertical) {
      s.rotd_pair = "none: the vertical";
    } else if (!k.no_rotd.empty() || !unmeasured.empty()) {
      s.rotd_pair = "none: " + (k.no_rotd.empty() ? unmeasured : k.no_rotd);
    } else if (!k.rotd50.empty()) {
      // Every row other than the vertical gets the same pair label and RotD values; the page's
      // RotD table picks out the lead row.
      s.rotd_pair = rows[k.pair.first].component + "/" + rows[k.pair.second].component;
      s.rotd50_pga = k.rotd50_pga;
      s.rotd50_pgv = k.rotd50_pgv;
      for (std::size_t p = 0; p < summary_periods.size(); ++p) {
        // RotD50 and RotD100 are divided down to g like the PSA. The RotD100 angle stays in
        // degrees.
        s.rotd50_psa[p] = k.rotd50[p] / standard_gravity;
        s.rotd100_psa[p] = k.rotd100_summary[p] / standard_gravity;
        s.rotd100_angle[p] = k.rotd100_angle_summary[p];
      }
    }
  }
  return rows;
}

// A Volume-3 row counts periods, not samples, and has no dt, PSA or RotD. The checks for
// non-finite values stop at the first series that has any: dampings, then periods, then each Sa
// row in turn.
std::vector<summary_row> summarize(const measured_spectra& x) {
  const spectra_record& r = x.record;
  const spectra_record_measures& m = x.measures;
  std::vector<summary_row> rows;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    summary_row& s = rows.emplace_back(component_row(r.file, r.kind, c.site, c.name, i));
    s.samples = c.period.size();
    s.band = m.band;
    s.problem =
        not_finite({{"dampings", samples_of(c.damping)}, {"periods", samples_of(c.period)}});
    // The loop still visits the later rows, but once a problem is set no later one replaces it.
    for (const std::vector<float>& row : c.sa)
      if (s.problem.empty()) s.problem = not_finite({{"spectral accelerations", samples_of(row)}});
    if (s.problem.empty()) s.sa = m.comp[i].sa;
  }
  return rows;
}

// Setting `failed` blanks the processing, samples and band cells, while the status and problem are
// kept for the CSV file.
summary_row failed_summary(std::string file, const kind_facts& kind, int status,
                           std::string problem) {
  summary_row s;
  s.file = std::move(file);
  s.kind = kind;
  s.failed = true;
  s.status = status;
  s.problem = std::move(problem);
  return s;
}

// Writes the header from the placed column names, then one line per row in the given order, each
// ending CR LF, the last one included. With no rows, the output is the header line alone.
std::string summary_csv(const std::vector<summary_row>& rows) {
  const std::vector<placed_column> columns = placed_columns();
  std::string out;
  for (const placed_column& c : columns) {
    // Comparing addresses with the first column puts a comma before every column but the first.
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
