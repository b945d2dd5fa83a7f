// Treskview.html.
#include "viewer/page.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/platform.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// Written as both the step and the duration of a spectra record's card, which has neither.
constexpr const char* none = "\xE2\x80\x94";

// Gives one value when all three components agree and all three joined otherwise. For example,
// "0.01", "0.01", "0.01" gives "0.01", while "2000", "2000", "1999" gives "2000, 2000, 1999". It
// reads exactly three entries.
std::string joined_if_differ(const std::array<std::string, components>& v) {
  if (v[0] == v[1] && v[1] == v[2]) return v[0];
  return v[0] + ", " + v[1] + ", " + v[2];
}

std::string kind_text(const kind_facts& k) {
  return std::string(k.title) + " " + std::string(k.shows);
}

// A missing or non-finite number leaves an empty numeric cell, which the sort script treats as
// blank. Otherwise data-v carries the value in full figures for sorting, and the visible text uses
// the column's shared style.
void number_cell(std::string& out, const cell& c, number_style form) {
  if (!c.number || !std::isfinite(*c.number)) {
    out += "<td class=\"num\"></td>";
    return;
  }
  out += c.unsure ? "<td class=\"num unsure\" title=\"usable band not known\" data-v=\""
                  : "<td class=\"num\" data-v=\"";
  out += number_text(cell_format::figures, *c.number);
  out += "\">";
  out += styled(*c.number, form);
  out += "</td>";
}

void text_cell(std::string& out, std::string_view text) {
  out += "<td>";
  append_escaped(out, text);
  out += "</td>";
}

// The target is turned into a URL path first and then escaped, so that it is safe inside the
// quoted href attribute.
void link(std::string& out, std::string_view target, std::string_view text) {
  out += "<a href=\"" + escaped(url_path(target)) + "\">";
  append_escaped(out, text);
  out += "</a>";
}

// The page's summary tables, each of the columns that name it. The motion table keeps raw and
// corrected records in groups of their own, each sorted apart; the RotD table has a row per
// record (its lead row), the others a row per component.
struct summary_table {
  // Selects which rows the table holds, through holds(); only the motion table is split into raw
  // and corrected groups.
  page_tables which;
  // Becomes the table's HTML id.
  const char* id;
  // Written into the page as is, without escaping, so it must already be valid markup text.
  const char* caption;
  bool units_in_heads;  // false where the caption gives the one unit of every column
  bool leads_only;      // a row per record
  bool shows_failed;    // a failed file has its row here
  // Motion of either processing, spectra, or the computed measures of corrected motion.
  bool holds(const kind_facts& k) const {
    // The PSA and RotD tables fall to the default and take only corrected motion; the motion table
    // takes raw and corrected records alike.
    switch (which) {
      case page_tables::motion: return k.shape != shape::response_spectra;
      case page_tables::spectra: return k.shape == shape::response_spectra;
      default: return k.shape == shape::corrected_motion;
    }
  }
};

constexpr summary_table motion_table = {
    page_tables::motion,
    "motion",
    "Ground motion per component. Raw (Volume-1) records keep the instrument's offset: their "
    "peaks are the file's own, their Arias intensity, durations, CAV and CAV5 are taken after "
    "removing the mean",
    true,
    false,
    true};
constexpr summary_table psa_table = {
    page_tables::psa,
    "psa",
    "Pseudo-spectral acceleration PSA at 5 % damping (g), computed from the Volume-2 "
    "accelerations, per component; blank past the longest usable period (0.8 / high-pass "
    "corner), in grey italics where no high-pass corner is known",
    false,
    false,
    false};
constexpr summary_table rotd_table = {
    page_tables::rotd,
    "rotd",
    "RotD50 of the two horizontals of each Volume-2 record: the median over rotation angles of "
    "the peak of PGA, PGV and PSA at 5 % damping; blank, with the reason, where the horizontals "
    "cannot be paired",
    true,
    true,
    false};
constexpr summary_table spectra_table = {
    page_tables::spectra,
    "spectra",
    "Absolute acceleration response spectra Sa at 5 % damping (g) from each Volume-3 file's own "
    "table, per component; blank outside the periods of the file, where it has no 5 % damping, "
    "or past the longest usable period",
    false,
    false,
    true};

// A failed file's row across a table: its status, what is wrong, and the report, folded.
void failed_summary_row(std::string& out, std::size_t number, const page_row& r, int span) {
  // The # cell keeps its data-v, so sorting by list order still places this row. Every other
  // column is one cell spanning `span` columns, and the sort script gives a spanned cell no key. A
  // failed row therefore sorts after the measured rows on any other column.
  out += "<tr class=\"failed\"><td class=\"num\" data-v=\"" + std::to_string(number) + "\">" +
         std::to_string(number) + "</td>";
  out += "<td class=\"file\">";
  append_escaped(out, from_file_name(r.file));
  out += "</td><td colspan=\"" + std::to_string(span) + "\"><strong>status " +
         std::to_string(r.status) + "</strong> ";
  // The problem and report are escaped; the report is passed through from_record first.
  append_escaped(out, r.problem);  // words already, their name made text once
  out += "<pre class=\"report\">";
  append_escaped(out, from_record(r.report));
  out += "</pre></td></tr>\n";
}

// The rows a table shows, each with its order in the list and its record.
struct shown_row {
  std::size_t number;
  const page_row* record;
  const summary_row* row;  // null for a failed file
};

// `number` counts every row of the list, including those this table skips, so # is the position in
// the whole list and matches the cards' numbers. `group` filters only the motion table; the other
// tables pass corrected but never test it.
std::vector<shown_row> rows_of(const std::vector<page_row>& rows, const summary_table& t,
                               processing group) {
  std::vector<shown_row> out;
  std::size_t number = 0;
  for (const page_row& r : rows) {
    ++number;
    if (!t.holds(r.kind)) continue;
    if (t.which == page_tables::motion && r.kind.how != group) continue;
    // A failed file adds at most its one row, and only to tables that show failures; it never adds
    // its summary rows here.
    if (r.failed) {
      if (t.shows_failed) out.push_back({number, &r, nullptr});
      continue;
    }
    // In leads-only tables, such as RotD, just the record's lead row is kept; in the others, every
    // component row is kept.
    for (const summary_row& s : r.summary)
      if (!t.leads_only || s.lead) out.push_back({number, &r, &s});
  }
  return out;
}

// An empty group writes nothing, not even its heading, so a list with no raw records shows no raw
// group. The heading spans the table's columns plus the # and File columns.
void table_body(std::string& out, const std::vector<shown_row>& rows,
                const std::vector<placed_column>& columns, const std::vector<number_style>& styles,
                const char* group_head) {
  if (rows.empty()) return;
  out += "<tbody>\n";
  if (group_head != nullptr) {
    out += "<tr class=\"group\"><th colspan=\"" + std::to_string(columns.size() + 2) + "\">";
    out += group_head;
    out += "</th></tr>\n";
  }
  for (const shown_row& r : rows) {
    // A null summary row marks a failed file; its single row spans all the table's columns.
    if (r.row == nullptr) {
      failed_summary_row(out, r.number, *r.record, static_cast<int>(columns.size()));
      continue;
    }
    // A component left without measures says why where its blank cells are.
    if (r.row->problem.empty()) {
      out += "<tr>";
    } else {
      out += "<tr class=\"unmeasured\" title=\"";
      append_escaped(out, r.row->problem);
      out += "\">";
    }
    out += "<td class=\"num\" data-v=\"" + std::to_string(r.number) + "\">" +
           std::to_string(r.number) + "</td><td class=\"file\">";
    link(out, r.record->picture, from_file_name(r.record->file));
    out += "</td>";
    // `styles` runs parallel to `columns`, one style per column, as built in table_html.
    for (std::size_t k = 0; k < columns.size(); ++k) {
      const cell value = columns[k].of(*r.row);
      if (columns[k].column->format == cell_format::text)
        text_cell(out, value.text);
      else
        number_cell(out, value, styles[k]);
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n";
}

// A table of summary rows: its order in the list and file lead, then the table's columns. Each
// column's numbers are written in one style, chosen from all of its cells.
void table_html(std::string& out, const std::vector<page_row>& rows, const summary_table& t) {
  // placed_columns() returns a fresh list, so each column this table shows is moved out of it.
  std::vector<placed_column> columns;
  for (placed_column& c : placed_columns())
    if (c.column->on(t.which)) columns.push_back(std::move(c));
  struct group {
    processing which;
    const char* head;
    std::vector<shown_row> rows;
  };
  std::vector<group> groups;
  // Raw records come before corrected ones, each in their own tbody, so the script sorts each
  // group apart.
  if (t.which == page_tables::motion) {
    groups.push_back({processing::raw,
                      "Raw records (Volume-1): integral measures after removing the mean",
                      rows_of(rows, t, processing::raw)});
    groups.push_back({processing::corrected, "Corrected records (Volume-2)",
                      rows_of(rows, t, processing::corrected)});
  } else {
    groups.push_back({processing::corrected, nullptr, rows_of(rows, t, processing::corrected)});
  }
  // One style per column, chosen from its numbers in every group together, so raw and corrected
  // rows print alike. Failed rows and text columns add no values, and a text column's style is
  // never used.
  std::vector<number_style> styles;
  for (const placed_column& c : columns) {
    std::vector<double> values;
    if (c.column->format != cell_format::text)
      for (const group& g : groups)
        for (const shown_row& r : g.rows)
          if (r.row != nullptr)
            if (const std::optional<double> v = c.of(*r.row).number) values.push_back(*v);
    styles.push_back(style_for(values));
  }

  // The class "sortable" is what the page script looks for to attach its column sorting.
  out += "<table class=\"sortable measures\" id=\"";
  out += t.id;
  out += "\">\n<caption>";
  out += t.caption;
  out +=
      "</caption>\n<thead><tr><th class=\"num\" title=\"order in flist.txt\">#</th>"
      "<th class=\"text\">File</th>";
  for (const placed_column& c : columns) {
    out += c.column->format == cell_format::text ? "<th class=\"text\"" : "<th class=\"num\"";
    if (!c.column->title.empty()) {
      out += " title=\"";
      out += c.column->title;
      out += '"';
    }
    out += '>';
    out += c.head;
    // Tables whose caption gives the single unit leave it out of every head.
    if (t.units_in_heads && !c.column->unit.empty()) {
      out += " (";
      out += c.column->unit;
      out += ')';
    }
    out += "</th>";
  }
  out += "</tr></thead>\n";
  for (const group& g : groups) table_body(out, g.rows, columns, styles, g.head);
  out += "</table>\n";
}

// A failed record's card shows its status, problem and report, then returns, with no links or
// picture.
void record_card(std::string& out, std::size_t number, const page_row& r) {
  out += r.failed ? "<div class=\"card failed\">" : "<div class=\"card\">";
  out += "<h3><span class=\"number\">" + std::to_string(number) + "</span> ";
  append_escaped(out, from_file_name(r.file));
  out += "</h3>\n<p class=\"facts\">";
  out += kind_text(r.kind);
  if (r.failed) {
    out += "; <strong>status " + std::to_string(r.status) + "</strong></p>\n<p>";
    append_escaped(out, r.problem);  // words already, their name made text once
    out += "</p>\n<pre class=\"report\">";
    append_escaped(out, from_record(r.report));
    out += "</pre></div>\n";
    return;
  }
  out += "<br/>";
  // Site codes are kept trimmed by describe, so an empty one means the file gave none.
  append_escaped(out, r.site.empty() ? std::string("no site code") : "site " + from_record(r.site));
  out += "; ";
  append_escaped(out, r.names[0] + ", " + r.names[1] + ", " + r.names[2]);
  out += "<br/>";
  // A spectra record's `samples` already holds its counts of periods and dampings, and it has no
  // step or duration worth showing.
  if (r.kind.shape == shape::response_spectra) {
    append_escaped(out, r.samples);
  } else {
    append_escaped(out, r.samples + " samples at " + r.step + " s, " + r.duration + " s");
  }
  out += "</p>\n";
  for (const summary_row& s : r.summary) {
    if (s.problem.empty()) continue;
    out += "<p class=\"unmeasured\">";
    append_escaped(out, s.component + ": " + s.problem);
    out += "</p>\n";
  }
  out += "<p class=\"links\">";
  link(out, r.picture, "picture");
  // Each optional link is shown only when its picture or CSV path is set.
  if (!r.second_picture.empty()) {
    out += " \xC2\xB7 ";
    link(out, r.second_picture, r.second_label);
  }
  if (!r.third_picture.empty()) {
    out += " \xC2\xB7 ";
    link(out, r.third_picture, r.third_label);
  }
  if (!r.csv.empty()) {
    out += " \xC2\xB7 ";
    link(out, r.csv, "CSV file");
  }
  out += "</p>\n";
  // The size is given so the page keeps its layout while the thumbnails load.
  const std::string href = escaped(url_path(r.picture));
  // width and height come from the picture's own computed size, so they match the SVG's intrinsic
  // size.
  out += "<a href=\"" + href + "\"><img src=\"" + href + "\" width=\"" +
         std::to_string(r.size.width) + "\" height=\"" + std::to_string(r.size.height) +
         "\" loading=\"lazy\" alt=\"";
  append_escaped(out, "Picture of " + from_file_name(r.file));
  out += "\"/></a></div>\n";
}

// The heads show a pointer cursor and arrows only for the aria-sort states that the script sets.
// Print drops both, and hides the links.
constexpr std::string_view style = R"(
body { font-family: "DejaVu Sans", Verdana, Arial, Helvetica, sans-serif; font-size: 14px;
       color: #111; margin: 16px; max-width: 1400px; }
h1 { font-size: 22px; margin: 0 0 4px 0; }
h2 { font-size: 18px; margin: 22px 0 6px 0; }
h3 { font-size: 15px; margin: 0 0 4px 0; overflow-wrap: anywhere; }
p.summary { color: #444; margin: 0 0 12px 0; }
table.measures { border-collapse: collapse; margin: 0 0 18px 0; max-width: 100%; }
table.measures caption { text-align: left; font-weight: bold; padding: 0 0 6px 0; }
table.measures th { background: #eef1f5; text-align: right; padding: 5px 6px;
       border-bottom: 2px solid #99a; cursor: pointer; vertical-align: bottom; }
table.measures th.text { text-align: left; }
table.measures tr.group th { background: #f7f4ea; text-align: left; font-weight: normal;
       font-style: italic; cursor: auto; border-bottom: 1px solid #ccb; }
table.measures th[aria-sort="ascending"]::after { content: " \25B2"; }
table.measures th[aria-sort="descending"]::after { content: " \25BC"; }
table.measures td { padding: 3px 6px; border-bottom: 1px solid #e3e5ea; }
table.measures tbody tr:hover { background: #f6f8fb; }
td.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.unsure { color: #777; font-style: italic; }
/* A name breaks only where it cannot fit whole: the column gets its longest name first. */
td.file { font-family: "DejaVu Sans Mono", Consolas, monospace; overflow-wrap: break-word; }
tr.failed { background: #fff4f2; }
tr.unmeasured td, p.unmeasured { color: #8a1c0c; }
p.unmeasured { margin: 0 0 6px 0; }
div.records { display: grid; grid-template-columns: repeat(auto-fill, minmax(300px, 1fr));
       gap: 14px; }
div.card { border: 1px solid #ccd; padding: 8px; min-width: 0; }
div.card.failed { background: #fff4f2; border-color: #e0b4ad; }
span.number { color: #666; font-weight: normal; }
p.facts, p.links { margin: 0 0 6px 0; color: #333; }
div.card img { width: 100%; height: auto; display: block; border: 1px solid #e3e5ea; }
pre.report { margin: 4px 0 0 0; padding: 6px; background: #fff; border: 1px solid #e0b4ad;
       color: #8a1c10; font-size: 12px; white-space: pre-wrap; overflow-wrap: anywhere; }
@media print {
  body { margin: 0; font-size: 9pt; max-width: none; }
  h1 { font-size: 14pt; } h2 { font-size: 11pt; }
  table.measures th { cursor: auto; background: none; }
  table.measures th::after { content: none !important; }
  a { color: inherit; text-decoration: none; }
  p.links { display: none; }
  tr, div.card { break-inside: avoid; }
  div.records { grid-template-columns: repeat(2, 1fr); }
}
)";

// Sorting by any column of a summary table: a click on its head sorts the rows by the cells'
// values (numbers largest first at the first click), a second click reverses the order. Each
// group of rows (a tbody: raw records apart from corrected ones) is sorted within itself, its
// head row first. The page reads in list order without it. The heading names the folder the page
// lies in, read from its own address.
constexpr std::string_view script = R"(//<![CDATA[
(function () {
  var path = decodeURIComponent(location.pathname).replace(/\\/g, "/").split("/");
  path.pop();
  var name = path.length ? path[path.length - 1] : "";
  if (location.protocol === "file:" && name) {
    document.getElementById("folder").textContent = ": " + name;
    document.getElementById("where").textContent = "Folder " + path.join("/") + ". ";
    document.title = "Treskview: " + name;
  }
})();
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = Array.prototype.slice.call(table.tHead.rows[0].cells);
  function key(row, column) {
    var cell = row.cells[column];
    if (!cell || cell.colSpan > 1) return null;
    var v = cell.getAttribute("data-v");
    return v === null ? cell.textContent.trim() : parseFloat(v);
  }
  function rows_of(body) {
    return Array.prototype.slice.call(body.rows).filter(function (row) {
      return !row.classList.contains("group");
    });
  }
  heads.forEach(function (head, column) {
    head.tabIndex = 0;
    function sort() {
      var bodies = Array.prototype.slice.call(table.tBodies);
      var numeric = bodies.some(function (body) {
        return rows_of(body).some(function (row) { return typeof key(row, column) === "number"; });
      });
      var was = head.getAttribute("aria-sort");
      var descending = was ? was === "ascending" : numeric;
      heads.forEach(function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      bodies.forEach(function (body) {
        var rows = rows_of(body);
        rows.sort(function (a, b) {
          var x = key(a, column), y = key(b, column);
          if (x === null || x === "") return y === null || y === "" ? 0 : 1;
          if (y === null || y === "") return -1;
          var order = numeric ? x - y : String(x).localeCompare(String(y));
          return descending ? -order : order;
        });
        rows.forEach(function (row) { body.appendChild(row); });
      });
    }
    head.addEventListener("click", sort);
    head.addEventListener("keydown", function (e) { if (e.key === "Enter") sort(); });
  });
});
//]]>)";

}  // namespace

// Both slash kinds become "/", the letters, digits and "-._~" stay as they are, and every other
// byte becomes "%" plus two upper-case hex digits. For example, "a b\c.svg" becomes "a%20b/c.svg",
// and a byte 0xC3 becomes "%C3". The bytes come from the platform's url_bytes, not straight from
// `name`.
std::string url_path(std::string_view name) {
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : frame::platform::url_bytes(name)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '/') {
      out += '/';
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

number_style style_for(const std::vector<double>& values) {
  double largest = 0.0, smallest = 0.0;
  for (double v : values) {
    const double a = std::fabs(v);
    // Zeros, NaNs and infinities do not bear on the style; the sign is dropped, as only the
    // magnitude matters.
    if (!(a > 0.0) || !std::isfinite(a)) continue;
    largest = std::max(largest, a);
    smallest = smallest == 0.0 ? a : std::min(smallest, a);
  }
  // A column with no nonzero finite number prints in fixed form with no decimals.
  if (largest == 0.0) return {false, 0};
  // The decimals that give a value three (or two) significant figures, after it is rounded.
  auto decimals_for = [](double a, int figures) {
    // The value is rounded by printing it in scientific form, and its exponent is read back. For
    // example, 123.4 at 3 figures prints "1.23e+02", giving 3-1-2 = 0 decimals, and 0.0456 at 2
    // figures prints "4.6e-02", giving 2-1+2 = 3. Rounding first matters: 999.6 prints "1.00e+03"
    // and gets no decimals instead of one.
    const std::string rounded = printed(a, std::chars_format::scientific, figures - 1);
    return figures - 1 - std::atoi(rounded.c_str() + rounded.find('e') + 1);
  };
  // The largest value keeps three figures and the smallest two; taking the maximum satisfies both,
  // and the result never goes below 0.
  const int decimals = std::max({decimals_for(largest, 3), decimals_for(smallest, 2), 0});
  // Values small enough to need more than six decimals, or large enough to round to seven digits,
  // switch the whole column to scientific form with two decimals.
  if (decimals > 6 || largest >= 999999.5) return {true, 2};
  return {false, decimals};
}

std::string styled(double v, number_style form) {
  // Mapping -0.0 to 0.0 keeps a "-0" from appearing in the table.
  if (!form.exponent) return fixed_text(v == 0.0 ? 0.0 : v, form.decimals);
  return printed(v == 0.0 ? 0.0 : v, std::chars_format::scientific, form.decimals);
}

page_row describe(const measured_motion& x, std::string picture) {
  const motion_record& r = x.record;
  page_row row;
  row.file = r.file;
  row.kind = r.kind;
  row.second_label = "computed PSA";
  row.third_label = "Fourier spectra";
  row.picture = std::move(picture);
  row.summary = summarize(x);
  row.spectra = spectra_rows(x);
  row.fourier = fourier_rows(x);
  // The same size as the SVG that motion_svg draws, so the card's img dimensions agree with the
  // picture.
  row.size = motion_picture_size(x);
  row.site = std::string(trimmed(r.site));
  // Each component's count, step and duration; joined_if_differ shows one value where all three
  // agree.
  std::array<std::string, components> counts, steps, durations;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    row.names[i] = display_name(c.name, static_cast<int>(i) + 1);
    counts[i] = std::to_string(c.acc.count);
    steps[i] = value_text(c.dt);
    durations[i] = value_text(frame::duration(static_cast<long long>(c.acc.count), c.dt));
  }
  row.samples = joined_if_differ(counts);
  row.step = joined_if_differ(steps);
  row.duration = joined_if_differ(durations);
  return row;
}

page_row describe(const measured_spectra& x, std::string picture) {
  const spectra_record& r = x.record;
  page_row row;
  row.file = r.file;
  row.kind = r.kind;
  // A spectra record has a second picture only, with no third label, and no spectra or Fourier
  // rows of its own.
  row.second_label = "log\xE2\x80\x93log spectra";
  row.picture = std::move(picture);
  row.size = spectra_picture_size(x);
  row.site = std::string(trimmed(r.comp[0].site));
  const spectra_component& a = r.comp[0];
  row.samples = std::to_string(a.period.size()) + " periods, " + std::to_string(a.damping.size()) +
                " dampings";
  row.step = none;
  row.duration = none;
  for (std::size_t i = 0; i < components; ++i)
    row.names[i] = display_name(r.comp[i].name, static_cast<int>(i) + 1);
  row.summary = summarize(x);
  return row;
}

page_row failed_row(std::string file, const kind_facts& kind, std::string report, int status,
                    std::string problem) {
  page_row row;
  row.file = std::move(file);
  row.kind = kind;
  row.report = std::move(report);
  row.status = status;
  // Without a given problem, the first line of the report is used, up to its first CR or LF, or
  // the whole report if it has no line break.
  row.problem =
      problem.empty() ? row.report.substr(0, row.report.find_first_of("\r\n")) : std::move(problem);
  row.failed = true;
  // The one summary row keeps a failed file in the list that summary_of gathers.
  row.summary.push_back(failed_summary(row.file, kind, status, row.problem));
  return row;
}

// Concatenates every record's summary rows in list order, including the single row of each failed
// file.
std::vector<summary_row> summary_of(const std::vector<page_row>& rows) {
  std::vector<summary_row> out;
  for (const page_row& r : rows) out.insert(out.end(), r.summary.begin(), r.summary.end());
  return out;
}

std::vector<spectrum_row> spectra_of(const std::vector<page_row>& rows) {
  std::vector<spectrum_row> out;
  for (const page_row& r : rows) out.insert(out.end(), r.spectra.begin(), r.spectra.end());
  return out;
}

std::vector<fourier_row> fourier_of(const std::vector<page_row>& rows) {
  std::vector<fourier_row> out;
  for (const page_row& r : rows) out.insert(out.end(), r.fourier.begin(), r.fourier.end());
  return out;
}

// `motion` counts failed motion files too, since the motion table shows them. `corrected` counts
// only readable ones, because the PSA and RotD tables and the dense spectra and Fourier CSV files
// hold no failed rows.
std::string page_html(const std::vector<page_row>& rows) {
  std::size_t failed = 0, motion = 0, corrected = 0, spectra = 0;
  for (const page_row& r : rows) {
    failed += r.failed ? 1 : 0;
    switch (r.kind.shape) {
      case shape::raw_motion: motion += 1; break;
      case shape::corrected_motion:
        motion += 1;
        corrected += r.failed ? 0 : 1;
        break;
      case shape::response_spectra: spectra += 1; break;
    }
  }
  std::string out;
  // A size guess to limit reallocation while appending; the result does not depend on it.
  out.reserve(8192 + rows.size() * 2048);
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width\"/>\n"
      "<title>Treskview</title>\n<style>";
  out += style;
  out +=
      "</style>\n</head>\n<body>\n<h1>Treskview<span id=\"folder\"></span></h1>\n"
      "<p class=\"summary\"><span id=\"where\"></span>";
  out += std::to_string(rows.size()) + (rows.size() == 1 ? " record" : " records") +
         " listed in flist.txt";
  if (failed > 0) out += "; " + std::to_string(failed) + " could not be read";
  out += ". The measures are in <a href=\"Treskview.csv\">Treskview.csv</a> too";
  if (corrected > 0)
    out +=
        ", the corrected records' dense 5\xC2\xA0% spectra in <a href=\"Treskview_spectra.csv\">"
        "Treskview_spectra.csv</a> and their smoothed Fourier spectra in "
        "<a href=\"Treskview_fourier.csv\">Treskview_fourier.csv</a>";
  out += ". Click a column's head to sort by it, a file to open its picture.</p>\n";
  // Each table is written only when some record belongs in it, so the page has no empty tables.
  if (motion > 0) table_html(out, rows, motion_table);
  if (corrected > 0) {
    table_html(out, rows, psa_table);
    table_html(out, rows, rotd_table);
  }
  if (spectra > 0) table_html(out, rows, spectra_table);
  out += "<h2>Records</h2>\n<div class=\"records\">\n";
  std::size_t number = 0;
  // Cards are numbered from 1 in list order, the same numbering that rows_of gives the tables' #
  // column.
  for (const page_row& r : rows) record_card(out, ++number, r);
  // The script comes last, so the tables and spans it reaches for already exist when it runs.
  out += "</div>\n<script>";
  out += script;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace viewer
