// The one table of record kinds: every fact of a kind that a program, a usage text, Treskview or
// the Python package needs, by name. A fourth kind is a folder of its own (its record, reader and
// converter), a row here and its drawing.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "frame/driver.h"
#include "viewer/record.h"
#include "volume1/reader.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

namespace programs {

// The quantities of the records: each kind's list is among its driver facts, which its
// converter writes the CSV's label and unit rows from.
using frame::quantity;
namespace quantities = frame::quantities;

// The shape a kind reads into: which alternative of record_shape (record_kinds.h) it holds.
using viewer::shape;

struct kind_traits {
  // List endings, name rules, stem and CSV suffixes, unit numbers, the quantities of the CSV's
  // columns: what the driver and the converter read.
  const frame::record_kind* facts = nullptr;
  std::string_view program;  // its converter, by name ("Tresk1")
  std::string_view title;    // "Volume-1"
  std::string_view holds;    // "raw accelerations", as the usage text says it
  std::string_view shows;    // "corrected motion", as Treskview's page says it after the title
  std::string_view tag;      // "V2A", Treskview.csv's kind column
  viewer::processing processing = viewer::processing::corrected;
  enum shape shape = shape::raw_motion;
  // Treskview's pictures: "_V1A.svg" beside the record, and a second one (empty when none).
  std::string_view picture;
  std::string_view second_picture;
  std::string_view second_shows;  // what the usage text says the second picture shows
  std::string_view third_picture;  // Volume-2: the Fourier spectrum beside the computed PSA
  std::string_view third_shows;

  // The quantities, in the order of the CSV's columns; the first is the axis (time or period).
  constexpr const quantity* const* begin_quantities() const { return facts->begin_quantities(); }
  constexpr const quantity* const* end_quantities() const { return facts->end_quantities(); }
};

inline constexpr std::array<kind_traits, 3> kinds = [] {
  std::array<kind_traits, 3> t{};
  kind_traits& v1 = t[0];
  v1.facts = &volume1::kind;
  v1.program = "Tresk1";
  v1.title = "Volume-1";
  v1.holds = "raw accelerations";
  v1.tag = "V1A";
  v1.shows = "raw accelerations";
  v1.processing = viewer::processing::raw;
  v1.shape = shape::raw_motion;
  v1.picture = "_V1A.svg";

  kind_traits& v2 = t[1];
  v2.facts = &volume2::kind;
  v2.program = "Tresk2";
  v2.title = "Volume-2";
  v2.holds = "accelerations, velocities, displacements";
  v2.tag = "V2A";
  v2.shows = "corrected motion";
  v2.processing = viewer::processing::corrected;
  v2.shape = shape::corrected_motion;
  v2.picture = "_V2A.svg";
  v2.second_picture = "_V2A_psa.svg";
  v2.second_shows = "its computed spectra";
  v2.third_picture = "_V2A_fas.svg";
  v2.third_shows = "its Fourier spectra";

  kind_traits& v3 = t[2];
  v3.facts = &volume3::kind;
  v3.program = "Tresk3";
  v3.title = "Volume-3";
  v3.holds = "response spectra";
  v3.tag = "V3A";
  v3.shows = "spectra";
  v3.processing = viewer::processing::corrected;
  v3.shape = shape::response_spectra;
  v3.picture = "_V3A.svg";
  v3.second_picture = "_V3A_log.svg";
  v3.second_shows = "its spectra on log-log axes";
  return t;
}();

// The traits of a kind's facts (one of the table's), or of a kind's name ("v1"; null when none).
constexpr const kind_traits& traits_of(const frame::record_kind& facts) {
  for (const kind_traits& k : kinds)
    if (k.facts == &facts) return k;
  return kinds[0];  // every kind the driver meets is the table's
}
constexpr const kind_traits* traits_named(std::string_view name) {
  for (const kind_traits& k : kinds)
    if (k.facts->name == name) return &k;
  return nullptr;
}

// A kind as a volume number names it (as Python names a file that failed); null when none.
constexpr const kind_traits* traits_of_volume(int volume) {
  for (const kind_traits& k : kinds)
    if (k.facts->volume == volume) return &k;
  return nullptr;
}

// What the viewer shows of a kind, from its row.
constexpr viewer::kind_facts viewed(const kind_traits& k) {
  return {k.shape, k.processing, k.title, k.shows, k.tag};
}

// Every kind's facts, in the table's order: what Treskview and a list of every kind take.
inline std::vector<const frame::record_kind*> every_kind() {
  std::vector<const frame::record_kind*> out;
  for (const kind_traits& k : kinds) out.push_back(k.facts);
  return out;
}

}  // namespace programs
