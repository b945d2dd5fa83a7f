// esv2a and esv3a: the current component of a Volume-3 file, kept for the whole run.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/series.h"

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

// Never cleared: entries past a component's own counts keep what an earlier
// component or file left there, and the CSV block shows them.
struct spectra_record {
  std::int32_t ndamp;
  std::int32_t nper;
  float damp[max_periods];
  float period[max_periods];
  float sacc[max_dampings][max_periods];
  float svel[max_dampings][max_periods];
  float sdsp[max_dampings][max_periods];
  float fsp[max_periods];
};

// What esin3a keeps for the whole run: the two records, zeroed at the run's
// start, and the store its reads go through.
struct spectra_state {
  explicit spectra_state(frame::run_context& ctx)
      : values(frame::block_allocator<float>(&ctx.blocks)) {}

  text_record esv2a{};
  spectra_record esv3a{};
  frame::series values;
  float discarded[max_periods] = {};  // the rows of dampings past the table's capacity
};

inline spectra_state& spectra(frame::run_context& ctx) { return ctx.state<spectra_state>(); }

}  // namespace volume3
