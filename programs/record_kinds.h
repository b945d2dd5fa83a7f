// A record file read whole, typed by its shape: raw motion, corrected motion or response spectra.
// Consumers visit the shape; the kind's facts are its row of the kind table (kinds.h).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "frame/context.h"
#include "frame/driver.h"
#include "frame/platform.h"
#include "programs/kinds.h"
#include "volume1/record.h"
#include "volume3/record.h"

namespace programs {

// Volume-1: the accelerations as recorded.
struct raw_motion {
  explicit raw_motion(frame::platform::block_cache* blocks) : record(blocks) {}
  volume1::component_record record;
};
// Volume-2: accelerations, velocities and displacements, corrected.
struct corrected_motion {
  explicit corrected_motion(frame::platform::block_cache* blocks) : record(blocks) {}
  volume1::component_record record;
};
// Volume-3: the response and Fourier spectra of the three components.
struct response_spectra {
  explicit response_spectra(frame::platform::block_cache*) {}
  volume3::spectra_file file{};
};

// In the order of programs::shape.
using record_shape = std::variant<raw_motion, corrected_motion, response_spectra>;

// A visitor of the shapes made of one lambda per shape (or a generic one for several).
template <class... F>
struct visitor : F... {
  using F::operator()...;
};
template <class... F>
visitor(F...) -> visitor<F...>;

// One record file read whole, in the shape of its kind. Its owner chooses where the stores'
// memory comes from (see volume1::component_record): a run's kept blocks for a record that dies
// with the run, plain blocks (null) for one handed on.
struct record_value {
  explicit record_value(const kind_traits& k, frame::platform::block_cache* blocks = nullptr);
  explicit record_value(const frame::record_kind& k, frame::platform::block_cache* blocks = nullptr)
      : record_value(traits_of(k), blocks) {}

  const kind_traits* kind;
  std::string path;  // the name it was read under
  record_shape shape;

  // The site and the filtering text line (line 12) of the first component.
  std::string_view site() const;
  std::string_view filtering() const;
};

// Reads the whole record file open on `unit` into `into`, by its shape's reader.
void read_shape(frame::run_context& ctx, int unit, record_value& into);

// The record file named `name` read whole into `into` on its kind's record unit, by the one
// open, read and close of the frame (frame::read_file), at the caller's statements.
void read_record(frame::run_context& ctx, frame::routine* caller, std::string_view name,
                 frame::open_status status, const frame::read_statements& at, record_value& into);

}  // namespace programs
