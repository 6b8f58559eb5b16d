#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/Compiler.h"
#include "base/Sanitizer.h"
#include "frontend/LargeStack.h"

namespace {

// A frame of a few hundred bytes a level that the compiler cannot fold
// into a loop.
DURASTUB_NOINLINE int Descend(int levels) {
  volatile char frame[256];
  frame[0] = static_cast<char>(levels);
  if (levels == 0) return frame[0];
  return Descend(levels - 1) + frame[0];
}

std::uintptr_t Here() {
  volatile char here = 0;
  return reinterpret_cast<std::uintptr_t>(&here);
}

void Cleanup() noexcept {
  const char text[] = "cleanup ran\n";
  (void)!write(STDERR_FILENO, text, sizeof text - 1);
}

TEST(LargeStack, RunsDeepWorkAndRethrowsWhatItThrows) {
  int result = -1;
  // About 20 MB of frames: more than the usual 8 MB of the main thread.
  M3::RunOnLargeStack([&] { result = Descend(60000); });
  EXPECT_NE(result, -1);
  result = -1;
  EXPECT_THROW(M3::RunOnLargeStack([] { throw std::runtime_error("inside"); }), std::runtime_error);
  // The stack is the caller's again after a throw: a second run gets its own.
  M3::RunOnLargeStack([&] { result = Descend(1000); });
  EXPECT_NE(result, -1);
}

TEST(LargeStack, ANestedCallRunsInPlace) {
  std::uintptr_t outer = 0, inner = 0;
  M3::RunOnLargeStack([&] {
    outer = Here();
    M3::RunOnLargeStack([&] { inner = Here(); });
  });
  const std::uintptr_t distance = outer > inner ? outer - inner : inner - outer;
  EXPECT_LT(distance, std::uintptr_t{1} << 16) << "the nested call switched stacks";
}

// Past the stack's end the process ends with the tool's message, after the
// cleanup, as an error rather than a crash.
TEST(LargeStackDeathTest, OverflowEndsTheRunWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const M3::StackOverflow overflow{"tool error: ", Cleanup, std::size_t{1} << 20};
  EXPECT_EXIT(M3::RunOnLargeStack([] { Descend(INT_MAX); }, overflow), testing::ExitedWithCode(1),
              "cleanup ran\ntool error: the input nests too deeply for the stack this run could have "
              "\\(1 MB\\)\n");
}

#ifndef DURASTUB_ASAN
// Any other fault is still the crash it is: the sanitizer reports its own.
TEST(LargeStackDeathTest, OtherFaultsStayCrashes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(M3::RunOnLargeStack([] { raise(SIGSEGV); }), testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EXIT(M3::RunOnLargeStack([] {
                volatile int* nowhere = nullptr;
                *nowhere = 1;
              }),
              testing::KilledBySignal(SIGSEGV), "");
}
#endif

}  // namespace
