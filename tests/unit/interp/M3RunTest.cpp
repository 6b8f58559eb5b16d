// m3run as a process: its exit statuses and the form of its messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "tests/support/TempDir.h"

namespace {

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Changes into dir first, so units are given, and named in messages, without a path. args stays
// unquoted so that the shell splits it into words. Each run overwrites the captured files of the
// one before.
Ran M3Run(const TestSupport::TempDir& dir, const std::string& args) {
  std::string out = (dir.path() / "stdout").string(), err = (dir.path() / "stderr").string();
  std::string command = "cd '" + dir.path().string() + "' && '" M3RUN_BINARY "' " + args + " >'" + out + "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, TestSupport::ReadFile(out), TestSupport::ReadFile(err)};
}

TEST(M3Run, ExitStatusesAndMessages) {
  TestSupport::TempDir dir;
  dir.Write("Main.m3", "MODULE Main;\nVAR a: ARRAY [0..2] OF INTEGER; i := 0;\nBEGIN\n  WHILE i < 10 DO\n    a[i] := i; INC(i)\n  END\nEND Main.\n");
  Ran bad = M3Run(dir, "Main.m3");
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(bad.err, "Main.m3:5:7: runtime error: subscript 3 is out of the array's range 0..2\n");

  dir.Write("Ok.m3", "MODULE Ok EXPORTS Main;\nVAR i := 0;\nBEGIN\n  WHILE i < 10 DO INC(i) END\nEND Ok.\n");
  Ran ok = M3Run(dir, "Ok.m3");
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.err, "");

  dir.Write("Raise.m3", "MODULE Raise EXPORTS Main;\nEXCEPTION Stop(INTEGER);\nBEGIN\n  RAISE Stop(7)\nEND Raise.\n");
  Ran raised = M3Run(dir, "Raise.m3");
  EXPECT_EQ(raised.status, 3);
  EXPECT_EQ(raised.err, "Raise.m3:4:3: runtime error: unhandled exception Raise.Stop(7)\n");

  dir.Write("Wrong.m3", "MODULE Wrong EXPORTS Main;\nVAR i: INTEGER := \"x\";\nBEGIN\nEND Wrong.\n");
  Ran wrong = M3Run(dir, "Wrong.m3");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("Wrong.m3:2:"), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.err.find("runtime error"), std::string::npos) << wrong.err;

  EXPECT_EQ(M3Run(dir, "").status, 2);
  EXPECT_EQ(M3Run(dir, "-X Ok.m3").status, 2);
  EXPECT_EQ(M3Run(dir, "notaunit.txt").status, 2);
  Ran help = M3Run(dir, "-help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: m3run"), std::string::npos);
}

// INTEGER wraps at the word size the run is given: 32 bits unless -WordSize 64.
TEST(M3Run, IntegerWrapsAtTheWordSize) {
  TestSupport::TempDir dir;
  // 2147483647 + 1 is -2147483648 in 32 bits, giving status 4, but stays positive in 64 bits,
  // giving 5.
  dir.Write("W.m3",
            "MODULE W EXPORTS Main;\nIMPORT Process;\nVAR x := 2147483647;\nBEGIN\n  x := x + 1;\n"
            "  IF x < 0 THEN Process.Exit(4) ELSE Process.Exit(5) END\nEND W.\n");
  EXPECT_EQ(M3Run(dir, "W.m3").status, 4);
  EXPECT_EQ(M3Run(dir, "-WordSize 64 W.m3").status, 5);
  EXPECT_EQ(M3Run(dir, "-WordSize 32 W.m3").status, 4);
  Ran odd = M3Run(dir, "-WordSize 16 W.m3");
  EXPECT_EQ(odd.status, 2);
  EXPECT_NE(odd.err.find("32 or 64"), std::string::npos) << odd.err;
}

}  // namespace
