// The records as the viewer sees them, and their pictures: plain data in, SVG text out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/decimate.h"
#include "viewer/measures.h"

namespace viewer {

constexpr int components = 3;
// The records count time from -5.0 s at the first sample.
constexpr double first_sample_time = -5.0;

// The time of sample j (from 0) as the CSV files give it: formed in double,
// rounded to single once.
double sample_time(std::size_t j, double dt);

// One component of a Volume-1 or Volume-2 record: its samples stay where the
// reader put them.
struct motion_component {
  std::string name;  // four characters as read
  double dt = 0.0;   // sample interval, s
  samples acc;       // mm/s/s
  samples vel;       // mm/s, Volume-2 only
  samples dsp;       // mm, Volume-2 only
};

// Text header lines shown on a picture: lines 1 to 12, the record's own identification, the
// last of them the filtering line the Volume-2 CSV file copies.
constexpr std::size_t shown_header_lines = 12;

struct motion_record {
  int volume = 1;    // 1: raw accelerations; 2: accelerations, velocities, displacements
  std::string file;  // the record file's name, as read
  std::string site;  // four characters as read
  std::vector<std::string> header;  // the first component's text header lines, as read
  std::array<motion_component, components> comp;
};

// One component section of a Volume-3 record, copied: the reader overwrites it
// with the next.
struct spectra_component {
  std::string name;
  std::string site;
  std::vector<std::string> header;             // its text header lines, as read
  std::vector<float> damping;                  // fractions of critical
  std::vector<float> period;                   // s
  std::vector<std::vector<float>> sa, sv, sd;  // [damping][period]: mm/s/s, mm/s, mm
  std::vector<float> fourier;                  // mm/s, at the periods
};

struct spectra_record {
  std::string file;
  std::array<spectra_component, components> comp;
};

// Every picture is this wide and made to be printed so (16 cm: 9 pt text); heights vary.
constexpr int picture_width = 800;

// Volume-1: the three accelerations against time, one panel each, on one time
// axis and one value scale, with a second axis in g. Volume-2: three columns
// (components) of three panels (acceleration, velocity, displacement), a value
// scale per row. Both shade the 5-95 % Arias-intensity window of each
// acceleration, and add a row of acceleration panels zoomed to it when it is
// shorter than a quarter of the record. Under the panels, the record's header
// lines 1 to 12 as written.
std::string motion_svg(const motion_record& r);
// Volume-3: a column per component; rows of the absolute acceleration (g),
// relative velocity and displacement response spectra over log period on
// linear ordinates (5 % damping strong, the others thin and dashed), then the
// Fourier amplitude spectrum against frequency on log-log axes.
std::string spectra_svg(const spectra_record& r);
// The three response spectra again on log-log axes.
std::string spectra_log_svg(const spectra_record& r);
// <stem>_V3A_log.svg beside <stem>_V3A.svg.
std::string log_picture_name(std::string_view picture);

// Sizes of the pictures, in pixels.
struct picture_size {
  int width, height;
};
picture_size motion_picture_size(const motion_record& r);
picture_size spectra_picture_size(const spectra_record& r);
picture_size spectra_log_picture_size(const spectra_record& r);

// Where 5 % and 95 % of each component's Arias intensity are reached, and the window the zoomed
// panels show when the strong motion is short against the record (empty otherwise).
struct strong_motion {
  std::array<extent, components> window;  // s; empty without one
  extent zoom;                            // s
};
strong_motion strong_motion_of(const motion_record& r);
// The same from the components' measures already taken (measure_motion of each acceleration).
strong_motion strong_motion_of(const motion_record& r,
                               const std::array<motion_measures, components>& measures);
picture_size motion_picture_size(const motion_record& r, const strong_motion& sm);

// Facts both the pictures and the page show.
std::string component_list(const std::array<std::string, components>& names);
std::string display_name(std::string_view four, int component);  // blank: "component N"
std::string display_site(std::string_view four);                 // blank: "no site code"
// The damping a spectrum is quoted at: 5 %, or the first when the file has no 5 %.
std::size_t quoted_damping(const std::vector<float>& damping);
std::string percent_text(float damping);
// Three significant figures, no exponent from 0.0001 to 999500, "-0" never
// ("2710", "-0.274", "0.0405"); the typographic minus where `minus_sign`.
std::string three_figures(double v, bool minus_sign = true);

}  // namespace viewer
