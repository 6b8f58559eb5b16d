// Finding and reading units: the search path and its order, the import
// table, built-in interfaces, generic instances, cycles and the errors of
// units that are missing, unreadable or misnamed.
#include <filesystem>

#include "CheckSupport.h"
#include "frontend/ConstEval.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;
using CheckSupport::Options;

// The list of units to compile is kept apart from files, because many cases need files that must
// be found through an import or as a generic, and some list a unit that has no file at all.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> listed;
  std::vector<std::string> errors;
};

class Reading : public testing::TestWithParam<Case> {};

TEST_P(Reading, ReportsWhatIsWrong) {
  auto c = Compile(GetParam().files, GetParam().listed);
  ExpectErrors(*c, GetParam().errors);
}

// An entry that begins with a colon is an error without a position, as when a listed unit can't be
// found. A cycle is reported at the import that closes it: A imports B, B imports C, and the error
// stands at 'IMPORT A' in C with the whole path in its text. The file name 'A.i3/keep' exists to
// make A.i3 a directory. Inside a generic, the position points into the .ig file while the message
// names the actual interface A and not the formal E.
const Case kCases[] = {
    {"MissingListedInterface", {}, {"Acct"}, {": interface Acct not found (searched: $DIR, ., built-in)"}},
    {"MissingImport",
     {{"A.i3", "INTERFACE A;\nIMPORT Gone;\nEND A.\n"}},
     {"A"},
     {"A.i3:2:8: interface Gone not found (searched: $DIR, ., built-in)"}},
    {"NameDiffersFromFile",
     {{"A.i3", "INTERFACE B;\nEND B.\n"}},
     {"A"},
     {"A.i3:1:11: unit name 'B' does not match its file name 'A.i3'"}},
    {"ImportsItself", {{"A.i3", "INTERFACE A;\nIMPORT A;\nEND A.\n"}}, {"A"}, {"A.i3:2:8: import cycle: 'A' -> 'A'"}},
    {"IndirectCycle",
     {{"A.i3", "INTERFACE A;\nIMPORT B;\nEND A.\n"},
      {"B.i3", "INTERFACE B;\nFROM C IMPORT x;\nEND B.\n"},
      {"C.i3", "INTERFACE C;\nIMPORT A;\nCONST x = 1;\nEND C.\n"}},
     {"A"},
     {"C.i3:2:8: import cycle: 'A' -> 'B' -> 'C' -> 'A'"}},
    {"DirectoryInsteadOfFile", {{"A.i3/keep", ""}}, {"A"}, {": cannot read 'A.i3': it is a directory"}},
    {"GenericListedAsInterface",
     {{"G.i3", "GENERIC INTERFACE G(E);\nEND G.\n"}},
     {"G"},
     {"G.i3:1:19: 'G.i3' holds a generic interface"}},
    {"GenericArity",
     {{"I.i3", "INTERFACE I = G(A) END I.\n"},
      {"G.ig", "GENERIC INTERFACE G(X, Y);\nEND G.\n"},
      {"A.i3", "INTERFACE A;\nEND A.\n"}},
     {"I"},
     {"I.i3:1:15: generic interface 'G' takes 2 interfaces, found 1"}},
    {"MissingGeneric",
     {{"I.i3", "INTERFACE I = G(A) END I.\n"}, {"A.i3", "INTERFACE A;\nEND A.\n"}},
     {"I"},
     {"I.i3:1:15: generic interface G not found (searched: $DIR, .)"}},
    {"ErrorsInAGenericPointIntoIt",
     {{"I.i3", "INTERFACE I = G(A) END I.\n"},
      {"G.ig", "GENERIC INTERFACE G(E);\nTYPE T = E.Missing;\nEND G.\n"},
      {"A.i3", "INTERFACE A;\nEND A.\n"}},
     {"I"},
     {"G.ig:2:12: 'Missing' is not declared in interface 'A'"}},
};

INSTANTIATE_TEST_SUITE_P(Check, Reading, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Two instances of one generic, each with its own actuals: each has its own
// declarations, which belong to it, and the formal names its actual.
TEST(Generics, EachInstanceBindsItsOwnActuals) {
  // Key and Val are swapped between the two instances, so a binding kept from the first one would
  // show up in the second. The generic also imports Word itself, which must work beside the
  // formals.
  auto c = Compile({{"Tbl.ig",
                     "GENERIC INTERFACE Tbl(Key, Val);\nIMPORT Word;\n"
                     "TYPE T = RECORD k: Key.T; v: Val.T; w: Word.T END;\nCONST Brand = Key.Brand & \"Tbl\";\n"
                     "END Tbl.\n"},
                    {"IntText.i3", "INTERFACE IntText = Tbl(Int, Txt) END IntText.\n"},
                    {"TextInt.i3", "INTERFACE TextInt = Tbl(Txt, Int) END TextInt.\n"},
                    {"Int.i3", "INTERFACE Int;\nTYPE T = INTEGER;\nCONST Brand = \"Int\";\nEND Int.\n"},
                    {"Txt.i3", "INTERFACE Txt;\nTYPE T = TEXT;\nCONST Brand = \"Txt\";\nEND Txt.\n"}},
                   {"IntText", "TextInt"});
  ASSERT_EQ(c->status, 0) << c->messages;
  auto* a = dyn_cast<M3::RecordType>(c->Type("IntText", "T"));
  auto* b = dyn_cast<M3::RecordType>(c->Type("TextInt", "T"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Each instance gets its own copy of the record node. Since types are compared by node, sharing
  // one would make the two types T equal and leave the fields of one instance with the types of
  // the other.
  EXPECT_NE(a, b);
  // The unit recorded in a node is the instance and not the generic whose text it was read from.
  EXPECT_EQ(a->unit, c->Unit("IntText"));
  EXPECT_EQ(c->Decl("TextInt", "T")->unit, c->Unit("TextInt"));
  EXPECT_EQ(c->Unit("IntText")->unitKind, M3::UnitKind::Instance);
  EXPECT_EQ(a->fields[0].derived, M3::StandardType(M3::Predef::Integer));
  EXPECT_EQ(a->fields[1].derived, M3::StandardType(M3::Predef::Text));
  EXPECT_EQ(b->fields[0].derived, M3::StandardType(M3::Predef::Text));
  // 'Key.Brand & "Tbl"' takes Brand from the actual for Key: "Int" gives IntTbl here, and "Txt"
  // gives TxtTbl for the other instance.
  EXPECT_EQ(M3::ConstEval::Text(c->Const("IntText", "Brand")), "IntTbl");
  EXPECT_EQ(M3::ConstEval::Text(c->Const("TextInt", "Brand")), "TxtTbl");
}

// The instance and its generic are both called Word and differ only by the extensions .i3 and .ig,
// so this must not count as a cycle. Files given by the test also win over the built-in Word. User
// gets R.Size DIV 2 = 8 DIV 2 = 4.
TEST(Generics, AnInstanceMayHaveItsGenericsName) {
  auto c = Compile({{"Word.i3", "INTERFACE Word = Word(Rep) END Word.\n"},
                    {"Word.ig", "GENERIC INTERFACE Word(R);\nTYPE T = R.T;\nCONST Half = R.Size DIV 2;\nEND Word.\n"},
                    {"Rep.i3", "INTERFACE Rep;\nTYPE T = [0 .. 255];\nCONST Size = 8;\nEND Rep.\n"},
                    {"User.i3", "INTERFACE User;\nIMPORT Word;\nCONST H = Word.Half;\nEND User.\n"}},
                   {"User"});
  ASSERT_EQ(c->status, 0) << c->messages;
  EXPECT_EQ(c->Const("User", "H")->ord, 4);
  EXPECT_TRUE(isa<M3::SubrangeType>(c->Type("Word", "T")));
}

// Word and Text come built in unless the search path has a file for them.
TEST(SearchPath, BuiltinsAndFilesThatOverrideThem) {
  // Only A.i3 is written, so the four imported interfaces must come from the built-in ones. The
  // built-in Word.Size is 32; the second compile supplies a file that says 64, so the value tells
  // which of the two was read.
  auto builtin = Compile({{"A.i3", "INTERFACE A;\nIMPORT Word, Text, Rd, Thread;\nCONST S = Word.Size;\n"
                                   "TYPE R = Rd.T OBJECT END;\nT = Text.T;\nEND A.\n"}},
                         {"A"});
  ASSERT_EQ(builtin->status, 0) << builtin->messages;
  EXPECT_EQ(builtin->Const("A", "S")->ord, 32);
  EXPECT_EQ(builtin->Type("A", "T"), M3::StandardType(M3::Predef::Text));
  auto own = Compile({{"A.i3", "INTERFACE A;\nIMPORT Word;\nCONST S = Word.Size;\nEND A.\n"},
                      {"Word.i3", "INTERFACE Word;\nCONST Size = 64;\nEND Word.\n"}},
                     {"A"});
  ASSERT_EQ(own->status, 0) << own->messages;
  EXPECT_EQ(own->Const("A", "S")->ord, 64);
}

// Both directories hold a B whose constant tells where it came from. The same files with the two
// directories swapped must give 1 and then 2, so the first directory that has the file wins.
TEST(SearchPath, DirectoriesAreSearchedInOrder) {
  std::map<std::string, std::string> files = {
      {"A.i3", "INTERFACE A;\nIMPORT B;\nCONST X = B.Which;\nEND A.\n"},
      {"one/B.i3", "INTERFACE B;\nCONST Which = 1;\nEND B.\n"},
      {"two/B.i3", "INTERFACE B;\nCONST Which = 2;\nEND B.\n"},
  };
  auto first = Compile(files, {"A"}, Options{{".", "one", "two"}, ""});
  ASSERT_EQ(first->status, 0) << first->messages;
  EXPECT_EQ(first->Const("A", "X")->ord, 1);
  auto second = Compile(files, {"A"}, Options{{".", "two", "one"}, ""});
  EXPECT_EQ(second->Const("A", "X")->ord, 2);
  files["A.i3"] = "INTERFACE A;\nIMPORT B, Gone;\nEND A.\n";
  auto missing = Compile(files, {"A"}, Options{{".", "two", "one"}, ""});
  // The list in the message repeats the search order: first the given directories as written, then
  // '.', then the built-in interfaces. A itself was found through '.', which is why its path
  // begins with './'.
  ExpectErrors(*missing, {"./A.i3:2:11: interface Gone not found (searched: ., two, one, ., built-in)"});
}

TEST(SearchPath, TheImportTableWinsForTheUnitsItLists) {
  std::map<std::string, std::string> files = {
      {"A.i3", "INTERFACE A;\nIMPORT B, I;\nCONST X = B.Which + I.N;\nEND A.\n"},
      {"B.i3", "INTERFACE B;\nCONST Which = 1;\nEND B.\n"},
      {"lib/B.i3", "INTERFACE B;\nCONST Which = 2;\nEND B.\n"},
      {"gen/G.ig", "GENERIC INTERFACE G(E);\nCONST N = 10;\nEND G.\n"},
      {"I.i3", "INTERFACE I = G(B) END I.\n"},
  };
  // A line with '@' sets the directory for the file names after it. The empty line and the blanks
  // around the second directory are there to show that they are accepted.
  auto c = Compile(files, {"A"}, Options{{}, "@$DIR/lib\nB.i3\n\n@ $DIR/gen \nG.ig\n"});
  ASSERT_EQ(c->status, 0) << c->messages;
  // The table's B gives 2 and the generic gives 10, so X is 12. With the B that lies beside A it
  // would be 11.
  EXPECT_EQ(c->Const("A", "X")->ord, 12);
  // What the run read, for a build's dependency list: the table first, no built-ins.
  std::vector<std::string> read;
  // Paths are made relative to the test's folder, whose place differs from run to run. The order
  // is part of the check: files appear as they are reached, so G.ig follows I.i3, which needs it.
  for (const std::string& f : c->ctx->files) read.push_back(std::filesystem::relative(f, c->dir.path()));
  EXPECT_EQ(read, (std::vector<std::string>{"imports.tbl", "A.i3", "lib/B.i3", "I.i3", "gen/G.ig"}));
  // The name comes before any directory line, which is an error in the table, yet the compile goes
  // on. As this table no longer lists G.ig and gen is not a search directory, the generic is not
  // found either.
  auto bad = Compile(files, {"A"}, Options{{}, "B.i3\n"});
  ExpectErrors(*bad, {": import table 'imports.tbl', line 1: 'B.i3' comes before any '@' directory line",
                      "I.i3:1:15: generic interface G not found (searched: import table imports.tbl, $DIR, .)"});
}

// Compile is called with nothing listed, only to write the files. The unit is then compiled
// through the front end directly, because here the listed interface is a path and not a plain
// name.
TEST(SearchPath, InterfacesListedByPath) {
  auto c = Compile({{"sub/A.i3", "INTERFACE A;\nIMPORT B;\nCONST X = B.Y;\nEND A.\n"},
                    {"B.i3", "INTERFACE B;\nCONST Y = 5;\nEND B.\n"}},
                   {});
  std::string path = (c->dir.path() / "sub" / "A.i3").string();
  M3::CompileOptions options;
  options.interfaces = {path};
  // B lies one level above sub, so this directory is what makes the import in A work.
  options.includeDirs = {c->dir.path().string()};
  std::ostringstream errors;
  options.errors = &errors;
  M3::Context ctx;
  ASSERT_EQ(M3::Compile(ctx, options), 0) << errors.str();
  EXPECT_NE(ctx.FindInterface("A"), nullptr);
  // The unit is registered under its path as well as its name, and both must lead to the same
  // object; two objects would mean two sets of declarations for one interface.
  EXPECT_EQ(ctx.FindInterface(path), ctx.FindInterface("A"));
  EXPECT_NE(ctx.FindInterface("B"), nullptr);
}

// Each constant uses a different undeclared name, because repeated uses of one name are reported
// once and would never reach the limit. Of the 50 errors, 10 are printed.
TEST(Compile, StopsAfterTooManyErrors) {
  std::string text = "INTERFACE A;\n";
  for (int i = 0; i < 50; ++i)
    text += "CONST C" + std::to_string(i) + " = Nope" + std::to_string(i) + ";\n";
  auto c = Compile({{"A.i3", text + "END A.\n"}}, {"A"});
  EXPECT_LT(c->status, 0);
  EXPECT_EQ(CheckSupport::ErrorLines(c->messages).size(), 10u);
}

// A declaration that does not parse leaves its name undeclared; its uses are
// one mistake, reported once.
TEST(Compile, ReportsAnUndeclaredNameOnce) {
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE Colour = {{Red};\n  R = RECORD c: Colour END;\n"
                     "  S = SET OF Colour;\nCONST K = FIRST(Colour);\nEND A.\n"}},
                   {"A"});
  EXPECT_LT(c->status, 0);
  std::vector<std::string> lines = CheckSupport::ErrorLines(c->messages);
  ASSERT_EQ(lines.size(), 2u) << c->messages;
  EXPECT_NE(lines[1].find("A.i3:3:17"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("undeclared identifier 'Colour'"), std::string::npos) << lines[1];
}

}  // namespace
