// Type identity: structure decides, brands and opaque types keep types apart.
#include "CheckSupport.h"
#include "frontend/Check.h"
#include "frontend/TypeRelations.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// Compiles small interfaces held in strings and checks when a type in one interface counts as the
// same type as one in another. The first test looks names up in two compiled units and passes the
// type nodes to the identity relation directly, in both orders. The other two reach that relation
// through ordinary checking: one mixes constants of equal enumerations and reads back their
// values, the other expects exact errors for unequal ones. Those two share the interface J, so a
// change to its text affects the values of one and the messages of the other.
struct Pair {
  const char* a;  // A.Name
  const char* b;  // B.Name
  bool identical;
};

// Two interfaces declare the same names; each pair compares A.x with B.y.
TEST(Identity, TypesAreIdenticalByStructure) {
  // The same text goes into A and into B, so each name yields two separate nodes. The exception E
  // is declared ahead of it in each interface, which makes the E in P's RAISES a different
  // exception on each side.
  const std::string decls =
      "TYPE\n"
      "  Color = {Red, Green};\n  Reversed = {Green, Red};\n  Three = {Red, Green, Blue};\n"
      "  Digit = [0 .. 9];\n  Nat = [0 .. LAST(INTEGER)];\n  Hues = SET OF Color;\n"
      "  Row = ARRAY Color OF Digit;\n  Open = ARRAY OF ARRAY OF CHAR;\n"
      "  Pt = RECORD x, y: INTEGER := 0 END;\n  Pt1 = RECORD x, y: INTEGER := 1 END;\n"
      "  Pz = RECORD x, z: INTEGER := 0 END;\n"
      "  List = REF RECORD next: List; c: Color END;\n  Ref = REF INTEGER;\n"
      "  URef = UNTRACED REF INTEGER;\n  BRef = BRANDED REF INTEGER;\n"
      "  Obj = OBJECT n: INTEGER METHODS m(x: INTEGER): Color END;\n"
      "  BObj = BRANDED OBJECT END;\n  Sub = Obj OBJECT END;\n  Op <: ROOT;\n"
      "  P = PROCEDURE (VAR a: INTEGER; b: TEXT): BOOLEAN RAISES {E};\n"
      "  PVal = PROCEDURE (a: INTEGER; b: TEXT): BOOLEAN RAISES {E};\n"
      "  PName = PROCEDURE (VAR x: INTEGER; b: TEXT): BOOLEAN RAISES {E};\n"
      "  Byte = BITS 8 FOR [0 .. 255];\n  Word = BITS 16 FOR [0 .. 255];\n"
      // Defaults compare by value, however the constructor is written.
      "  Vec = ARRAY [0 .. 2] OF INTEGER;\n  VDots = RECORD v: Vec := Vec{7, ..} END;\n"
      "  VFull = RECORD v: Vec := Vec{7, 7, 7} END;\n  VOther = RECORD v: Vec := Vec{7, 7, 8} END;\n"
      "  PDef = RECORD p: Pt := Pt{x := 1} END;\n  PDef2 = RECORD p := Pt{1, 0} END;\n"
      "  PDef3 = RECORD p := Pt{0, 1} END;\n  TDef = RECORD t := \"ab\" & \"c\" END;\n"
      "  TDef2 = RECORD t := \"abc\" END;\n  Grid = ARRAY [0 .. 1] OF Vec;\n"
      "  GDef = RECORD g := Grid{Vec{1, ..}, ..} END;\n  GDef2 = RECORD g := Grid{Vec{1, 1, 1}, Vec{1, ..}} END;\n";
  auto c = Compile({{"A.i3", "INTERFACE A;\nEXCEPTION E;\n" + decls + "END A.\n"},
                    {"B.i3", "INTERFACE B;\nIMPORT A;\nEXCEPTION E;\n" + decls +
                                 "  PA = PROCEDURE (VAR a: INTEGER; b: TEXT): BOOLEAN RAISES {A.E};\n"
                                 "END B.\n"}},
                   {"A", "B"});
  ASSERT_EQ(c->status, 0) << c->messages;
  // P differs from P because each raises its own interface's E, while PA raises A.E and so matches
  // A.P. Formal names and modes count too, as PName and PVal show. Defaults are compared after
  // filling in: Pt{x := 1} leaves y at its default 0, so it equals Pt{1, 0} but not Pt{0, 1}.
  const std::vector<Pair> pairs = {
      {"Color", "Color", true},     {"Color", "Reversed", false}, {"Color", "Three", false},
      {"Digit", "Digit", true},     {"Digit", "Nat", false},      {"Hues", "Hues", true},
      {"Row", "Row", true},         {"Open", "Open", true},       {"Pt", "Pt", true},
      {"Pt", "Pt1", false},         {"Pt", "Pz", false},          {"List", "List", true},
      {"Ref", "Ref", true},         {"Ref", "URef", false},       {"BRef", "BRef", false},
      {"Obj", "Obj", true},         {"BObj", "BObj", false},      {"Sub", "Sub", true},
      {"Sub", "Obj", false},        {"Op", "Op", false},          {"P", "P", false},
      {"P", "PA", true},            {"P", "PVal", false},         {"P", "PName", false},
      {"Byte", "Byte", true},       {"Byte", "Word", false},      {"VDots", "VDots", true},
      {"VDots", "VFull", true},     {"VFull", "VOther", false},   {"VDots", "VOther", false},
      {"PDef", "PDef", true},       {"PDef", "PDef2", true},      {"PDef", "PDef3", false},
      {"TDef", "TDef2", true},      {"GDef", "GDef2", true},
  };
  // The comparisons report to a stream of their own, apart from the compile's messages, so the
  // last check can tell whether they said anything.
  std::ostringstream out;
  M3::Diagnostics diags(c->ctx->sources, out);
  M3::Check::State s(c->ctx->arena, c->ctx->symbols, diags);
  for (const Pair& p : pairs) {
    M3::TypeNode* a = c->Type("A", p.a);
    M3::TypeNode* b = c->Type("B", p.b);
    ASSERT_NE(a, nullptr) << p.a;
    ASSERT_NE(b, nullptr) << p.b;
    EXPECT_EQ(M3::TypeRelations::Identical(s, a, b, nullptr), p.identical) << "A." << p.a << " B." << p.b;
    // Identity is symmetric, so the swapped order must give the same answer, for unequal pairs as
    // well.
    EXPECT_EQ(M3::TypeRelations::Identical(s, b, a, nullptr), p.identical) << "B." << p.b << " A." << p.a;
  }
  // A subrange written out as [0 .. LAST(INTEGER)] must equal the standard CARDINAL, which neither
  // interface declares.
  EXPECT_TRUE(M3::TypeRelations::Identical(s, c->Type("A", "Nat"), M3::StandardType(M3::Predef::Cardinal),
                                           nullptr));
  EXPECT_EQ(out.str(), "");
}

// Color has Red = 0 and Green = 1. Shade also starts with Red, so a refusal of J.Shade.Red has to
// come from its type and not from its name.
const std::string kColors =
    "INTERFACE J;\nTYPE Color = {Red, Green};\n  Colors = SET OF Color;\n  Shade = {Red, Blue};\n"
    "  Row = ARRAY Color OF INTEGER;\nCONST Ones = Row{1, 1};\nEND J.\n";

// Constants of structurally equal types from two interfaces mix freely.
TEST(Identity, ConstantsOfIdenticalTypesFromTwoInterfaces) {
  // Each use puts a K.Color value where J.Color is expected or beside one. E goes further: its two
  // bounds come from two separately written, unnamed enumerations {A, B, C}.
  auto c = Compile({{"J.i3", kColors},
                    {"K.i3", "INTERFACE K;\nTYPE Color = {Red, Green};\nEND K.\n"},
                    {"A.i3",
                     "INTERFACE A;\nIMPORT J, K;\nCONST\n  C: J.Color = K.Color.Green;\n"
                     "  S = J.Colors{K.Color.Red};\n  In = K.Color.Green IN S;\n"
                     "  Less = J.Color.Red < K.Color.Green;\n  M = MAX(J.Color.Red, K.Color.Green);\n"
                     "  N = J.Ones[K.Color.Green];\n"
                     "TYPE\n  R = RECORD f: J.Color := K.Color.Red END;\n"
                     "  E = [FIRST({A, B, C}) .. LAST({A, B, C})];\n  F = [J.Color.Red .. K.Color.Green];\n"
                     "END A.\n"}},
                   {"A"});
  ExpectErrors(*c, {});
  EXPECT_EQ(c->Const("A", "C")->ord, 1);
  // S holds just Red, ordinal 0, so Green IN S is FALSE, which has ordinal 0.
  EXPECT_EQ(c->Const("A", "In")->ord, 0);
  EXPECT_EQ(c->Const("A", "Less")->ord, 1);
  EXPECT_EQ(c->Const("A", "M")->ord, 1);
  // Green indexes the second element of Row{1, 1}, whose value is 1.
  EXPECT_EQ(c->Const("A", "N")->ord, 1);
}

// A mismatch names both types.
TEST(Identity, MismatchesNameBothTypes) {
  auto c = Compile({{"J.i3", kColors},
                    {"A.i3",
                     "INTERFACE A;\nIMPORT J;\nCONST\n  C: J.Color = J.Shade.Blue;\n"
                     "  S = J.Colors{J.Shade.Red};\n  L = J.Color.Red < J.Shade.Blue;\n"
                     "TYPE F = [J.Color.Red .. J.Shade.Blue];\nEND A.\n"}},
                   {"A"});
  // The column is that of the offending operand, as in 5:16 for the set element and 7:26 for the
  // upper bound. For the comparison it is that of the operator, 6:19.
  ExpectErrors(*c, {"A.i3:4:16: expected a constant of an enumeration 'J.Color', found an enumeration "
                    "'J.Shade'",
                    "A.i3:5:16: a set element must be of the set's element type, found an enumeration "
                    "'J.Shade' for an enumeration 'J.Color'",
                    "A.i3:6:19: found an enumeration 'J.Color' and an enumeration 'J.Shade'",
                    "A.i3:7:26: the bounds of a subrange must have one type, found an enumeration 'J.Color' "
                    "and an enumeration 'J.Shade'"});
}

}  // namespace
