// The measures of a whole record, taken once: its pictures, its page rows and its summary rows all
// show these.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "motion/band.h"
#include "motion/fourier.h"
#include "viewer/components.h"
#include "viewer/decimate.h"
#include "viewer/measures.h"
#include "viewer/record.h"

namespace viewer {

// The strong shaking of each component, and the window the zoomed panels show when it is short
// against the record (empty otherwise).
struct strong_motion {
  std::array<extent, components> window;     // s: 5 to 95 % of the Arias intensity
  std::array<extent, components> strongest;  // s: 5 to 75 %, the strongest shaking
  // The components' 5-75 % windows and PGA times together, with a margin: the zoomed panels show
  // it where it fills less than a quarter of the time axis. On a record of several events the
  // 5-95 % window takes in the later ones, while 5-75 % stays with the main shock.
  extent zoom;  // s
};

// What is computed from a corrected (Volume-2) record's accelerations, in the records' units
// (mm/s², mm/s), by one motion::measure() over its components: each component's dense 5 % PSA,
// RotD00/50/100 of its horizontals with RotD100's angle, and each component's Fourier spectrum.
// The summary's values at summary_periods are picked from the dense ones (the default periods
// hold them), never computed again.
struct corrected_measures {
  horizontal_pair pair;
  std::vector<double> periods;  // s: the dense periods, motion::default_periods()
  // 5 % PSA of each component at `periods`; empty for a component without samples or sample
  // interval, or whose response is beyond double precision.
  std::array<std::vector<double>, components> dense_psa;
  // RotD00, RotD50 and RotD100 of PSA at `periods`, and RotD100's angle (degrees from the first
  // horizontal toward the second); empty where the horizontals cannot be paired, and then
  // `no_rotd` says why.
  std::vector<double> rotd00, rotd50_dense, rotd100, rotd100_angle;
  // Each component's Fourier amplitude spectrum (mm/s), raw and Konno-Ohmachi smoothed; empty
  // frequencies where it cannot be had.
  std::array<motion::fourier_values, components> fourier;
  // At summary_periods, picked from the above: PSA of each component, RotD50, RotD100 and its
  // angle.
  std::array<std::vector<double>, components> psa;
  std::vector<double> rotd50, rotd100_summary, rotd100_angle_summary;
  // RotD50 of the accelerations (PGA) and of the velocities (PGV).
  std::optional<double> rotd50_pga, rotd50_pgv;
  std::string no_rotd;
};

struct motion_record_measures {
  // Of each component's accelerations (and, for Volume-2, its velocities and displacements),
  // on the records' time axis; of a raw record, the integrals after taking off the mean.
  std::array<motion_measures, components> comp;
  strong_motion strong;                         // empty where the record is not timed
  motion::band band;                            // read from the record's filtering line
  std::optional<corrected_measures> corrected;  // Volume-2 only
};

// One component of a Volume-3 record.
struct spectrum_measures {
  std::optional<std::size_t> five;  // the index of its 5 % damping
  // Sa at 5 % damping at each of summary_periods, in g; none without a 5 % damping.
  std::array<std::optional<double>, summary_periods.size()> sa;
  // The damping a picture draws strong and quotes: 5 %, or the first when there is none.
  std::size_t quoted() const { return five.value_or(0); }
};

struct spectra_record_measures {
  std::array<spectrum_measures, components> comp;
  motion::band band;  // read from the first component's filtering line
};

// A record with its measures, taken once by measured(): the one input of its pictures, its page
// row, its summary rows, its rows of Treskview_spectra.csv and Treskview_fourier.csv and Python's
// display, so nothing measures a record twice.
struct measured_motion {
  motion_record record;
  motion_record_measures measures;
};
struct measured_spectra {
  spectra_record record;
  spectra_record_measures measures;
};
// The one way to a record's measures.
// `plans` (or none) is kept by the caller from one record to the next (motion::measure_request).
measured_motion measured(motion_record r, motion::fourier_plans* plans = nullptr);
measured_spectra measured(spectra_record r);

// The band of a record whose text header lines are these: line 12 is its filtering line.
motion::band band_of(const std::vector<std::string>& header);

}  // namespace viewer
