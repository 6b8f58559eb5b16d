// The dependency rule's text: how paths become make words, and the rule's form.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/DurastubError.h"
#include "emit/DependencyFile.h"

namespace {

TEST(DependencyFile, PathsBecomeMakeWords) {
  struct Case {
    std::string path, word;
  } cases[] = {
      {"Acct.i3", "Acct.i3"},
      {"my lib/Money.i3", "my\\ lib/Money.i3"},
      {"a\tb.i3", "a\\\tb.i3"},
      {"two  blanks.i3", "two\\ \\ blanks.i3"},
      {"#1.i3", "\\#1.i3"},
      {"$HOME.i3", "$$HOME.i3"},
      {"dir\\ x.i3", "dir\\\\\\ x.i3"},  // a backslash before a blank is doubled
      {"dir\\x.i3", "dir\\x.i3"},        // elsewhere it stays
  };
  for (const Case& c : cases) EXPECT_EQ(DependencyFile::Escape(c.path), c.word) << c.path;
}

TEST(DependencyFile, APathWithALineEndIsAUserError) {
  EXPECT_THROW(DependencyFile::Escape("a\nb.i3"), DurastubError::E);
  EXPECT_THROW(DependencyFile::Rule("M.m3", {"A.i3", "b\r.i3"}), DurastubError::E);
}

// Each file read is also a target of its own with no rule, so that make
// runs the tool again when it is gone instead of stopping.
TEST(DependencyFile, OneRuleWithEachFileOnceInTheGivenOrder) {
  EXPECT_EQ(DependencyFile::Rule("StableAcct.m3", {"Acct.i3", "my lib/Money.i3", "Acct.i3", "t.tbl"}),
            "StableAcct.m3: \\\n  Acct.i3 \\\n  my\\ lib/Money.i3 \\\n  t.tbl\n"
            "\nAcct.i3:\n\nmy\\ lib/Money.i3:\n\nt.tbl:\n");
  EXPECT_EQ(DependencyFile::Rule("my out/M.m3", {}), "my\\ out/M.m3:\n");
}

}  // namespace
