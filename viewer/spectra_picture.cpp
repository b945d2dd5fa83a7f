// The pictures of Volume-3 records: response spectra at every damping, and the Fourier spectrum.
#include <algorithm>
#include <cmath>

#include "viewer/axis.h"
#include "viewer/layout.h"
#include "viewer/pictures.h"
#include "viewer/svg.h"
#include "viewer/text.h"

namespace viewer {

namespace {

constexpr std::string_view fourier_colour = "#333333";
// The quoted damping (5 %) is drawn strong in a dark colour; the others thin, each in its own
// colour and dashes, so they stay apart in black and white. The colours are distinct on white
// and for the common forms of colour blindness.
constexpr std::string_view strong_colour = "#10306e";
constexpr std::string_view damping_colour[] = {"#d95f02", "#1b9e77", "#7570b3", "#e7298a",
                                               "#66a61e", "#a6761d", "#666666", "#17becf",
                                               "#b8860b"};
constexpr std::string_view damping_dashes[] = {"8 4",   "2 3", "10 3 2 3", "4 2", "1 3",
                                               "12 4", "6 2 2 2", "3 5",      "8 2"};

const std::vector<std::vector<float>>& table_of(const spectra_component& c, int quantity) {
  return quantity == 0 ? c.sa : quantity == 1 ? c.sv : c.sd;
}

// The largest value of a curve at a positive period, with its period.
struct curve_peak {
  bool found = false;
  float period = 0.0f, value = 0.0f;
};

curve_peak peak_of_curve(const std::vector<float>& period, const std::vector<float>& y) {
  curve_peak p;
  const std::size_t n = std::min(period.size(), y.size());
  for (std::size_t k = 0; k < n; ++k)
    if (period[k] > 0.0f && std::isfinite(period[k]) && y[k] > 0.0f && y[k] < INFINITY &&
        (!p.found || y[k] > p.value)) {
      p = {true, period[k], y[k]};
    }
  return p;
}

std::string damping_legend_text(const spectra_record& r, std::size_t k) {
  std::vector<std::string> seen;
  for (const spectra_component& c : r.comp)
    if (k < c.damping.size()) {
      std::string t = percent_text(c.damping[k]);
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
    }
  std::string out;
  for (const std::string& t : seen) out += (out.empty() ? "" : "/") + t;
  return out;
}

std::vector<std::string> spectra_lines(const spectra_record& r) {
  const spectra_component& a = r.comp[0];
  std::string counts = std::to_string(a.damping.size()) + " dampings, " +
                       std::to_string(a.period.size()) + " periods";
  extent periods;
  for (float p : a.period)
    if (p > 0.0f) periods.add(p);
  if (!periods.empty())
    counts += " from " + three_figures(periods.lo) + " to " + three_figures(periods.hi) + " s";
  return {from_record(trimmed(r.file)) + middle_dot + "Volume-3" + middle_dot + "components " +
              component_list(names_of(r)),
          counts};
}

// The stroke of damping k of a component whose quoted damping is `quoted`.
stroke damping_stroke(std::size_t k, std::size_t quoted) {
  if (k == quoted) return {strong_colour, 2.6, {}};
  const std::size_t other = (k < quoted ? k : k - 1) % std::size(damping_colour);
  return {damping_colour[other], 1.3, damping_dashes[other]};
}

// Room above the highest value for one line of label, on a linear axis from zero.
scale spectrum_linear_scale(double top, double length) {
  if (!(top > 0.0) || !std::isfinite(top)) top = 1.0;
  return linear_scale(0.0, top * length / (length - label_line - 10.0), length, 34.0);
}

// The same on a log axis, over `decades` below the top.
scale spectrum_log_scale(const extent& values, double length, double decades) {
  if (values.empty()) return log_scale(1.0, 10.0);
  const double lo = std::max(values.lo, values.hi * std::pow(10.0, -decades));
  const double room = (label_line + 10.0) / (length - label_line - 10.0);
  return log_scale(lo, values.hi * std::pow(values.hi / lo, room));
}

extent period_extent(const spectra_record& r) {
  extent periods;
  for (const spectra_component& c : r.comp)
    for (float p : c.period)
      if (p > 0.0f) periods.add(p);
  return periods;
}

constexpr double spectra_panel_h = 120, spectra_gap = 8;

std::size_t most_dampings(const spectra_record& r) {
  std::size_t dampings = 0;
  for (const spectra_component& c : r.comp) dampings = std::max(dampings, c.sa.size());
  return dampings;
}

double legend_height(const spectra_record& r) {
  return most_dampings(r) > 5 ? 2 * text_line : text_line;
}

// The damping legend: one entry per damping, drawn as its curves are, the first component's
// quoted one ringed. Returns the next y.
double damping_legend(svg_document& doc, const spectra_record& r, std::size_t quoted, double y) {
  const std::size_t dampings = most_dampings(r);
  double x = left_margin;
  doc.text(x, y + 16, "Damping:", anchor::start, line_style);
  x += 82;
  for (std::size_t k = 0; k < dampings; ++k) {
    std::string label = damping_legend_text(r, k);
    if (k == quoted) label += ", ringed";
    const double width = 38 + label_width(label) + 16;
    if (x + width > picture_width - right_margin) {
      x = left_margin + 82;
      y += text_line;
    }
    const stroke how = damping_stroke(k, quoted);
    std::string style = "stroke=\"" + std::string(how.colour) + "\" stroke-width=\"";
    append_px(style, how.width);
    style += '"';
    if (!how.dashes.empty()) style += " stroke-dasharray=\"" + std::string(how.dashes) + "\"";
    doc.line(x, y + 10, x + 30, y + 10, style);
    doc.text(x + 38, y + 16, label, anchor::start, line_style);
    x += width;
  }
  return y + text_line;
}

const char* const spectrum_title[] = {
    "Sa: absolute acceleration response spectrum (g)",
    "Sv: relative velocity response spectrum (mm/s)",
    "Sd: relative displacement response spectrum (mm)",
};
const char* const spectrum_unit[] = {"g", "mm/s", "mm"};

// A row of response spectra panels: every damping, the quoted one strong and ringed, its peak
// labelled in the top band the scale keeps free of curves.
void spectra_row(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                 int q, double y, const scale& xs, bool log_values, bool x_labels_shown) {
  const panel_grid grid;
  // Accelerations in g.
  const double factor = q == 0 ? 1.0 / standard_gravity : 1.0;
  std::array<std::vector<std::vector<float>>, components> tables;
  extent values;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    for (const std::vector<float>& curve : table_of(c, q)) {
      std::vector<float> scaled(curve.size());
      for (std::size_t k = 0; k < curve.size(); ++k) {
        scaled[k] = static_cast<float>(curve[k] * factor);
        if (k < c.period.size() && c.period[k] > 0.0f && scaled[k] > 0.0f) values.add(scaled[k]);
      }
      tables[i].push_back(std::move(scaled));
    }
  }
  const scale ys = log_values ? spectrum_log_scale(values, spectra_panel_h, 5.0)
                              : spectrum_linear_scale(values.empty() ? 0.0 : values.hi,
                                                      spectra_panel_h);
  doc.text(left_margin, y + 16, spectrum_title[q], anchor::start, bold_style);
  y += row_title;
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const auto& table = tables[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, spectra_panel_h);
    draw_axes(doc, b, xs, ys, {x_labels_shown, i == 0});
    const std::size_t quoted = m.comp[static_cast<std::size_t>(i)].quoted();
    // The quoted curve last, on top of the others.
    for (std::size_t k = 0; k < table.size(); ++k)
      if (k != quoted) draw_curve(doc, b, xs, ys, c.period, table[k], damping_stroke(k, quoted));
    if (quoted < table.size()) {
      draw_curve(doc, b, xs, ys, c.period, table[quoted], damping_stroke(quoted, quoted));
      const curve_peak p = peak_of_curve(c.period, table[quoted]);
      if (p.found)
        peak_in_corner(doc, b, xs, ys, p.period, p.value,
                       three_figures(p.value) + " " + spectrum_unit[q] + " at " +
                           three_figures(p.period) + " s");
    }
    if (c.period.empty()) panel_note(doc, b, "no periods");
  }
}

void fourier_row(svg_document& doc, const spectra_record& r, double y) {
  const panel_grid grid;
  std::array<std::vector<float>, components> frequency;
  extent hz, values;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    for (std::size_t k = 0; k < c.period.size(); ++k) {
      const float f = c.period[k] > 0.0f ? 1.0f / c.period[k] : 0.0f;
      frequency[i].push_back(f);
      if (f > 0.0f && std::isfinite(f)) {
        hz.add(f);
        if (k < c.fourier.size() && c.fourier[k] > 0.0f) values.add(c.fourier[k]);
      }
    }
  }
  const scale xs = hz.empty() ? log_scale(0.1, 100.0) : log_scale(hz.lo, hz.hi, true);
  const scale ys = spectrum_log_scale(values, spectra_panel_h, 4.0);
  doc.text(left_margin, y + 16, "Fourier amplitude spectrum (mm/s)", anchor::start, bold_style);
  y += row_title;
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, spectra_panel_h);
    draw_axes(doc, b, xs, ys, {true, i == 0});
    const std::vector<float>& f = frequency[static_cast<std::size_t>(i)];
    draw_curve(doc, b, xs, ys, f, c.fourier, {fourier_colour, 1.8, {}});
    const curve_peak p = peak_of_curve(c.period, c.fourier);
    if (p.found) {
      const double at = 1.0 / static_cast<double>(p.period);
      peak_in_corner(doc, b, xs, ys, at, p.value,
                     three_figures(p.value) + " mm/s at " + three_figures(at) + " Hz");
    }
  }
  doc.text(picture_width / 2.0, y + spectra_panel_h + 44, "Frequency (Hz)", anchor::middle,
           axis_title_style);
}

double spectra_top(const spectra_record& r) { return below_title + legend_height(r) + 4; }

// The rows of response spectra, sharing one period axis; returns the y below its title.
double response_rows(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                     double y, bool log_values) {
  const panel_grid grid;
  grid.column_heads(doc, y + 16, names_of(r));
  y += text_line;
  const extent periods = period_extent(r);
  // The axis runs where the periods do, not to the next round value.
  const scale xs = periods.empty() ? log_scale(0.01, 10.0) : log_scale(periods.lo, periods.hi, true);
  for (int q = 0; q < 3; ++q) {
    spectra_row(doc, r, m, q, y, xs, log_values, q == 2);
    y += row_title + spectra_panel_h + (q < 2 ? spectra_gap : 0);
  }
  doc.text(picture_width / 2.0, y + 44, "Period (s)", anchor::middle, axis_title_style);
  return y + x_labels;
}

double response_rows_height() {
  return text_line + 3 * (row_title + spectra_panel_h) + 2 * spectra_gap + x_labels;
}

double fourier_row_height() { return 10 + row_title + spectra_panel_h + x_labels; }

// What both pictures open with: the title block and the damping legend; returns the y below.
double spectra_head(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                    const std::string& title) {
  const double y = title_block(doc, title, spectra_lines(r));
  return damping_legend(doc, r, m.comp[0].quoted(), y) + 4;
}

}  // namespace

picture_size spectra_picture_size(const spectra_record& r) {
  const double h = spectra_top(r) + response_rows_height() + fourier_row_height() +
                   header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

picture_size spectra_log_picture_size(const spectra_record& r) {
  const double h =
      spectra_top(r) + response_rows_height() + header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

std::string log_picture_name(std::string_view picture) {
  std::string name(picture);
  const std::size_t dot_at = name.rfind('.');
  name.insert(dot_at == std::string::npos ? name.size() : dot_at, "_log");
  return name;
}

std::string spectra_svg(const spectra_record& r, const spectra_record_measures& m) {
  const picture_size size = spectra_picture_size(r);
  const std::string title =
      display_site(r.comp[0].site) + em_dash + "response spectra, Fourier spectrum";
  svg_document doc(size.width, size.height, title);
  const double y = response_rows(doc, r, m, spectra_head(doc, r, m, title), false);
  fourier_row(doc, r, y + 10);
  header_block(doc, y + fourier_row_height(), r.comp[0].header);
  return doc.finish();
}

std::string spectra_log_svg(const spectra_record& r, const spectra_record_measures& m) {
  const picture_size size = spectra_log_picture_size(r);
  const std::string title = display_site(r.comp[0].site) + em_dash + "response spectra, log-log";
  svg_document doc(size.width, size.height, title);
  const double y = response_rows(doc, r, m, spectra_head(doc, r, m, title), true);
  header_block(doc, y, r.comp[0].header);
  return doc.finish();
}

std::string spectra_svg(const spectra_record& r) { return spectra_svg(r, measure_record(r)); }

std::string spectra_log_svg(const spectra_record& r) {
  return spectra_log_svg(r, measure_record(r));
}

}  // namespace viewer
