// The measures of a whole record, taken once: its picture, its page row and its summary rows all
// show these.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "viewer/decimate.h"
#include "viewer/measures.h"
#include "viewer/record.h"

namespace viewer {

// Where 5 % and 95 % of each component's Arias intensity are reached, and the window the zoomed
// panels show when the strong motion is short against the record (empty otherwise).
struct strong_motion {
  std::array<extent, components> window;  // s; empty without one
  extent zoom;                            // s
};

struct motion_record_measures {
  // Of each component's accelerations (and, for Volume-2, its velocities and displacements),
  // on the records' time axis.
  std::array<motion_measures, components> comp;
  strong_motion strong;  // empty where the record is not timed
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
};

motion_record_measures measure_record(const motion_record& r);
spectra_record_measures measure_record(const spectra_record& r);

// The strong motion alone: measure_record(r).strong.
strong_motion strong_motion_of(const motion_record& r);
// The same from the components' measures already taken (measure_motion of each acceleration).
strong_motion strong_motion_of(const motion_record& r,
                               const std::array<motion_measures, components>& measures);

}  // namespace viewer
