// Types: resolution through aliases, derived types of fields, subrange
// bases, the structural checks and which recursive declarations are legal.
#include "CheckSupport.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// Compiles interfaces held in strings and checks what the checker makes of their type
// declarations. Tests of legal input require a zero status, then look declarations up by unit and
// name and compare the resulting nodes by address. Illegal input mostly goes through a table of
// cases, each pairing declarations with the errors expected. The closing tests generate long
// member lists and long chains of declarations. Standard type nodes outlive a single compile, so
// one test makes sure that checking leaves no trace on them.
TEST(Types, AliasesResolveToTheConstructorAndStandardTypesAreShared) {
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE V = U;\nU = T;\nT = RECORD x: INTEGER END;\n"
                     "I = INTEGER;\nR = ROOT;\nP = REF V;\nX = TEXT;\nEND A.\n"}},
                   {"A"});
  ASSERT_EQ(c->status, 0) << c->messages;
  M3::TypeNode* record = c->Type("A", "T");
  ASSERT_TRUE(isa<M3::RecordType>(record));
  // V reaches the record through U, and both names are used before T is declared. Equal addresses
  // show that an alias adds no node of its own to the result.
  EXPECT_EQ(c->Type("A", "V"), record);
  EXPECT_EQ(c->Type("A", "U"), record);
  EXPECT_EQ(c->Type("A", "I"), M3::StandardType(M3::Predef::Integer));
  EXPECT_EQ(c->Type("A", "R"), M3::StandardType(M3::Predef::Root));
  auto* ref = dyn_cast<M3::RefType>(c->Type("A", "P"));
  ASSERT_NE(ref, nullptr);
  // The target was written as the name V, so it goes through ResolveType before it is compared
  // with the record.
  EXPECT_EQ(M3::ResolveType(ref->target), record);
  // The standard nodes are constants: every compile resolves to the same one.
  M3::TypeNode* text = c->Type("A", "X");
  EXPECT_EQ(text, M3::StandardType(M3::Predef::Text));
  auto other = Compile({{"B.i3", "INTERFACE B;\nTYPE Y = TEXT;\nEND B.\n"}}, {"B"});
  ASSERT_EQ(other->status, 0) << other->messages;
  EXPECT_EQ(other->Type("B", "Y"), text);
  // The first compile is still alive here, so two different contexts exist at once and the shared
  // TEXT node can't come from a shared context.
  EXPECT_NE(other->ctx.get(), c->ctx.get());
}

// The standard nodes are shared by every compile in the process, so a check
// must leave them as the program made them: unmarked, of no unit, unnamed.
TEST(Types, ACompileLeavesTheStandardNodesAsTheyWere) {
  // Aliases alone would exercise little, so the source also has field defaults, constant
  // arithmetic and FIRST, which use the standard types as types of expressions.
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE I = INTEGER; C = CARDINAL; B = BOOLEAN; H = CHAR;\n"
                     "F = REAL; L = LONGREAL; E = EXTENDED; Y = REFANY; D = ADDRESS; R = ROOT;\n"
                     "U = UNTRACED ROOT; N = NULL; X = TEXT; M = MUTEX; W = LONGINT;\n"
                     "Z = WIDECHAR; O = OBJECT a: INTEGER := 1 + 2; t: TEXT := \"x\" END;\n"
                     "CONST K = FIRST(INTEGER); Q = 1.0 + 2.0; T = TRUE;\nEND A.\n"}},
                   {"A"});
  ASSERT_EQ(c->status, 0) << c->messages;
  // The loop relies on the Predef values running from 0 to Widechar without a gap. A value added
  // after Widechar would not be visited.
  for (int p = 0; p <= static_cast<int>(M3::Predef::Widechar); ++p) {
    const M3::TypeNode* t = M3::StandardType(static_cast<M3::Predef>(p));
    SCOPED_TRACE(p);
    EXPECT_EQ(t->mark, 0);
    EXPECT_EQ(t->unit, nullptr);
    // An alias such as I = INTEGER must not leave its symbol on the shared node, where a later
    // compile would find it.
    EXPECT_EQ(t->props.Find<M3::Symbol>(), nullptr);
  }
}

TEST(Types, DerivedTypesSubrangeBasesAndRaises) {
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE Color = {Red, Green, Blue};\n"
                     "S = [Color.Green .. Color.Blue];\nL = ['a' .. 'z'];\nN = [-1 .. 1];\n"
                     "R = RECORD a, b: INTEGER := 3; c := 'x'; d := Color.Red; e := Pt{} END;\n"
                     "Pt = RECORD x := 0.5 END;\nEXCEPTION Oops(TEXT);\n"
                     "PROCEDURE P(n := 1; VAR t: TEXT) RAISES {Oops};\nEND A.\n"}},
                   {"A"});
  ASSERT_EQ(c->status, 0) << c->messages;
  M3::TypeNode* color = c->Type("A", "Color");
  // The base is the enumeration's own node, although the bounds cover just Green and Blue.
  EXPECT_EQ(dyn_cast<M3::SubrangeType>(c->Type("A", "S"))->base, color);
  EXPECT_EQ(dyn_cast<M3::SubrangeType>(c->Type("A", "L"))->base, M3::StandardType(M3::Predef::Char));
  EXPECT_EQ(dyn_cast<M3::SubrangeType>(c->Type("A", "N"))->base, M3::StandardType(M3::Predef::Integer));
  auto* r = dyn_cast<M3::RecordType>(c->Type("A", "R"));
  // There are five names but four entries: a and b are declared together and share the first, so
  // index 1 is c.
  ASSERT_EQ(r->fields.size(), 4u);
  EXPECT_EQ(r->fields[0].derived, M3::StandardType(M3::Predef::Integer));
  EXPECT_EQ(r->fields[1].derived, M3::StandardType(M3::Predef::Char));
  EXPECT_EQ(r->fields[2].derived, color);
  // The type comes from the default Pt{} alone, and Pt is declared after R, so it has to be
  // resolved when the field needs it.
  EXPECT_EQ(r->fields[3].derived, c->Type("A", "Pt"));
  auto* p = dyn_cast<M3::ProcDecl>(c->Decl("A", "P"));
  // The first formal has a default and no written type, the second a written type and no default.
  // Both end up with a derived type.
  EXPECT_EQ(p->sig->formals[0].derived, M3::StandardType(M3::Predef::Integer));
  EXPECT_EQ(p->sig->formals[1].derived, M3::StandardType(M3::Predef::Text));
  EXPECT_EQ(p->sig->raises[0].decl, c->Decl("A", "Oops"));
}

// One row of the table. The name becomes part of a test name, so it must be unique and hold just
// letters, digits and underscores.
struct Case {
  const char* name;
  const char* decls;
  std::vector<std::string> errors;  // lines count from the first declaration, which is line 2
};

class TypeChecks : public testing::TestWithParam<Case> {};

TEST_P(TypeChecks, Report) {
  auto c = Compile({{"A.i3", std::string("INTERFACE A;\n") + GetParam().decls + "END A.\n"}}, {"A"});
  ExpectErrors(*c, GetParam().errors);
}

// Recursion is legal where it passes through a reference, an object's members or a procedure's
// signature: ARRAY OF REF A is fine, ARRAY OF A is not. Aliases, sets, supertypes and constants
// don't break a cycle. In ThroughAConstant, T's bound needs N, and N needs NUMBER(T), so the error
// lands on that second use of T. An empty error list marks a row that must compile without errors.
const Case kCases[] = {
    {"LegalRecursion",
     "TYPE L = REF RECORD next: L END;\nN = OBJECT next: N; m: M END;\nM = OBJECT n: N END;\n"
     "P = PROCEDURE (p: P): P;\nA = ARRAY [0 .. 1] OF REF A;\n",
     {}},
    {"RecordContainingItself", "TYPE R = RECORD next: R END;\n",
     {"A.i3:2:23: illegal recursive declaration of 'R'"}},
    {"ArrayOfItself", "TYPE A = ARRAY [0 .. 1] OF A;\n", {"A.i3:2:28: illegal recursive declaration of 'A'"}},
    {"SelfAlias", "TYPE T = T;\n", {"A.i3:2:10: illegal recursive declaration of 'T'"}},
    {"IndirectAliases", "TYPE T = U;\nU = SET OF T;\n", {"A.i3:3:12: illegal recursive declaration of 'T'"}},
    {"ThroughAConstant", "TYPE T = ARRAY [0 .. N] OF CHAR;\nCONST N = NUMBER(T);\n",
     {"A.i3:3:18: illegal recursive declaration of 'T'"}},
    {"ObjectItsOwnSupertype", "TYPE O = O OBJECT END;\n", {"A.i3:2:10: illegal recursive declaration of 'O'"}},
    {"NonOrdinalIndexSetAndSubrange",
     "TYPE A = ARRAY REAL OF INTEGER;\nS = SET OF TEXT;\nR = [1.0 .. 2.0];\nM = [1 .. 'a'];\n",
     {"A.i3:2:16: an array index type must be ordinal, found REAL",
      "A.i3:3:12: a set's element type must be ordinal, found TEXT",
      "A.i3:4:6: a subrange bound must be an ordinal constant, found REAL",
      "A.i3:5:11: the bounds of a subrange must have one type, found INTEGER and CHAR"}},
    {"FixedArrayOfOpenArray", "TYPE A = ARRAY [0 .. 1] OF ARRAY OF CHAR;\n",
     {"A.i3:2:28: the element type of a fixed array can't be an open array"}},
    {"OpenArrayFieldsAndVariables",
     "TYPE Line = ARRAY OF CHAR;\nR = RECORD n: INTEGER; l: Line END;\nO = OBJECT a: ARRAY OF INTEGER END;\n"
     "VAR v: Line;\nTYPE Fine = RECORD r: REF Line; p: PROCEDURE (l: Line) END;\nVAR w: ARRAY OF Line;\n",
     {"A.i3:3:27: a record field can't be an open array", "A.i3:4:15: an object field can't be an open array",
      "A.i3:5:8: a variable can't be an open array", "A.i3:7:8: a variable can't be an open array"}},
    {"BitsAndBrands",
     "TYPE B = BITS 'a' FOR CHAR;\nR = BRANDED 3 REF INTEGER;\nOK = BITS BITSIZE(ADDRESS) FOR REFANY;\n",
     {"A.i3:2:15: BITS needs a non-negative integer constant, found CHAR",
      "A.i3:3:13: a brand must be a TEXT constant, found INTEGER"}},
    {"Supertypes",
     "TYPE R = RECORD END;\nO = R OBJECT END;\nT <: ROOT;\nU <: REFANY;\nX = T OBJECT END;\n"
     "Y = U OBJECT END;\nZ = MUTEX OBJECT END;\n",
     {"A.i3:3:5: the supertype of an object type must be an object type, found a record type",
      "A.i3:7:5: the supertype of an object type must be an object type, found the opaque type 'U'"}},
    {"TextAndMutexAreOpaqueObjectTypes",
     "TYPE Public = TEXT OBJECT contents: REF ARRAY OF CHAR; END;\nT <: Public;\n"
     "Sub = T OBJECT OVERRIDES get_char := GetChar END;\nM = MUTEX OBJECT n: INTEGER END;\n"
     "PROCEDURE GetChar(t: TEXT; i: CARDINAL): CHAR;\nVAR r: ROOT := \"x\";\n",
     {}},
    {"Overrides",
     "TYPE A0 = OBJECT METHODS m() END;\nB = A0 OBJECT OVERRIDES m := P; n := P END;\n"
     "PROCEDURE P(self: A0);\n",
     {"A.i3:3:33: 'n' overrides no method of the object type"}},
    {"DuplicateMembers", "TYPE E = {A, B, A};\nR = RECORD x: INTEGER; x: CHAR END;\n",
     {"A.i3:2:17: 'A' declared twice", "A.i3:3:24: 'x' declared twice"}},
};

INSTANTIATE_TEST_SUITE_P(Check, TypeChecks, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Lists past the length where names get an index: a name given twice is
// found wherever it stands, selections find late members, and overrides
// find methods declared far up a long chain.
TEST(Types, LongMemberListsAreIndexed) {
  // Builds a numbered list with the separator between names and none at the ends: names("e", 3, ",
  // ") gives "e0, e1, e2".
  auto names = [](const char* prefix, int n, const char* sep) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i == 0 ? "" : sep) + std::string(prefix) + std::to_string(i);
    return text;
  };
  // Each list has 30 members, numbered 0 to 29, and then repeats one: an early e3, the last f29
  // and m7. Q and Q2 override methods of O through P, which declares none itself, and each also
  // names one method that doesn't exist.
  std::string decls = "TYPE E = {" + names("e", 30, ", ") + ", e3};\n" +
                      "R = RECORD " + names("f", 30, ", ") + ": INTEGER; f29: CHAR END;\n" +
                      "O = OBJECT METHODS " + names("m", 30, "(); ") + "(); m7() END;\n" +
                      "P = O OBJECT END;\nQ = P OBJECT OVERRIDES m28 := NIL; m1 := NIL; zz := NIL END;\n" +
                      "Q2 = P OBJECT OVERRIDES m28 := NIL; yy := NIL END;\n" +
                      "CONST Late = E.e27;\nMissing = E.zz;\nRec = R{f28 := 1, f1 := 2};\n";
  auto c = Compile({{"A.i3", "INTERFACE A;\n" + decls + "END A.\n"}}, {"A"});
  // The second e3 is at column 151: 10 characters of opening, 138 for the 30 names with their
  // separators, and one more separator of 2. Rec leaves most fields without a value, but the one
  // error expected for it names the first, f0.
  ExpectErrors(*c, {"A.i3:2:151: 'e3' declared twice", "A.i3:3:161: 'f29' declared twice",
                    "A.i3:4:220: 'm7' declared twice", "A.i3:6:47: 'zz' overrides no method",
                    "A.i3:7:37: 'yy' overrides no method", "A.i3:9:11: 'zz' is not an element",
                    "A.i3:10:7: no value for field 'f0'"});
  for (const char* first : {"A.i3:2:23: note: first declared here", "A.i3:3:147: note: first declared here",
                            "A.i3:4:62: note: first declared here"})
    EXPECT_NE(c->messages.find(first), std::string::npos) << first;
  // Elements count from 0, so e27 has ordinal 27. The repeated e3 stands after it and doesn't
  // shift it, and the constant is still evaluated although E has an error.
  EXPECT_EQ(c->Const("A", "Late")->ord, 27);
}

// Chains far longer than any real interface holds end in one error, not in
// a stack overflow; short ones are fine in either order.
TEST(Types, LongDeclarationChainsAreBounded) {
  // With forward set, T20000 = T19999 comes first, so resolving it leads down the whole chain
  // before any link is done. Otherwise T1 = T0 comes first, and each declaration refers to one
  // just above it.
  for (bool forward : {true, false}) {
    std::string text = "INTERFACE A;\nTYPE T0 = INTEGER;\n";
    constexpr int n = 20000;
    for (int i = 1; i <= n; ++i) {
      int j = forward ? n + 1 - i : i;
      text += "T" + std::to_string(j) + " = T" + std::to_string(j - 1) + ";\n";
    }
    // CONST ends the TYPE section, so the generated lines that follow are read as constants.
    text += "CONST C0 = 1;\n";
    for (int i = 1; i <= n; ++i) {
      int j = forward ? n + 1 - i : i;
      text += "C" + std::to_string(j) + " = C" + std::to_string(j - 1) + " + 1;\n";
    }
    auto c = Compile({{"A.i3", text + "END A.\n"}}, {"A"});
    if (forward) {
      EXPECT_LT(c->status, 0);
      EXPECT_NE(c->messages.find("nesting too deep"), std::string::npos);
    } else {
      // The message text is cut to 500 characters, since a failure over 40000 declarations could
      // print a great deal.
      ASSERT_EQ(c->status, 0) << c->messages.substr(0, 500);
      EXPECT_EQ(c->Type("A", "T20000"), M3::StandardType(M3::Predef::Integer));
      // C0 is 1 and each of the 20000 links adds 1, which gives 20001.
      EXPECT_EQ(c->Const("A", "C20000")->ord, 20001);
    }
  }
}

}  // namespace
