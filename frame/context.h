// The run context: everything one run changes, owned by the run and passed down.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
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

// The statement numbers of a caller's open of a record file, its call of the reader and the close.
struct read_statements {
  int open;
  int read;
  int close;
};

// The one way a record file is read whole: opened on `unit` for reading, `read(unit)` called at
// the caller's read statement (`caller` null: a caller with no routine of its own), closed. A
// failure on the way travels up as it is; the unit is then closed by the one handler.
template <class Read>
void read_file(run_context& ctx, routine* caller, int unit, std::string_view name,
               open_status status, const read_statements& at, Read&& read) {
  ctx.units.open(unit, name, status, direction::read, at.open);
  if (caller != nullptr) caller->calls(at.read);
  read(unit);
  ctx.units.close(unit, at.close);
}

}  // namespace frame
