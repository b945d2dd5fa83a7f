// The folder's tidy tables of corrected records, beside Treskview.csv: Treskview_spectra.csv (a
// row per record, component and period) and Treskview_fourier.csv (a row per record, component
// and frequency).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/record_measures.h"

namespace viewer {

// One value of a record's dense 5 % PSA: of a component, or of RotD00, RotD50 or RotD100 of its
// horizontals. `usable`: whether the period is inside the record's band; none where the band is
// not known.
struct spectrum_row {
  std::string file, component;
  double damping = 0.0;  // as a fraction of critical
  double period = 0.0;   // s
  double psa = 0.0;      // g
  std::optional<bool> usable;
};

// One value of a component's smoothed Fourier amplitude spectrum. `usable`: the frequency lies
// between the high-pass corner and the lesser of the low-pass corner and Nyquist; none where the
// high-pass corner is not known.
struct fourier_row {
  std::string file, component;
  double frequency = 0.0;  // Hz
  double amplitude = 0.0;  // mm/s
  std::optional<bool> usable;
};

// The rows of a record, from its measures; none for a record with no corrected measures.
std::vector<spectrum_row> spectra_rows(const measured_motion& r);
std::vector<fourier_row> fourier_rows(const measured_motion& r);

// The files' text: a header row, then the rows in the order given; CR LF line ends, text quoted
// and numbers written as Treskview.csv has them.
std::string spectra_csv(const std::vector<spectrum_row>& rows);
std::string fourier_csv(const std::vector<fourier_row>& rows);

}  // namespace viewer
