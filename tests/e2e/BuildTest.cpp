// The built tool as a build runs it: repeated runs, the dependency file (and
// make and ninja reading it), the version, and colour on a terminal and a pipe.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A temporary directory, and what these tests ask of the files in it.
class Dir : public TestSupport::TempDir {
 public:
  std::string Read(const std::string& name) const { return TestSupport::ReadFile(path() / name); }
  // Moves the file's times back, so that a rewrite shows in its modification time.
  void Age(const std::string& name, int seconds) const {
    struct stat st;
    // A failed ASSERT returns from Age only, not from the test that called it; the failure is
    // still recorded.
    ASSERT_EQ(stat((path() / name).c_str(), &st), 0);
    // Both times are counted from the present modification time, in whole seconds: a file modified
    // at 1000 and aged by 100 ends at 900. A second call moves it further back.
    timespec times[2] = {{st.st_mtim.tv_sec - seconds, 0}, {st.st_mtim.tv_sec - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (path() / name).c_str(), times, 0), 0);
  }
  struct stat Stat(const std::string& name) const {
    // Starts as zeros, so a file that is not there gives inode 0 and time 0 instead of chance
    // values.
    struct stat st {};
    stat((path() / name).c_str(), &st);
    return st;
  }
};

using Outcome = TestSupport::RunResult;

// What the tool's standard error is connected to; the colour tests turn on this.
enum class Stderr { Pipe, Terminal };

Outcome Start(const fs::path& dir, const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& env = {}, Stderr to = Stderr::Pipe) {
  return TestSupport::RunProgram(program, args, dir, {env, to == Stderr::Terminal});
}

Outcome Durastub(const Dir& dir, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}, Stderr to = Stderr::Pipe) {
  return Start(dir.path(), DURASTUB_BINARY, args, env, to);
}

// Imports nothing, so a dependency rule made from it lists Acct.i3 alone.
const char* const kAcct =
    "INTERFACE Acct;\n"
    "<* STABLE UPDATE METHODS deposit *>\n"
    "TYPE\n"
    "  T = OBJECT\n"
    "  METHODS\n"
    "    deposit(amount: INTEGER);\n"
    "  END;\n"
    "END Acct.\n";

// Acct imports Money (through -I lib), Money imports Cents (through the
// import table, in a directory with a blank) and the built-in Text.
void WriteChain(const Dir& dir) {
  dir.Write("Acct.i3",
            "INTERFACE Acct;\nIMPORT Money;\n<* STABLE UPDATE METHODS deposit *>\n"
            "TYPE T = OBJECT METHODS deposit(m: Money.T); END;\nEND Acct.\n");
  dir.Write("lib/Money.i3",
            "INTERFACE Money;\nIMPORT Cents, Text;\nTYPE T = RECORD c: Cents.T; note: Text.T END;\n"
            "END Money.\n");
  dir.Write("my units/Cents.i3", "INTERFACE Cents;\nTYPE T = [0 .. 99];\nEND Cents.\n");
  // The @ line names the directory and the next line a file in it. The blank needs no escape here,
  // while the dependency rule has to write it as a backslash and a blank.
  dir.Write("units.imports", "@my units\nCents.i3\n");
}

// The dependency file's name must stay last and its option just before it: one test replaces the
// last word, and the build file tests drop the last two to add their own.
const std::vector<std::string> kChainArgs = {"-Object", "Acct", "-i", "Acct", "-I", "lib",
                                             "-T", "units.imports", "-DependencyFile",
                                             "StableAcct.d"};

// The rule, then an empty rule for every file read.
const char* const kChainRule =
    "StableAcct.m3: \\\n  units.imports \\\n  Acct.i3 \\\n  lib/Money.i3 \\\n  my\\ units/Cents.i3\n"
    "\nunits.imports:\n\nAcct.i3:\n\nlib/Money.i3:\n\nmy\\ units/Cents.i3:\n";

// ------------------------------------------------------------ repeated runs

TEST(Rerun, OnlyAChangedModuleOrRuleReplacesTheFile) {
  struct Case {
    const char* name;
    std::string change;  // the interface of the second run; empty: the same
    // Expected for the module's inode, time and text alike: either all three change or none does.
    bool replaced;
  } cases[] = {
      {"same interfaces", "", false},
      {"a comment added", std::string(kAcct) + "(* a note *)\n", false},
      {"a method added",
       "INTERFACE Acct;\n<* STABLE UPDATE METHODS deposit, withdraw *>\nTYPE\n  T = OBJECT\n"
       "  METHODS\n    deposit(amount: INTEGER);\n    withdraw(amount: INTEGER);\n  END;\nEND Acct.\n",
       true},
  };
  for (const Case& c : cases) {
    Dir dir;
    dir.Write("Acct.i3", kAcct);
    const std::vector<std::string> args = {"-Object", "Acct", "-i", "Acct", "-DependencyFile", "A.d"};
    ASSERT_EQ(Durastub(dir, args).status, 0) << c.name;
    std::string first = dir.Read("StableAcct.m3");
    // Without this a rewrite within the same second would leave the whole seconds equal and go
    // unnoticed.
    dir.Age("StableAcct.m3", 100);
    dir.Age("A.d", 100);
    struct stat module = dir.Stat("StableAcct.m3"), rule = dir.Stat("A.d");
    if (!c.change.empty()) dir.Write("Acct.i3", c.change);
    Outcome second = Durastub(dir, args);
    ASSERT_EQ(second.status, 0) << c.name << "\n" << second.err;
    struct stat after = dir.Stat("StableAcct.m3");
    // A changed inode shows that a new file took over the name; an unchanged one together with the
    // old time shows that the module was not written at all.
    EXPECT_EQ(after.st_ino != module.st_ino, c.replaced) << c.name;
    EXPECT_EQ(after.st_mtim.tv_sec != module.st_mtim.tv_sec, c.replaced) << c.name;
    EXPECT_EQ(dir.Read("StableAcct.m3") != first, c.replaced) << c.name;
    // Holds in the case with the added method too: the module changes there, but the list of files
    // read does not, so the rule has to stay as it is.
    EXPECT_EQ(dir.Stat("A.d").st_ino, rule.st_ino) << c.name << ": the same files were read";
    EXPECT_EQ(dir.Stat("A.d").st_mtim.tv_sec, rule.st_mtim.tv_sec) << c.name;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // The three are Acct.i3, StableAcct.m3 and A.d.
    EXPECT_EQ(names.size(), 3u) << c.name << ": a temporary file was left";
  }
}

// --------------------------------------------------------- dependency file

TEST(DependencyFile, NamesEveryFileReadButNoBuiltIn) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // The whole file as expected: the import table first if one was given, then the interfaces in
    // the order Acct, Money, Cents, each path spelled as it was given or found. ./Acct.i3
    // therefore keeps its dot.
    std::string rule;
  } cases[] = {
      {"a chain through -I and -T", kChainArgs, kChainRule},
      {"a search directory with a blank",
       {"-Object", "Acct", "-i", "Acct", "-I", "my units", "-I", "lib", "-DependencyFile", "d"},
       "StableAcct.m3: \\\n  Acct.i3 \\\n  lib/Money.i3 \\\n  my\\ units/Cents.i3\n"
       "\nAcct.i3:\n\nlib/Money.i3:\n\nmy\\ units/Cents.i3:\n"},
      {"an interface listed by its path and a named module",
       {"-Object", "Acct", "-i", "./Acct.i3", "-T", "units.imports", "-I", "lib",
        "-ImplementationModule", "Safe", "-DependencyFile=out/Safe.d"},
       "Safe.m3: \\\n  units.imports \\\n  ./Acct.i3 \\\n  lib/Money.i3 \\\n  my\\ units/Cents.i3\n"
       "\nunits.imports:\n\n./Acct.i3:\n\nlib/Money.i3:\n\nmy\\ units/Cents.i3:\n"},
  };
  for (const Case& c : cases) {
    Dir dir;
    WriteChain(dir);
    // Needed by the last case, which puts its rule into this folder.
    fs::create_directories(dir.path() / "out");
    Outcome run = Durastub(dir, c.args);
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.err;
    // The last argument is either the path by itself or the option and path joined by an equals
    // sign; only the last case has the joined form.
    std::string depfile = c.args.back().starts_with("-DependencyFile=") ? "out/Safe.d" : c.args.back();
    // The exact comparison also shows what must be absent: the built-in Text, which Money imports,
    // and in the second case units.imports, which lies in the directory but is not passed with -T.
    EXPECT_EQ(dir.Read(depfile), c.rule) << c.name;
  }
}

TEST(DependencyFile, AFailedRunWritesNoneAndKeepsTheOldOne) {
  struct Case {
    const char* name;
    const char* acct;
  } cases[] = {
      {"an import missing", "INTERFACE Acct;\nIMPORT Gone;\nEND Acct.\n"},
      {"no pragma", "INTERFACE Acct;\nTYPE T = OBJECT METHODS m(); END;\nEND Acct.\n"},
  };
  for (const Case& c : cases) {
    // Run once without and once with a rule from before, as a failure must neither create the file
    // nor touch it.
    for (bool old : {false, true}) {
      Dir dir;
      dir.Write("Acct.i3", c.acct);
      if (old) dir.Write("A.d", "old rule\n");
      Outcome run = Durastub(dir, {"-Object", "Acct", "-i", "Acct", "-DependencyFile", "A.d"});
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(fs::exists(dir.path() / "A.d"), old) << c.name;
      // The first half relies on Read giving an empty text for a file that does not exist.
      EXPECT_EQ(dir.Read("A.d"), old ? "old rule\n" : "") << c.name;
    }
  }
}

TEST(DependencyFile, NeverReplacesTheModuleOrAnInput) {
  struct Case {
    // The second path reaches Acct.i3 by way of lib, so a comparison of the spellings alone would
    // miss it; the message shows both spellings.
    const char* depfile;
    std::string message;
  } cases[] = {
      {"StableAcct.m3", "durastub error: the dependency file StableAcct.m3 would replace the module\n"},
      {"./lib/../Acct.i3",
       "durastub error: the dependency file ./lib/../Acct.i3 would replace Acct.i3, which the run reads\n"},
      {"units.imports",
       "durastub error: the dependency file units.imports would replace units.imports, which the run "
       "reads\n"},
  };
  for (const Case& c : cases) {
    Dir dir;
    WriteChain(dir);
    // An older module is put there first, so that the test can tell a refused run from one that
    // wrote its output before it noticed the clash.
    dir.Write("StableAcct.m3", "old module\n");
    std::vector<std::string> args = kChainArgs;
    args.back() = c.depfile;
    Outcome run = Durastub(dir, args);
    EXPECT_EQ(run.status, 1) << c.depfile;
    EXPECT_EQ(run.err, c.message) << c.depfile;
    EXPECT_EQ(dir.Read("StableAcct.m3"), "old module\n") << c.depfile;
    // The first 15 characters are exactly INTERFACE Acct; and a dependency rule written over the
    // file would begin with its target instead.
    EXPECT_EQ(dir.Read("Acct.i3").substr(0, 15), "INTERFACE Acct;") << c.depfile;
    EXPECT_EQ(dir.Read("units.imports"), "@my units\nCents.i3\n") << c.depfile;
  }
}

// The rule as make and ninja read it: after the first build nothing is to
// do; a newer file at the end of the chain (in the directory with a blank)
// makes the module out of date.
TEST(DependencyFile, MakeAndNinjaReadTheRule) {
  const std::string tool = DURASTUB_BINARY;
  std::string flags;
  // Leaves out the last two of the ten words, the dependency option and its file. The words are
  // joined without quotes, which works because none of them holds a blank; my units appears only
  // inside the import table.
  for (std::size_t i = 0; i + 2 < kChainArgs.size(); ++i) flags += " " + kChainArgs[i];
  struct Case {
    const char* name;
    const char* buildFile;
    // Neither build file lists an input, so all knowledge of them comes from the dependency file.
    // In the Makefile, -include lets the first build pass while that file does not exist yet. For
    // ninja, $out.d becomes StableAcct.m3.d.
    std::string text;
    // make -q gives its answer in the exit status, but ninja -n exits 0 whether or not there is
    // work, so the test reads ninja's output as well.
    std::vector<std::string> build, check;  // the check exits 0 when nothing is to do
  } cases[] = {
      {"make", "Makefile",
       "StableAcct.m3:\n\t" + tool + flags + " -DependencyFile StableAcct.d\n-include StableAcct.d\n",
       {"make", "-s", "StableAcct.m3"},
       {"make", "-q", "StableAcct.m3"}},
      {"ninja", "build.ninja",
       "rule durastub\n  command = " + tool + flags + " -DependencyFile $out.d\n  depfile = $out.d\n"
       "  deps = gcc\n  restat = 1\nbuild StableAcct.m3: durastub\n",
       {"ninja"},
       {"ninja", "-n", "-d", "explain"}},
  };
  for (const Case& c : cases) {
    Dir dir;
    WriteChain(dir);
    dir.Write(c.buildFile, c.text);
    // Puts the inputs clearly before the module, so that the freshness check does not hang on
    // files written at nearly the same moment.
    for (const char* file : {"Acct.i3", "lib/Money.i3", "my units/Cents.i3", "units.imports"})
      dir.Age(file, 100);
    // The first word is the program and the rest its arguments; plain ninja has none.
    Outcome built = Start(dir.path(), c.build[0], {c.build.begin() + 1, c.build.end()});
    ASSERT_EQ(built.status, 0) << c.name << "\n" << built.out << built.err;
    if (std::string(c.name) == "ninja") {
      // With deps = gcc ninja takes the rule into its own records, so this asks ninja what it
      // understood. The path with the blank must come back whole and without the backslash.
      Outcome deps = Start(dir.path(), "ninja", {"-t", "deps"});
      for (const char* file : {"    units.imports\n", "    lib/Money.i3\n", "    my units/Cents.i3\n"})
        EXPECT_NE(deps.out.find(file), std::string::npos) << file << "in\n" << deps.out;
    }
    Outcome fresh = Start(dir.path(), c.check[0], {c.check.begin() + 1, c.check.end()});
    EXPECT_EQ(fresh.status, 0) << c.name << "\n" << fresh.out << fresh.err;
    if (std::string(c.name) == "ninja") {
      EXPECT_NE(fresh.out.find("no work to do"), std::string::npos) << fresh.out;
    }
    dir.Age("StableAcct.m3", 50);  // older than nothing yet, newer than the inputs
    // The text stays the same and only the time moves. The inputs are now about 100 seconds old,
    // the module 50 and this file new, so it alone can make the module out of date.
    dir.Write("my units/Cents.i3", dir.Read("my units/Cents.i3"));  // now the newest
    Outcome stale = Start(dir.path(), c.check[0], {c.check.begin() + 1, c.check.end()});
    // make reports stale work with status 1; for ninja the explanation must name the file at the
    // end of the chain, which shows that the blank did not split its path.
    if (std::string(c.name) == "make")
      EXPECT_EQ(stale.status, 1) << "make sees no change\n" << stale.out << stale.err;
    else
      EXPECT_NE((stale.out + stale.err).find("older than most recent input my units/Cents.i3"),
                std::string::npos)
          << "ninja sees no change\n" << stale.out << stale.err;
  }
}

// An interface renamed after a build: the rule of the last run still names
// the old file, which make may not stop at. It runs durastub again, which
// reads the interfaces as they are now; the next build has nothing to do.
TEST(DependencyFile, MakeRebuildsAfterAnInterfaceIsRenamed) {
  const std::string tool = DURASTUB_BINARY;
  std::string flags;
  for (std::size_t i = 0; i + 2 < kChainArgs.size(); ++i) flags += " " + kChainArgs[i];
  Dir dir;
  WriteChain(dir);
  // Only the dependency file connects the target to the interfaces, so the second build depends on
  // what the first one wrote there.
  dir.Write("Makefile", "StableAcct.m3:\n\t" + tool + flags +
                            " -DependencyFile StableAcct.d\n-include StableAcct.d\n");
  Outcome built = Start(dir.path(), "make", {"-s", "StableAcct.m3"});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  dir.Age("StableAcct.m3", 100);  // older than the edits below
  // From here on StableAcct.d names a prerequisite that is gone. Its empty rule for lib/Money.i3
  // is what lets make carry on: a missing file with an empty rule counts as just remade, while
  // without any rule make would stop.
  fs::rename(dir.path() / "lib/Money.i3", dir.path() / "lib/Cash.i3");
  dir.Write("lib/Cash.i3", "INTERFACE Cash;\nTYPE T = RECORD cents: INTEGER END;\nEND Cash.\n");
  dir.Write("Acct.i3", "INTERFACE Acct;\nIMPORT Cash;\n<* STABLE UPDATE METHODS deposit *>\n"
                       "TYPE T = OBJECT METHODS deposit(m: Cash.T); END;\nEND Acct.\n");
  Outcome rebuilt = Start(dir.path(), "make", {"-s", "StableAcct.m3"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.out << rebuilt.err;
  // The module must come from the new interface, and the rule must have been written afresh: it
  // gains Cash and loses Money, so the old name does not force a rebuild each time.
  EXPECT_NE(dir.Read("StableAcct.m3").find("Cash.T"), std::string::npos);
  EXPECT_NE(dir.Read("StableAcct.d").find("lib/Cash.i3"), std::string::npos);
  EXPECT_EQ(dir.Read("StableAcct.d").find("Money"), std::string::npos);
  Outcome fresh = Start(dir.path(), "make", {"-q", "StableAcct.m3"});
  EXPECT_EQ(fresh.status, 0) << fresh.out << fresh.err;
}

// -OutputDir puts the module, and only the module, in the folder; the rule
// names it there, so make finds the target it was asked for.
TEST(DependencyFile, TheModuleOfAnOutputDirIsTheRulesTarget) {
  const std::string tool = DURASTUB_BINARY;
  Dir dir;
  dir.Write("Acct.i3", kAcct);
  fs::create_directories(dir.path() / "gen");
  // The target is written with its folder, and the rule has to spell it in the same way, or make
  // would attach the inputs to another target.
  dir.Write("Makefile", "gen/StableAcct.m3:\n\t" + tool +
                            " -Object Acct -i Acct -OutputDir gen -DependencyFile StableAcct.d"
                            " -LogFormat acct.lf\n-include StableAcct.d\n");
  dir.Age("Acct.i3", 100);
  Outcome built = Start(dir.path(), "make", {"-s", "gen/StableAcct.m3"});
  ASSERT_EQ(built.status, 0) << built.out << built.err;
  // Names at the top level only. The rule and the log format lie beside Acct.i3 although
  // -OutputDir is given, and StableAcct.m3 does not appear here.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Acct.i3", "Makefile", "StableAcct.d", "acct.lf", "gen"}));
  EXPECT_EQ(fs::directory_iterator(dir.path() / "gen")->path().filename(), "StableAcct.m3");
  EXPECT_EQ(dir.Read("StableAcct.d"), "gen/StableAcct.m3: \\\n  Acct.i3\n\nAcct.i3:\n");
  EXPECT_EQ(Start(dir.path(), "make", {"-q", "gen/StableAcct.m3"}).status, 0);
}

// ------------------------------------------------------------------ version

TEST(Version, PrintsTheBuildsVersionOnStandardOutput) {
  const std::string line = std::string("durastub ") + DURASTUB_VERSION + "\n";
  // The option counts wherever it stands: after an incomplete command line, and even after an
  // option that durastub does not know.
  const std::vector<std::string> cases[] = {
      {"--version"}, {"-version"}, {"-Object", "Acct", "-version"}, {"-Bogus", "--version"}};
  for (const auto& args : cases) {
    // The directory is empty, so the version has to be printed without reading any interface.
    Dir dir;
    Outcome run = Durastub(dir, args);
    EXPECT_EQ(run.status, 0) << args.back();
    EXPECT_EQ(run.out, line) << args.back();
    EXPECT_EQ(run.err, "") << args.back();
  }
  Dir dir;
  // With both options the help text is printed, to standard error and with status 1, and it
  // includes the version line.
  Outcome help = Durastub(dir, {"-help", "--version"});
  EXPECT_EQ(help.status, 1) << "help wins";
  EXPECT_NE(help.err.find("print the version: " + line), std::string::npos) << help.err;
}

// ------------------------------------------------------------------- colour

TEST(Colour, OnATerminalOnlyAndNeverWithNoColor) {
  // Bold red, bold green and bold magenta, each ended by a reset. The colon after error lies
  // inside the coloured part, whereas the warning colours the word alone.
  const std::string error = "\033[01;31merror:\033[m", caret = "\033[01;32m^\033[m",
                    warning = "\033[01;35mwarning\033[m";
  struct Case {
    const char* name;
    Stderr to;
    // env sets the surroundings of the run, and extra is added to the end of both command lines.
    // The last case has the two disagree: -Color always wins over NO_COLOR.
    std::vector<std::string> env, extra;
    bool colour;
  } cases[] = {
      {"terminal", Stderr::Terminal, {"NO_COLOR", "TERM=xterm"}, {}, true},
      {"pipe", Stderr::Pipe, {"NO_COLOR", "TERM=xterm"}, {}, false},
      {"terminal, NO_COLOR", Stderr::Terminal, {"NO_COLOR=1", "TERM=xterm"}, {}, false},
      {"terminal, NO_COLOR empty", Stderr::Terminal, {"NO_COLOR=", "TERM=xterm"}, {}, true},
      {"terminal, TERM=dumb", Stderr::Terminal, {"NO_COLOR", "TERM=dumb"}, {}, false},
      {"terminal, -Color never", Stderr::Terminal, {"NO_COLOR", "TERM=xterm"}, {"-Color", "never"}, false},
      {"pipe, -Color always", Stderr::Pipe, {"NO_COLOR"}, {"-Color=always"}, true},
      {"pipe, -Color auto", Stderr::Pipe, {"NO_COLOR"}, {"-Color", "auto"}, false},
      {"terminal, NO_COLOR, -Color always", Stderr::Terminal, {"NO_COLOR=1"}, {"-Color", "always"}, true},
  };
  for (const Case& c : cases) {
    Dir dir;
    // One warning from the brand check, then a located error and the failure line.
    dir.Write("Acct.i3",
              "INTERFACE Acct;\nIMPORT Gone;\n<* STABLE UPDATE METHODS m *>\n"
              "TYPE T = BRANDED OBJECT METHODS m(); END;\nEND Acct.\n");
    // Without the missing import this run gets through and succeeds with its warning, so the
    // colour of a warning is tested apart from that of an error.
    dir.Write("Good.i3",
              "INTERFACE Good;\n<* STABLE UPDATE METHODS m *>\n"
              "TYPE T = BRANDED OBJECT METHODS m(); END;\nEND Good.\n");
    std::vector<std::string> bad = {"-Object", "Acct", "-i", "Acct"}, good = {"-Object", "Good", "-i", "Good"};
    bad.insert(bad.end(), c.extra.begin(), c.extra.end());
    good.insert(good.end(), c.extra.begin(), c.extra.end());
    Outcome failed = Durastub(dir, bad, c.env, c.to);
    Outcome warned = Durastub(dir, good, c.env, c.to);
    EXPECT_EQ(failed.status, 1) << c.name;
    EXPECT_EQ(warned.status, 0) << c.name << warned.err;
    // IMPORT and its blank take seven characters, so Gone starts at column 8 and the caret line
    // has seven blanks before the caret.
    const std::string plainError =
        "Acct.i3:2:8: error: interface Gone not found (searched: ., built-in)\nIMPORT Gone;\n"
        "       ^\ndurastub error: errors in object declaration\n";
    // The same text with colour on the word error and on the caret only; the location, the message
    // and the source line stay plain.
    const std::string colouredError =
        "Acct.i3:2:8: " + error + " interface Gone not found (searched: ., built-in)\nIMPORT Gone;\n"
        "       " + caret + "\ndurastub " + error + " errors in object declaration\n";
    EXPECT_EQ(failed.err, c.colour ? colouredError : plainError) << c.name;
    // Position 0 means that the warning opens the output; the wording after these first words is
    // not fixed by this test.
    EXPECT_EQ(warned.err.find(c.colour ? "durastub (" + warning + "): Branded type" : "durastub (warning): Branded type"), 0u)
        << c.name << "\n" << warned.err;
    // The comparison above covers only the start of the warning, so this looks for an escape
    // character in the rest.
    if (!c.colour) {
      EXPECT_EQ(warned.err.find('\033'), std::string::npos) << c.name;
    }
  }
}

TEST(Colour, AnUnknownWhenIsAUsageError) {
  Dir dir;
  Outcome run = Durastub(dir, {"-Object", "Acct", "-i", "Acct", "-Color", "sometimes"});
  EXPECT_EQ(run.status, 1);
  // No Acct.i3 exists here, yet only the option is complained about: its value is checked before
  // any interface is looked for.
  EXPECT_EQ(run.err,
            "stubs: option '-Color' takes auto, always or never, not 'sometimes'\n"
            "durastub error: invalid parameter\n");
}

}  // namespace
