// The tidy tables of dense spectra and Fourier spectra.
#include "viewer/tables.h"

#include <algorithm>
#include <limits>

#include "viewer/labels.h"
#include "viewer/summary.h"
#include "viewer/text.h"

namespace viewer {

namespace {

// The components' names as the summary shows them.
std::array<std::string, components> names_of(const motion_record& r) {
  // Each component's shown name comes from display_name, given the component's name and its number
  // counted from 1, so the three columns read as in the summary.
  std::array<std::string, components> out;
  for (std::size_t i = 0; i < components; ++i)
    out[i] = display_name(r.comp[i].name, static_cast<int>(i) + 1);
  return out;
}

// The switch has no default: the unknown case falls out of it to the empty optional, so that row's
// usable cell is left blank rather than written as 0.
std::optional<bool> usable_period(const motion::band& b, double period) {
  switch (motion::usable_at(b, period)) {
    case motion::usability::usable: return true;
    case motion::usability::outside: return false;
    case motion::usability::unknown: break;
  }
  return std::nullopt;
}

std::optional<bool> usable_frequency(const motion::band& b, double f, double nyquist) {
  // With no high-pass corner the lower edge is unknown, so the cell stays blank even where a
  // low-pass corner is known.
  if (!b.high_pass_hz) return std::nullopt;
  // The top edge is the lower of the low-pass corner and Nyquist, or Nyquist alone with no
  // low-pass corner: with a Nyquist of 50 Hz, a 60 Hz corner is cut to 50.
  const double top = std::min(b.low_pass_hz.value_or(nyquist), nyquist);
  // A corner named in the record is inside its band, as the periods' limit is.
  return f >= *b.high_pass_hz * (1.0 - 1e-9) && f <= top * (1.0 + 1e-9);
}

// "1" inside the band, "0" outside, an empty cell where it is not known.
std::string usable_text(const std::optional<bool>& u) { return u ? (*u ? "1" : "0") : ""; }

// Every spectrum row carries this value, since the dense spectra are at 5 % of critical.
constexpr double five_percent_damping = 0.05;

}  // namespace

std::vector<spectrum_row> spectra_rows(const measured_motion& x) {
  std::vector<spectrum_row> out;
  // A record without corrected measures adds no rows, so the table leaves it out.
  if (!x.measures.corrected) return out;
  const corrected_measures& k = *x.measures.corrected;
  const std::string file = from_file_name(x.record.file);
  const std::array<std::string, components> names = names_of(x.record);
  // Rows run to the shorter of the PSA list and the period list, so neither is read past its end;
  // PSA is divided by standard_gravity to give the g the column's header names.
  const auto add = [&](const std::string& component, const std::vector<double>& psa) {
    for (std::size_t p = 0; p < psa.size() && p < k.periods.size(); ++p)
      out.push_back({file, component, five_percent_damping, k.periods[p], psa[p] / standard_gravity,
                     usable_period(x.measures.band, k.periods[p])});
  };
  // Rows come component by component, then RotD00, RotD50 and RotD100; the CSV keeps this order.
  for (std::size_t i = 0; i < components; ++i) add(names[i], k.dense_psa[i]);
  add("RotD00", k.rotd00);
  add("RotD50", k.rotd50_dense);
  add("RotD100", k.rotd100);
  return out;
}

std::vector<fourier_row> fourier_rows(const measured_motion& x) {
  std::vector<fourier_row> out;
  if (!x.measures.corrected) return out;
  const corrected_measures& k = *x.measures.corrected;
  const std::string file = from_file_name(x.record.file);
  const std::array<std::string, components> names = names_of(x.record);
  for (std::size_t i = 0; i < components; ++i) {
    const motion::fourier_values& f = k.fourier[i];
    // Each component's Nyquist is from its own step: dt 0.005 s gives 100 Hz.
    const double nyquist = 0.5 / x.record.comp[i].dt;
    // smoothed_frequencies is read at each index of smoothed, so it must be at least as long.
    for (std::size_t j = 0; j < f.smoothed.size(); ++j)
      out.push_back({file, names[i], f.smoothed_frequencies[j], f.smoothed[j],
                     usable_frequency(x.measures.band, f.smoothed_frequencies[j], nyquist)});
  }
  return out;
}

std::string spectra_csv(const std::vector<spectrum_row>& rows) {
  std::string out = "file,component,damping,period_s,PSA_g,usable\r\n";
  for (const spectrum_row& r : rows) {
    // Text fields go through csv_text and numbers through csv_number, in the header's column
    // order.
    csv_text(out, r.file);
    out += ',';
    csv_text(out, r.component);
    out += ',' + csv_number(r.damping) + ',' + csv_number(r.period) + ',' + csv_number(r.psa) +
           ',' + usable_text(r.usable) + "\r\n";
  }
  return out;
}

std::string fourier_csv(const std::vector<fourier_row>& rows) {
  // Five columns, one for each field of a fourier_row appended below, in that order.
  std::string out = "file,component,frequency_Hz,FAS_mm_s,usable\r\n";
  for (const fourier_row& r : rows) {
    csv_text(out, r.file);
    out += ',';
    csv_text(out, r.component);
    out += ',' + csv_number(r.frequency) + ',' + csv_number(r.amplitude) + ',' +
           usable_text(r.usable) + "\r\n";
  }
  return out;
}

}  // namespace viewer
