// Treskview.html.
#include "viewer/page.h"

#include <cmath>
#include <cstdio>

#include "viewer/text.h"

namespace viewer {

namespace {

constexpr const char* none = "\xE2\x80\x94";

std::string joined_if_differ(const std::array<std::string, components>& v) {
  if (v[0] == v[1] && v[1] == v[2]) return v[0];
  return v[0] + ", " + v[1] + ", " + v[2];
}

const char* kind_text(int volume) {
  return volume == 1   ? "Volume-1 raw accelerations"
         : volume == 2 ? "Volume-2 corrected motion"
                       : "Volume-3 spectra";
}

// A number cell: three significant figures shown, the full value kept for sorting; a whole
// number shown in full.
void number_cell(std::string& out, cell_format format, const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) {
    out += "<td class=\"num\"></td>";
    return;
  }
  const std::string full = number_text(format, *v);
  out += "<td class=\"num\" data-v=\"" + full + "\">";
  out += format == cell_format::whole ? full : three_figures(*v, false);
  out += "</td>";
}

void text_cell(std::string& out, std::string_view text) {
  out += "<td>";
  append_escaped(out, text);
  out += "</td>";
}

void link(std::string& out, std::string_view target, std::string_view text) {
  out += "<a href=\"" + escaped(url_path(target)) + "\">";
  append_escaped(out, text);
  out += "</a>";
}

// The page's two summary tables: the motion measures of Volume-1 and -2 records, and the
// spectral values of Volume-3 records. Their columns are the summary's that name them.
struct summary_table {
  page_tables which;
  const char* id;
  const char* caption;
  bool units_in_heads;  // false where the caption gives the one unit of every column
  bool holds(int volume) const { return (volume == 3) == (which == page_tables::spectra); }
};

constexpr summary_table motion_table = {
    page_tables::motion, "motion",
    "Ground motion of the Volume-1 and Volume-2 records, per component", true};
constexpr summary_table spectra_table = {
    page_tables::spectra, "spectra",
    "Absolute acceleration response spectra Sa at 5 % damping (g), per component; "
    "blank outside the periods of the file or where it has no 5 % damping",
    false};

// A failed file's row across a table: its status, what is wrong, and the report, folded.
void failed_summary_row(std::string& out, std::size_t number, const page_row& r, int span) {
  out += "<tr class=\"failed\"><td class=\"num\" data-v=\"" + std::to_string(number) + "\">" +
         std::to_string(number) + "</td>";
  out += "<td class=\"file\">";
  append_escaped(out, from_record(r.file));
  out += "</td><td colspan=\"" + std::to_string(span) + "\"><strong>status " +
         std::to_string(r.status) + "</strong> ";
  append_escaped(out, from_record(r.problem));
  out += "<pre class=\"report\">";
  append_escaped(out, from_record(r.report));
  out += "</pre></td></tr>\n";
}

// A table of summary rows: its order in the list and file lead, then the table's columns.
void table_html(std::string& out, const std::vector<page_row>& rows, const summary_table& t) {
  std::vector<placed_column> columns;
  for (placed_column& c : placed_columns())
    if (c.column->on(t.which)) columns.push_back(std::move(c));
  out += "<table class=\"sortable measures\" id=\"";
  out += t.id;
  out += "\">\n<caption>";
  out += t.caption;
  out += "</caption>\n<thead><tr><th title=\"order in flist.txt\">#</th><th>File</th>";
  for (const placed_column& c : columns) {
    out += "<th";
    if (!c.column->title.empty()) {
      out += " title=\"";
      out += c.column->title;
      out += '"';
    }
    out += '>';
    out += c.head;
    if (t.units_in_heads && !c.column->unit.empty()) {
      out += " (";
      out += c.column->unit;
      out += ')';
    }
    out += "</th>";
  }
  out += "</tr></thead>\n<tbody>\n";
  std::size_t number = 0;
  for (const page_row& r : rows) {
    ++number;
    if (!t.holds(r.volume)) continue;
    if (r.failed) {
      failed_summary_row(out, number, r, static_cast<int>(columns.size()));
      continue;
    }
    for (const summary_row& s : r.summary) {
      out += "<tr><td class=\"num\" data-v=\"" + std::to_string(number) + "\">" +
             std::to_string(number) + "</td><td class=\"file\">";
      link(out, r.picture, from_record(r.file));
      out += "</td>";
      for (const placed_column& c : columns) {
        const cell value = c.of(s);
        if (c.column->format == cell_format::text)
          text_cell(out, value.text);
        else
          number_cell(out, c.column->format, value.number);
      }
      out += "</tr>\n";
    }
  }
  out += "</tbody>\n</table>\n";
}

void record_card(std::string& out, std::size_t number, const page_row& r) {
  out += r.failed ? "<div class=\"card failed\">" : "<div class=\"card\">";
  out += "<h3><span class=\"number\">" + std::to_string(number) + "</span> ";
  append_escaped(out, from_record(r.file));
  out += "</h3>\n<p class=\"facts\">";
  out += kind_text(r.volume);
  if (r.failed) {
    out += "; <strong>status " + std::to_string(r.status) + "</strong></p>\n<p>";
    append_escaped(out, from_record(r.problem));
    out += "</p>\n<pre class=\"report\">";
    append_escaped(out, from_record(r.report));
    out += "</pre></div>\n";
    return;
  }
  out += "<br/>";
  append_escaped(out, r.site.empty() ? std::string("no site code") : "site " + from_record(r.site));
  out += "; ";
  append_escaped(out, r.names[0] + ", " + r.names[1] + ", " + r.names[2]);
  out += "<br/>";
  if (r.volume == 3) {
    append_escaped(out, r.samples);
  } else {
    append_escaped(out, r.samples + " samples at " + r.step + " s, " + r.duration + " s");
  }
  out += "</p>\n<p class=\"links\">";
  link(out, r.picture, "picture");
  if (!r.log_picture.empty()) {
    out += " \xC2\xB7 ";
    link(out, r.log_picture, "log\xE2\x80\x93log spectra");
  }
  if (!r.csv.empty()) {
    out += " \xC2\xB7 ";
    link(out, r.csv, "CSV file");
  }
  out += "</p>\n";
  // The size is given so the page keeps its layout while the thumbnails load.
  const std::string href = escaped(url_path(r.picture));
  out += "<a href=\"" + href + "\"><img src=\"" + href + "\" width=\"" +
         std::to_string(r.size.width) + "\" height=\"" + std::to_string(r.size.height) +
         "\" loading=\"lazy\" alt=\"";
  append_escaped(out, "Picture of " + from_record(r.file));
  out += "\"/></a></div>\n";
}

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
table.measures th:nth-child(2), table.measures th:nth-child(3) { text-align: left; }
table.measures th[aria-sort="ascending"]::after { content: " \25B2"; }
table.measures th[aria-sort="descending"]::after { content: " \25BC"; }
table.measures td { padding: 3px 6px; border-bottom: 1px solid #e3e5ea; }
table.measures tbody tr:hover { background: #f6f8fb; }
td.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
td.file { font-family: "DejaVu Sans Mono", Consolas, monospace; overflow-wrap: anywhere; }
tr.failed { background: #fff4f2; }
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
// values (numbers largest first at the first click), a second click reverses the order. The
// page reads in list order without it.
constexpr std::string_view script = R"(//<![CDATA[
document.querySelectorAll("table.sortable").forEach(function (table) {
  var heads = Array.prototype.slice.call(table.tHead.rows[0].cells);
  function key(row, column) {
    var cell = row.cells[column];
    if (!cell || cell.colSpan > 1) return null;
    var v = cell.getAttribute("data-v");
    return v === null ? cell.textContent.trim() : parseFloat(v);
  }
  heads.forEach(function (head, column) {
    head.tabIndex = 0;
    function sort() {
      var body = table.tBodies[0];
      var rows = Array.prototype.slice.call(body.rows);
      var numeric = rows.some(function (row) { return typeof key(row, column) === "number"; });
      var was = head.getAttribute("aria-sort");
      var descending = was ? was === "ascending" : numeric;
      heads.forEach(function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      rows.sort(function (a, b) {
        var x = key(a, column), y = key(b, column);
        if (x === null || x === "") return y === null || y === "" ? 0 : 1;
        if (y === null || y === "") return -1;
        var order = numeric ? x - y : String(x).localeCompare(String(y));
        return descending ? -order : order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    }
    head.addEventListener("click", sort);
    head.addEventListener("keydown", function (e) { if (e.key === "Enter") sort(); });
  });
});
//]]>)";

}  // namespace

std::string url_path(std::string_view name) {
  std::string out;
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : name) {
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

page_row describe(const motion_record& r, const motion_record_measures& m,
                  std::string picture) {
  page_row row;
  row.file = r.file;
  row.volume = r.volume;
  row.picture = std::move(picture);
  row.summary = summarize(r, m);
  row.size = motion_picture_size(r, m.strong);
  row.site = std::string(trimmed(r.site));
  std::array<std::string, components> counts, steps, durations;
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    row.names[i] = display_name(c.name, static_cast<int>(i) + 1);
    counts[i] = std::to_string(c.acc.count);
    steps[i] = value_text(c.dt);
    durations[i] = value_text(static_cast<double>(c.acc.count) * c.dt);
  }
  row.samples = joined_if_differ(counts);
  row.step = joined_if_differ(steps);
  row.duration = joined_if_differ(durations);
  return row;
}

page_row describe(const spectra_record& r, const spectra_record_measures& m,
                  std::string picture) {
  page_row row;
  row.file = r.file;
  row.volume = 3;
  row.log_picture = log_picture_name(picture);
  row.picture = std::move(picture);
  row.size = spectra_picture_size(r);
  row.site = std::string(trimmed(r.comp[0].site));
  const spectra_component& a = r.comp[0];
  row.samples = std::to_string(a.period.size()) + " periods, " + std::to_string(a.damping.size()) +
                " dampings";
  row.step = none;
  row.duration = none;
  for (std::size_t i = 0; i < components; ++i)
    row.names[i] = display_name(r.comp[i].name, static_cast<int>(i) + 1);
  row.summary = summarize(r, m);
  return row;
}

page_row describe(const motion_record& r, std::string picture) {
  return describe(r, measure_record(r), std::move(picture));
}

page_row describe(const spectra_record& r, std::string picture) {
  return describe(r, measure_record(r), std::move(picture));
}

page_row failed_row(std::string file, int volume, std::string report, int status,
                    std::string problem) {
  page_row row;
  row.file = std::move(file);
  row.volume = volume;
  row.report = std::move(report);
  row.status = status;
  row.problem = problem.empty() ? row.report.substr(0, row.report.find_first_of("\r\n"))
                                : std::move(problem);
  row.failed = true;
  row.summary.push_back(failed_summary(row.file, volume, status, row.problem));
  return row;
}

std::vector<summary_row> summary_of(const std::vector<page_row>& rows) {
  std::vector<summary_row> out;
  for (const page_row& r : rows) out.insert(out.end(), r.summary.begin(), r.summary.end());
  return out;
}

std::string page_html(const std::vector<page_row>& rows) {
  std::size_t failed = 0, motion = 0, spectra = 0;
  for (const page_row& r : rows) {
    failed += r.failed ? 1 : 0;
    (r.volume == 3 ? spectra : motion) += 1;
  }
  std::string out;
  out.reserve(8192 + rows.size() * 2048);
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width\"/>\n"
      "<title>Treskview</title>\n<style>";
  out += style;
  out += "</style>\n</head>\n<body>\n<h1>Treskview</h1>\n<p class=\"summary\">";
  out += std::to_string(rows.size()) + (rows.size() == 1 ? " record" : " records") +
         " listed in flist.txt";
  if (failed > 0) out += "; " + std::to_string(failed) + " could not be read";
  out +=
      ". The measures are in Treskview.csv too. Click a column's head to sort by it, a file to "
      "open its picture.</p>\n";
  if (motion > 0) table_html(out, rows, motion_table);
  if (spectra > 0) table_html(out, rows, spectra_table);
  out += "<h2>Records</h2>\n<div class=\"records\">\n";
  std::size_t number = 0;
  for (const page_row& r : rows) record_card(out, ++number, r);
  out += "</div>\n<script>";
  out += script;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace viewer
