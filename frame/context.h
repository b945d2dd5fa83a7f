// The run context: everything one run changes, owned by the run and passed down.
#pragma once

#include <string>
#include <utility>

#include "frame/console.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"

namespace frame {

// One run of a program: its units, folder listings, kept memory blocks, the
// routine chain of its tracebacks and its console. The records a run reads are
// its callers' own, passed to the readers; nothing a run changes lives
// anywhere else, so two runs may go on at once on two threads.
class run_context {
 public:
  // Names are taken in `folder`; the current directory when empty.
  explicit run_context(io_sink& out, std::string folder = {})
      : sink(out), units(calls, listings, std::move(folder)), screen(out) {}
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  io_sink& sink;
  traceback calls;
  platform::block_cache blocks;
  platform::listings listings;
  unit_table units;
  console screen;
};

}  // namespace frame
