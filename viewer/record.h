// The records as the viewer sees them: plain data a reader fills, kept where the reader put it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frame/time_axis.h"
#include "viewer/decimate.h"
#include "viewer/measures.h"

namespace viewer {

constexpr int components = 3;
// The records' one time axis: -5.0 s at the first sample.
using frame::first_sample_time;

// The shapes a record file reads into, in the order of programs::record_shape's alternatives.
enum class shape : std::size_t { raw_motion, corrected_motion, response_spectra };

// What the viewer shows of a record's kind. Its words come from the kind table
// (programs/kinds.h), which fills this: the viewer asks the record's shape, never a kind's number.
struct kind_facts {
  enum shape shape = shape::raw_motion;
  processing how = processing::raw;
  std::string_view title;  // "Volume-1"
  std::string_view shows;  // "raw accelerations", as a record's card says after the title
  std::string_view tag;    // "V1A", as the summary's kind column gives it
};

// The time of sample j (from 0) as the CSV files give it (`dt` is a record's
// single-precision interval).
inline double sample_time(std::size_t j, double dt) {
  return frame::sample_time(static_cast<long long>(j), static_cast<float>(dt));
}

// A sample interval that places samples in time: finite and above zero.
bool usable_dt(double dt);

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
  // Raw: accelerations alone; corrected: accelerations, velocities, displacements.
  kind_facts kind;
  std::string file;                 // the record file's name, as read
  std::string site;                 // four characters as read
  std::vector<std::string> header;  // the first component's text header lines, as read
  std::array<motion_component, components> comp;
};

// Whether the record's samples lie on a time axis: not when a component with samples has no
// usable sample interval, and then neither its picture nor its windows are in time.
bool timed(const motion_record& r);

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
  kind_facts kind{shape::response_spectra, processing::corrected, {}, {}, {}};
  std::string file;
  std::array<spectra_component, components> comp;
};

}  // namespace viewer
