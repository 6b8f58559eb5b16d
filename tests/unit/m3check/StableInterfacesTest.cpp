// tools/stable-interfaces.sh: the two interfaces a generated module is
// checked against, in the shapes other checks rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The full location is needed because the script runs with a temporary directory as its working
// directory.
const std::string kScript = std::string(DURASTUB_SOURCE_DIR) + "/tools/stable-interfaces.sh";

// The arguments are the directory, the module, the interface and the representation, in that
// order. Here Acct becomes the actual of StableRep, and the module's T is revealed only as a
// subtype of StableAcctRep.Public.
TEST(StableInterfaces, WritesTheExportedInterfaceAndTheRepresentationInstance) {
  TestSupport::TempDir dir;
  TestSupport::RunResult r =
      TestSupport::RunProgram(kScript, {".", "StableAcct", "Acct", "StableAcctRep"}, dir.path());
  // Stops here on failure, since the files read below would then not be there.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TestSupport::ReadFile(dir.path() / "StableAcct.i3"),
            "INTERFACE StableAcct;\nIMPORT StableAcctRep;\nTYPE T <: StableAcctRep.Public;\n"
            "END StableAcct.\n");
  EXPECT_EQ(TestSupport::ReadFile(dir.path() / "StableAcctRep.i3"),
            "INTERFACE StableAcctRep = StableRep(Acct) END StableAcctRep.\n");
  // Writing the same texts again is harmless.
  EXPECT_EQ(TestSupport::RunProgram(kScript, {".", "StableAcct", "Acct", "StableAcctRep"}, dir.path())
                .status,
            0);
}

// A file of the user's is never replaced.
TEST(StableInterfaces, LeavesAnotherTextAlone) {
  TestSupport::TempDir dir;
  dir.Write("R.i3", "INTERFACE R; END R.\n");
  TestSupport::RunResult r = TestSupport::RunProgram(kScript, {".", "M", "I", "R"}, dir.path());
  // Status 1 is a refusal to overwrite; 2 is kept for wrong usage.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("./R.i3 exists with other text"), std::string::npos) << r.err;
  EXPECT_EQ(TestSupport::ReadFile(dir.path() / "R.i3"), "INTERFACE R; END R.\n");
  // R.i3 is in the way, but M.i3 must not appear either: a refused run leaves no half of the pair
  // behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "M.i3"));
}

TEST(StableInterfaces, UsageWithoutFourArguments) {
  TestSupport::TempDir dir;
  TestSupport::RunResult r = TestSupport::RunProgram(kScript, {".", "M"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage: stable-interfaces.sh DIR MODULE INTERFACE REP"), std::string::npos);
}

}  // namespace
