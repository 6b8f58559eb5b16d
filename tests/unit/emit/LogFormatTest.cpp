/*
 * Tests how an object's update methods and their arguments are described for the log: deriving
 * that format from an interface, writing it as text, parsing it back and finding the changes that
 * would stop an old log from replaying. The cases start from Modula-3 source held in strings;
 * FormatOf turns source into a format, and Edited makes variants of the source or of a format's
 * text. The comparison, refusal and guard tests share kRecorded, so a change to that interface
 * shifts the method numbers, line numbers and messages they expect. The guard test then runs the
 * same comparison against files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "../analysis/Fixtures.h"
#include "../analysis/Snippet.h"
#include "generate/GenCode.h"
#include "emit/LogFormat.h"
#include "analysis/Loggable.h"
#include "base/DurastubError.h"
#include "frontend/LargeStack.h"
#include "tests/support/TempDir.h"

namespace {

// The format of I.T as a run derives it: pragmas, conversion, method list.
LogFormat::T FormatOf(const std::string& source) {
  Snippet src({{"I", source}}, "I");
  EXPECT_TRUE(src.Ok()) << src.Errors();
  GenCode::MethodNames names;
  for (const M3::Pragma& p : src.Ctx().FindInterface("I")->pragmas)
    if (p.firstWord == "STABLE") GenCode::ParsePragma(p.rest, names);
  // T may convert to an opaque type, which is not the object whose methods are wanted, so the loop
  // follows super until it meets a type that is not opaque.
  const Type::T* t = src.Convert("I", "T");
  while (auto* o = dyn_cast<Type::Opaque>(t)) t = o->super;
  auto* object = dyn_cast<Type::Object>(t);
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and the empty format returned below keeps a null object away from BuildMethods.
  EXPECT_NE(object, nullptr);
  if (object == nullptr) return {};
  // The list is built once and handed to both calls, so Derive describes the same methods, in the
  // same order, that CheckArguments has looked at.
  ImportList::MethodList methods = GenCode::BuildMethods(object, names);
  Loggable::CheckArguments(methods);
  return LogFormat::Derive(Type::Qid{Fixtures::A("I"), Fixtures::A("T")}, methods);
}

// Replaces the first occurrence of each text, in turn, and each edit works on the result of the
// one before. The swap of two methods depends on this: the first edit deletes the deposit line and
// the second puts it back in front of paint. The text is taken by value, so the shared constants
// stay as they are.
std::string Edited(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Replacing at npos would throw out_of_range; with this test a mistyped edit shows up as a
    // failed expectation naming the text, and the remaining edits still run.
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

const std::string kRecorded = R"(INTERFACE I;
<* STABLE UPDATE METHODS open, deposit, withdraw, paint, move *>
TYPE
  Colour = {Red, Green, Blue};
  Point = RECORD x, y: INTEGER END;
  Base = OBJECT METHODS open(); END;
  T = Base OBJECT
  METHODS
    deposit(amount: INTEGER);
    withdraw(amount: [0 .. 1000]; note: TEXT);
    paint(c: Colour; mix: SET OF Colour);
    move(p: Point; path: ARRAY [0 .. 3] OF INTEGER);
  END;
END I.
)";

// What decides whether an old log replays: the number of each method (named
// by the module's Methods enumeration, so a method is known by its name), and
// how each argument's bytes are read back. Argument names, modes and results
// are not in the log; widened bounds and enumerations grown at their end read
// every old value the same; a set or an array index grown is a different
// number of values in the log.
TEST(LogFormat, EditsAgainstARecordedFormat) {
  // Backward numbering decides which additions are harmless. A reset put in front of open becomes
  // method 5 and moves nothing, while an audit after move takes number 0 and pushes the five
  // others up by one.
  struct Case {
    const char* edit;
    std::vector<std::pair<std::string, std::string>> edits;
    // The lists are compared whole, so order matters: changes come by the old method number, and
    // within a method by argument.
    std::vector<std::string> changes;  // empty: harmless
  } cases[] = {
      {"no change", {}, {}},
      {"a method added at the end",
       {{"withdraw, paint, move", "withdraw, paint, move, audit"},
        {"ARRAY [0 .. 3] OF INTEGER);", "ARRAY [0 .. 3] OF INTEGER);\n    audit();"}},
       {"move was method 0, is now 1", "paint was method 1, is now 2",
        "withdraw was method 2, is now 3", "deposit was method 3, is now 4",
        "open was method 4, is now 5"}},
      {"a method added at the front",
       {{"METHODS open,", "METHODS reset, open,"}, {"METHODS open();", "METHODS reset(); open();"}},
       {}},
      {"a method added at the end of a supertype",
       {{"METHODS open,", "METHODS open, close,"}, {"METHODS open();", "METHODS open(); close();"}},
       {"open was method 4, is now 5"}},
      {"a method declared but not selected",
       {{"    move(", "    balance(): INTEGER;\n    move("}},
       {}},
      {"a method removed",
       {{"METHODS open, ", "METHODS "}, {"METHODS open();", "METHODS"}},
       {"open was method 4, is no longer an update method"}},
      {"two methods swapped",
       {{"    deposit(amount: INTEGER);\n", ""},
        {"    paint(", "    deposit(amount: INTEGER);\n    paint("}},
       {"withdraw was method 2, is now 3", "deposit was method 3, is now 2"}},
      {"a method renamed",
       {{"paint, move", "colour, move"}, {"paint(c", "colour(c"}},
       {"paint was method 1, is no longer an update method; method 1 is now colour"}},
      {"an argument added",
       {{"note: TEXT", "note: TEXT; when: CARDINAL"}},
       {"withdraw: argument when was added"}},
      {"an argument removed", {{"; note: TEXT", ""}}, {"withdraw: argument note was removed"}},
      {"an argument renamed, its mode changed, a result added",
       {{"deposit(amount: INTEGER)", "deposit(VAR sum: INTEGER): BOOLEAN"}},
       {}},
      {"INTEGER to CARDINAL",
       {{"deposit(amount: INTEGER)", "deposit(amount: CARDINAL)"}},
       {"deposit: argument amount was Integer, is now Cardinal"}},
      {"INTEGER to a subrange",
       {{"deposit(amount: INTEGER)", "deposit(amount: [0 .. 5000])"}},
       {"deposit: argument amount was Integer, is now Integer[0..5000]"}},
      {"INTEGER to TEXT",
       {{"deposit(amount: INTEGER)", "deposit(amount: TEXT)"}},
       {"deposit: argument amount was Integer, is now Ref(TEXT)"}},
      {"INTEGER to a packed INTEGER",
       {{"deposit(amount: INTEGER)", "deposit(amount: BITS 32 FOR INTEGER)"}},
       {}},
      {"a subrange widened", {{"[0 .. 1000]", "[-10 .. 5000]"}}, {}},
      {"a subrange to INTEGER", {{"[0 .. 1000]", "INTEGER"}}, {}},
      {"a subrange narrowed",
       {{"[0 .. 1000]", "[0 .. 500]"}},
       {"withdraw: argument amount was Integer[0..1000], is now Integer[0..500]"}},
      {"TEXT to REFANY", {{"note: TEXT", "note: REFANY"}}, {}},
      // An old log's reference is read back as TEXT: another reference type
      // would not hold it.
      {"TEXT to another reference type",
       {{"note: TEXT", "note: REF INTEGER"}},
       {"withdraw: argument note was Ref(TEXT), is now Ref(REF INTEGER)"}},
      {"an enumeration grown at its end: its values read the same, its sets do not",
       {{"{Red, Green, Blue}", "{Red, Green, Blue, Black}"}},
       {"paint: argument mix was Set[Enum{Red,Green,Blue}], is now "
        "Set[Enum{Red,Green,Blue,Black}]"}},
      {"an enumeration grown at its front",
       {{"{Red, Green, Blue}", "{Black, Red, Green, Blue}"}},
       {"paint: argument c was Enum{Red,Green,Blue}, is now Enum{Black,Red,Green,Blue}",
        "paint: argument mix was Set[Enum{Red,Green,Blue}], is now "
        "Set[Enum{Black,Red,Green,Blue}]"}},
      {"a record field added",
       {{"x, y: INTEGER", "x, y, z: INTEGER"}},
       {"move: argument p was Record{x: Integer; y: Integer}, is now Record{x: Integer; y: "
        "Integer; z: Integer}"}},
      {"a record field retyped",
       {{"x, y: INTEGER", "x: CARDINAL; y: INTEGER"}},
       {"move: argument p.x was Integer, is now Cardinal"}},
      {"a record field renamed",
       {{"x, y: INTEGER", "x, w: INTEGER"}},
       {"move: argument p was Record{x: Integer; y: Integer}, is now Record{x: Integer; w: "
        "Integer}"}},
      {"a fixed array resized",
       {{"[0 .. 3] OF", "[0 .. 4] OF"}},
       {"move: argument path was Array[0..3] Of Integer, is now Array[0..4] Of Integer"}},
      {"a fixed array's elements narrowed",
       {{"[0 .. 3] OF INTEGER", "[0 .. 3] OF [0 .. 9]"}},
       {"move: argument path[] was Integer, is now Integer[0..9]"}},
      {"ANY turned into the equivalent list",
       {{"open, deposit, withdraw, paint, move", "ANY"}},
       {}},
  };
  // The recorded side goes through text and back, so the comparison works on what a file can hold
  // and not on details that only a freshly derived format might carry.
  const LogFormat::T recorded = LogFormat::Parse(LogFormat::ToText(FormatOf(kRecorded)), "I.lf");
  for (const Case& c : cases) {
    // The recorded format comes first, and the two sides are not interchangeable: [0 .. 1000]
    // becoming [-10 .. 5000] is no change, but becoming [0 .. 500] is one, because an old log may
    // hold 700.
    EXPECT_EQ(LogFormat::Changes(recorded, FormatOf(Edited(kRecorded, c.edits))), c.changes)
        << c.edit;
  }
}

// Chosen for the awkward cases as well as the plain ones: Node refers to itself, which ends at the
// name in Ref(I.Node); a default value holds a closing parenthesis inside quotes, which must not
// end the Ref; Warm and Letters are subranges of other ordinals; and Byte is packed, which leaves
// only its range 0..255.
const std::string kShapes = R"(INTERFACE I;
IMPORT Rd;
<* STABLE UPDATE METHODS ANY *>
TYPE
  Colour = {Red, Green, Blue};
  Letters = ['a' .. 'z'];
  Warm = [Colour.Red .. Colour.Green];
  Node = REF RECORD next: Node END;
  Point = RECORD x, y: INTEGER; tag: Colour; hue: SET OF Colour END;
  Byte = BITS 8 FOR [0 .. 255];
  T = OBJECT
  METHODS
    ints(i: INTEGER; c: CARDINAL; s: [-5 .. 5]; l: [FIRST(INTEGER) .. 10]);
    enums(b: BOOLEAN; col: Colour; ch: CHAR; letter: Letters; warm: Warm; f: [FALSE .. FALSE]);
    reals(r: REAL; lr: LONGREAL; x: EXTENDED);
    refs(n: Node; any: REFANY; t: TEXT; rd: Rd.T; o: T; b: REF RECORD t: TEXT := "a)b" END);
    arrays(m: ARRAY [0 .. 2], [0 .. 3] OF REAL; row: ARRAY Colour OF Point; c: ARRAY CHAR OF BOOLEAN);
    sets(s: SET OF Colour; digits: SET OF [0 .. 9]; w: SET OF Warm);
    packed(b: Byte);
    opens(READONLY a: ARRAY OF INTEGER; cube: ARRAY OF ARRAY OF ARRAY OF CHAR);
    none();
  END;
END I.
)";

// Every kind of argument, as the marshalling code logs it; the file reads
// back to the same format.
TEST(LogFormat, EveryKindOfArgumentAndItsFile) {
  const LogFormat::T format = FormatOf(kShapes);
  const std::string text = LogFormat::ToText(format);
  // The text is cut at the last "digest", so the rows are compared exactly while the digest's
  // value is left out of the expectation.
  EXPECT_EQ(text.substr(0, text.rfind("digest")), R"(durastub log format 1 of I.T
0 none()
1 opens(a: OpenArray(1) Of Integer; cube: OpenArray(3) Of Char)
2 packed(b: Integer[0..255])
3 sets(s: Set[Enum{Red,Green,Blue}]; digits: Set[0..9]; w: Set[Enum{Red,Green,Blue}[0..1]])
4 arrays(m: Array[0..2] Of Array[0..3] Of Real; row: Array[Enum{Red,Green,Blue}] Of Record{x: Integer; y: Integer; tag: Enum{Red,Green,Blue}; hue: Set[Enum{Red,Green,Blue}]}; c: Array[Char] Of Boolean)
5 refs(n: Ref(I.Node); any: Ref(REFANY); t: Ref(TEXT); rd: Ref(Rd.T); o: Ref(I.T); b: Ref(REF RECORD t: TEXT:= "a)b" END))
6 reals(r: Real; lr: Longreal; x: Extended)
7 enums(b: Boolean; col: Enum{Red,Green,Blue}; ch: Char; letter: CharCode[97..122]; warm: Enum{Red,Green,Blue}[0..1]; f: Enum{FALSE,TRUE}[0..0])
8 ints(i: Integer; c: Cardinal; s: Integer[-5..5]; l: Integer[-2147483648..10])
)");
  const LogFormat::T reread = LogFormat::Parse(text, "I.lf");
  EXPECT_EQ(LogFormat::ToText(reread), text);
  // Asked in both directions because a widening counts as harmless one way round; only two empty
  // answers show that parsing neither widened nor narrowed something.
  EXPECT_EQ(LogFormat::Changes(reread, format), std::vector<std::string>{});
  EXPECT_EQ(LogFormat::Changes(format, reread), std::vector<std::string>{});
}

// A method without arguments has a row of its own; a bar in a type text
// cannot end a cell.
TEST(LogFormat, TheDescriptionIsOneRowPerArgument) {
  // n is declared last and so is method 0, which puts its row before those of m. The second
  // argument of m leaves the number and method cells empty.
  const std::string text = LogFormat::Describe(
      FormatOf("INTERFACE I;\n<* STABLE UPDATE METHODS ANY *>\nTYPE T = OBJECT METHODS "
               "m(b: REF RECORD t: TEXT := \"a|b\" END; c: CHAR); n(); END;\nEND I.\n"));
  EXPECT_EQ(text.substr(text.find("| number")),
            "| number | method | argument | type | encoding |\n"
            "| --- | --- | --- | --- | --- |\n"
            "| 0 | n | | | |\n"
            "| 1 | m | b | REF RECORD t: TEXT:= \"a\\|b\" END | Ref(REF RECORD t: TEXT:= \"a\\|b\" "
            "END) |\n"
            "| | | c | CHAR | Char |\n");
}

// Builds the deeply nested array type below, where 10001 copies pass the limit of 10000; a count
// of zero gives an empty string.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(LogFormat, FilesThatAreNotAFormatAreRefusedWithTheirLine) {
  const std::string good = LogFormat::ToText(FormatOf(kRecorded));
  const std::string body = good.substr(0, good.rfind("digest"));
  // Edits to body get a digest line of 0 appended, and the expected message still concerns the
  // damaged row: a row that cannot be read is reported before the digest is compared. The widened
  // Integer[0..2000] is a readable row, so there only the digest gives it away, and the message
  // has no line number.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "I.lf:1: not a log format line: expected the digest line"},
      {"durastub log format 2 of I.T\n",
       "I.lf:1: not a log format line: expected \"durastub log format 1 of \" and the object"},
      {Edited(good, {{"Integer[0..1000]", "Integer[0..2000]"}}),
       "I.lf: the digest does not match the lines above it"},
      {body, "I.lf:7: not a log format line: expected the digest line"},
      {good + "0 m()\n", "I.lf:8: not a log format line: expected nothing after the digest line"},
      {Edited(body, {{"3 deposit", "7 deposit"}}) + "digest fnv1a-64 0\n",
       "I.lf:5: not a log format line: expected method number 3"},
      {Edited(body, {{"Integer[0..1000]", "Integer[0..]"}}) + "digest fnv1a-64 0\n",
       "I.lf:4: not a log format line: expected a number"},
      {Edited(body, {{"Ref(TEXT)", "Ref(TEXT"}}) + "digest fnv1a-64 0\n",
       "I.lf:4: not a log format line: expected \")\""},
      {Edited(body, {{"Ref(TEXT)", "Ref(BRANDED \"a)"}}) + "digest fnv1a-64 0\n",
       "I.lf:4: not a log format line: expected \")\" closing the reference type"},
      {Edited(body, {{"Enum{Red,Green,Blue}", "Colour"}}) + "digest fnv1a-64 0\n",
       "I.lf:3: not a log format line: expected an encoding, not \"Colour\""},
      {Edited(body, {{"(c: ", "(c "}}) + "digest fnv1a-64 0\n",
       "I.lf:3: not a log format line: expected \":\""},
      {"durastub log format 1 of I.T\n0 m(a: " + Repeated("Array[Char] Of ", 10001) + "Char)\n",
       "I.lf:2: not a log format line: expected an encoding nested less than 10000 deep"},
  };
  for (const Case& c : cases) {
    try {
      // On the stack a run has: the nesting case recurses deeply before it fails.
      M3::RunOnLargeStack([&] { LogFormat::Parse(c.text, "I.lf"); });
      // Reached only when Parse did not throw. The failure is not fatal, so the remaining texts
      // are still tried.
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const DurastubError::E& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
}

std::string Read(const std::filesystem::path& path) { return TestSupport::ReadFile(path); }

// The file is written only when asked for and never on a refusal; an
// unchanged format leaves it alone, a grown one is recorded.
TEST(LogFormat, TheGuardReadsAndWritesItsFile) {
  TestSupport::TempDir dir;
  const std::string file = (dir.path() / "I.lf").string();
  const LogFormat::T recorded = FormatOf(kRecorded);
  // One stream serves each call to Check, so the later comparison with an empty string covers the
  // calls made before it.
  std::ostringstream err;
  // The result tells whether there is something to record: true with no file or with a harmless
  // change, false when the file already says the same. Check does not write; Record does.
  EXPECT_TRUE(LogFormat::Check(recorded, file, false, err)) << "no file yet";
  LogFormat::Record(recorded, file);
  const std::string text = Read(file);
  EXPECT_EQ(text, LogFormat::ToText(recorded));
  EXPECT_FALSE(LogFormat::Check(recorded, file, false, err));
  EXPECT_TRUE(LogFormat::Check(FormatOf(Edited(kRecorded, {{"[0 .. 1000]", "INTEGER"}})), file,
                               false, err));

  // Swapping two declarations gives deposit and withdraw each other's number, so an old log would
  // replay one as the other.
  const LogFormat::T swapped =
      FormatOf(Edited(kRecorded, {{"    deposit(amount: INTEGER);\n", ""},
                                  {"    paint(", "    deposit(amount: INTEGER);\n    paint("}}));
  try {
    // With false as the third argument a harmful change is thrown, one line for each change; with
    // true, further down, the same changes become warnings on the stream and the result is true.
    LogFormat::Check(swapped, file, false, err);
    ADD_FAILURE() << "a swap was accepted";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Lines(), (std::vector<std::string>{
                             "log format of I.T changed: withdraw was method 2, is now 3",
                             "log format of I.T changed: deposit was method 3, is now 2"}));
  }
  // Still the first recording, although a harmless change and a refused one have been checked
  // since.
  EXPECT_EQ(Read(file), text);

  EXPECT_EQ(err.str(), "");
  EXPECT_TRUE(LogFormat::Check(swapped, file, true, err));
  EXPECT_EQ(err.str(),
            "durastub (warning): log format of I.T changed: withdraw was method 2, is now 3\n"
            "durastub (warning): log format of I.T changed: deposit was method 3, is now 2\n");

  // Only the object's name differs here, so the refusal must come from the name and not from a
  // changed method.
  LogFormat::T other = recorded;
  other.object = "J.T";
  const std::string otherFile = (dir.path() / "J.lf").string();
  LogFormat::Record(other, otherFile);
  try {
    LogFormat::Check(recorded, otherFile, false, err);
    ADD_FAILURE() << "another object's file was accepted";
  } catch (const DurastubError::E& e) {
    EXPECT_EQ(e.Message(), otherFile + " records the log format of J.T, not of I.T");
  }
}

}  // namespace
