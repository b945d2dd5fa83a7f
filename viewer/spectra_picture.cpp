// The pictures of Volume-3 records: response spectra at every damping, and the Fourier spectrum.
#include <algorithm>
#include <cmath>

#include "viewer/axis.h"
#include "viewer/layout.h"
#include "viewer/pictures.h"
#include "viewer/spectrum_panels.h"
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

// The largest value of a curve at a positive period, with its period; found only where it is a
// maximum inside the periods given, not where the curve leaves at the shortest or longest one.
struct curve_peak {
  bool found = false;
  float period = 0.0f, value = 0.0f;
};

curve_peak peak_of_curve(const std::vector<float>& period, const std::vector<float>& y) {
  curve_peak p;
  float shortest = INFINITY, longest = 0.0f;
  const std::size_t n = std::min(period.size(), y.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (!(period[k] > 0.0f && std::isfinite(period[k]))) continue;
    shortest = std::min(shortest, period[k]);
    longest = std::max(longest, period[k]);
    if (y[k] > 0.0f && y[k] < INFINITY && (!p.found || y[k] > p.value)) p = {true, period[k], y[k]};
  }
  if (p.found && (p.period == shortest || p.period == longest)) p.found = false;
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

std::vector<std::string> spectra_lines(const spectra_record& r, const motion::band& band,
                                       bool linear) {
  const spectra_component& a = r.comp[0];
  std::string counts = std::to_string(a.damping.size()) + " dampings, " +
                       std::to_string(a.period.size()) + " periods";
  extent periods;
  for (float p : a.period)
    if (p > 0.0f) periods.add(p);
  if (!periods.empty())
    counts += " from " + three_figures(periods.lo) + " to " + three_figures(periods.hi) + " s";
  // Linear ordinates are the 5 % curves': the others can run past the frame.
  if (linear) counts += middle_dot + std::string(clipped_note);
  return {from_file_name(trimmed(r.file)) + middle_dot + "Volume-3" + middle_dot + "components " +
              component_list(names_of(r)),
          counts, band_line(band)};
}

// The stroke of damping k of a component whose quoted damping is `quoted`.
stroke damping_stroke(std::size_t k, std::size_t quoted) {
  if (k == quoted) return {strong_colour, 2.6, {}};
  const std::size_t other = (k < quoted ? k : k - 1) % std::size(damping_colour);
  return {damping_colour[other], 1.3, damping_dashes[other]};
}

extent period_extent(const spectra_record& r) {
  extent periods;
  for (const spectra_component& c : r.comp)
    for (float p : c.period)
      if (p > 0.0f) periods.add(p);
  return periods;
}

constexpr double spectra_gap = 8;

std::size_t most_dampings(const spectra_record& r) {
  std::size_t dampings = 0;
  for (const spectra_component& c : r.comp) dampings = std::max(dampings, c.sa.size());
  return dampings;
}

// The entries of the damping legend, drawn as their curves are, the first component's quoted one
// ringed.
std::vector<legend_entry> damping_entries(const spectra_record& r) {
  const std::size_t quoted = five_percent(r.comp[0].damping).value_or(0);
  std::vector<legend_entry> entries;
  for (std::size_t k = 0; k < most_dampings(r); ++k)
    entries.push_back({damping_legend_text(r, k) + (k == quoted ? ", ringed" : ""),
                       damping_stroke(k, quoted)});
  return entries;
}

// Each row's quantity and unit, and what kind of response it is, turned beside its panels.
const char* const spectrum_name[] = {"Sa (g)", "Sv (mm/s)", "Sd (mm)"};
const char* const spectrum_kind[] = {"absolute", "relative", "relative"};
const char* const spectrum_unit[] = {"g", "mm/s", "mm"};

// The label of a spectrum's peak above its panel: its value, period and damping; without "at",
// then without the damping, where that would reach `room` pixels (the panel beside it, or the
// value labels left of the first panel).
std::string spectral_peak_label(double room, const std::string& value, double period,
                                const std::string& damping) {
  const std::string t = three_figures(period) + " s";
  for (const std::string& label :
       {value + " at " + t + ", " + damping, value + ", " + t + ", " + damping})
    if (label_width(label) <= room) return label;
  return value + ", " + t;
}

// The heights of a spectra picture: its panels take what a page leaves after the title, legend,
// axes and header lines, up to a height that reads well.
struct spectra_layout {
  double top, panel_h;
};

spectra_layout layout_of(const spectra_record& r, bool with_fourier) {
  spectra_layout l;
  l.top = legend(nullptr, below_title + text_line, "Damping:", damping_entries(r), "") + 4;
  const double rows = with_fourier ? 4 : 3;
  const double fixed = l.top + text_line + 3 * row_title + 2 * spectra_gap + x_labels +
                       (with_fourier ? 10 + row_title + x_labels : 0.0) +
                       header_block_height(r.comp[0].header) + 12;
  l.panel_h = std::clamp(std::floor((most_picture_height - fixed) / rows), 60.0, 120.0);
  return l;
}

// A row of response spectra panels: every damping, the quoted one strong and ringed, its peak
// labelled above the panel. A linear scale is the quoted curves'; the others are cut at its top,
// with a mark.
void spectra_row(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                 int q, double y, double h, const scale& xs, bool log_values, bool x_labels_shown) {
  const panel_grid grid(turned_left_margin);
  // Accelerations in g.
  const double factor = q == 0 ? 1.0 / standard_gravity : 1.0;
  std::array<std::vector<std::vector<float>>, components> tables;
  extent all, leading;
  for (std::size_t i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[i];
    const std::size_t quoted = m.comp[i].quoted();
    const std::vector<std::vector<float>>& table = table_of(c, q);
    for (std::size_t k = 0; k < table.size(); ++k) {
      std::vector<float> scaled(table[k].size());
      for (std::size_t p = 0; p < scaled.size(); ++p) {
        scaled[p] = static_cast<float>(table[k][p] * factor);
        if (p < c.period.size() && c.period[p] > 0.0f && scaled[p] > 0.0f &&
            std::isfinite(scaled[p])) {
          all.add(scaled[p]);
          if (k == quoted) leading.add(scaled[p]);
        }
      }
      tables[i].push_back(std::move(scaled));
    }
  }
  const scale ys = spectrum_scale(log_values, leading, all, h);
  y += row_title;
  turned_title(doc, y + h / 2, spectrum_name[q], spectrum_kind[q]);
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const auto& table = tables[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, h);
    draw_axes(doc, b, xs, ys, {x_labels_shown, i == 0});
    const std::size_t quoted = m.comp[static_cast<std::size_t>(i)].quoted();
    // The quoted curve last, on top of the others.
    std::vector<spectrum_curve> curves;
    for (std::size_t k = 0; k < table.size(); ++k)
      if (k != quoted) curves.push_back({&c.period, &table[k], damping_stroke(k, quoted), true});
    if (quoted < table.size())
      curves.push_back({&c.period, &table[quoted], damping_stroke(quoted, quoted), false});
    draw_spectrum_curves(doc, b, xs, ys, curves);
    grey_outside_band(doc, b, xs, m.band, false);
    if (quoted < table.size()) {
      const curve_peak p = peak_of_curve(c.period, table[quoted]);
      if (p.found)
        peak_above(doc, b, xs, ys, p.period, p.value,
                   spectral_peak_label(i == 0 ? b.w : b.w + column_gap - 6,
                                       three_figures(p.value) + " " + spectrum_unit[q],
                                       p.period,
                                       quoted < c.damping.size() ? percent_text(c.damping[quoted])
                                                                 : std::string("?")));
    }
    if (c.period.empty()) panel_note(doc, b, "no periods");
  }
}

void fourier_row(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                 double y, double h) {
  const panel_grid grid(turned_left_margin);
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
  const scale ys = spectrum_scale(true, values, values, h);
  y += row_title;
  turned_title(doc, y + h / 2, "Fourier", "(mm/s)");
  for (int i = 0; i < components; ++i) {
    const spectra_component& c = r.comp[static_cast<std::size_t>(i)];
    const box b = grid.panel(i, y, h);
    draw_axes(doc, b, xs, ys, {true, i == 0});
    const std::vector<float>& f = frequency[static_cast<std::size_t>(i)];
    draw_spectrum_curves(doc, b, xs, ys, {{&f, &c.fourier, {fourier_colour, 1.8, {}}}});
    grey_outside_band(doc, b, xs, m.band, true);
    const curve_peak p = peak_of_curve(c.period, c.fourier);
    if (p.found) {
      const double at = 1.0 / static_cast<double>(p.period);
      peak_above(doc, b, xs, ys, at, p.value,
                 three_figures(p.value) + " mm/s at " + three_figures(at) + " Hz");
    }
  }
  doc.text((grid.left + picture_width - right_margin) / 2, y + h + 44, "Frequency (Hz)",
           anchor::middle, axis_title_style);
}

// The rows of response spectra, sharing one period axis; returns the y below its title.
double response_rows(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                     double y, double h, bool log_values) {
  const panel_grid grid(turned_left_margin);
  grid.column_heads(doc, y + 16, names_of(r));
  y += text_line;
  const extent periods = period_extent(r);
  // The axis runs where the periods do, not to the next round value.
  const scale xs =
      periods.empty() ? log_scale(0.01, 10.0) : log_scale(periods.lo, periods.hi, true);
  for (int q = 0; q < 3; ++q) {
    spectra_row(doc, r, m, q, y, h, xs, log_values, q == 2);
    y += row_title + h + (q < 2 ? spectra_gap : 0);
  }
  doc.text((grid.left + picture_width - right_margin) / 2, y + 44, "Period (s)", anchor::middle,
           axis_title_style);
  return y + x_labels;
}

double response_rows_height(double h) {
  return text_line + 3 * (row_title + h) + 2 * spectra_gap + x_labels;
}

double fourier_row_height(double h) { return 10 + row_title + h + x_labels; }

// What both pictures open with: the title block and the damping legend; returns the y below.
double spectra_head(svg_document& doc, const spectra_record& r, const spectra_record_measures& m,
                    const std::string& title, bool linear) {
  const double y = title_block(doc, title, spectra_lines(r, m.band, linear));
  return legend(&doc, y, "Damping:", damping_entries(r), "") + 4;
}

}  // namespace

picture_size spectra_picture_size(const measured_spectra& x) {
  const spectra_record& r = x.record;
  const spectra_layout l = layout_of(r, true);
  const double h = l.top + response_rows_height(l.panel_h) + fourier_row_height(l.panel_h) +
                   header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

picture_size spectra_log_picture_size(const measured_spectra& x) {
  const spectra_record& r = x.record;
  const spectra_layout l = layout_of(r, false);
  const double h =
      l.top + response_rows_height(l.panel_h) + header_block_height(r.comp[0].header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

std::string spectra_svg(const measured_spectra& x) {
  const spectra_record& r = x.record;
  const spectra_record_measures& m = x.measures;
  const picture_size size = spectra_picture_size(x);
  const std::string title =
      display_site(r.comp[0].site) + em_dash + "response spectra, Fourier spectrum";
  svg_document doc(size.width, size.height, title);
  const spectra_layout l = layout_of(r, true);
  spectra_head(doc, r, m, title, true);
  const double y = response_rows(doc, r, m, l.top, l.panel_h, false);
  fourier_row(doc, r, m, y + 10, l.panel_h);
  header_block(doc, y + fourier_row_height(l.panel_h), r.comp[0].header);
  return doc.finish();
}

std::string spectra_log_svg(const measured_spectra& x) {
  const spectra_record& r = x.record;
  const spectra_record_measures& m = x.measures;
  const picture_size size = spectra_log_picture_size(x);
  const std::string title = display_site(r.comp[0].site) + em_dash + "response spectra, log-log";
  svg_document doc(size.width, size.height, title);
  const spectra_layout l = layout_of(r, false);
  spectra_head(doc, r, m, title, false);
  const double y = response_rows(doc, r, m, l.top, l.panel_h, true);
  header_block(doc, y, r.comp[0].header);
  return doc.finish();
}



}  // namespace viewer
