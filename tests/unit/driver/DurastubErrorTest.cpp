#include "driver/DurastubError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

std::string Captured(void (*report)(std::ostream&, std::string_view), const char* message) {
  std::ostringstream err;
  report(err, message);
  return err.str();
}

TEST(DurastubError, WarningAndFailureWriteOneLineEach) {
  EXPECT_EQ(Captured(DurastubError::Warning, "abc"), "durastub (warning): abc\n");
  EXPECT_EQ(Captured(DurastubError::Failure, "abc"), "durastub error: abc\n");
  EXPECT_EQ(Captured(DurastubError::Failure, ""), "durastub error: \n");
  EXPECT_EQ(Captured(DurastubError::Warning, "two\nlines"), "durastub (warning): two\nlines\n");
}

TEST(DurastubError, ExceptionCarriesTheBareMessage) {
  DurastubError::E e("invalid parameter");
  EXPECT_EQ(e.Message(), "invalid parameter");
  EXPECT_STREQ(e.what(), "invalid parameter");
}

// Fatal ends the process; the stream must end in the abort line and one blank.
TEST(DurastubErrorDeathTest, FatalFlushesRunsCleanupAndExitsWithOne) {
  std::string marker = testing::TempDir() + "durastub-fatal-cleanup";
  std::remove(marker.c_str());
  EXPECT_EXIT(
      {
        DurastubError::SetFatalCleanup([&] { std::fclose(std::fopen(marker.c_str(), "w")); });
        DurastubError::Fatal("runtime error in GenModuleCode");
      },
      testing::ExitedWithCode(1),
      "^durastub \\(warning\\): runtime error in GenModuleCode\ndurastub: aborted\n $");
  std::FILE* f = std::fopen(marker.c_str(), "r");
  EXPECT_NE(f, nullptr) << "the cleanup did not run";
  if (f != nullptr) std::fclose(f);
  std::remove(marker.c_str());
}

}  // namespace
