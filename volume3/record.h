// esv2a and esv3a: one component section of a Volume-3 file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>


namespace volume3 {

constexpr int text_lines = 16;
constexpr int text_length = 80;
constexpr int max_periods = 100;
constexpr int max_dampings = 10;
constexpr int integer_fields = 44;
constexpr int real_fields = 60;

// The header of the current section; the integer and real fields are kept for
// readers of the record (the CSV shows none of them).
struct text_record {
  char htext[text_lines][text_length];
  std::int32_t hint[integer_fields];
  float hreal[real_fields];
  char site[4];
  char comp[4];
};

// A section's spectra. Tresk3 never clears its one: entries past a
// component's own counts keep what an earlier component or file left there,
// and the CSV block shows them.
struct spectra_record {
  std::int32_t ndamp;
  std::int32_t nper;
  float damp[max_periods];
  float period[max_periods];
  float sacc[max_dampings][max_periods];
  float svel[max_dampings][max_periods];
  float sdsp[max_dampings][max_periods];
  float fsp[max_periods];

  // The entries the section itself read: its counts, within the tables.
  std::size_t dampings() const { return kept(ndamp, max_dampings); }
  std::size_t periods() const { return kept(nper, max_periods); }

 private:
  static std::size_t kept(std::int32_t count, int capacity) {
    return count > 0 ? std::min(static_cast<std::size_t>(count), static_cast<std::size_t>(capacity))
                     : 0;
  }
};

// A whole Volume-3 file: its three sections, each read into zeroed records.
struct spectra_file {
  text_record esv2a[3];
  spectra_record esv3a[3];
};

}  // namespace volume3
