// The records' time axis: the one rule the CSV files, the pictures and the Python package share.
#pragma once

namespace frame {

// The records count time from -5.0 s at the first sample.
constexpr double first_sample_time = -5.0;

// The time of sample j (from 0), as the CSV files give it: formed in double,
// rounded to single once.
inline float sample_time(long long j, float dt) {
  return static_cast<float>(static_cast<double>(j) * static_cast<double>(dt) + first_sample_time);
}

}  // namespace frame
