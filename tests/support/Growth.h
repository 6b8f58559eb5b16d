// How a cost grows with the input, for tests that must catch a quadratic
// algorithm without a wall-clock limit: the best of a few timings at two
// sizes. The thread's processor time is timed, not the wall clock, so that
// being descheduled on a busy machine does not count against either size.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>

namespace Growth {

// Sizes of the two runs: a linear cost grows about 8 times between them, a
// quadratic one about 64 times.
constexpr int kSmall = 2500;
constexpr int kLarge = 8 * kSmall;
// Halfway between linear and quadratic growth: a busy machine's caches can
// make the large run cost three times its share (seen: 25.7).
constexpr double kLinearBound = 32.0;

// Keeps freed blocks of any size in the heap for the next request, instead
// of mapping each large block afresh and unmapping it when freed. Under the
// sanitizers mallopt does nothing and their allocator decides.
inline void RecycleLargeBlocks() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest value glibc takes
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
  }();
  (void)done;
}

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Cost at kLarge over cost at kSmall: the fastest of `reps` runs of each,
// the two sizes in turn, so that a change in the machine's load between
// them does not count against one. setup(n) runs first, outside the timing,
// and returns the work to time, which must give the same result when run
// twice.
//
// The work runs once untimed first, and the timed run takes back the memory
// that one freed. Otherwise the measure is the kernel's, not the work's:
// a large block is mapped afresh for every run, so only the large size paid
// a page fault for every page it touched (902 against 16 for the small one
// in the method-list test, each 25-35 us on a virtual machine), and the
// ratio of a linear cost read 45 to 160.
inline double Ratio(const std::function<std::function<void()>(int)>& setup, int reps = 7) {
  RecycleLargeBlocks();
  double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (int r = 0; r < reps; ++r) {
    for (int size = 0; size < 2; ++size) {
      std::function<void()> work = setup(size == 0 ? kSmall : kLarge);
      work();
      const double start = ThreadSeconds();
      work();
      best[size] = std::min(best[size], ThreadSeconds() - start);
    }
  }
  return best[1] / std::max(best[0], 1e-9);
}

}  // namespace Growth
