// Whole runs through the driver's entry point, several in one process: a
// run owns its state, so each result is what a fresh process would give.
#include "driver/Main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using TestSupport::ReadFile;

const fs::path kExamples = fs::path(DURASTUB_SOURCE_DIR) / "examples";

// Runs in a directory of its own (the module is written to the current one).
class Runs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"acct/Acct.i3", "ledger/Ledger.i3", "ledger/Money.i3"})
      fs::copy_file(kExamples / f, dir_.path() / fs::path(f).filename());
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(previous_); }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return Main::Run(args, out_, err_);
  }

  TestSupport::TempDir dir_;
  fs::path previous_;
  std::ostringstream out_, err_;
};

TEST_F(Runs, DifferentInputsOneAfterTheOtherGiveEachItsOwnModule) {
  const std::string acct = ReadFile(kExamples / "acct" / "StableAcct.m3");
  const std::string ledger = ReadFile(kExamples / "ledger" / "StableLedger.m3");
  ASSERT_FALSE(acct.empty());
  ASSERT_FALSE(ledger.empty());

  ASSERT_EQ(Run({"-Object", "Acct", "-i", "Acct"}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(ReadFile("StableAcct.m3"), acct);

  ASSERT_EQ(Run({"-Object", "Ledger", "-i", "Ledger"}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(ReadFile("StableLedger.m3"), ledger);

  // A failed run in between leaves nothing behind for the next one.
  EXPECT_EQ(Run({"-Object", "Acct", "-i", "Missing"}), 1);
  EXPECT_NE(err_.str().find("durastub error: errors in object declaration\n"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Run({"-Object", "Acct"}), 1);
  EXPECT_EQ(err_.str(), "durastub error: need -Interfaces (-i) parameter\n");

  fs::remove("StableAcct.m3");
  ASSERT_EQ(Run({"-Object", "Acct", "-i", "Acct"}), 0) << err_.str();
  EXPECT_EQ(ReadFile("StableAcct.m3"), acct);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(Runs, HelpAndUsageErrorsGoToTheRunsStream) {
  EXPECT_EQ(Run({"-h"}), 1);
  EXPECT_EQ(err_.str().rfind("stubs: Generate stubs for stable objects (version Aug-94)\n", 0), 0u)
      << err_.str();
  EXPECT_TRUE(err_.str().ends_with("durastub error: nothing was parsed\n")) << err_.str();

  EXPECT_EQ(Run({"-i", "Acct"}), 1);
  EXPECT_EQ(err_.str(),
            "stubs: missing required option '-Object'\ndurastub error: invalid parameter\n");
}

}  // namespace
