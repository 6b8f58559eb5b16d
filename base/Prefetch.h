// A hint that memory is needed soon: for loops that know the addresses of
// the nodes they will visit some steps before they visit them, and for
// walks over nodes the caches lost long ago, whose misses then overlap
// instead of coming one by one as the walk follows pointers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Prefetch {

inline constexpr std::size_t kCacheLine = 64;

inline void Read(const void* address) { __builtin_prefetch(address); }

// The cache lines of the `bytes` from p on. A hint never faults, whatever
// lies there; the addresses are computed as integers, as they may run past
// the object p points to.
inline void ReadSpan(const void* p, std::size_t bytes) {
  const auto from = reinterpret_cast<std::uintptr_t>(p);
  for (std::size_t at = 0; at < bytes; at += kCacheLine) Read(reinterpret_cast<const void*>(from + at));
}

}  // namespace Prefetch
