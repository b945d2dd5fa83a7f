// The run context: everything one run changes, owned by the run and passed down.
#pragma once

#include <atomic>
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
  // Names are taken in `folder`; the current directory when empty. `cancel`, when given, is
  // the caller's flag that stops the run (frame::cancelled) at the next line read or file begun.
  explicit run_context(io_sink& out, std::string folder = {},
                       const std::atomic<bool>* cancel = nullptr)
      : sink(out),
        cancel_flag(cancel),
        units(calls, listings, std::move(folder), cancel),
        screen(out) {}
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  io_sink& sink;
  const std::atomic<bool>* cancel_flag;
  traceback calls;
  platform::block_cache blocks;
  platform::listings listings;
  unit_table units;
  console screen;

  // Between files: a cancelled run stops before the next one.
  void check_cancel() const {
    if (cancel_flag != nullptr && cancel_flag->load(std::memory_order_relaxed)) throw cancelled{};
  }
};

}  // namespace frame
