// The quantities of the record files: what a CSV column holds and how its label and unit rows
// name it. A kind lists its own (frame::record_kind), its converter writes those rows from them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frame {

// A quantity of the records: its name in the components and the xarray variables, the label and
// unit rows of the CSV files, and what a plot calls its axis.
struct quantity {
  std::string_view key;        // "acceleration"
  std::string_view csv;        // "Acceleration"
  std::string_view unit;       // "mm/s/s"
  std::string_view long_name;  // "acceleration"
};

namespace quantities {
inline constexpr quantity time{"time", "Time", "s", "time"};
inline constexpr quantity acceleration{"acceleration", "Acceleration", "mm/s/s", "acceleration"};
inline constexpr quantity velocity{"velocity", "Velocity", "mm/s", "velocity"};
inline constexpr quantity displacement{"displacement", "Displacement", "mm", "displacement"};
inline constexpr quantity period{"period", "Period", "s", "period"};
// The CSV shows percent labels and no unit row for it; the records hold a fraction of critical.
inline constexpr quantity damping{"damping", "Damping %", "1", "damping ratio"};
inline constexpr quantity sa{"sa", "Acceleration", "mm/s/s", "spectral acceleration"};
inline constexpr quantity sv{"sv", "Velocity", "mm/s", "spectral velocity"};
inline constexpr quantity sd{"sd", "Displacement", "mm", "spectral displacement"};
inline constexpr quantity fourier{"fourier", "FourierSp", "mm/s", "Fourier amplitude spectrum"};
}  // namespace quantities

// A CSV row of one field of the quantities [first, last): the first (the axis) once, each other
// once for each of `each` columns, comma-separated ("Time,Acceleration,Acceleration,...").
inline std::string csv_row(const quantity* const* first, const quantity* const* last,
                           std::string_view quantity::*field, int each) {
  std::string row;
  if (first == last) return row;
  row += (*first)->*field;
  for (const quantity* const* q = first + 1; q != last; ++q)
    for (int k = 0; k < each; ++k) row.append(",").append((*q)->*field);
  return row;
}

}  // namespace frame
