// Treskview.html.
#include "viewer/page.h"

#include <cmath>
#include <cstdio>

#include "viewer/text.h"

namespace viewer {

namespace {

constexpr const char* quantity_head[] = {"Acceleration (mm/s\xC2\xB2)", "Velocity (mm/s)",
                                         "Displacement (mm)"};

std::string joined_if_differ(const std::array<std::string, components>& v) {
  if (v[0] == v[1] && v[1] == v[2]) return v[0];
  return v[0] + ", " + v[1] + ", " + v[2];
}

std::string peak_cell(const peak& p, double t_of_peak, bool by_time) {
  if (!p.found) return "\xE2\x80\x94";
  std::string s = value_text(p.value);
  if (by_time)
    s += " at " + fixed_text(t_of_peak, 3) + " s";
  else
    s += " at sample " + std::to_string(p.index + 1);
  return s;
}

std::string curve_peak_cell(const std::vector<float>& period, const std::vector<float>& y) {
  bool found = false;
  float best = 0.0f, at = 0.0f;
  const std::size_t n = std::min(period.size(), y.size());
  for (std::size_t k = 0; k < n; ++k)
    if (period[k] > 0.0f && std::isfinite(period[k]) && std::isfinite(y[k]) &&
        (!found || y[k] > best)) {
      found = true;
      best = y[k];
      at = period[k];
    }
  if (!found) return "\xE2\x80\x94";
  return value_text(best) + " at " + value_text(at) + " s";
}

const char* kind_text(int volume) {
  return volume == 1   ? "Volume-1 raw accelerations"
         : volume == 2 ? "Volume-2 corrected motion"
                       : "Volume-3 spectra";
}

void cell(std::string& out, std::string_view text, const char* cls = nullptr) {
  out += cls ? std::string("<td class=\"") + cls + "\">" : std::string("<td>");
  append_escaped(out, text);
  out += "</td>";
}

constexpr std::string_view style = R"(
body { font-family: "DejaVu Sans", Verdana, Arial, Helvetica, sans-serif; font-size: 13px;
       color: #111; margin: 16px; }
h1 { font-size: 20px; margin: 0 0 4px 0; }
p.summary { color: #444; margin: 0 0 12px 0; }
table.records { border-collapse: collapse; }
table.records > thead th { position: sticky; top: 0; background: #eef1f5; text-align: left;
       padding: 6px 8px; border-bottom: 2px solid #99a; z-index: 1; }
table.records > tbody { border-bottom: 2px solid #b8bccc; }
table.records > tbody > tr > td { vertical-align: top; padding: 8px; }
table.records > tbody.failed { background: #fff4f2; }
td.num { text-align: right; white-space: nowrap; }
td.file { font-family: "DejaVu Sans Mono", Consolas, monospace; white-space: nowrap; }
table.peaks { border-collapse: collapse; font-size: 12px; }
table.peaks th, table.peaks td { padding: 1px 6px; text-align: right; white-space: nowrap; }
table.peaks th { font-weight: normal; color: #555; }
table.peaks th.comp { text-align: left; font-weight: bold; color: #111; }
tr.picture td { padding-top: 0; }
tr.picture img { max-width: 100%; height: auto; border: 1px solid #ccd; display: block; }
pre.report { margin: 0; padding: 8px; background: #fff; border: 1px solid #e0b4ad;
       color: #8a1c10; font-size: 12px; white-space: pre-wrap; }
)";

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

page_row describe(const motion_record& r, std::string picture) {
  page_row row;
  row.file = r.file;
  row.volume = r.volume;
  row.picture = std::move(picture);
  row.site = std::string(trimmed(r.site));
  std::array<std::string, components> counts, steps, durations;
  bool by_time = true;
  for (const motion_component& c : r.comp)
    if (c.acc.count > 0 && !(std::isfinite(c.dt) && c.dt > 0.0)) by_time = false;
  const int quantities = r.volume == 1 ? 1 : 3;
  for (int q = 0; q < quantities; ++q) row.peaks.heads.push_back(quantity_head[q]);
  for (std::size_t i = 0; i < components; ++i) {
    const motion_component& c = r.comp[i];
    row.names[i] = display_name(c.name, static_cast<int>(i) + 1);
    counts[i] = std::to_string(c.acc.count);
    steps[i] = value_text(c.dt);
    durations[i] = value_text(static_cast<double>(c.acc.count) * c.dt);
    for (int q = 0; q < quantities; ++q) {
      const samples s = q == 0 ? c.acc : q == 1 ? c.vel : c.dsp;
      const peak p = find_peak(s);
      row.peaks.cells[i].push_back(peak_cell(p, sample_time(p.index, c.dt), by_time));
    }
  }
  row.samples = joined_if_differ(counts);
  row.step = joined_if_differ(steps);
  row.duration = joined_if_differ(durations);
  return row;
}

page_row describe(const spectra_record& r, std::string picture) {
  page_row row;
  row.file = r.file;
  row.volume = 3;
  row.picture = std::move(picture);
  row.site = std::string(trimmed(r.comp[0].site));
  const spectra_component& a = r.comp[0];
  row.samples = std::to_string(a.period.size()) + " periods, " + std::to_string(a.damping.size()) +
                " dampings";
  row.step = "\xE2\x80\x94";
  row.duration = "\xE2\x80\x94";
  // The response spectra are quoted at the damping nearest 5 %.
  std::string damping =
      a.damping.empty() ? std::string() : " " + percent_text(a.damping[quoted_damping(a.damping)]);
  row.peaks.heads = {"Sa" + damping + " (mm/s\xC2\xB2)", "Sv" + damping + " (mm/s)",
                     "Sd" + damping + " (mm)", "Fourier (mm/s)"};
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    row.names[i] = display_name(c.name, static_cast<int>(i) + 1);
    const std::size_t k = quoted_damping(c.damping);
    for (const auto* table : {&c.sa, &c.sv, &c.sd})
      row.peaks.cells[i].push_back(k < table->size() ? curve_peak_cell(c.period, (*table)[k])
                                                     : "\xE2\x80\x94");
    row.peaks.cells[i].push_back(curve_peak_cell(c.period, c.fourier));
  }
  return row;
}

page_row failed_row(std::string file, int volume, std::string report) {
  page_row row;
  row.file = std::move(file);
  row.volume = volume;
  row.report = std::move(report);
  row.failed = true;
  return row;
}

std::string page_html(const std::vector<page_row>& rows) {
  std::size_t failed = 0;
  for (const page_row& r : rows) failed += r.failed ? 1 : 0;
  std::string out;
  out.reserve(4096 + rows.size() * 3072);
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
      "<meta charset=\"utf-8\"/>\n<title>Treskview</title>\n<style>";
  out += style;
  out += "</style>\n</head>\n<body>\n<h1>Treskview</h1>\n<p class=\"summary\">";
  out += std::to_string(rows.size()) + (rows.size() == 1 ? " record" : " records") +
         " listed in flist.txt";
  if (failed > 0) out += "; " + std::to_string(failed) + " could not be read";
  out += ". Click a picture to open it alone.</p>\n";
  // A record is a group of two rows: its facts, then its picture (or its report) across them.
  out +=
      "<table class=\"records\">\n<thead><tr><th>#</th><th>File</th><th>Kind</th><th>Site</th>"
      "<th>Components</th><th>Samples</th><th>Time step (s)</th><th>Duration (s)</th>"
      "<th>Peaks</th></tr></thead>\n";
  std::size_t number = 0;
  for (const page_row& r : rows) {
    out += r.failed ? "<tbody class=\"failed\"><tr>" : "<tbody><tr>";
    cell(out, std::to_string(++number), "num");
    cell(out, from_record(r.file), "file");
    cell(out, kind_text(r.volume));
    if (r.failed) {
      out +=
          "<td colspan=\"6\">could not be read</td></tr>\n<tr class=\"picture\"><td></td>"
          "<td colspan=\"8\"><pre class=\"report\">";
      append_escaped(out, from_record(r.report));
      out += "</pre></td></tr></tbody>\n";
      continue;
    }
    cell(out, from_record(r.site));
    cell(out, r.names[0] + ", " + r.names[1] + ", " + r.names[2]);
    cell(out, r.samples, "num");
    cell(out, r.step, "num");
    cell(out, r.duration, "num");
    out += "<td><table class=\"peaks\"><tr><th></th>";
    for (const std::string& h : r.peaks.heads) {
      out += "<th>";
      append_escaped(out, h);
      out += "</th>";
    }
    out += "</tr>";
    for (std::size_t i = 0; i < components; ++i) {
      out += "<tr><th class=\"comp\">";
      append_escaped(out, r.names[i]);
      out += "</th>";
      for (const std::string& c : r.peaks.cells[i]) {
        out += "<td>";
        append_escaped(out, c);
        out += "</td>";
      }
      out += "</tr>";
    }
    out += "</table></td></tr>\n<tr class=\"picture\"><td></td><td colspan=\"8\">";
    // The size is given so the page keeps its layout while pictures load.
    const picture_size size =
        r.volume == 3 ? spectra_picture_size() : motion_picture_size(r.volume);
    const std::string href = escaped(url_path(r.picture));
    out += "<a href=\"" + href + "\"><img src=\"" + href + "\" width=\"" +
           std::to_string(size.width) + "\" height=\"" + std::to_string(size.height) +
           "\" loading=\"lazy\" alt=\"";
    append_escaped(out, "Picture of " + from_record(r.file));
    out += "\"/></a></td></tr></tbody>\n";
  }
  out += "</table>\n</body>\n</html>\n";
  return out;
}

}  // namespace viewer
