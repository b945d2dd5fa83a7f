// Read-only views of sampled values held as float or double, taken without a copy.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace motion {

// The viewer keeps its stores as float and Python hands float64 or float32 arrays: a view of
// either, so no caller converts a record before asking for a measure. Hot loops take the typed
// pointer through `visit` and are compiled once for each element type.
class samples {
 public:
  constexpr samples() = default;
  constexpr samples(const float* data, std::size_t size) : floats_(data), size_(size) {}
  constexpr samples(const double* data, std::size_t size) : doubles_(data), size_(size) {}
  samples(const std::vector<float>& v) : samples(v.data(), v.size()) {}   // NOLINT: a view
  samples(const std::vector<double>& v) : samples(v.data(), v.size()) {}  // NOLINT: a view
  // A view of a temporary would dangle once the statement ends.
  samples(std::vector<float>&&) = delete;
  samples(std::vector<double>&&) = delete;

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr bool holds_double() const { return doubles_ != nullptr; }
  // The values as held: one of the two is null (both when the view is empty).
  constexpr const float* floats() const { return floats_; }
  constexpr const double* doubles() const { return doubles_; }

  double operator[](std::size_t j) const {
    return doubles_ != nullptr ? doubles_[j] : static_cast<double>(floats_[j]);
  }

  // Calls f(const float*) or f(const double*), whichever the view holds (a null float pointer
  // when it is empty).
  template <class F>
  decltype(auto) visit(F&& f) const {
    if (doubles_ != nullptr) return f(doubles_);
    return f(floats_);
  }

 private:
  const float* floats_ = nullptr;
  const double* doubles_ = nullptr;
  std::size_t size_ = 0;
};

// Samples that are not finite count as zero in every integral and response, as the viewer's
// measures count them: one damaged sample must not turn a whole spectrum into NaN.
inline double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace motion
