// Names of sites and components, dampings and three-figure numbers, as people read them.
#include "viewer/labels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "viewer/text.h"

namespace viewer {

std::string display_name(std::string_view four, int component) {
  std::string_view t = trimmed(four);
  // An empty or blank-only name falls back to the 1-based number the caller passes.
  if (t.find_first_not_of(' ') == std::string_view::npos)
    return "component " + std::to_string(component);
  return from_record(t);
}

std::string display_site(std::string_view four) {
  std::string_view t = trimmed(four);
  // A blank code gives "Site without code"; any other code follows "Site ".
  if (t.find_first_not_of(' ') == std::string_view::npos) return "Site without code";
  return "Site " + from_record(t);
}

std::string component_list(const std::array<std::string, components>& names) {
  std::string out;
  for (int i = 0; i < components; ++i) {
    if (i > 0) out += ", ";
    out += display_name(names[static_cast<std::size_t>(i)], i + 1);
  }
  return out;
}

std::string percent_text(float damping) {
  // The damping is a fraction, so times 1e4, rounded, then over 100 gives a percent to two
  // decimals: 0.05 gives 500, then 5, and 0.0275 gives 275, then 2.75.
  return with_minus_sign(value_text(std::round(static_cast<double>(damping) * 1e4) / 100.0)) + " %";
}

std::string three_figures(double v, bool minus_sign) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0 ? "Inf" : "-Inf");
  std::string s;
  const double a = std::fabs(v);
  // Magnitudes that would show too many zeros or digits in fixed form use the scientific form with
  // two decimals. Zero always stays fixed.
  if (a != 0.0 && (a < 0.0000995 || a >= 999500.0)) {
    s = printed(v, std::chars_format::scientific, 2);
  } else {
    // The decimals that leave three significant figures, after rounding to them.
    int decimals = 0;
    if (a != 0.0) {
      const std::string rounded = printed(a, std::chars_format::scientific, 2);
      // Of the non-negative a, the scientific form starts "d.dde", so its exponent begins at
      // offset 5. 0.04049 gives "4.05e-02", exponent -2 and 4 decimals, so "0.0405". 2714 gives
      // exponent 3 and 0 decimals, and the value read back gives "2710".
      const int exponent = std::atoi(rounded.c_str() + 5);
      decimals = std::max(0, 2 - exponent);
      double back = 0.0;
      std::from_chars(rounded.data(), rounded.data() + rounded.size(), back);
      v = std::copysign(back, v);
    }
    s = fixed_text(v, decimals);
  }
  return minus_sign ? with_minus_sign(s) : s;
}

}  // namespace viewer
