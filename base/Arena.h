// A bump allocator that owns objects for the whole run. Objects are never
// freed one by one; destructors of non-trivial objects run when the arena
// itself is destroyed, so containers inside nodes do not leak. Objects that
// hold only arena memory (see Copy) are trivially destructible and cost no
// finalizer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Compiler.h"
#include "base/Pages.h"

// Under the address sanitizer, the room of a chunk not handed out yet is
// poisoned, so that running past the last object of a chunk is caught as
// running past its end is.
#include "base/Sanitizer.h"
#ifdef DURASTUB_ASAN
#include <sanitizer/asan_interface.h>
#endif

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (auto it = finalizers_.rbegin(); it != finalizers_.rend(); ++it) it->run(it->object);
  }

  template <class T, class... Args>
  T* New(Args&&... args) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned type");
    void* place = Allocate(sizeof(T), alignof(T));
    T* object = new (place) T(std::forward<Args>(args)...);
    if constexpr (!std::is_trivially_destructible_v<T>) {
      finalizers_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
    }
    return object;
  }

  // A copy of n objects in one arena array; NIL when n is 0. The objects
  // are never destroyed, so they must not own anything.
  template <class T>
  T* Copy(const T* first, std::size_t n) {
    T* array = Uninitialized<T>(n);
    if (array != nullptr) std::uninitialized_copy_n(first, n, array);
    return array;
  }

  // n value-initialized objects (zero for scalars) in one arena array; NIL
  // when n is 0. Never destroyed, as with Copy.
  template <class T>
  T* NewArray(std::size_t n) {
    T* array = Uninitialized<T>(n);
    if (array != nullptr) std::uninitialized_value_construct_n(array, n);
    return array;
  }

 private:
  struct Finalizer {
    void* object;
    void (*run)(void*);
  };
  static constexpr std::size_t kChunk = 64 * 1024;
  static constexpr std::size_t kMaxChunk = 1024 * 1024;
  static constexpr std::size_t kFirstStep = 16 * 1024;

  template <class T>
  T* Uninitialized(std::size_t n) {
    static_assert(std::is_trivially_destructible_v<T>, "arena arrays are never destroyed");
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned type");
    if (n == 0) return nullptr;
    return static_cast<T*>(Allocate(n * sizeof(T), alignof(T)));
  }

  // Chunks come from operator new[], aligned for any fundamental type, so
  // aligning the offset within a chunk aligns the address. The first call
  // finds no room (capacity 0) and takes the first chunk. A chunk is a
  // quarter of what the arena holds already, up to a megabyte, so that a
  // large compile asks for few of them. Its pages are faulted in by one
  // call a step, since the arena fills them, but only a step at a time:
  // half of what the arena has faulted in so far, so a small run pays for
  // the pages it uses, not for a whole chunk. capacity_ ends the room
  // faulted in, so the fast path does not change.
  void* Allocate(std::size_t size, std::size_t align) {
    std::size_t start = (used_ + align - 1) & ~(align - 1);
    if (start + size > capacity_) return AllocateBeyond(start, size);
    used_ = start + size;
#ifdef DURASTUB_ASAN
    ASAN_UNPOISON_MEMORY_REGION(chunk_ + start, size);
#endif
    return chunk_ + start;
  }

  // Out of line: every allocation inlines the fast path above.
  DURASTUB_NOINLINE void* AllocateBeyond(std::size_t start, std::size_t size) {
    if (start + size <= chunkSize_) {
      FaultIn(start + size);
      used_ = start + size;
#ifdef DURASTUB_ASAN
      ASAN_UNPOISON_MEMORY_REGION(chunk_ + start, size);
#endif
      return chunk_ + start;
    }
    std::size_t want = std::clamp(total_ / 4, kChunk, kMaxChunk);
    const std::size_t chunkSize = size > want ? size : want;
    chunks_.push_back(std::unique_ptr<std::byte[]>(new std::byte[chunkSize]));  // not zeroed
    chunkSize_ = chunkSize;
    total_ += chunkSize_;
    chunk_ = chunks_.back().get();
    capacity_ = 0;
    FaultIn(size);
    used_ = size;
#ifdef DURASTUB_ASAN
    ASAN_POISON_MEMORY_REGION(chunk_ + size, chunkSize_ - size);
#endif
    return chunk_;
  }

  // Faults in the current chunk's room up to at least end, a step past it,
  // to a page's end, so that the next step starts on a whole page.
  void FaultIn(std::size_t end) {
    const std::size_t step = std::max(kFirstStep, faulted_ / 2);
    const auto base = reinterpret_cast<std::uintptr_t>(chunk_);
    const std::uintptr_t pageEnd = (base + std::max(end, capacity_ + step) + Pages::kPage - 1) & ~(Pages::kPage - 1);
    const std::size_t to = std::min<std::size_t>(chunkSize_, pageEnd - base);
    Pages::Populate(chunk_ + capacity_, to - capacity_);
    faulted_ += to - capacity_;
    capacity_ = to;
  }

  std::vector<std::unique_ptr<std::byte[]>> chunks_;
  std::byte* chunk_ = nullptr;  // the last of chunks_
  std::size_t capacity_ = 0;   // the end of the room faulted in
  std::size_t chunkSize_ = 0;  // of chunk_
  std::size_t used_ = 0;
  std::size_t total_ = 0;    // of all chunks
  std::size_t faulted_ = 0;  // of all chunks
  // A deque grows without copying what it holds.
  std::deque<Finalizer> finalizers_;
};
