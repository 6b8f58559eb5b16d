// Running out of memory is reported as such, at any point of the run: the
// tool fails with its usual status, leaves no temporary file and keeps an
// earlier module as it was.
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/Sanitizer.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"


namespace {

// About 40 MB at its peak: the limits below stop it in the front end, in
// the conversion and in emission.
std::string LargeInterface() {
  std::string text = "INTERFACE D;\n<* STABLE UPDATE METHODS ANY *>\nTYPE\n"
                     "  Pair = RECORD a: INTEGER; b: TEXT END;\n  T = OBJECT METHODS\n";
  for (int i = 0; i < 20000; ++i)
    text += "    m" + std::to_string(i) + "(x: INTEGER; t: TEXT; p: Pair): BOOLEAN;\n";
  return text + "  END;\nEND D.\n";
}

TEST(OutOfMemory, IsAnErrorThatLeavesNoTemporaryFile) {
#ifdef DURASTUB_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  const std::string source = LargeInterface();
  int failed = 0;
  for (rlim_t megabytes = 12; megabytes <= 60; megabytes += 6) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    TestSupport::TempDir dir;
    dir.Write("D.i3", source);
    dir.Write("StableD.m3", "(* earlier *)\n");
    TestSupport::RunOptions options;
    options.addressSpaceBytes = megabytes << 20;
    options.timeoutSeconds = 120;
    TestSupport::RunResult r =
        TestSupport::RunProgram(DURASTUB_BINARY, {"-Object", "D", "-i", "D"}, dir.path(), options);
    if (r.status == 0) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    ++failed;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "durastub error: out of memory\n");
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"D.i3", "StableD.m3"}));
    EXPECT_EQ(TestSupport::ReadFile(dir.path() / "StableD.m3"), "(* earlier *)\n");
  }
  EXPECT_GT(failed, 0) << "no limit was small enough to fail the run";
}

// m3check too: the same limits end it with its message and status 1, never
// with an abort.
TEST(OutOfMemory, EndsM3checkWithItsMessage) {
#ifdef DURASTUB_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  TestSupport::TempDir dir;
  dir.Write("D.i3", LargeInterface());
  int failed = 0;
  for (rlim_t megabytes = 12; megabytes <= 60; megabytes += 12) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    TestSupport::RunOptions options;
    options.addressSpaceBytes = megabytes << 20;
    options.timeoutSeconds = 120;
    TestSupport::RunResult r = TestSupport::RunProgram(M3CHECK_BINARY, {"D.i3"}, dir.path(), options);
    if (r.status == 0) continue;
    ++failed;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "m3check: out of memory\n");
  }
  EXPECT_GT(failed, 0) << "no limit was small enough to fail the run";
}

}  // namespace
