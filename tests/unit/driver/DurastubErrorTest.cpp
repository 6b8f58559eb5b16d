#include "driver/DurastubError.h"

#include <gtest/gtest.h>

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

// Fatal is the internal error whose report the diagnostics fix: the warning
// prefix, the message, and the abort line ending in one blank.
TEST(DurastubError, FatalIsReportedWithTheWarningPrefixAndTheAbortLine) {
  std::ostringstream err;
  try {
    DurastubError::Fatal("runtime error in GenModuleCode");
    ADD_FAILURE() << "Fatal returned";
  } catch (const Internal::Error& e) {
    DurastubError::Report(err, e);
  }
  EXPECT_EQ(err.str(), "durastub (warning): runtime error in GenModuleCode\ndurastub: aborted\n ");
}

TEST(DurastubError, EveryOtherInternalErrorIsLabelledSo) {
  std::ostringstream err;
  try {
    Internal::Fail("a broken invariant");
  } catch (const Internal::Error& e) {
    DurastubError::Report(err, e);
  }
  EXPECT_EQ(err.str(), "durastub: internal error: a broken invariant\ndurastub: aborted\n ");
}

}  // namespace
