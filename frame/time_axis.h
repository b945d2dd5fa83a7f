// The records' time axis: the one rule the CSV files, the pictures and the Python package share.
#pragma once

namespace frame {

// The records count time from -5.0 s at the first sample.
constexpr double first_sample_time = -5.0;

// The one time formula: sample j (from 0) lies at j dt - 5 s, formed in double from the record's
// single-precision interval. Measures, spans and pictures take it so.
inline double time_of(long long j, double dt) {
  return static_cast<double>(j) * dt + first_sample_time;
}

// The time of sample j as the CSV files give it: the same, rounded to single once.
inline float sample_time(long long j, float dt) {
  return static_cast<float>(time_of(j, static_cast<double>(dt)));
}

// The one duration rule: a record lasts from its first sample to its last, (count - 1) dt, the
// span its time axis shows and its integrals run over; a record of fewer than two samples, 0 s.
inline double duration(long long count, double dt) {
  return count > 1 ? static_cast<double>(count - 1) * dt : 0.0;
}

}  // namespace frame
