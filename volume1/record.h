// esv2c: the component record of a Volume-1 or Volume-2 file while it is converted.
#pragma once

#include <cstdint>

#include "frame/context.h"
#include "frame/series.h"

namespace volume1 {

constexpr int components = 3;
constexpr int text_lines = 16;
constexpr int text_length = 80;
constexpr int integer_fields = 40;
constexpr int real_fields = 60;

// Rejection limit of the Volume-1 reader.
constexpr float aclmax = 999999.0f;

// One per run (esv2c): made zeroed at the run's first file, overwritten by
// each file, never cleared.
struct component_record {
  explicit component_record(frame::run_context& ctx);

  char htext[components][text_lines][text_length];
  std::int32_t hint[components][integer_fields];
  float hreal[components][real_fields];
  char site[4];
  char comp[components][4];
  // One store per component and kind, each as long as that component's own
  // count: rows past it read as 0.0.
  frame::series facl[components];
  frame::series fvel[components];
  frame::series fdsp[components];

  std::int32_t nacl(int i) const { return hint[i][33]; }
  std::int32_t nvel(int i) const { return hint[i][34]; }
  std::int32_t ndsp(int i) const { return hint[i][35]; }
  float dt(int i) const { return hreal[i][25]; }

  // Copies site and component names out of the text headers.
  void take_names();
  void release_stores();
};

// The run's record.
inline component_record& esv2c(frame::run_context& ctx) {
  return ctx.state<component_record>();
}

// The value of a store at row j (from 0), 0.0 past its end.
inline float at(const frame::series& store, long long j) {
  return static_cast<unsigned long long>(j) < store.size() ? store[static_cast<std::size_t>(j)]
                                                            : 0.0f;
}

// The time of sample j (from 0): formed in double, rounded to single once.
inline float sample_time(long long j, float dt) {
  return static_cast<float>(static_cast<double>(j) * static_cast<double>(dt) - 5.0);
}

}  // namespace volume1
