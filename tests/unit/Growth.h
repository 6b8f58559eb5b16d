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
// Well above linear growth and its noise, well below quadratic growth.
constexpr double kLinearBound = 24.0;

inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of the fastest of `reps` runs of work(n); setup(n) runs first,
// outside the timing, and returns the work to time.
inline double Best(int n, const std::function<std::function<void()>(int)>& setup, int reps = 5) {
  double best = std::numeric_limits<double>::infinity();
  for (int r = 0; r < reps; ++r) {
    std::function<void()> work = setup(n);
    const double start = ThreadSeconds();
    work();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

// Cost at kLarge over cost at kSmall.
inline double Ratio(const std::function<std::function<void()>(int)>& setup) {
  return Best(kLarge, setup) / std::max(Best(kSmall, setup), 1e-9);
}

}  // namespace Growth
