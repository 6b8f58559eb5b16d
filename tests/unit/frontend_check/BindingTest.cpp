// One name in many tables: a symbol keeps its entry in the first live table
// that enters it, every other table keeps its own. These cases would find
// the wrong node if an entry leaked from one table into another: a name
// declared in several units, in a unit and in a record or object, hidden by
// a block or statement, imported under another name, tables that die while
// others hold the name, and compiles one after another in one process.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CheckSupport.h"
#include "frontend/Context.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// Many names in two tables that hold some of the same ones, against a map;
// the table that held a name first dies half way.
TEST(NameTables, EachTableFindsItsOwnNodes) {
  M3::SymbolTable symbols;
  std::vector<M3::ConstDecl> nodes(3000);
  std::vector<const M3::Symbol*> names;
  for (int i = 0; i < 1000; ++i) names.push_back(symbols.Intern("n" + std::to_string(i)));

  M3::DeclTable lasting;
  std::map<const M3::Symbol*, M3::Decl*> expected;
  {
    M3::DeclTable first;
    for (int i = 0; i < 600; ++i) EXPECT_EQ(first.Insert(names[i], &nodes[i]), nullptr);
    // Names 400 .. 599 are held by `first` already; 600 .. 999 are not.
    for (int i = 400; i < 1000; ++i) {
      EXPECT_EQ(lasting.Insert(names[i], &nodes[1000 + i]), nullptr);
      expected[names[i]] = &nodes[1000 + i];
    }
    for (int i = 0; i < 1000; ++i) {
      EXPECT_EQ(first.Find(names[i]), i < 600 ? &nodes[i] : nullptr) << i;
      EXPECT_EQ(lasting.Find(names[i]), i >= 400 ? &nodes[1000 + i] : nullptr) << i;
    }
    EXPECT_EQ(first.size(), 600u);
  }
  // Names 0 .. 399 are free again; the others stay where they were.
  for (int i = 0; i < 400; i += 2) {
    EXPECT_EQ(lasting.Insert(names[i], &nodes[2000 + i]), nullptr);
    expected[names[i]] = &nodes[2000 + i];
  }
  EXPECT_EQ(lasting.size(), expected.size());
  for (int i = 0; i < 1000; ++i) {
    auto e = expected.find(names[i]);
    M3::Decl* want = e == expected.end() ? nullptr : e->second;
    EXPECT_EQ(lasting.Find(names[i]), want) << i;
    // A name taken keeps its first node, however it was entered.
    if (want != nullptr) {
      EXPECT_EQ(lasting.Insert(names[i], &nodes[0]), want) << i;
    }
  }
}

// Scopes made one after another in one place, as a statement's on the
// stack: none finds what an earlier one held.
TEST(NameTables, ALaterTableFindsNothingOfAnEarlierOne) {
  M3::SymbolTable symbols;
  M3::ConstDecl a, b;
  const M3::Symbol* x = symbols.Intern("x");
  const M3::Symbol* y = symbols.Intern("y");
  for (int round = 0; round < 3; ++round) {
    M3::DeclTable scope;
    EXPECT_EQ(scope.Find(x), nullptr);
    EXPECT_EQ(scope.Find(y), nullptr);
    EXPECT_EQ(scope.Insert(round % 2 == 0 ? x : y, &a), nullptr);
    EXPECT_EQ(scope.Insert(round % 2 == 0 ? x : y, &b), &a);
  }
  auto heap = std::make_unique<M3::DeclTable>();
  heap->Insert(x, &a);
  heap.reset();
  M3::DeclTable other;
  EXPECT_EQ(other.Find(x), nullptr);
  EXPECT_EQ(other.Insert(x, &b), nullptr);
  EXPECT_EQ(other.Find(x), &b);
  // A name missing after a syntax error is never entered.
  EXPECT_EQ(other.Insert(nullptr, &a), nullptr);
  EXPECT_EQ(other.Find(nullptr), nullptr);
  EXPECT_EQ(other.size(), 1u);
}

struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> errors;
};

// Every unit has T, N and v of its own kind and type: a use that found
// another unit's would be refused by the declared types.
const std::string kA = "INTERFACE A;\nTYPE T = INTEGER;\nCONST N: T = 1;\nVAR v: TEXT;\nEND A.\n";
const std::string kB =
    "INTERFACE B;\nIMPORT A;\nTYPE T = CHAR;\nCONST N: T = 'b';\n"
    "TYPE R = RECORD T: BOOLEAN; N: A.T := A.N END;\n"
    "  O = OBJECT N: T := N; A: T METHODS T(): T END;\nEND B.\n";

class Bindings : public testing::TestWithParam<Case> {};

TEST_P(Bindings, FindTheNodeOfTheirOwnScope) {
  const Case& c = GetParam();
  auto compiled = Compile(c.files, {"C"});
  ExpectErrors(*compiled, c.errors);
}

const Case kCases[] = {
    {"SameNamesInSeveralUnits",
     {{"A.i3", kA},
      {"B.i3", kB},
      {"C.i3",
       "INTERFACE C;\nIMPORT A, B;\nTYPE T = BOOLEAN;\nCONST N: T = TRUE;\n"
       "  I: A.T = A.N; K: B.T = B.N; L: T = N;\nVAR v: B.R; w: B.O;\nEND C.\n"}},
     {}},
    // Units are declared as they are read: here B holds the names first.
    {"SameNamesFirstDeclaredByAnImport",
     {{"A.i3", kA},
      {"B.i3", kB},
      {"C.i3", "INTERFACE C;\nIMPORT B, A;\nCONST K: B.T = B.N; I: A.T = A.N;\nVAR v: B.R; w: B.O;\nEND C.\n"}},
     {}},
    {"AUseOfAnotherUnitsNameIsRefused",
     {{"A.i3", kA},
      {"B.i3", kB},
      {"C.i3", "INTERFACE C;\nIMPORT A, B;\nTYPE T = BOOLEAN;\nCONST K: B.T = A.N;\n  I: T = B.N;\n  J: A.T = N;\n  N = TRUE;\nEND C.\n"}},
     {"C.i3:4:16: expected a constant of CHAR, found INTEGER",
      "C.i3:5:10: expected a constant of BOOLEAN, found CHAR",
      "C.i3:6:12: expected a constant of INTEGER, found BOOLEAN"}},
    {"InterfacesImportedUnderEachOthersNames",
     {{"A.i3", kA},
      {"B.i3", kB},
      {"C.i3",
       "INTERFACE C;\nIMPORT A AS B, B AS A;\n"
       "CONST I: B.T = B.N; K: A.T = A.N;\nTYPE T = A.R;\nEND C.\n"}},
     {}},
    {"AnAliasHidesTheInterfacesOwnName",
     {{"A.i3", kA}, {"B.i3", kB}, {"C.i3", "INTERFACE C;\nIMPORT A AS X;\nCONST I = A.N;\nEND C.\n"}},
     {"C.i3:3:11: 'A' is not an imported interface"}},
    {"FromImportBesideAnotherUnitsDeclaration",
     {{"A.i3", kA},
      {"B.i3", kB},
      {"C.i3", "INTERFACE C;\nIMPORT B;\nFROM A IMPORT N, T;\nCONST I: T = N; K: B.T = B.N;\nEND C.\n"}},
     {}},
    {"FromImportOfANameDeclaredToo",
     {{"A.i3", kA}, {"B.i3", kB}, {"C.i3", "INTERFACE C;\nFROM A IMPORT N;\nCONST N = 2;\nEND C.\n"}},
     {"C.i3:3:7: 'N' declared twice"}},
};

INSTANTIATE_TEST_SUITE_P(Check, Bindings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Blocks, formals, FOR, WITH and handlers hide the module's names and the
// interface's while they last, and give them back after.
TEST(Bindings, ScopesHideAndGiveBack) {
  const std::string intf = "INTERFACE S;\nTYPE T = INTEGER;\nVAR v: TEXT;\nPROCEDURE P(x: T): T;\nEND S.\n";
  struct Body {
    const char* name;
    std::string text;
    std::vector<std::string> errors;
  } bodies[] = {
      {"hidden and given back",
       "VAR w: TEXT;\n"
       "PROCEDURE P(x: T): T =\n"
       "  VAR v: INTEGER := x;\n"
       "  BEGIN\n"
       "    WITH w = v + 1 DO v := w END;\n"
       "    w := \"the module's\";\n"
       "    FOR i := 1 TO 3 DO v := v + i END;\n"
       "    FOR w := 1 TO 3 DO v := v + w END;\n"
       "    BEGIN VAR x := \"inner\"; BEGIN w := x END END;\n"
       "    RETURN v + x\n"
       "  END P;\n"
       "PROCEDURE Q(v: BOOLEAN) = BEGIN IF v THEN w := \"q\" END END Q;\n"
       "BEGIN\n"
       "  v := \"the interface's\"; w := v; Q(TRUE)\n"
       "END S.\n",
       {}},
      {"gone after its statement",
       "PROCEDURE P(x: T): T =\n"
       "  BEGIN\n"
       "    FOR i := 1 TO 3 DO x := x + i END;\n"
       "    WITH k = x DO x := k END;\n"
       "    x := i + 1;\n    x := k;\n    RETURN x\n"
       "  END P;\n"
       "BEGIN\n"
       "  v := \"v\"; EVAL x\n"
       "END S.\n",
       {"S.m3:7:10: undeclared identifier 'i'", "S.m3:8:10: undeclared identifier 'k'",
        "S.m3:12:18: undeclared identifier 'x'"}},
      {"a hiding name has the inner type",
       "PROCEDURE P(x: T): T =\n"
       "  BEGIN\n"
       "    WITH v = x DO v := \"text\" END;\n"
       "    v := 1;\n"
       "    RETURN x\n"
       "  END P;\n"
       "BEGIN\n"
       "END S.\n",
       {"S.m3:5:24: ", "S.m3:6:10: "}},
  };
  for (const Body& b : bodies) {
    SCOPED_TRACE(b.name);
    auto c = Compile({{"S.i3", intf}, {"S.m3", "MODULE S;\n\n" + b.text}}, {"S.m3"});
    ExpectErrors(*c, b.errors);
  }
}

// Compiles in one process, one after another and side by side, each with
// its own symbols: the answers of one never come from another.
TEST(Bindings, CompilesInOneProcessKeepApart) {
  std::map<std::string, std::string> good = {
      {"A.i3", kA}, {"B.i3", kB}, {"C.i3", "INTERFACE C;\nIMPORT A, B;\nCONST K: B.T = B.N;\nEND C.\n"}};
  std::map<std::string, std::string> bad = good;
  bad["C.i3"] = "INTERFACE C;\nIMPORT A, B;\nCONST K: B.T = A.N;\nT = 1; T = 2;\nEND C.\n";
  auto first = Compile(good, {"C"});
  auto failed = Compile(bad, {"C"});
  auto second = Compile(good, {"C"});
  ExpectErrors(*first, {});
  ExpectErrors(*failed, {"C.i3:3:16: ", "C.i3:4:8: 'T' declared twice"});
  for (const auto* c : {first.get(), second.get()}) {
    EXPECT_EQ(c->Decl("A", "T")->unit, c->Unit("A"));
    EXPECT_EQ(c->Decl("B", "T")->unit, c->Unit("B"));
    EXPECT_EQ(c->Decl("C", "T"), nullptr);
  }
  first.reset();
  failed.reset();
  auto third = Compile(good, {"C"});
  ExpectErrors(*third, {});
  for (const auto* c : {second.get(), third.get()}) {
    EXPECT_EQ(c->Type("A", "T"), M3::StandardType(M3::Predef::Integer));
    EXPECT_EQ(c->Type("B", "T"), M3::StandardType(M3::Predef::Char));
    EXPECT_EQ(c->Decl("B", "N")->unit, c->Unit("B"));
  }
}

}  // namespace
