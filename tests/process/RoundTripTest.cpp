// m3roundtrip as a process: its exit statuses and its last line, on a module
// durastub writes, on the same module with a fault put in by hand (a wrong
// logged value; a replay that does not wait for the end mark), on input that
// durastub refuses, and on usage errors.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

using TestSupport::RunProgram;
using TestSupport::RunResult;

constexpr const char* kAcct =
    "INTERFACE Acct;\n"
    "<* STABLE UPDATE METHODS deposit, rename *>\n"
    "TYPE T = OBJECT METHODS\n"
    "  deposit(amount: INTEGER; READONLY note: ARRAY OF CHAR);\n"
    "  rename(VAR name: TEXT; r: REF RECORD next: REFANY END);\n"
    "  balance(): INTEGER;\n"
    "END;\n"
    "END Acct.\n";

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  const std::size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

RunResult RoundTrip(const TestSupport::TempDir& dir, std::vector<std::string> options) {
  TestSupport::RunOptions run;
  run.timeoutSeconds = 600;  // a hang fails the test instead of stalling the suite
  return RunProgram(M3ROUNDTRIP_BINARY, options, dir.path(), run);
}

const std::vector<std::string> kDurastub = {"--", "-Object", "Acct", "-i", "Acct"};

std::vector<std::string> With(std::vector<std::string> options, const std::vector<std::string>& durastub = kDurastub) {
  options.insert(options.end(), durastub.begin(), durastub.end());
  return options;
}

// Replaces the first `from` in the generated module.
void Edit(const TestSupport::TempDir& dir, const std::string& from, const std::string& to) {
  std::string m = TestSupport::ReadFile(dir.path() / "StableAcct.m3");
  const std::size_t at = m.find(from);
  ASSERT_NE(at, std::string::npos) << from << " is not in the module";
  m.replace(at, from.size(), to);
  dir.Write("StableAcct.m3", m);
}

TEST(RoundTrip, HoldsOnTheGeneratedModule) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  const RunResult r = RoundTrip(dir, With({"-calls", "30", "-seed", "7", "-cuts", "all"}));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string last = LastLine(r.out);
  const std::string head = "roundtrip: 30 calls replayed, ", tail = " cuts: hold";
  ASSERT_TRUE(last.starts_with(head) && last.ends_with(tail)) << last;
  const std::string cuts = last.substr(head.size(), last.size() - head.size() - tail.size());
  ASSERT_FALSE(cuts.empty()) << last;
  ASSERT_EQ(cuts.find_first_not_of("0123456789"), std::string::npos) << last;
  // Every byte of the log is a cut: the module and both interfaces are there.
  EXPECT_GT(std::stoi(cuts), 30);
  for (const char* f : {"StableAcct.m3", "StableAcct.i3", "StableAcctRep.i3"})
    EXPECT_TRUE(std::filesystem::exists(dir.path() / f)) << f;
  // A second run over the interfaces it wrote, on the module as it is, holds too.
  const RunResult again = RoundTrip(dir, With({"-generated", "-calls", "5", "-cuts", "20"}));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(LastLine(again.out).substr(0, 34), "roundtrip: 5 calls replayed, 20 cu");
}

TEST(RoundTrip, ReportsTheFirstDifference) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  ASSERT_EQ(RoundTrip(dir, With({"-calls", "1"})).status, 0);
  Edit(dir, "StableLog.OutInteger(self.log, amount_arg)", "StableLog.OutInteger(self.log, amount_arg DIV 2)");
  const RunResult r = RoundTrip(dir, With({"-generated", "-calls", "20", "-seed", "3"}));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("(deposit), formal amount: logged "), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("hold"), std::string::npos);
}

TEST(RoundTrip, ACallReplayedBeforeItsEndMarkIsACutFailure) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  ASSERT_EQ(RoundTrip(dir, With({"-calls", "1"})).status, 0);
  // The whole log still replays; a log cut before a call's end mark does not.
  Edit(dir, "IF NOT StableLog.CheckCallEndMark(log) THEN", "IF NOT StableLog.CheckCallEndMark(log) AND FALSE THEN");
  const RunResult r = RoundTrip(dir, With({"-generated", "-calls", "10", "-cuts", "all"}));
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("the log cut after "), std::string::npos) << r.err;
}

TEST(RoundTrip, RefusedInputAndUsageErrorsAreStatus2) {
  TestSupport::TempDir dir;
  dir.Write("Acct.i3", kAcct);
  dir.Write("Plain.i3", "INTERFACE Plain;\nTYPE U = INTEGER;\nEND Plain.\n");
  const RunResult refused = RoundTrip(dir, {"--", "-Object", "Plain", "-i", "Plain"});
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_NE(refused.err.find("durastub refused the input"), std::string::npos) << refused.err;
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"-calls", "0", "--", "-Object", "Acct", "-i", "Acct"},
           {"-cuts", "some", "--", "-Object", "Acct", "-i", "Acct"},
           {"-Object", "Acct"},
           {"--"},
           {"-frobnicate", "--", "-Object", "Acct", "-i", "Acct"}}) {
    const RunResult r = RoundTrip(dir, bad);
    EXPECT_EQ(r.status, 2) << bad.front() << ": " << r.err;
    EXPECT_NE(r.err.find("usage: m3roundtrip"), std::string::npos) << r.err;
  }
}

}  // namespace
