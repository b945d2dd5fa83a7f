// esv2c: the component record of a Volume-1 or Volume-2 file.
#pragma once

#include <cstdint>

#include "frame/platform.h"
#include "frame/series.h"
#include "frame/time_axis.h"

namespace volume1 {

constexpr int components = 3;
constexpr int text_lines = 16;
constexpr int text_length = 80;
constexpr int integer_fields = 40;
constexpr int real_fields = 60;

// Rejection limit of the Volume-1 reader.
constexpr float aclmax = 999999.0f;

// A Volume-1 or Volume-2 record (esv2c), made zeroed and filled by a reader.
// Its owner chooses where the stores' memory comes from: a run's kept blocks
// (`blocks`), or plain blocks of their own when null, for a record that
// outlives the run that read it.
struct component_record {
  explicit component_record(frame::platform::block_cache* blocks = nullptr);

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
  // The time of sample j of component i, by the records' one rule.
  float time(int i, long long j) const { return frame::sample_time(j, dt(i)); }

  // Copies site and component names out of the text headers.
  void take_names();
  void release_stores();
};

// A store's values as a CSV column: row j (from 0), 0.0 past the store's end.
struct column {
  column() = default;
  explicit column(const frame::series& store) : data(store.data()), size(store.size()) {}
  float at(long long j) const {
    return static_cast<unsigned long long>(j) < size ? data[static_cast<std::size_t>(j)] : 0.0f;
  }
  const float* data = nullptr;
  std::size_t size = 0;
};

}  // namespace volume1
