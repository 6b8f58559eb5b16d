#include "frontend/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using M3::Options::ToolHandle;
namespace Options = M3::Options;

class OptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    Options::Reset();
    tool = Options::RegisterTool("stubs", "Generate stubs", "Aug-94", true);
    Options::RegisterOption(tool, "Object", "name of object interface", true, false, "NAME");
    Options::RegisterOption(tool, "RepModule", "rep", false, false);
    Options::RegisterOption(tool, "I", "dir", false, true);
    Options::RegisterListOption(tool, "Interfaces", "i", "interfaces");
  }
  void TearDown() override { Options::Reset(); }

  bool Accepts(std::vector<std::string> args) {
    Options::SetCommandLine(std::move(args));
    testing::internal::CaptureStderr();
    bool ok = Options::Validate(tool);
    complaint = testing::internal::GetCapturedStderr();
    return ok;
  }

  ToolHandle tool = -1;
  std::string complaint;
};

TEST_F(OptionsTest, AcceptsEverySpelling) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"-Object", "Acct"}, {"--Object", "Acct"}, {"-Object=Acct"}, {"--Object=Acct"}}) {
    ASSERT_TRUE(Accepts(args)) << args[0] << ": " << complaint;
    EXPECT_EQ(Options::Value("Object"), "Acct") << args[0];
    EXPECT_EQ(complaint, "");
  }
}

TEST_F(OptionsTest, ListOptionTakesArgumentsUpToTheNextOption) {
  ASSERT_TRUE(Accepts({"-i", "A", "B", "C", "-Object", "A", "--Interfaces=D", "E"}));
  EXPECT_EQ(Options::ListValue("Interfaces"), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(Options::Value("Object"), "A");
}

TEST_F(OptionsTest, AbsentDiffersFromEmpty) {
  ASSERT_TRUE(Accepts({"-Object", "A", "-RepModule="}));
  EXPECT_EQ(Options::Value("RepModule"), "");
  EXPECT_FALSE(Options::ListValue("Interfaces").has_value());
  EXPECT_FALSE(Options::Value("I").has_value());
}

TEST_F(OptionsTest, RepeatableOptionKeepsOrder) {
  ASSERT_TRUE(Accepts({"-I", "one", "-Object", "A", "-I", "two"}));
  EXPECT_EQ(Options::ListValue("I"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(OptionsTest, RejectsBadCommandLinesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string complaint;
  };
  for (const Case& c : std::vector<Case>{
           {{"-i", "A"}, "stubs: missing required option '-Object'\n"},
           {{"-Object"}, "stubs: option '-Object' needs a value\n"},
           {{"-Object", "-i", "A"}, "stubs: option '-Object' needs a value\n"},
           {{"-Object", "A", "-i"}, "stubs: option '-Interfaces' needs at least one value\n"},
           {{"-Object", "A", "-Frob", "x"}, "stubs: unknown option '-Frob'\n"},
           {{"-Object", "A", "-Object", "B"}, "stubs: option '-Object' given twice\n"},
           {{"Acct", "-Object", "A"}, "stubs: unexpected argument 'Acct'\n"},
       }) {
    EXPECT_FALSE(Accepts(c.args)) << c.complaint;
    EXPECT_EQ(complaint, c.complaint);
    EXPECT_FALSE(complaint.starts_with("durastub error: "));
  }
}

TEST_F(OptionsTest, HelpIsSeenAnywhereAndListsEveryOption) {
  for (const char* help : {"-help", "--help", "-h"}) {
    Options::SetCommandLine({"-Object", "A", help});
    EXPECT_TRUE(Options::HelpRequested(false)) << help;
  }
  Options::SetCommandLine({"-Object", "A"});
  EXPECT_FALSE(Options::HelpRequested(false));

  testing::internal::CaptureStderr();
  Options::PrintHelp(tool, true);
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("stubs: Generate stubs (version Aug-94)"), std::string::npos) << text;
  EXPECT_NE(text.find("-Object NAME"), std::string::npos) << text;
  EXPECT_NE(text.find("name of object interface (required)"), std::string::npos) << text;
  EXPECT_NE(text.find("-Interfaces, -i NAME..."), std::string::npos) << text;
  EXPECT_NE(text.find("-RepModule VALUE"), std::string::npos) << text;
}

}  // namespace
