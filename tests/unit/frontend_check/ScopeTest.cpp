// Names: own declarations in any order, imports with and without aliases,
// FROM imports, qualified names, and the errors for each kind of misuse.
#include "CheckSupport.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// One row of the table test below. The key of files is a file name and its value the whole text of
// that file. Each entry of errors reads file:line:column: message with both numbers counted from
// 1, and the list is empty for a unit that must compile.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> errors;
};

// Holds one type, one constant and one variable, so that the cases can use each in the wrong
// place. It must stay above kCases: objects at namespace scope are initialized in order of
// definition within a file, and the cases copy this string while they are built.
const std::string kB = "INTERFACE B;\nTYPE T = INTEGER;\nCONST N = 3;\nVAR v: T;\nEND B.\n";

class Names : public testing::TestWithParam<Case> {};

// Only A is listed for compiling; B, C, E and P come in when an import asks for them. A case may
// therefore hold a file that is not read, as NotImported does with B.
TEST_P(Names, ReportsWhatIsWrong) {
  const Case& c = GetParam();
  auto compiled = Compile(c.files, {"A"});
  ExpectErrors(*compiled, c.errors);
}

// The columns tell which part of a name is blamed. For 'CONST X = 1 + Foo;' the F stands at column
// 15. In 'TYPE T = B.T;' with B not imported, column 10 is the B, while in 'TYPE T = B.Nope;' with
// B imported, column 12 is the member. WrongKinds also uses E2 a line before it is declared, so
// kinds must be looked up after the declarations are collected.
const Case kCases[] = {
    {"AnyOrderAliasesAndFromImports",
     {{"A.i3",
       "INTERFACE A;\nIMPORT B AS Bee;\nFROM B IMPORT N;\n"
       "CONST M = K + N + Bee.N;\nK = 1;\nTYPE U = Bee.T;\nEND A.\n"},
      {"B.i3", kB}},
     {}},
    {"Undeclared",
     {{"A.i3", "INTERFACE A;\nCONST X = 1 + Foo;\nEND A.\n"}},
     {"A.i3:2:15: undeclared identifier 'Foo'"}},
    {"NotImported",
     {{"A.i3", "INTERFACE A;\nTYPE T = B.T;\nEND A.\n"}, {"B.i3", kB}},
     {"A.i3:2:10: 'B' is not an imported interface"}},
    {"NotDeclaredInInterface",
     {{"A.i3", "INTERFACE A;\nIMPORT B;\nTYPE T = B.Nope;\nCONST C = B.None;\nEND A.\n"},
      {"B.i3", kB}},
     {"A.i3:3:12: 'Nope' is not declared in interface 'B'",
      "A.i3:4:11: 'None' is not declared in interface 'B'"}},
    {"FromImportOfAnUndeclaredName",
     {{"A.i3", "INTERFACE A;\nFROM B IMPORT T, Gone;\nEND A.\n"}, {"B.i3", kB}},
     {"A.i3:2:18: 'Gone' is not declared in interface 'B'"}},
    {"WrongKinds",
     {{"A.i3",
       "INTERFACE A;\nIMPORT B;\nCONST C = 1;\nTYPE T = C;\nCONST D = B.T;\n"
       "CONST E = B.v;\nTYPE U = B;\nPROCEDURE P(x: E2);\nEXCEPTION E2;\nEND A.\n"},
      {"B.i3", kB}},
     {"A.i3:4:10: 'C' is a constant, not a type", "A.i3:5:13: 'T' is a type, not a constant",
      "A.i3:6:13: 'v' is a variable, not a constant", "A.i3:7:10: 'B' is an interface, not a type",
      "A.i3:8:16: 'E2' is an exception, not a type"}},
    {"DeclaredTwice",
     {{"A.i3", "INTERFACE A;\nCONST X = 1;\nTYPE X = INTEGER;\nEND A.\n"}},
     {"A.i3:3:6: 'X' declared twice"}},
    {"ImportsAreNotTransitive",
     {{"A.i3", "INTERFACE A;\nIMPORT C;\nCONST X = B.N;\nEND A.\n"},
      {"C.i3", "INTERFACE C;\nIMPORT B;\nCONST Y = B.N;\nEND C.\n"},
      {"B.i3", kB}},
     {"A.i3:3:11: 'B' is not an imported interface"}},
    {"EnumerationElementsQualified",
     {{"A.i3",
       "INTERFACE A;\nIMPORT E;\nCONST R = E.Color.Red;\nG = Alias.Green;\nB = E.Color.Blu;\n"
       "TYPE Alias = E.Color;\nEND A.\n"},
      {"E.i3", "INTERFACE E;\nTYPE Color = {Red, Green, Blue};\nEND E.\n"}},
     {"A.i3:5:5: 'Blu' is not an element of the enumeration"}},
    {"RaisesNeedsAnException",
     {{"A.i3", "INTERFACE A;\nCONST C = 1;\nPROCEDURE P() RAISES {C, Nope};\nEND A.\n"}},
     {"A.i3:3:23: 'C' is a constant, not an exception"}},
    // A predeclared name declared or imported anew means the new binding.
    {"PredeclaredNameDeclared",
     {{"A.i3", "INTERFACE A;\nCONST TEXT = 1;\nTYPE T = TEXT;\nEND A.\n"}},
     {"A.i3:3:10: 'TEXT' is a constant, not a type"}},
    {"PredeclaredNameImportedFrom",
     {{"A.i3", "INTERFACE A;\nFROM P IMPORT CHAR;\nTYPE T = CHAR;\nEND A.\n"},
      {"P.i3", "INTERFACE P;\nCONST CHAR = 1;\nEND P.\n"}},
     {"A.i3:3:10: 'CHAR' is a constant, not a type"}},
    {"PredeclaredNameAsInterface",
     {{"A.i3", "INTERFACE A;\nIMPORT B AS REAL;\nTYPE T = REAL;\nCONST C = REAL.N;\nEND A.\n"},
      {"B.i3", kB}},
     {"A.i3:3:10: 'REAL' is an interface, not a type"}},
};

// The prefix makes the suite Check/Names, which keeps it apart from the plain TEST(Names, ...)
// cases that follow. The name field becomes part of the test name, so it must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Check, Names, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Names, RedeclarationNotesTheFirstDeclaration) {
  auto c = Compile({{"A.i3", "INTERFACE A;\nCONST X = 1;\nVAR X: INTEGER;\nEND A.\n"}}, {"A"});
  EXPECT_NE(c->messages.find("A.i3:2:7: note: first declared here"), std::string::npos) << c->messages;
}

// A module sees the declarations of its own interface without an import. The constant BOOLEAN
// declared there hides the predeclared type, while INTEGER, which the interface leaves alone, is
// still the type. The listed name carries its extension to pick the module instead of the
// interface.
TEST(Names, ModuleSeesPredeclaredNamesItsInterfaceDeclares) {
  auto c = Compile({{"A.i3", "INTERFACE A;\nCONST BOOLEAN = 2;\nEND A.\n"},
                    {"A.m3", "MODULE A;\nTYPE T = BOOLEAN;\nCONST C = INTEGER;\nBEGIN\nEND A.\n"}},
                   {"A.m3"});
  ExpectErrors(*c, {"A.m3:2:10: 'BOOLEAN' is a constant, not a type",
                    "A.m3:3:11: 'INTEGER' is a type, not a constant"});
}

// A name brought in by FROM can be used inside A but is not one of A's declarations, so Decl finds
// K there and returns null for T. T is found only in B, and its declaration points back to B's
// unit.
TEST(Names, LookUpFindsOnlyOwnDeclarations) {
  auto c = Compile({{"A.i3", "INTERFACE A;\nFROM B IMPORT T;\nCONST K = 1;\nEND A.\n"}, {"B.i3", kB}},
                   {"A"});
  ASSERT_EQ(c->status, 0) << c->messages;
  EXPECT_NE(c->Decl("A", "K"), nullptr);
  EXPECT_EQ(c->Decl("A", "T"), nullptr);
  EXPECT_EQ(c->Decl("B", "T")->unit, c->Unit("B"));
}

}  // namespace
