// m3check's command line: exit statuses, the search options, files that are
// missing or not units, interfaces and modules together.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

namespace {

// The unit's name has to agree with its file name: the DashDash case stores this same text as
// "-Good.i3" and expects a complaint about the mismatch. Good.m3 in the table implements P, so a
// changed signature here must be changed there too.
const char* const kGood = "INTERFACE Good;\nPROCEDURE P(x: INTEGER): INTEGER;\nEND Good.\n";
// T is what importers and generic instances reach for. UseLib names Lib.T, and in the instance
// G(Lib) the formal E stands for Lib, so E.T becomes the subrange 0 to 9.
const char* const kLib = "INTERFACE Lib;\nTYPE T = [0 .. 9];\nEND Lib.\n";
// E is a formal import that gets its meaning only in an instance. In I = G(Lib), T is Lib.T, and
// Get therefore returns a value from 0 to 9.
const char* const kBoxInterface = "GENERIC INTERFACE G(E);\nTYPE T = E.T;\nPROCEDURE Get(): T;\nEND G.\n";
// T is not declared in the module itself; it comes from the generic interface of the same name.
// That is why a case that instantiates this text must also write G.ig, while a case that only
// reads G.mg for its syntax can do without.
const char* const kBoxModule =
    "GENERIC MODULE G(E);\nPROCEDURE Get(): T = VAR x: T; BEGIN RETURN x END Get;\nBEGIN\nEND G.\n";
// The line breaks and spacing count, since a case expects a message at 3:33. On the third line
// "StableLog" takes columns 23 to 31 and the dot 32, which puts "Error" at 33.
const char* const kUsesLog =
    "INTERFACE UsesLog;\nIMPORT StableLog, StableError;\nPROCEDURE P() RAISES {StableLog.Error, StableError.E};\nEND UsesLog.\n";
const char* const kUseLib = "INTERFACE UseLib;\nIMPORT Lib, Wr;\nVAR t: Lib.T; w: Wr.T;\nEND UseLib.\n";

// One run of the program: what is on disk, what is passed, and what must come back. The table
// fills the fields by position, so a new field belongs at the end with a default, as out has, or
// every row must change.
struct CliCase {
  const char* what;
  // The keys are paths relative to the temporary directory and may name a subdirectory, as
  // "lib/Lib.i3" does. An empty map is used where the run must fail or finish without reading a
  // file.
  std::map<std::string, std::string> files;  // written into the working directory
  std::vector<std::string> args;
  // In the table 0 means that the units passed or that help or the version was asked for, 1 that
  // something could not be read or was found wrong, and 2 that the command line itself was
  // refused.
  int status;
  std::string err;  // a part of the standard error; "" when it must be empty
  std::string out = "";
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CliCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.what; }

class CommandLine : public testing::TestWithParam<CliCase> {};

// Each case gets a fresh directory, so files of one run cannot satisfy an import in another. All
// files are written before the program starts, as it may look for any of them through an import.
TEST_P(CommandLine, Run) {
  const CliCase& c = GetParam();
  TestSupport::TempDir dir;
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  // The temporary directory is the working directory of the run. That is what lets the arguments,
  // the -I directories and the expected messages use short relative names.
  TestSupport::RunResult r = TestSupport::RunProgram(M3CHECK_BINARY, c.args, dir.path());
  EXPECT_EQ(r.status, c.status) << r.err;
  // The empty string needs its own branch: find("") succeeds at position 0 of any text, so the
  // search below would accept every output. With a non-empty part, further messages pass
  // unnoticed; "G.ig:2:" for example fixes the line but not the column.
  if (c.err.empty())
    EXPECT_EQ(r.err, "");
  else
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  // Same rule as for the standard error, so every case that leaves out unset also demands that
  // nothing is written to the standard output.
  if (c.out.empty())
    EXPECT_EQ(r.out, "");
  else
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
}

// Each name becomes part of a test name, so it must be unique and made of letters, digits or
// underscores. Some rows fix an order of checks by leaving files out: "a" and "b" do not exist,
// yet a repeated -T ends in 2, not in the 1 of an unreadable table, and notes.txt is refused by
// its name before anyone misses it. StableRuntimeAfterI shows that a -I directory wins over the
// runtime's interfaces, since its empty StableLog is the one found.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        CliCase{"InterfaceChecks", {{"Good.i3", kGood}}, {"Good.i3"}, 0, ""},
        CliCase{"ErrorIsLocated",
                {{"Bad.i3", "INTERFACE Bad;\nVAR v: Missing;\nEND Bad.\n"}},
                {"Bad.i3"}, 1, "Bad.i3:2:8: error: undeclared identifier 'Missing'"},
        // Only the broken one of several files has a message.
        CliCase{"OneOfSeveralBroken",
                {{"Good.i3", kGood}, {"Bad.i3", "INTERFACE Bad;\nEND Bad\n"}},
                {"Good.i3", "Bad.i3"}, 1, "Bad.i3:3:1: error: expected '.', found end of file"},
        CliCase{"SearchDirectory",
                {{"lib/Lib.i3", kLib}, {"UseLib.i3", kUseLib}},
                {"-I", "lib", "UseLib.i3"}, 0, ""},
        CliCase{"ImportNotInTheSearchPath",
                {{"lib/Lib.i3", kLib}, {"UseLib.i3", kUseLib}},
                {"UseLib.i3"}, 1, "UseLib.i3:2:8: error: interface Lib not found"},
        CliCase{"ImportTable",
                {{"units/Lib.i3", kLib}, {"UseLib.i3", kUseLib}, {"t.imports", "@units\nLib.i3\n"}},
                {"-T", "t.imports", "UseLib.i3"}, 0, ""},
        CliCase{"ImportTableMissing", {{"Good.i3", kGood}}, {"-T", "none", "Good.i3"}, 1,
                "cannot read import table 'none'"},
        CliCase{"MissingFile", {}, {"Nope.i3"}, 1, "cannot read 'Nope.i3'"},
        // A generic interface alone is read for its syntax; instances check the rest.
        CliCase{"GenericInterface",
                {{"G.ig", "GENERIC INTERFACE G(E);\nTYPE T = E.T;\nEND G.\n"}},
                {"G.ig"}, 0, ""},
        CliCase{"GenericInterfaceSyntaxError",
                {{"G.ig", "GENERIC INTERFACE G(E);\nTYPE T = ;\nEND G.\n"}}, {"G.ig"}, 1,
                "G.ig:2:"},
        CliCase{"GenericFileHoldsAnInterface", {{"Good.ig", kGood}}, {"Good.ig"}, 1,
                "'Good.ig' must hold a generic interface"},
        CliCase{"InstanceOfAGenericInTheSearchPath",
                {{"lib/G.ig", "GENERIC INTERFACE G(E);\nTYPE T = E.T;\nEND G.\n"},
                 {"lib/Lib.i3", kLib},
                 {"I.i3", "INTERFACE I = G(Lib) END I.\n"}},
                {"-I", "lib", "I.i3"}, 0, ""},
        CliCase{"InterfacesAndModules",
                {{"Good.i3", kGood},
                 {"Good.m3",
                  "MODULE Good;\nPROCEDURE P(x: INTEGER): INTEGER =\n  BEGIN\n    RETURN x + 1\n"
                  "  END P;\nBEGIN\nEND Good.\n"}},
                {"Good.i3", "Good.m3"}, 0, ""},
        CliCase{"ModuleErrorIsLocated",
                {{"Good.i3", kGood},
                 {"Good.m3",
                  "MODULE Good;\nPROCEDURE P(x: INTEGER): INTEGER =\n  BEGIN\n    RETURN y\n"
                  "  END P;\nBEGIN\nEND Good.\n"}},
                {"Good.m3"}, 1, "Good.m3:4:12: error: undeclared identifier 'y'"},
        // A generic module alone is read for its syntax too; its instance checks it.
        CliCase{"GenericModule", {{"G.mg", kBoxModule}}, {"G.mg"}, 0, ""},
        CliCase{"GenericModuleSyntaxError",
                {{"G.mg", "GENERIC MODULE G(E);\nBEGIN\nEND\n"}}, {"G.mg"}, 1, "G.mg:4:1:"},
        CliCase{"GenericFileHoldsAModule", {{"G.mg", "MODULE G;\nBEGIN\nEND G.\n"}}, {"G.mg"}, 1,
                "'G.mg' must hold a generic module"},
        CliCase{"InstanceOfAGenericModule",
                {{"G.ig", kBoxInterface}, {"G.mg", kBoxModule}, {"Lib.i3", kLib},
                 {"I.i3", "INTERFACE I = G(Lib) END I.\n"},
                 {"I.m3", "MODULE I = G(Lib) END I.\n"}},
                {"I.i3", "I.m3"}, 0, ""},
        CliCase{"InstanceFindsTheGenericModulesErrors",
                {{"G.ig", kBoxInterface},
                 {"G.mg", "GENERIC MODULE G(E);\nPROCEDURE Get(): T = BEGIN RETURN y END Get;\n"
                          "BEGIN\nEND G.\n"},
                 {"Lib.i3", kLib},
                 {"I.i3", "INTERFACE I = G(Lib) END I.\n"},
                 {"I.m3", "MODULE I = G(Lib) END I.\n"}},
                {"I.m3"}, 1, "G.mg:2:35: error: undeclared identifier 'y'"},
        CliCase{"Help", {}, {"-h"}, 0, "", "usage: m3check [-I DIR]... [-T FILE] [-StableRuntime]"},
        CliCase{"Version", {}, {"-I", "x", "--version"}, 0, "", "m3check " DURASTUB_VERSION "\n"},
        // The runtime's interfaces are found without -I only when asked for.
        CliCase{"StableRuntime", {{"UsesLog.i3", kUsesLog}}, {"-StableRuntime", "UsesLog.i3"}, 0, ""},
        CliCase{"StableRuntimeAfterI",
                {{"lib/StableLog.i3", "INTERFACE StableLog;\nEND StableLog.\n"}, {"UsesLog.i3", kUsesLog}},
                {"-I", "lib", "--StableRuntime", "UsesLog.i3"}, 1,
                "UsesLog.i3:3:33: error: 'Error' is not declared in interface 'StableLog'"},
        CliCase{"NoStableRuntime", {{"UsesLog.i3", kUsesLog}}, {"UsesLog.i3"}, 1,
                "interface StableLog not found"},
        CliCase{"ColourAlways",
                {{"Bad.i3", "INTERFACE Bad;\nVAR v: Missing;\nEND Bad.\n"}},
                {"-Color", "always", "Bad.i3"}, 1,
                "Bad.i3:2:8: \033[01;31merror:\033[m undeclared identifier 'Missing'"},
        CliCase{"ColourNever",
                {{"Bad.i3", "INTERFACE Bad;\nVAR v: Missing;\nEND Bad.\n"}},
                {"--Color=never", "Bad.i3"}, 1, "Bad.i3:2:8: error: undeclared identifier 'Missing'\n"},
        CliCase{"ColourUnknown", {{"Good.i3", kGood}}, {"-Color=sometimes", "Good.i3"}, 2,
                "m3check: option -Color takes auto, always or never, not 'sometimes'"},
        CliCase{"ColourWithoutValue", {}, {"-Color"}, 2, "m3check: option -Color needs a value"},
        // A literal past 2^31 is an INTEGER of the 64-bit target only.
        CliCase{"WordSize64", {{"Wide.i3", "INTERFACE Wide;\nCONST N = 4294967296;\nEND Wide.\n"}},
                {"-WordSize", "64", "Wide.i3"}, 0, ""},
        CliCase{"WordSize32", {{"Wide.i3", "INTERFACE Wide;\nCONST N = 4294967296;\nEND Wide.\n"}},
                {"--WordSize=32", "Wide.i3"}, 1, "Wide.i3:2:11: error: integer literal too large"},
        CliCase{"WordSizeUnknown", {{"Good.i3", kGood}}, {"-WordSize=16", "Good.i3"}, 2,
                "m3check: option -WordSize takes 32 or 64, not '16'"},
        CliCase{"WordSizeWithoutValue", {}, {"-WordSize"}, 2, "m3check: option -WordSize needs a value"},
        CliCase{"NoFile", {}, {}, 2, "m3check: no file to check"},
        CliCase{"UnknownOption", {{"Good.i3", kGood}}, {"-x", "Good.i3"}, 2,
                "m3check: unknown option '-x'"},
        CliCase{"OptionWithoutValue", {}, {"-I"}, 2, "m3check: option -I needs a value"},
        CliCase{"ImportTableTwice", {{"Good.i3", kGood}}, {"-T", "a", "-T", "b", "Good.i3"}, 2,
                "m3check: option -T given twice"},
        CliCase{"NotAUnitFile", {}, {"notes.txt"}, 2, "'notes.txt' is not a unit file"},
        // After "--" a name that starts with a dash is a file.
        CliCase{"DashDash", {{"-Good.i3", kGood}}, {"--", "-Good.i3"}, 1,
                "does not match its file name"}),
    [](const testing::TestParamInfo<CliCase>& info) { return std::string(info.param.what); });

}  // namespace
