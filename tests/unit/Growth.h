// How a cost grows with the input, for tests that must catch a quadratic
// algorithm without a wall-clock limit: the best of a few timings at two
// sizes. The thread's processor time is timed, not the wall clock, so that
// being descheduled on a busy machine does not count against either size.
#pragma once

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

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Cost at kLarge over cost at kSmall: the fastest of `reps` runs of each,
// the two sizes in turn, so that a change in the machine's load between
// them does not count against one. setup(n) runs first, outside the timing,
// and returns the work to time.
inline double Ratio(const std::function<std::function<void()>(int)>& setup, int reps = 7) {
  double best[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  for (int r = 0; r < reps; ++r) {
    for (int size = 0; size < 2; ++size) {
      std::function<void()> work = setup(size == 0 ? kSmall : kLarge);
      const double start = ThreadSeconds();
      work();
      best[size] = std::min(best[size], ThreadSeconds() - start);
    }
  }
  return best[1] / std::max(best[0], 1e-9);
}

}  // namespace Growth
