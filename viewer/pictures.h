// The records as the viewer sees them, and their pictures: plain data in, SVG text out.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/decimate.h"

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

struct motion_record {
  int volume = 1;    // 1: raw accelerations; 2: accelerations, velocities, displacements
  std::string file;  // the record file's name, as read
  std::string site;  // four characters as read
  std::array<motion_component, components> comp;
};

// One component section of a Volume-3 record, copied: the reader overwrites it
// with the next.
struct spectra_component {
  std::string name;
  std::string site;
  std::vector<float> damping;                  // fractions of critical
  std::vector<float> period;                   // s
  std::vector<std::vector<float>> sa, sv, sd;  // [damping][period]: mm/s/s, mm/s, mm
  std::vector<float> fourier;                  // mm/s, at the periods
};

struct spectra_record {
  std::string file;
  std::array<spectra_component, components> comp;
};

// Volume-1: the three accelerations against time, one panel each, on one time
// axis and one value scale. Volume-2: three columns (components) of three
// panels (acceleration, velocity, displacement), a value scale per row.
std::string motion_svg(const motion_record& r);
// Volume-3: a column per component; rows of the acceleration, velocity and
// displacement response spectra (one curve per damping) and the Fourier
// amplitude spectrum, against period on log-log axes.
std::string spectra_svg(const spectra_record& r);

// Sizes of the pictures, in pixels.
struct picture_size {
  int width, height;
};
picture_size motion_picture_size(int volume);
picture_size spectra_picture_size();

// Facts both the pictures and the page show.
std::string component_list(const std::array<std::string, components>& names);
std::string display_name(std::string_view four, int component);  // blank: "component N"
std::string display_site(std::string_view four);                 // blank: "no site code"
// The damping nearest 5 %, the one response spectra are usually quoted at.
std::size_t quoted_damping(const std::vector<float>& damping);
std::string percent_text(float damping);

}  // namespace viewer
