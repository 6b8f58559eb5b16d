// A hint that a cache line is needed soon: for loops that know the
// addresses of the nodes they will visit some steps before they visit them.
#pragma once

namespace Prefetch {

inline void Read(const void* address) { __builtin_prefetch(address); }

}  // namespace Prefetch
