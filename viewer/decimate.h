// Reduction of a long trace to what its pixel columns can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace viewer {

// A view of one series as the reader left it.
struct samples {
  const float* data = nullptr;
  std::size_t count = 0;
};

// Sample j lies at x = offset + j * spacing pixels, x from 0 at the left of a
// plot `columns` pixels wide; samples left of 0 or at `columns` and beyond
// are not drawn. Returns, in order, the indices of the samples to draw: every
// drawable sample when they are no more than two per column, else for each
// column the smallest and the largest of its samples (in the order they come),
// so no peak is lost and the picture's size follows its width, not the length
// of the record. Samples that are not finite numbers are left out.
std::vector<std::uint32_t> decimate(samples s, double offset, double spacing, int columns);

// The sample of largest magnitude (the first of equals); none for a series
// without a finite sample.
struct peak {
  bool found = false;
  std::size_t index = 0;
  float value = 0.0f;
};

// The smallest and largest finite samples, each the first of its equals:
// one pass gives a series' scale and its peak.
struct series_stats {
  bool found = false;
  float lo = 0.0f, hi = 0.0f;
  std::size_t lo_at = 0, hi_at = 0;
  peak largest() const;
};
series_stats stats_of(samples s);
peak find_peak(samples s);

// The smallest and largest finite values; lo > hi for none.
struct extent {
  double lo = 1.0, hi = 0.0;
  bool empty() const { return lo > hi; }
  void add(double v);
  void add(const extent& e);
  void add(const series_stats& s);
};

}  // namespace viewer
