// The pictures of records: plain data and their measures in, SVG text out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "viewer/labels.h"
#include "viewer/record.h"
#include "viewer/record_measures.h"

namespace viewer {

// Every picture is this wide and made to be printed so (16 cm: 9 pt text); heights vary.
constexpr int picture_width = 800;

// Text header lines shown on a picture: lines 1 to 12, the record's own identification, the
// last of them the filtering line the Volume-2 CSV file copies.
constexpr std::size_t shown_header_lines = 12;

// Every picture, with its caption (the record's header lines), fits a page 16 cm wide and 22 cm
// tall: at 800 px to 16 cm, at most this high.
constexpr int most_picture_height = 1100;

// Volume-1: the three accelerations against time, one panel each, on one time
// axis and one value scale, with a second axis in g. Volume-2: three columns
// (components) of three panels (acceleration, velocity, displacement), a value
// scale per row, and under them each component's Husid plot (its Arias
// intensity up to each time over the whole, 0 to 1, D5-75 and D5-95 above it).
// Both shade the 5-75 % and 5-95 % Arias-intensity windows of
// each acceleration, and add a row of acceleration panels zoomed to the
// strongest shaking (strong_motion::zoom) when it fills less than a quarter of
// the time axis. Under the panels, the record's header lines 1 to 12 as written.
std::string motion_svg(const measured_motion& r);
// Volume-3: a column per component; rows of the absolute acceleration (g),
// relative velocity and displacement response spectra over log period on
// linear ordinates scaled to the 5 % curves (drawn strong; the others thin and
// dashed, cut at the frame with a mark), then the Fourier amplitude spectrum
// against frequency on log-log axes. Periods past the usable band are greyed.
std::string spectra_svg(const measured_spectra& r);
// The three response spectra again on log-log axes that span every curve.
std::string spectra_log_svg(const measured_spectra& r);
// Volume-2: the 5 % PSA computed from each component's accelerations and the RotD50 of the
// horizontals, over log period, on a linear and on a log ordinate; the periods past the usable
// band greyed. Empty for a record without corrected measures.
std::string psa_svg(const measured_motion& r);
// Volume-2: each component's Fourier amplitude spectrum (mm/s) over frequency on log-log axes, a
// panel each, the raw amplitude in light grey under its Konno-Ohmachi smoothing; greyed below 1.25
// times the high-pass corner, past the low-pass corner and past the Nyquist frequency. Empty for a
// record without corrected measures.
std::string fas_svg(const measured_motion& r);

// Sizes of the pictures, in pixels.
struct picture_size {
  int width, height;
};
// A motion picture's height follows from its strong motion: a zoomed row or not.
picture_size motion_picture_size(const measured_motion& r);
picture_size spectra_picture_size(const measured_spectra& r);
picture_size spectra_log_picture_size(const measured_spectra& r);
// The computed PSA picture's: its lines follow what its measures say.
picture_size psa_picture_size(const measured_motion& r);
picture_size fas_picture_size(const measured_motion& r);

}  // namespace viewer
