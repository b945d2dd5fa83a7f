// Value stores: growing arrays of reals whose large blocks come from the platform layer.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/platform.h"

namespace frame {

// A long record's stores are filled page by page, once each; every fresh page
// of memory costs a fault, so their blocks are taken in large pages where the
// system offers them, from the run's kept blocks when it has some.
template <class T>
struct block_allocator {
  using value_type = T;
  // Stores move with their blocks, and a store swapped or assigned keeps them.
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using propagate_on_container_copy_assignment = std::true_type;

  block_allocator() = default;
  explicit block_allocator(platform::block_cache* cache) : cache_(cache) {}
  template <class U>
  block_allocator(const block_allocator<U>& other) : cache_(other.cache_) {}  // NOLINT: rebinding

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    const std::size_t bytes = n * sizeof(T);
    void* p = cache_ ? cache_->allocate(bytes) : platform::allocate_block(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) {
    if (cache_)
      cache_->release(p, n * sizeof(T));
    else
      platform::release_block(p, n * sizeof(T));
  }
  // Growing by resize leaves the new values unset: a reader fills them at once.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  // Every block can go back through either: a kept block is a plain one.
  template <class U>
  bool operator==(const block_allocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const block_allocator<U>&) const { return false; }

  platform::block_cache* cache_ = nullptr;
};

using series = std::vector<float, block_allocator<float>>;

}  // namespace frame
