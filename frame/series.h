// Value stores: growing arrays of reals whose large blocks come from the platform layer.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "frame/platform.h"

namespace frame {

// A long record's stores are filled page by page, once each; every fresh page
// of memory costs a fault, so their blocks are taken in large pages where the
// system offers them.
template <class T>
struct block_allocator {
  using value_type = T;
  block_allocator() = default;
  template <class U>
  block_allocator(const block_allocator<U>&) {}  // NOLINT: rebinding is implicit

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    void* p = platform::allocate_block(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) { platform::release_block(p, n * sizeof(T)); }
  // Growing by resize leaves the new values unset: a reader fills them at once.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const block_allocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const block_allocator<U>&) const { return false; }
};

using series = std::vector<float, block_allocator<float>>;

}  // namespace frame
