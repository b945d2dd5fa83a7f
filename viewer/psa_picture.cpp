// The computed PSA of a Volume-2 record: each component's dense 5 % PSA and RotD50 and RotD100 of
// its horizontals, on a linear and on a log ordinate over log period.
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

// RotD50 strong and dark, as the quoted damping of the Volume-3 pictures; the components thin,
// each in its own colour and dashes, the vertical greyer.
constexpr stroke rotd_stroke = {"#10306e", 2.6, {}};
constexpr stroke rotd100_stroke = {"#10306e", 1.2, "6 3"};
constexpr stroke component_stroke[] = {
    {"#d95f02", 1.5, "8 4"}, {"#1b9e77", 1.5, "2 3"}, {"#7570b3", 1.3, "10 3 2 3"}};

// Two panels side by side, the gap between them wide enough for the second's value labels and
// turned title.
constexpr double psa_panel_h = 240, panel_gap = 84;

std::vector<float> in_g(const std::vector<double>& mm_s2) {
  std::vector<float> g;
  for (double v : mm_s2) g.push_back(static_cast<float>(v / standard_gravity));
  return g;
}

// The lines under the title: the record, the periods, the RotD50 or why there is none (on as many
// lines as the reason takes), the usable band.
std::vector<std::string> psa_lines(const motion_record& r, const corrected_measures& k,
                                   const motion::band& band) {
  std::vector<std::string> lines = {
      from_file_name(trimmed(r.file)) + middle_dot + "Volume-2" + middle_dot + "components " +
          component_list(names_of(r)),
      "At " + std::to_string(k.periods.size()) + " periods, " +
          value_text(k.periods.empty() ? 0.0 : k.periods.front()) + " to " +
          value_text(k.periods.empty() ? 0.0 : k.periods.back()) + " s, from the accelerations"};
  const std::string rotd =
      k.no_rotd.empty()
          ? "RotD50 and RotD100 of " +
                display_name(r.comp[k.pair.first].name, static_cast<int>(k.pair.first) + 1) +
                " and " +
                display_name(r.comp[k.pair.second].name, static_cast<int>(k.pair.second) + 1)
          : "No RotD50: " + k.no_rotd;
  for (std::string& part : wrapped(rotd, picture_width - left_margin - right_margin))
    lines.push_back(std::move(part));
  lines.push_back(band_line(band));
  return lines;
}

std::vector<legend_entry> psa_entries(const motion_record& r, const corrected_measures& k) {
  std::vector<legend_entry> entries;
  for (std::size_t i = 0; i < components; ++i)
    entries.push_back({display_name(r.comp[i].name, static_cast<int>(i) + 1), component_stroke[i]});
  if (!k.rotd50_dense.empty()) {
    entries.push_back({"RotD50", rotd_stroke});
    entries.push_back({"RotD100", rotd100_stroke});
  }
  return entries;
}

// Where the panels' row starts: under the title, its lines and the legend.
double psa_top(const motion_record& r, const motion_record_measures& m) {
  const std::size_t lines = psa_lines(r, *m.corrected, m.band).size();
  const double y = 28 + text_line * static_cast<double>(lines) + 16;
  return legend(nullptr, y, "5 % PSA:", psa_entries(r, *m.corrected), "") + 4;
}

}  // namespace

picture_size psa_picture_size(const measured_motion& x) {
  const motion_record& r = x.record;
  const motion_record_measures& m = x.measures;
  if (!m.corrected) return {picture_width, 0};
  const double h =
      psa_top(r, m) + row_title + psa_panel_h + x_labels + header_block_height(r.header) + 12;
  return {picture_width, static_cast<int>(std::ceil(h))};
}

std::string psa_svg(const measured_motion& x) {
  const motion_record& r = x.record;
  const motion_record_measures& m = x.measures;
  if (!m.corrected) return {};
  const corrected_measures& k = *m.corrected;
  const picture_size size = psa_picture_size(x);
  const std::string title =
      display_site(r.site) + em_dash + "pseudo-spectral acceleration, 5 % damping";
  svg_document doc(size.width, size.height, title);
  legend(&doc, title_block(doc, title, psa_lines(r, k, m.band)), "5 % PSA:", psa_entries(r, k), "");
  double y = psa_top(r, m);

  const std::vector<float> periods(k.periods.begin(), k.periods.end());
  std::array<std::vector<float>, components> psa;
  const std::vector<float> rotd = in_g(k.rotd50_dense), rotd100 = in_g(k.rotd100);
  extent values;
  for (std::size_t i = 0; i < components; ++i) {
    psa[i] = in_g(k.dense_psa[i]);
    for (float v : psa[i])
      if (v > 0.0f && std::isfinite(v)) values.add(v);
  }
  for (const std::vector<float>* c : {&rotd, &rotd100})
    for (float v : *c)
      if (v > 0.0f && std::isfinite(v)) values.add(v);
  std::vector<spectrum_curve> curves;
  for (std::size_t i = 0; i < components; ++i)
    curves.push_back({&periods, &psa[i], component_stroke[i], false});
  curves.push_back({&periods, &rotd100, rotd100_stroke, false});
  curves.push_back({&periods, &rotd, rotd_stroke, false});

  // The peak quoted: RotD50's, or the largest component's where there is no RotD50; ringed only
  // where it is a maximum inside the periods computed, not where the curve leaves at an end.
  const std::vector<float>* quoted = &rotd;
  std::string whose = "RotD50";
  if (rotd.empty()) {
    float best = 0.0f;
    for (std::size_t i = 0; i < components; ++i)
      for (float v : psa[i])
        if (v > best) {
          best = v;
          quoted = &psa[i];
          whose = display_name(r.comp[i].name, static_cast<int>(i) + 1);
        }
  }
  std::size_t at = 0;
  for (std::size_t p = 1; p < quoted->size(); ++p)
    if ((*quoted)[p] > (*quoted)[at]) at = p;
  const bool inside = !quoted->empty() && at > 0 && at + 1 < quoted->size();

  const double shortest = periods.empty() ? summary_periods.front() : periods.front();
  const double longest = periods.empty() ? summary_periods.back() : periods.back();
  const scale xs = log_scale(shortest, longest, true);
  const double w = (picture_width - left_margin - right_margin - panel_gap) / 2;
  y += row_title;
  for (int panel = 0; panel < 2; ++panel) {
    const bool log_values = panel == 1;
    const box b{left_margin + panel * (w + panel_gap), y, w, psa_panel_h};
    doc.upright_text(b.x - 70, y + psa_panel_h / 2, "PSA (g)", bold_style);
    const scale ys = spectrum_scale(log_values, values, values, psa_panel_h);
    draw_axes(doc, b, xs, ys, {true, true});
    draw_spectrum_curves(doc, b, xs, ys, curves);
    grey_outside_band(doc, b, xs, m.band, false);
    if (inside && (*quoted)[at] > 0.0f)
      peak_above(doc, b, xs, ys, periods[at], (*quoted)[at],
                 whose + " " + three_figures((*quoted)[at]) + " g at " +
                     three_figures(periods[at]) + " s, 5 %");
    if (values.empty()) panel_note(doc, b, "no samples");
  }
  doc.text(left_margin + (picture_width - left_margin - right_margin) / 2, y + psa_panel_h + 44,
           "Period (s)", anchor::middle, axis_title_style);
  header_block(doc, y + psa_panel_h + x_labels, r.header);
  return doc.finish();
}

}  // namespace viewer
