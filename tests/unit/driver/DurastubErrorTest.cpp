#include "base/DurastubError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

std::string Reported(const DurastubError::E& e) {
  std::ostringstream err;
  DurastubError::Report(err, e);
  return err.str();
}

// What the user reads for a user-level error: every finding on a line of its
// own with the prefix; a finding's own second line (where it is) unprefixed.
TEST(DurastubError, AUserErrorIsReportedLineByLine) {
  EXPECT_EQ(Reported(DurastubError::E("invalid parameter")), "durastub error: invalid parameter\n");
  EXPECT_EQ(Reported(DurastubError::E(std::vector<std::string>{"first finding", "second finding"})),
            "durastub error: first finding\ndurastub error: second finding\n");
  EXPECT_EQ(Reported(DurastubError::E(std::vector<std::string>{"bad type\n  in A.i3:3:5", "more"})),
            "durastub error: bad type\n  in A.i3:3:5\ndurastub error: more\n");
  // The exception's text, for whoever else reads it, is the bare message.
  const DurastubError::E two(std::vector<std::string>{"one", "two"});
  EXPECT_STREQ(two.what(), "one\ntwo");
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
