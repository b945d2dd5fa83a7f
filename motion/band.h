// The usable band of a corrected record: its filter corners read from the filtering text line,
// and the longest period whose spectral values describe the ground.
#pragma once

#include <optional>
#include <string_view>

namespace motion {

enum class band_kind {
  unknown,     // the line names no corner in Hz that can be told high-pass or low-pass
  unfiltered,  // the line says no filter was applied ("Filtering: none")
  filtered,    // at least one corner read
};

struct band {
  band_kind kind = band_kind::unknown;
  std::optional<double> high_pass_hz;  // the corners read, in Hz; either may be missing
  std::optional<double> low_pass_hz;

  // The longest usable period, 0.8 / high-pass corner: the NGA-West2 database (Ancheta et al.
  // 2014) takes the lowest usable frequency as 1.25 times the high-pass corner. None without a
  // high-pass corner.
  std::optional<double> longest_period() const;
};

// Reads the corners from a record's filtering line (text line 12), case and spacing aside.
// The rule: a number counts as a corner only when its unit is given: Hz or mHz ("0.5 Hz",
// "0.5Hz", "100 mHz", or one of a range "0.1-25 Hz", "0.1 to 25 Hz", "0.10 Hz to 25.0 Hz",
// "0.10 and 40.0 Hz" whose last number has the unit), or seconds at both ends of a range, a pass
// band in periods ("0.04-10.0 s": 25 and 0.1 Hz). Markers are high-pass (high-pass, highpass,
// high pass, HP, HPF, low-cut, fchp, fhp, hpc), low-pass (low-pass, lowpass, low pass, LP, LPF,
// high-cut, fclp, flp, lpc) and band (band-pass, bandpass, pass band, passband, BP, BPF,
// corners); "none" stands for a missing corner. Markers, corners and "none" are read in order
// and must pair up in exactly one way: a high- or low-pass marker beside one number, before or
// after it ("0.50 Hz high-pass", "HP 0.05 Hz", "fchp=0.15 Hz"); a band marker before or after
// two numbers, the lower the high-pass corner; or two numbers of one range with no marker
// ("Filtered 0.1-25 Hz"). Everything else is passed over. Anything left unpaired, a corner
// named twice, or a high-pass corner not below the low-pass one, makes the band unknown: it is
// never guessed. A line whose only such word is "none" (or "unfiltered", "no filter", "not
// filtered") is unfiltered. The corners, in Hz, are the band's high_pass_hz and low_pass_hz.
band usable_band(std::string_view filtering_line);

enum class usability {
  usable,   // at or below the longest usable period
  outside,  // past it
  unknown,  // no high-pass corner known: the value stands, with a flag
};

// Whether a spectral value at this period (s) describes the ground.
usability usable_at(const band& b, double period);

}  // namespace motion
