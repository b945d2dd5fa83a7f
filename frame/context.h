// The run context: everything one run changes, owned by the run and passed down.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/console.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"

namespace frame {

// One run of a program: its units, folder listings, kept memory blocks, the
// routine chain of its tracebacks, its console and the records of the program
// (state<T>). Nothing a run changes lives anywhere else, so two runs may go on
// at once on two threads; a new run starts from zeros.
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

  // The run's one T, made zeroed at its first use and kept to the run's end: a
  // program's records, which carry over from one file to the next. A T that
  // takes the context is made with it (to allocate from the run's blocks).
  template <class T>
  T& state() {
    const void* key = &type_key<T>::id;
    for (slot& s : slots_)
      if (s.key == key) return *static_cast<T*>(s.value.get());
    T* made;
    if constexpr (std::is_constructible_v<T, run_context&>)
      made = new T(*this);
    else
      made = new T();
    slots_.push_back(slot{key, holder(made, [](void* p) { delete static_cast<T*>(p); })});
    return *made;
  }

 private:
  template <class T>
  struct type_key {
    static constexpr char id = 0;
  };
  using holder = std::unique_ptr<void, void (*)(void*)>;
  struct slot {
    const void* key;
    holder value;
  };
  // Declared last: the records release their stores into `blocks` first.
  std::vector<slot> slots_;
};

}  // namespace frame
