// Which components of a record are its horizontals, told by their names, for RotD.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/record.h"

namespace viewer {

// Whether a component's name says it is the vertical. Names are read without blanks,
// separators or case: UP, U, UD, DOWN, DN, V, VT, VER, VRT, VERT and Z, and any name ending in Z
// (HNZ, BHZ, 00HNZ: the vertical of a channel code).
bool named_vertical(std::string_view name);

// The azimuth a horizontal's name writes, in degrees clockwise from north (0 to 360), if any:
// a compass bearing N15E (15), N15W (345), S75E (105), S15W (195), with 0 to 90 degrees; a
// bearing of one to three digits alone (015, 105, 90); N, E, S, W; NS and EW (0 and 90); or
// a channel code whose orientation letter is N or E (HNN 0, HNE 90).
std::optional<double> named_azimuth(std::string_view name);

// The two horizontals of a record and its vertical, or why they cannot be told. The rule:
// exactly one component is named as a vertical and the other two are the horizontals, in
// record order; their names must differ; and where both write an azimuth, the two must be at
// right angles (within half a degree). A horizontal whose name writes no azimuth (H1, X) is
// taken as the instrument gives it: at right angles to the other.
struct horizontal_pair {
  bool found = false;
  std::size_t first = 0, second = 0;  // the horizontals, when found
  std::optional<std::size_t> vertical;
  std::string why;  // why there is no pair, in words, when not found
};
horizontal_pair horizontals_of(const std::array<std::string, components>& names);

}  // namespace viewer
