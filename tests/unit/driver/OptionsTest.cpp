/*
 * Checks command-line parsing at two levels. The first tests give CommandLine a small option table
 * and read the outcome through a fixture that keeps the last parse and its printed complaint. The
 * later ones go through DurastubArgs::Parse, whose result is a variant holding options, a usage
 * error, help or a version request, so a test establishes which one it got before reading it. A
 * usage error carries two texts: complaint, a full line in the parser's style, and message, the
 * summary.
 */
#include "driver/CommandLine.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "driver/DurastubArgs.h"

namespace {

using CommandLine::Arity;

// A row holds the name, the alias, the help text, whether the option is required, the arity and
// the value word for the help. Object is the only required row, so the accepted lines below all
// carry it. The suggestions tested below depend on these names: a new row close to -Objct or
// -Quite would leave two candidates and so no suggestion.
constexpr std::array<CommandLine::OptionSpec, 5> kOptions{{
    {"Object", "", "name of object interface", true, Arity::Single, "NAME"},
    {"RepModule", "", "rep", false, Arity::Single, "VALUE"},
    {"I", "", "dir", false, Arity::Repeatable, "VALUE"},
    {"Interfaces", "i", "interfaces", false, Arity::List, "NAME..."},
    {"Quiet", "", "quiet", false, Arity::Flag, ""},
}};
// The name also opens the complaints, so the expected texts below start with "stubs: ".
constexpr CommandLine::ToolSpec kTool{"stubs", "Generate stubs", "Aug-94", kOptions};

class OptionsTest : public testing::Test {
 protected:
  // Parses args into parsed and returns whether the parser left its error empty. On a refusal
  // complaint holds what PrintError writes, line end included; it is cleared first, so an accepted
  // line never shows the text of an earlier one.
  bool Accepts(const std::vector<std::string>& args) {
    parsed = CommandLine::Parse(kTool, args);
    complaint.clear();
    if (parsed.error.empty()) return true;
    std::ostringstream out;
    CommandLine::PrintError(kTool, parsed.error, out);
    complaint = out.str();
    return false;
  }

  // Replaced by each call of Accepts, so a test reads its values before the next call.
  CommandLine::Parsed parsed;
  std::string complaint;
};

// One dash or two, and the value as the next argument or behind "=", make the four spellings.
TEST_F(OptionsTest, AcceptsEverySpelling) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"-Object", "Acct"}, {"--Object", "Acct"}, {"-Object=Acct"}, {"--Object=Acct"}}) {
    ASSERT_TRUE(Accepts(args)) << args[0] << ": " << complaint;
    EXPECT_EQ(parsed.values.Value("Object"), "Acct") << args[0];
    EXPECT_EQ(complaint, "");
  }
}

// Both uses add to one list under the full name: -i takes A, B and C and stops at -Object, then
// --Interfaces=D starts with D and goes on to E. The A behind -Object is that option's value and
// stays out of the list.
TEST_F(OptionsTest, ListOptionTakesArgumentsUpToTheNextOption) {
  ASSERT_TRUE(Accepts({"-i", "A", "B", "C", "-Object", "A", "--Interfaces=D", "E"}));
  EXPECT_EQ(parsed.values.ListValue("Interfaces"),
            (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(parsed.values.Value("Object"), "A");
}

// Absence is an empty optional rather than an empty string or list, for the single, list and
// repeatable arities alike.
TEST_F(OptionsTest, AbsentOptionsHaveNoValue) {
  ASSERT_TRUE(Accepts({"-Object", "A"}));
  EXPECT_FALSE(parsed.values.Value("RepModule").has_value());
  EXPECT_FALSE(parsed.values.ListValue("Interfaces").has_value());
  EXPECT_FALSE(parsed.values.Value("I").has_value());
}

TEST_F(OptionsTest, AFlagIsGivenOrNot) {
  ASSERT_TRUE(Accepts({"-Quiet", "-Object", "A"}));
  EXPECT_TRUE(parsed.values.Has("Quiet"));
  EXPECT_EQ(parsed.values.Value("Object"), "A");
  // The new parse replaces the old values, so the flag from the line before is gone.
  ASSERT_TRUE(Accepts({"-Object", "A"}));
  EXPECT_FALSE(parsed.values.Has("Quiet"));
}

// Each -I brings one value here, and the uses are gathered in line order even with another option
// between them.
TEST_F(OptionsTest, RepeatableOptionKeepsOrder) {
  ASSERT_TRUE(Accepts({"-I", "one", "-Object", "A", "-I", "two"}));
  EXPECT_EQ(parsed.values.ListValue("I"), (std::vector<std::string>{"one", "two"}));
}

// Complaints name a known option by its full name with one dash, however it was typed: -i is
// reported as -Interfaces and --I= as -I. An unknown option is quoted as typed, with its dashes
// and any "=A".
TEST_F(OptionsTest, RejectsBadCommandLinesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string complaint;
  };
  // An argument that is itself an option is not taken as a value, so -Object before -i has none. A
  // flag takes nothing, which leaves the A behind -Quiet unexpected. A line with several faults
  // gets one complaint: -Objct A also lacks -Object, yet the unknown option is what is told.
  for (const Case& c : std::vector<Case>{
           {{"-i", "A"}, "stubs: missing required option '-Object'\n"},
           {{"-Object"}, "stubs: option '-Object' needs a value\n"},
           {{"-Object", "-i", "A"}, "stubs: option '-Object' needs a value\n"},
           {{"-Object", "A", "-i"}, "stubs: option '-Interfaces' needs at least one value\n"},
           {{"-Object", "A", "-Frob", "x"}, "stubs: unknown option '-Frob'\n"},
           {{"-Object", "A", "-Object", "B"}, "stubs: option '-Object' given twice\n"},
           {{"Acct", "-Object", "A"}, "stubs: unexpected argument 'Acct'\n"},
           {{"-Object", "A", "-Quiet=yes"}, "stubs: option '-Quiet' takes no value\n"},
           {{"-Object", "A", "-Quiet", "-Quiet"}, "stubs: option '-Quiet' given twice\n"},
           {{"-Quiet", "A", "-Object", "A"}, "stubs: unexpected argument 'A'\n"},
           // An empty value, in every arity and spelling, is no value.
           {{"-Object", ""}, "stubs: option '-Object' has an empty value\n"},
           {{"-Object", "A", "-RepModule="}, "stubs: option '-RepModule' has an empty value\n"},
           {{"-Object", "A", "-I", "x", "--I="}, "stubs: option '-I' has an empty value\n"},
           {{"-Object", "A", "-i", "B", ""}, "stubs: option '-Interfaces' has an empty value\n"},
           // One close name is suggested; none when two or none are close.
           {{"-Objct", "A"}, "stubs: unknown option '-Objct'; did you mean '-Object'?\n"},
           {{"-object=A"}, "stubs: unknown option '-object=A'; did you mean '-Object'?\n"},
           {{"-Object", "A", "--Interface", "B"},
            "stubs: unknown option '--Interface'; did you mean '-Interfaces'?\n"},
           {{"-Object", "A", "-Quite"}, "stubs: unknown option '-Quite'; did you mean '-Quiet'?\n"},
           {{"-Object", "A", "-J", "d"}, "stubs: unknown option '-J'\n"},
           {{"-Object", "A", "-Rep", "R"}, "stubs: unknown option '-Rep'\n"},
       }) {
    EXPECT_FALSE(Accepts(c.args)) << c.complaint;
    EXPECT_EQ(complaint, c.complaint);
    // That prefix belongs to the separate line the driver writes after the parser's complaint.
    EXPECT_FALSE(complaint.starts_with("durastub error: "));
  }
}

// The line with -Frob is wrong and lacks -Object too, yet help is set; a caller that wants help to
// win has to look at it before the error.
TEST_F(OptionsTest, HelpIsSeenAnywhereAndListsEveryOption) {
  for (const char* help : {"-help", "--help", "-h"}) {
    EXPECT_TRUE(CommandLine::Parse(kTool, std::vector<std::string>{"-Object", "A", help}).help)
        << help;
    // Also after a part of the line that is rejected.
    EXPECT_TRUE(CommandLine::Parse(kTool, std::vector<std::string>{"-Frob", help}).help) << help;
  }
  EXPECT_FALSE(CommandLine::Parse(kTool, std::vector<std::string>{"-Object", "A"}).help);

  std::ostringstream out;
  CommandLine::PrintHelp(kTool, out);
  std::string text = out.str();
  // Fragments are searched for instead of the whole text, so the layout between them may change.
  EXPECT_NE(text.find("stubs: Generate stubs (version Aug-94)"), std::string::npos) << text;
  EXPECT_NE(text.find("-Object NAME"), std::string::npos) << text;
  EXPECT_NE(text.find("name of object interface (required)"), std::string::npos) << text;
  EXPECT_NE(text.find("-Interfaces, -i NAME..."), std::string::npos) << text;
  EXPECT_NE(text.find("-RepModule VALUE"), std::string::npos) << text;
  // A flag has an empty value word, so its name is followed by padding alone.
  EXPECT_NE(text.find("  -Quiet    "), std::string::npos) << text;
}

// Two parses share nothing: the second line's values alone are seen.
TEST_F(OptionsTest, EachParseIsItsOwnValue) {
  // Both results are alive at once, so storage shared between parses would show as values lost
  // from the first or leaking into the second.
  CommandLine::Parsed first = CommandLine::Parse(kTool, std::vector<std::string>{"-Object", "A", "-I", "x"});
  CommandLine::Parsed second = CommandLine::Parse(kTool, std::vector<std::string>{"-Object", "B"});
  EXPECT_EQ(first.values.ListValue("I"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(second.values.Value("Object"), "B");
  EXPECT_FALSE(second.values.ListValue("I").has_value());
}

// The tool's own table: defaults derived from -Object, and the two kinds of
// usage error (one the parser's, one the tool's).
TEST(DurastubArgs, DerivesTheRunsInputs) {
  using V = std::vector<std::string>;
  // The names build on each other: object Acct gives the module StableAcct, and that gives
  // StableAcctRep. Naming the module Impl, as further down, therefore changes the representation
  // to ImplRep as well.
  auto options = DurastubArgs::Parse(V{"-Object", "Acct", "-i", "Acct", "Money", "-I", "d", "-T", "t"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(options));
  const auto& o = std::get<DurastubArgs::Options>(options);
  EXPECT_EQ(o.object, "Acct");
  EXPECT_EQ(o.implName, "StableAcct");
  EXPECT_EQ(o.repName, "StableAcctRep");
  EXPECT_EQ(o.FirstInterface(), "Acct");
  EXPECT_EQ(o.compile.interfaces, (V{"Acct", "Money"}));
  EXPECT_EQ(o.compile.includeDirs, (V{"d"}));
  EXPECT_EQ(o.compile.importTable, "t");

  auto named = DurastubArgs::Parse(V{"-Object", "Acct", "-ImplementationModule", "Impl", "-i", "Acct"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(named));
  EXPECT_EQ(std::get<DurastubArgs::Options>(named).repName, "ImplRep");

  // The line passes the parser and fails the tool's own check, so complaint is empty and message
  // alone explains the refusal.
  auto missing = DurastubArgs::Parse(V{"-Object", "Acct"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(missing));
  EXPECT_EQ(std::get<DurastubArgs::UsageError>(missing).complaint, "");
  EXPECT_EQ(std::get<DurastubArgs::UsageError>(missing).message, "need -Interfaces (-i) parameter");

  // Here the parser refuses, so complaint has the details and message is the general summary.
  auto rejected = DurastubArgs::Parse(V{"-i", "Acct"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(rejected));
  EXPECT_EQ(std::get<DurastubArgs::UsageError>(rejected).complaint,
            "stubs: missing required option '-Object'\n");
  EXPECT_EQ(std::get<DurastubArgs::UsageError>(rejected).message, "invalid parameter");

  // The missing -Object would be a usage error by itself; help goes before it.
  EXPECT_TRUE(std::holds_alternative<DurastubArgs::Help>(DurastubArgs::Parse(V{"-i", "Acct", "-h"})));
}

// The build options: the dependency file in every spelling, the colour
// choice; help wins over a version request.
TEST(DurastubArgs, BuildOptions) {
  using V = std::vector<std::string>;
  const V base{"-Object", "Acct", "-i", "Acct"};
  // Appends extra to a fresh copy of the smallest accepted line, so a refusal comes from extra and
  // no call affects the next.
  auto with = [&](V extra) {
    V args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return DurastubArgs::Parse(args);
  };
  for (V spelling : {V{"-DependencyFile", "a.d"}, V{"--DependencyFile", "a.d"},
                     V{"-DependencyFile=a.d"}, V{"--DependencyFile=a.d"}}) {
    auto parsed = with(spelling);
    ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(parsed)) << spelling[0];
    EXPECT_EQ(std::get<DurastubArgs::Options>(parsed).dependencyFile, "a.d") << spelling[0];
  }
  EXPECT_FALSE(std::get<DurastubArgs::Options>(with({})).dependencyFile.has_value());
  using C = DurastubArgs::Colour;
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({})).colour, C::Auto);
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({"-Color", "always"})).colour, C::Always);
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({"-Color=never"})).colour, C::Never);
  auto bad = with({"-Color", "yes"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(bad));
  EXPECT_EQ(std::get<DurastubArgs::UsageError>(bad).complaint,
            "stubs: option '-Color' takes auto, always or never, not 'yes'\n");
  EXPECT_TRUE(std::holds_alternative<DurastubArgs::Version>(with({"--version"})));
  EXPECT_TRUE(std::holds_alternative<DurastubArgs::Help>(with({"--version", "-help"})));
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({})).compile.wordSize, 32);
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({"-WordSize", "64"})).compile.wordSize, 64);
  EXPECT_EQ(std::get<DurastubArgs::Options>(with({"--WordSize=32"})).compile.wordSize, 32);
  // The spelling counts and not just the value: 064 and 0x40 can both be read as 64, yet they are
  // refused like the sizes 16 and 128.
  for (const char* size : {"16", "064", "0x40", "128"}) {
    auto refused = with({"-WordSize", size});
    ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(refused)) << size;
    EXPECT_EQ(std::get<DurastubArgs::UsageError>(refused).complaint,
              std::string("stubs: option '-WordSize' takes 32 or 64, not '") + size + "'\n");
  }
}

// The unit names become file names and the generated module's text: each
// must be a Modula-3 identifier that is not a reserved word.
TEST(DurastubArgs, UnitNamesAreIdentifiers) {
  using V = std::vector<std::string>;
  // A name starts with a letter and goes on with letters, digits or underscores: Acct_2, S3 and R_
  // pass, while 3X and _R fail at their first character and Rép at a letter outside ASCII. A name
  // ending in .i3 gets a complaint of its own that shows the corrected option.
  struct Case {
    V args;
    std::string complaint;  // empty: accepted
  } cases[] = {
      {{"-Object", "Acct_2"}, ""},
      {{"-Object", "Acct", "-ImplementationModule", "S3", "-RepModule", "R_"}, ""},
      {{"-Object", "Inventory.i3"},
       "stubs: option '-Object' takes an interface name, not a file: -Object Inventory\n"},
      {{"-Object", "lib/Acct"}, "stubs: option '-Object' takes a Modula-3 identifier, not 'lib/Acct'\n"},
      {{"-Object", "Acct", "-ImplementationModule", "BEGIN"},
       "stubs: option '-ImplementationModule' takes a Modula-3 identifier, not the reserved word BEGIN\n"},
      {{"-Object", "Acct", "-ImplementationModule", "a b"},
       "stubs: option '-ImplementationModule' takes a Modula-3 identifier, not 'a b'\n"},
      {{"-Object", "Acct", "-ImplementationModule", "3X"},
       "stubs: option '-ImplementationModule' takes a Modula-3 identifier, not '3X'\n"},
      {{"-Object", "Acct", "-ImplementationModule", "out/X"},
       "stubs: option '-ImplementationModule' takes a Modula-3 identifier, not 'out/X'\n"},
      {{"-Object", "Acct", "-RepModule", "_R"},
       "stubs: option '-RepModule' takes a Modula-3 identifier, not '_R'\n"},
      {{"-Object", "Acct", "-RepModule", "Rép"},
       "stubs: option '-RepModule' takes a Modula-3 identifier, not 'Rép'\n"},
      {{"-Object", "INTERFACE"},
       "stubs: option '-Object' takes a Modula-3 identifier, not the reserved word INTERFACE\n"},
  };
  for (const Case& c : cases) {
    V args = c.args;
    // Completes each row with the interface list, so that a row is refused for its names and not
    // for a missing -i.
    args.insert(args.end(), {"-i", "Acct"});
    auto parsed = DurastubArgs::Parse(args);
    if (c.complaint.empty()) {
      EXPECT_TRUE(std::holds_alternative<DurastubArgs::Options>(parsed)) << args[1];
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(parsed)) << c.complaint;
    EXPECT_EQ(std::get<DurastubArgs::UsageError>(parsed).complaint, c.complaint);
    EXPECT_EQ(std::get<DurastubArgs::UsageError>(parsed).message, "invalid parameter");
  }
}

// A separator is added just where the directory lacks one, so out and out/ give the same path; a
// blank in the directory stays as it is.
TEST(DurastubArgs, TheModuleGoesToTheOutputDirectory) {
  using V = std::vector<std::string>;
  for (const auto& [dir, path] : std::vector<std::pair<std::string, std::string>>{
           {"", "StableAcct.m3"}, {"out", "out/StableAcct.m3"}, {"out/", "out/StableAcct.m3"},
           {"/tmp/a b", "/tmp/a b/StableAcct.m3"}}) {
    V args{"-Object", "Acct", "-i", "Acct"};
    // The row without a directory leaves the option out, since the parser refuses an empty value.
    if (!dir.empty()) args.insert(args.end(), {"-OutputDir", dir});
    auto parsed = DurastubArgs::Parse(args);
    ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(parsed)) << dir;
    EXPECT_EQ(std::get<DurastubArgs::Options>(parsed).ModulePath(), path);
  }
}

// The log-format options: off unless given; -AcceptLogFormat only guards
// with a file, and a description writes no file.
TEST(DurastubArgs, LogFormatOptions) {
  using V = std::vector<std::string>;
  const V base{"-Object", "Acct", "-i", "Acct"};
  auto with = [&](const V& extra) {
    V args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return DurastubArgs::Parse(args);
  };
  auto plain = with({});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(plain));
  const auto& p = std::get<DurastubArgs::Options>(plain);
  // No file is an empty string here, unlike dependencyFile, which is an empty optional when not
  // given.
  EXPECT_EQ(p.logFormat, "");
  EXPECT_FALSE(p.acceptLogFormat);
  EXPECT_FALSE(p.describeLogFormat);

  auto guarded = with({"-LogFormat", "acct.lf", "-AcceptLogFormat"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(guarded));
  EXPECT_EQ(std::get<DurastubArgs::Options>(guarded).logFormat, "acct.lf");
  EXPECT_TRUE(std::get<DurastubArgs::Options>(guarded).acceptLogFormat);
  auto described = with({"-DescribeLogFormat"});
  ASSERT_TRUE(std::holds_alternative<DurastubArgs::Options>(described));
  EXPECT_TRUE(std::get<DurastubArgs::Options>(described).describeLogFormat);

  // Each of these options is well formed by itself; the combination is refused, and message says
  // why.
  for (const auto& [extra, message] : std::vector<std::pair<V, std::string>>{
           {{"-AcceptLogFormat"}, "-AcceptLogFormat needs -LogFormat FILE"},
           {{"-DescribeLogFormat", "-LogFormat", "f"},
            "-DescribeLogFormat writes no file; it does not go with -LogFormat"}}) {
    auto refused = with(extra);
    ASSERT_TRUE(std::holds_alternative<DurastubArgs::UsageError>(refused)) << message;
    EXPECT_EQ(std::get<DurastubArgs::UsageError>(refused).message, message);
  }
}

}  // namespace
