// Memory about to be written in full, faulted in by one call: on a virtual
// machine each first touch of a page costs a trap to the kernel, and a
// batch of pages costs about a third less than as many traps.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace Pages {

inline constexpr std::size_t kPage = 4096;

// The whole pages inside [p, p + bytes); their contents do not change. Only
// a hint: where the system cannot (an older kernel), the pages fault in one
// by one as they are written, as they would without it. Pages that are
// there already cost a walk over them, so it pays for new memory only.
inline void Populate(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  auto from = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kPage - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace Pages
