// Small programs run by the interpreter, with a test-only native interface
// `Out` that appends to a string (the library's writers are not part of
// the interpreter core).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "interp/Interp.h"
#include "tests/support/TempDir.h"

namespace {

using M3::Interp::Outcome;
using M3::Interp::Value;

// Writes Modula-3 units into a temporary directory, loads them into a Program, runs it and
// compares the text its calls to Out gathered, or the way the run ended. RunMain wraps
// declarations and statements into a Main module and hands it to RunUnits, which sets up the
// directory, natives and error stream and returns a RunResult. The table of Cases goes through
// RunMain in one parameterized test. Tests that call, hook or extend a program from C++ build
// their own Program. Natives and output strings are held by reference, so they are declared before
// the Program that uses them.
constexpr const char* kOut =
    "INTERFACE Out;\n"
    "PROCEDURE Int(n: INTEGER);\n"
    "PROCEDURE Text(t: TEXT);\n"
    "PROCEDURE Real(x: LONGREAL);\n"
    "END Out.\n";

// When loading fails, outcome keeps its default value, so a test has to look at loaded first. Text
// printed before a run-time error is still in output.
struct RunResult {
  bool loaded = false;
  Outcome outcome;
  std::string output;
  std::string diagnostics;
  std::uint64_t steps = 0;
};

// Supplies a body for each procedure that kOut declares. The lambdas keep a reference to out, so
// the string has to outlive the runs that use n. One blank follows each value, which is why
// expected outputs end in a blank: Out.Int(-4); Out.Int(1) gives "-4 1 ".
void AddOut(M3::Interp::Natives& n, std::string& out) {
  n.Procedure("Out", "Int", [&out](M3::Interp::NativeCall& c) {
    out += std::to_string(c.Arg(0).AsInt()) + " ";
    // An empty Value serves as the result, since Out.Int is declared without a result type.
    return Value();
  });
  n.Procedure("Out", "Text", [&out](M3::Interp::NativeCall& c) {
    out += std::string(c.Arg(0).AsText()) + " ";
    return Value();
  });
  n.Procedure("Out", "Real", [&out](M3::Interp::NativeCall& c) {
    // A stream drops trailing zeros, so 2.5D0 * 2.0D0 shows as 5 and 1.5 as 1.5; std::to_string
    // would give 5.000000.
    std::ostringstream s;
    s << c.Arg(0).AsReal();
    out += s.str() + " ";
    return Value();
  });
}

// Runs a main module (and more units) with the Out native.
RunResult RunUnits(const std::vector<std::pair<std::string, std::string>>& units, M3::Interp::Options o = {}) {
  // Declared first, so the directory is removed only after the Program below is destroyed.
  TestSupport::TempDir dir;
  // Out has an interface but no module: its bodies come from the natives.
  dir.Write("Out.i3", kOut);
  for (const auto& [name, text] : units) {
    dir.Write(name, text);
    // Interfaces and generic interfaces are only written; imports find them through includeDirs.
    // Other names are listed as files, in the order given. In the generic test this lists Cell.mg,
    // IntCell.m3 and Main.m3, but not Cell.ig, Elem.i3 or IntCell.i3.
    if (!name.ends_with(".i3") && !name.ends_with(".ig")) o.files.push_back((dir.path() / name).string());
  }
  o.includeDirs.push_back(dir.path().string());
  RunResult r;
  M3::Interp::Natives natives;
  // The natives append straight to this member, so r must stay in place until the run is over.
  AddOut(natives, r.output);
  std::ostringstream errors;
  // o is the function's own copy, so these two addresses of locals don't reach the caller's
  // Options; natives or errors set by a caller are replaced.
  o.natives = &natives;
  o.errors = &errors;
  M3::Interp::Program p(o);
  r.loaded = p.Load();
  // Copied before Run, so it holds only what loading reported.
  r.diagnostics = errors.str();
  if (r.loaded) r.outcome = p.Run();
  r.steps = p.Steps();
  // Values belong to their program.
  r.outcome.argument = Value();
  // Both values are emptied while p is still alive, because r is returned and outlives it. Tests
  // that come through here can therefore use the status, message and location of an outcome, but
  // not its values.
  r.outcome.result = Value();
  return r;
}

RunResult RunMain(const std::string& decls, const std::string& body, M3::Interp::Options o = {}) {
  return RunUnits({{"Main.m3", "MODULE Main;\nIMPORT Out;\n" + decls + "\nBEGIN\n" + body + "\nEND Main.\n"}}, o);
}

// One row of the table: decls goes before BEGIN and body after it.
struct Case {
  const char* name;
  const char* decls;
  const char* body;
  const char* output;  // expected output; or, for a run-time error, a part of its message
  // Selects how output is read; the default lets rows for successful runs leave it out.
  bool fails = false;
};

// Each row runs in a fresh Program. In ModesDefaultsKeywords, y goes from 10 to 10+3+4 = 17, then
// 17+3+0 = 20, then 20+100+4 = 124, while x stays 1 because a is a value formal. In
// NestedProceduresAndProcedureValues, Outer(10) is 11 + 12 + 2 = 25: AddK has raised total twice
// before it is read. In RaisesSetsAndFinally, P(7) raises A, but B(7) raised in FINALLY replaces
// it, so 7 is printed. In IntegerArithmeticWraps, k * k is 2^32 and wraps to 0, so k * k * 2 - 1
// is -1.
const Case kPrograms[] = {
    {"IntegerArithmetic", "VAR a := -7; b := 2;",
     "Out.Int(a DIV b); Out.Int(a MOD b); Out.Int(7 DIV -2); Out.Int(a * b - 1); Out.Int(ABS(a)); "
     "Out.Int(MIN(a, b)); Out.Int(MAX(a, b));",
     "-4 1 -4 -15 7 -7 2 "},
    {"RecordsAndArraysCopy",
     "TYPE R = RECORD x: INTEGER := 5; y: ARRAY [1..3] OF INTEGER END;\nVAR r, s: R;",
     "r.y[2] := 7; s := r; s.y[2] := 8; s.x := 1; Out.Int(r.y[2]); Out.Int(s.y[2]); Out.Int(r.x); Out.Int(s.x); "
     "Out.Int(ORD(r = s)); s := r; Out.Int(ORD(r = s));",
     "7 8 5 1 0 1 "},
    {"OpenArrays",
     "TYPE A = REF ARRAY OF INTEGER; M = REF ARRAY OF ARRAY OF INTEGER;\n"
     "VAR a: A; m: M;\n"
     "PROCEDURE Sum(READONLY v: ARRAY OF INTEGER): INTEGER =\n"
     "  VAR s := 0; BEGIN FOR i := FIRST(v) TO LAST(v) DO s := s + v[i] END; RETURN s END Sum;\n"
     "PROCEDURE Fill(VAR v: ARRAY OF INTEGER; x: INTEGER) = BEGIN FOR i := 0 TO LAST(v) DO v[i] := x + i END END Fill;",
     "a := NEW(A, 5); Fill(a^, 10); Out.Int(NUMBER(a^)); Out.Int(Sum(a^)); Out.Int(Sum(SUBARRAY(a^, 1, 2)));\n"
     "m := NEW(M, 2, 3); m[1, 2] := 4; Out.Int(NUMBER(m[0])); Out.Int(m[1][2]); Out.Int(Sum(ARRAY OF INTEGER{1, 2, 3}));",
     "5 60 23 3 4 6 "},
    {"ObjectsMethodsOverridesSuperCalls",
     "TYPE Shape = OBJECT n: INTEGER := 1 METHODS area(): INTEGER := Area; name(): TEXT := NIL END;\n"
     "  Sq = Shape OBJECT s: INTEGER OVERRIDES area := SqArea END;\n"
     "PROCEDURE Area(self: Shape): INTEGER = BEGIN RETURN self.n END Area;\n"
     "PROCEDURE SqArea(self: Sq): INTEGER = BEGIN RETURN self.s * self.s + Shape.area(self) END SqArea;\n"
     "PROCEDURE Named(<*UNUSED*> self: Shape): TEXT = BEGIN RETURN \"bound\" END Named;\n"
     "VAR s: Shape;",
     "s := NEW(Sq, s := 3); Out.Int(s.area()); s := NEW(Shape, n := 4); Out.Int(s.area());\n"
     "s := NEW(Shape, name := Named); Out.Text(s.name()); Out.Int(ORD(ISTYPE(s, Sq)));",
     "10 4 bound 0 "},
    {"ExceptionsAndFinally",
     "EXCEPTION E(INTEGER); F;\n"
     "PROCEDURE P(n: INTEGER): INTEGER RAISES {E, F} =\n"
     "  BEGIN TRY IF n > 2 THEN RAISE E(n) ELSIF n > 1 THEN RAISE F END; RETURN n FINALLY Out.Text(\"f\") END END P;\n",
     "FOR i := 1 TO 3 DO TRY Out.Int(P(i)) EXCEPT E(v) => Out.Int(-v) ELSE Out.Text(\"else\") END END;\n"
     "LOOP TRY EXIT FINALLY Out.Text(\"exit\") END END;",
     "f 1 f else f -3 exit "},
    {"CaseTypecaseNarrow",
     "TYPE A = REF INTEGER; B = OBJECT END; C = B OBJECT END;\n"
     "PROCEDURE K(x: REFANY): INTEGER = BEGIN TYPECASE x OF NULL => RETURN 0 | A(a) => RETURN a^ "
     "| C => RETURN 2 | B => RETURN 3 ELSE RETURN 4 END END K;\n"
     "VAR r: REFANY; a := NEW(A);",
     "FOR i := 0 TO 9 BY 3 DO CASE i OF 0 => Out.Int(0) | 1..4 => Out.Int(1) | 5, 6 => Out.Int(2) ELSE Out.Int(9) END END;\n"
     "a^ := 7; Out.Int(K(NIL)); Out.Int(K(a)); Out.Int(K(NEW(C))); Out.Int(K(NEW(B))); Out.Int(K(\"t\"));\n"
     "r := NEW(C); Out.Int(ORD(NARROW(r, B) # NIL));",
     "0 1 2 9 0 7 2 3 4 1 "},
    {"NestedProceduresAndProcedureValues",
     "TYPE F = PROCEDURE (x: INTEGER): INTEGER;\n"
     "PROCEDURE Apply(f: F; x: INTEGER): INTEGER = BEGIN RETURN f(x) END Apply;\n"
     "PROCEDURE Twice(x: INTEGER): INTEGER = BEGIN RETURN 2 * x END Twice;\n"
     "PROCEDURE Outer(k: INTEGER): INTEGER =\n"
     "  VAR total := 0;\n"
     "  PROCEDURE AddK(x: INTEGER): INTEGER = BEGIN INC(total); RETURN x + k END AddK;\n"
     "  BEGIN RETURN Apply(AddK, 1) + Apply(AddK, 2) + total END Outer;\n"
     "VAR f: F := Twice;",
     "Out.Int(Outer(10)); Out.Int(f(4)); Out.Int(Apply(Twice, 5));",
     "25 8 10 "},
    {"ModesDefaultsKeywords",
     "PROCEDURE P(a: INTEGER; VAR b: INTEGER; READONLY c: INTEGER := 3; d := 4) =\n"
     "  BEGIN a := 0; b := b + c + d END P;\n"
     "VAR x := 1; y := 10;",
     "P(x, y); Out.Int(x); Out.Int(y); P(x, y, d := 0); Out.Int(y); P(b := y, a := 1, c := 100); Out.Int(y);",
     "1 17 20 124 "},
    {"SetsAndEnumerations",
     "TYPE Color = {Red, Green, Blue}; S = SET OF Color; D = SET OF [10..20];\n"
     "VAR s := S{Color.Red}; t := S{Color.Green .. Color.Blue}; d := D{11, 15..17};",
     "Out.Int(ORD(Color.Blue IN s + t)); Out.Int(ORD(s * t = S{})); Out.Int(ORD(s <= s + t)); "
     "Out.Int(ORD(16 IN d)); Out.Int(ORD(12 IN d)); Out.Int(ORD(LAST(Color))); Out.Int(ORD(VAL(1, Color))); "
     "Out.Int(NUMBER(Color));",
     "1 1 1 1 0 2 1 3 "},
    {"LoopsAndWith",
     "TYPE R = RECORD a: ARRAY [0..2] OF INTEGER END; VAR r: R; n := 0;",
     "FOR i := 10 TO 1 BY -4 DO Out.Int(i) END; REPEAT INC(n) UNTIL n = 3; Out.Int(n);\n"
     "WHILE n < 100 DO n := n * 2 END; Out.Int(n);\n"
     "WITH e = r.a[1] DO e := 5 END; Out.Int(r.a[1]); WITH v = r.a[1] + 1 DO Out.Int(v) END;",
     "10 6 2 3 192 5 6 "},
    {"SubarrayAsPlace",
     "VAR a := ARRAY [0..5] OF INTEGER{0, 1, 2, 3, 4, 5};\n"
     "PROCEDURE Zero(VAR v: ARRAY OF INTEGER) = BEGIN FOR i := 0 TO LAST(v) DO v[i] := 0 END END Zero;",
     "Zero(SUBARRAY(a, 1, 2)); SUBARRAY(a, 4, 2) := ARRAY OF INTEGER{9, 8};\n"
     "FOR i := 0 TO 5 DO Out.Int(a[i]) END;",
     "0 0 0 3 9 8 "},
    {"SubarrayOutOfRange", "VAR a: ARRAY [0..3] OF INTEGER; n := 3;", "EVAL NUMBER(SUBARRAY(a, 2, n));",
     "SUBARRAY(2, 3) of an array of 4 elements", true},
    {"RealsAndConversions",
     "VAR x := 2.5D0; y: REAL := 1.0;",
     "Out.Int(ROUND(x)); Out.Int(TRUNC(-x)); Out.Int(FLOOR(-x)); Out.Int(CEILING(x)); Out.Real(x * 2.0D0); "
     "Out.Real(FLOAT(3, LONGREAL) / 2.0D0); Out.Int(ROUND(y / 3.0 * 3.0));",
     "3 -2 -3 3 5 1.5 1 "},
    {"TextsAndChars",
     "VAR t := \"ab\"; c := 'x';",
     "Out.Text(t & \"cd\" & t); Out.Int(ORD(c)); Out.Int(ORD(t = t)); Out.Int(ORD(VAL(ORD(c) + 1, CHAR) = 'y'));",
     "abcdab 120 1 1 "},
    // Checked run-time errors.
    {"SubscriptOutOfRange", "VAR a: ARRAY [1..3] OF INTEGER; i := 4;", "a[i] := 1;",
     "subscript 4 is out of the array's range 1..3", true},
    {"NilDereference", "TYPE L = REF RECORD v: INTEGER END; VAR l: L;", "Out.Int(l.v);", "NIL dereference", true},
    {"NarrowFailure", "TYPE A = OBJECT END; B = A OBJECT END; VAR a: A := NEW(A);", "EVAL NARROW(a, B);",
     "NARROW failure", true},
    {"ImplicitNarrowFailure", "TYPE A = OBJECT END; B = A OBJECT END; VAR a: A := NEW(A); b: B;", "b := a;",
     "is not of type", true},
    {"FunctionWithoutReturn", "PROCEDURE F(): INTEGER = BEGIN END F;", "EVAL F();", "ended without RETURN", true},
    {"UnhandledException", "EXCEPTION Oops(TEXT);", "RAISE Oops(\"why\");", "unhandled exception Main.Oops(\"why\")",
     true},
    {"SubrangeOnAssignment", "VAR s: [0..9]; i := 10;", "s := i;", "value 10 is out of the range 0..9", true},
    {"SubrangeOnPassing", "PROCEDURE P(<*UNUSED*> c: CARDINAL) = BEGIN END P; VAR i := -1;", "P(i);",
     "value -1 is out of the range", true},
    // Run-time integers wrap at INTEGER's 32 bits; DIV and MOD round toward minus infinity.
    {"IntegerArithmeticWraps",
     "VAR i := LAST(INTEGER); j := FIRST(INTEGER); m := -1; k := 65536; c: CARDINAL := 5; "
     "l := VAL(LAST(INTEGER), LONGINT);",
     "INC(i); Out.Int(i); DEC(i); Out.Int(i); Out.Int(j DIV m); Out.Int(j MOD m); Out.Int(-j); Out.Int(ABS(j)); "
     "Out.Int(k * k); Out.Int(k * k * 2 - 1); Out.Int(-7 DIV 2 + m); Out.Int(-7 MOD 2 + (m - m)); "
     "Out.Int(7 DIV -2 + (m - m)); Out.Int(7 MOD -2 + (m - m)); c := c DIV 2; Out.Int(c); "
     "Out.Int(ORD(l + l > l));",
     "-2147483648 2147483647 -2147483648 0 -2147483648 -2147483648 0 -1 -5 1 -4 -1 2 1 "},
    {"WrappedValueOutOfSubrange", "VAR c: CARDINAL := LAST(CARDINAL);", "INC(c);",
     "value -2147483648 is out of the range", true},
    {"ModByZero", "VAR i := 0;", "i := 5 MOD i;", "division by zero", true},
    {"DivisionByZero", "VAR i := 0;", "i := 5 DIV i;", "division by zero", true},
    {"CaseWithoutElse", "VAR i := 5;", "CASE i OF 1 => END;", "matches no label", true},
    // Exceptions, RAISES sets and the errors no handler catches.
    {"RaisesSetsAndFinally",
     "EXCEPTION A; B(INTEGER);\n"
     "PROCEDURE P(n: INTEGER) RAISES {A, B} = BEGIN TRY IF n > 0 THEN RAISE A END FINALLY RAISE B(n) END END P;\n"
     "PROCEDURE Q() RAISES ANY = BEGIN P(7) END Q;\n"
     "PROCEDURE Inner() = BEGIN TRY RAISE A EXCEPT A => Out.Text(\"inner\") END END Inner;\n"
     "PROCEDURE R(): INTEGER = BEGIN TRY RETURN 1 FINALLY Out.Text(\"fin\") END END R;",
     "TRY Q() EXCEPT A => Out.Text(\"A\") | B(n) => Out.Int(n) END; Inner(); Out.Int(R());\n"
     "TRY P(0) EXCEPT ELSE Out.Text(\"else\") END;",
     "7 inner fin 1 else "},
    {"ExceptionLeavesWithoutRaises", "EXCEPTION E; PROCEDURE P() = BEGIN RAISE E END P;",
     "TRY P() EXCEPT ELSE Out.Text(\"caught\") END;", "exception Main.E raised at", true},
    {"ExceptionOutsideRaisesList",
     "EXCEPTION E; F; PROCEDURE P() RAISES {F} = BEGIN RAISE E END P; PROCEDURE Q() RAISES ANY = BEGIN P() END Q;",
     "TRY Q() EXCEPT E => END;", "leaves Main.P, whose RAISES set does not name it", true},
    {"ElseDoesNotCatchARuntimeError", "VAR a: ARRAY [0..1] OF INTEGER; i := 2;",
     "TRY a[i] := 0 EXCEPT ELSE Out.Text(\"caught\") END;", "subscript 2", true},
    {"TypecaseWithoutElse", "TYPE A = OBJECT END; B = A OBJECT END; VAR a: A := NEW(A);", "TYPECASE a OF B => END;",
     "matches no arm", true},
    {"TypecaseOfNil", "TYPE A = REF INTEGER; VAR a: A;",
     "TYPECASE a OF NULL => Out.Text(\"nil\") ELSE END; TYPECASE a OF A => Out.Text(\"A\") ELSE END;", "nil A "},
    {"NewOpenArrayOfNegativeSize", "TYPE V = REF ARRAY OF INTEGER; VAR n := -1; v: V;", "v := NEW(V, n);",
     "negative array size", true},
    {"CallOfNilProcedure", "VAR p: PROCEDURE();", "p();", "NIL procedure", true},
    {"MethodCallOnNil", "TYPE A = OBJECT METHODS m() END; VAR a: A;", "a.m();", "NIL", true},
    {"ValOutOfEnumeration", "TYPE C = {R, G}; VAR i := 2;", "EVAL VAL(i, C);", "out of the range", true},
    {"ArraysOfDifferentShapes", "VAR a := NEW(REF ARRAY OF INTEGER, 2); b: ARRAY [0..2] OF INTEGER;", "b := a^;",
     "an array of 2 elements is assigned to one of 3", true},
};

// Holds no state; it only ties the test below to Case as its parameter.
class Programs : public testing::TestWithParam<Case> {};

// Rows with fails set must load too: their error has to arise while the program runs, not while it
// is checked.
TEST_P(Programs, RunAsExpected) {
  const Case& c = GetParam();
  RunResult r = RunMain(c.decls, c.body);
  ASSERT_TRUE(r.loaded) << r.diagnostics;
  if (!c.fails) {
    EXPECT_TRUE(r.outcome.ok()) << r.outcome.Report();
    // Successful rows compare the whole output, so a missing, extra or reordered value is noticed.
    EXPECT_EQ(r.output, c.output);
  } else {
    EXPECT_FALSE(r.outcome.ok());
    // For a failing row, output is searched for within the message, and what the program printed
    // before the error is not compared.
    EXPECT_NE(r.outcome.message.find(c.output), std::string::npos) << r.outcome.Report();
    // The error must also be placed in the program's own source, so a message without a position
    // does not pass.
    EXPECT_NE(r.outcome.location.find("Main.m3:"), std::string::npos) << r.outcome.location;
  }
}

// Puts the row's name in place of an index, as in Interp/Programs.RunAsExpected/OpenArrays. Names
// must therefore be unique in the table and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Interp, Programs, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// None of these programs ends by itself. Each Options sets the limit under test and leaves the
// rest at their defaults; all the runs end with status Budget, and the part of the message
// searched for tells which limit was reached.
TEST(Interp, BudgetsEndRunsWithAClearError) {
  M3::Interp::Options steps;
  steps.maxSteps = 10000;
  // The loop body is empty, so the loop itself has to use up steps or this run would not end.
  RunResult loop = RunMain("", "LOOP END;", steps);
  ASSERT_TRUE(loop.loaded);
  EXPECT_EQ(loop.outcome.status, Outcome::Status::Budget);
  EXPECT_NE(loop.outcome.message.find("step budget"), std::string::npos);

  M3::Interp::Options depth;
  depth.maxCallDepth = 1000;
  // The recursive call is the last thing R does, yet it must still count as one more level of
  // nesting.
  RunResult deep = RunMain("PROCEDURE R(n: INTEGER): INTEGER = BEGIN RETURN R(n + 1) END R;", "EVAL R(0);", depth);
  EXPECT_EQ(deep.outcome.status, Outcome::Status::Budget);
  EXPECT_NE(deep.outcome.message.find("nested deeper"), std::string::npos);

  // Past the depth budget's reach, the stack itself is the bound.
  M3::Interp::Options unbounded;
  // 1 << 30 allows 1073741824 nested calls, so the stack limit of 1 << 20 is reached long before
  // the depth limit.
  unbounded.maxCallDepth = 1 << 30;
  unbounded.maxStack = 1 << 20;
  RunResult stack = RunMain("PROCEDURE R(n: INTEGER): INTEGER = BEGIN RETURN R(n + 1) + 1 END R;", "EVAL R(0);", unbounded);
  EXPECT_EQ(stack.outcome.status, Outcome::Status::Budget);
  EXPECT_NE(stack.outcome.message.find("nests too deep"), std::string::npos) << stack.outcome.message;

  M3::Interp::Options memory;
  memory.maxMemory = 1 << 20;
  // Each new cell points to the former head and l points to the new cell, so the whole list stays
  // reachable. Nothing can be reclaimed, and memory grows until the limit stops it.
  RunResult grow = RunMain("TYPE L = REF RECORD next: L END; VAR l: L;", "LOOP l := NEW(L, next := l) END;", memory);
  EXPECT_EQ(grow.outcome.status, Outcome::Status::Budget);
  EXPECT_NE(grow.outcome.message.find("memory budget"), std::string::npos);
}

// Main.m3 is listed before A.m3, but Main imports A, so A's body has to run first. It sets x to 42
// and prints A; only then does Main print 42 and main. Running the bodies in file order would
// print Main's values before A.
TEST(Interp, ModuleBodiesRunImportedFirst) {
  RunResult r = RunUnits({{"A.i3", "INTERFACE A; VAR x: INTEGER; PROCEDURE Get(): INTEGER; END A.\n"},
                    {"Main.m3", "MODULE Main; IMPORT A, Out; BEGIN Out.Int(A.Get()); Out.Text(\"main\") END Main.\n"},
                    {"A.m3", "MODULE A; IMPORT Out; PROCEDURE Get(): INTEGER = BEGIN RETURN x END Get;\n"
                             "BEGIN x := 42; Out.Text(\"A\") END A.\n"}});
  ASSERT_TRUE(r.loaded) << r.diagnostics;
  EXPECT_TRUE(r.outcome.ok()) << r.outcome.Report();
  EXPECT_EQ(r.output, "A 42 main ");
}

// Main sees only T <: Public; the field top and the overrides come from the REVEAL in Stack.m3.
// NEW(T) has to make the revealed object, or s.push would find no body. Pushing 1 and then 2 gives
// the list 2 -> 1, so the pops print 2 and then 1.
TEST(Interp, OpaqueTypesRevealedInAModule) {
  RunResult r = RunUnits({{"Stack.i3", "INTERFACE Stack; TYPE T <: Public; Public = OBJECT METHODS push(x: INTEGER); "
                                 "pop(): INTEGER END; PROCEDURE New(): T; END Stack.\n"},
                    {"Stack.m3", "MODULE Stack; TYPE Cell = REF RECORD v: INTEGER; next: Cell END;\n"
                                 "REVEAL T = Public BRANDED OBJECT top: Cell OVERRIDES push := Push; pop := Pop END;\n"
                                 "PROCEDURE New(): T = BEGIN RETURN NEW(T) END New;\n"
                                 "PROCEDURE Push(s: T; x: INTEGER) = BEGIN s.top := NEW(Cell, v := x, next := s.top) END Push;\n"
                                 "PROCEDURE Pop(s: T): INTEGER = VAR v := s.top.v; BEGIN s.top := s.top.next; RETURN v END Pop;\n"
                                 "BEGIN END Stack.\n"},
                    {"Main.m3", "MODULE Main; IMPORT Stack, Out; VAR s := Stack.New();\n"
                                "BEGIN s.push(1); s.push(2); Out.Int(s.pop()); Out.Int(s.pop()) END Main.\n"}});
  ASSERT_TRUE(r.loaded) << r.diagnostics;
  EXPECT_TRUE(r.outcome.ok()) << r.outcome.Report();
  EXPECT_EQ(r.output, "2 1 ");
}

// Elem takes the place of E, so E.T is INTEGER, and v is a variable of the instance IntCell:
// Put(5) stores into it and Get reads it back. Cell.mg is itself among the listed files, so
// loading has to accept a generic module beside its instance.
TEST(Interp, GenericModulesRunInTheirInstances) {
  RunResult r = RunUnits({{"Cell.ig", "GENERIC INTERFACE Cell(E); PROCEDURE Put(x: E.T); PROCEDURE Get(): E.T; END Cell.\n"},
                    {"Cell.mg", "GENERIC MODULE Cell(E); VAR v: E.T;\n"
                                "PROCEDURE Put(x: E.T) = BEGIN v := x END Put;\n"
                                "PROCEDURE Get(): E.T = BEGIN RETURN v END Get; BEGIN END Cell.\n"},
                    {"Elem.i3", "INTERFACE Elem; TYPE T = INTEGER; END Elem.\n"},
                    {"IntCell.i3", "INTERFACE IntCell = Cell(Elem) END IntCell.\n"},
                    {"IntCell.m3", "MODULE IntCell = Cell(Elem) END IntCell.\n"},
                    {"Main.m3", "MODULE Main; IMPORT IntCell, Out; BEGIN IntCell.Put(5); Out.Int(IntCell.Get()) END Main.\n"}});
  ASSERT_TRUE(r.loaded) << r.diagnostics;
  EXPECT_TRUE(r.outcome.ok()) << r.outcome.Report();
  EXPECT_EQ(r.output, "5 ");
}

// Passing a TEXT to the INTEGER formal of Out.Int is found during loading. Load returns false, Run
// is not called, and so output stays empty.
TEST(Interp, UnitsThatDoNotCheckDoNotRun) {
  RunResult r = RunMain("", "Out.Int(\"x\");");
  EXPECT_FALSE(r.loaded);
  EXPECT_NE(r.diagnostics.find("Main.m3:"), std::string::npos);
  EXPECT_EQ(r.output, "");
}

// The harness's view: calls from C++, the hook on T.m(self, ...), deep copy
// and comparison of graphs with sharing and cycles.
TEST(Interp, HostCallsHookAndDeepValues) {
  TestSupport::TempDir dir;
  dir.Write("Out.i3", kOut);
  // The order of L's fields matters below, where they are reached by index: v is element 0 and
  // next is element 1. T gives log no default, so the method has no implementation.
  dir.Write("I.i3", "INTERFACE I; TYPE T = OBJECT n: INTEGER METHODS add(k: INTEGER): INTEGER; log(k: INTEGER) END;\n"
                    "  L = REF RECORD v: INTEGER; next: L END;\n"
                    "PROCEDURE Add(t: T; k: INTEGER): INTEGER; END I.\n");
  dir.Write("I.m3", "MODULE I; PROCEDURE Add(t: T; k: INTEGER): INTEGER = BEGIN T.log(t, k); INC(t.n, k); RETURN t.n END Add;\n"
                    "BEGIN END I.\n");
  M3::Interp::Options o;
  o.files = {(dir.path() / "I.m3").string()};
  o.includeDirs = {dir.path().string()};
  std::vector<std::string> seen;
  o.methodHook = [&](const M3::Interp::MethodCall& call) {
    // args[0] is the object, so k is args[1]. The call T.log(t, 5) is recorded as "log(5) nil",
    // the last part because log has no implementation.
    seen.push_back(std::string(call.method) + "(" + std::to_string(call.args[1]->AsInt()) + ")" +
                   (call.implemented ? "" : " nil"));
    // Skip makes the call to log pass without a body to run, and Add goes on to INC(t.n, k).
    return M3::Interp::HookAction::Skip;
  };
  M3::Interp::Program p(o);
  ASSERT_TRUE(p.Load());
  // The module bodies run before the first call from C++, as they would before any use by an
  // importing module.
  ASSERT_TRUE(p.Run().ok());
  Value t = p.New(p.FindType("I", "T"));
  Value k = Value::Int(5);
  // Arguments are passed as pointers in the order of the formals, t and then k, so the Values have
  // to stay alive during the call.
  Value* args[] = {&t, &k};
  Outcome out = p.Call(p.FindProcedure("I", "Add"), args);
  ASSERT_TRUE(out.ok()) << out.Report();
  // n is 0 in the new object, so adding 5 returns 5.
  EXPECT_EQ(out.result.AsInt(), 5);
  // Exactly one entry is expected: Add is a procedure called directly, so it does not show up
  // among the method calls.
  EXPECT_EQ(seen, std::vector<std::string>{"log(5) nil"});

  // A cycle a -> b -> a, copied and compared.
  const M3::Interp::RType* l = p.FindType("I", "L");
  Value a = p.New(l), b = p.New(l);
  a.AsRef()->referent.AsAgg()->elements[1] = b;
  b.AsRef()->referent.AsAgg()->elements[1] = a;
  // a keeps 0 in v while b gets 2, so the two cells can be told apart in the copy.
  b.AsRef()->referent.AsAgg()->elements[0] = Value::Int(2);
  // Copying has to recognise cells it has already met, or it would follow a -> b -> a without end.
  // Comparing has the same need.
  Value copy = M3::Interp::DeepCopy(p.heap(), a);
  EXPECT_NE(copy.AsRef(), a.AsRef());
  std::string why;
  EXPECT_TRUE(M3::Interp::DeepEqual(a, copy, &why)) << why;
  // Changes the second cell of the copy only. If the copy still shared b, both sides would change
  // together and compare equal.
  copy.AsRef()->referent.AsAgg()->elements[1].AsRef()->referent.AsAgg()->elements[0] = Value::Int(3);
  EXPECT_FALSE(M3::Interp::DeepEqual(a, copy, &why));
  // The path reads from the root: ^ is the first cell, .next^ the second, and .v the field that
  // differs, with the value from a before the one from copy.
  EXPECT_EQ(why, "^.next^.v: 2 vs 3");
  // The same values with different sharing differ: a -> b -> a against c -> c.
  Value c = p.New(l);
  c.AsRef()->referent.AsAgg()->elements[1] = c;
  // Sets b's v back to 0, so following next from a or from c yields the same endless row of zeros.
  // Only the number of distinct cells, two against one, is left to tell them apart.
  b.AsRef()->referent.AsAgg()->elements[0] = Value::Int(0);
  EXPECT_FALSE(M3::Interp::DeepEqual(a, c, &why));
  EXPECT_NE(why.find("sharing"), std::string::npos) << why;
}

}  // namespace

namespace {

// Host-side data of a Box.T object. An object made with NEW(Box.T) keeps the 0 set here, while
// Box.New stores its argument.
struct BoxState : M3::Interp::NativeState {
  std::int64_t n = 0;
};

// A native opaque object type, a native that raises, one that writes a VAR
// formal and one that calls back into the program.
TEST(Interp, NativeTypesExceptionsAndVarFormals) {
  TestSupport::TempDir dir;
  dir.Write("Out.i3", kOut);
  // Box has no module and T is not revealed in Modula-3; the natives below supply both the object
  // type and the procedures.
  dir.Write("Box.i3", "INTERFACE Box; TYPE T <: Public; Public = OBJECT METHODS get(): INTEGER END;\n"
                      "EXCEPTION Bad(INTEGER);\n"
                      "PROCEDURE New(n: INTEGER): T; PROCEDURE Check(n: INTEGER) RAISES {Bad};\n"
                      "PROCEDURE Bump(VAR n: [0..9]); PROCEDURE Apply(p: PROCEDURE (x: INTEGER): INTEGER; x: INTEGER): INTEGER;\n"
                      "END Box.\n");
  // d starts at 8, one below the top of its range: the first Bump makes it 9 and the second has to
  // fail. The Bad raised by Check(3) is caught like an exception raised in Modula-3 and prints -3.
  dir.Write("Main.m3", "MODULE Main; IMPORT Box, Out;\n"
                       "PROCEDURE Sq(x: INTEGER): INTEGER = BEGIN RETURN x * x END Sq;\n"
                       "VAR b := Box.New(7); c := NEW(Box.T); d: [0..9] := 8; r: REFANY := b;\n"
                       "BEGIN Out.Int(b.get()); Out.Int(c.get()); Out.Int(ORD(ISTYPE(r, Box.T)));\n"
                       "  TRY Box.Check(3) EXCEPT Box.Bad(n) => Out.Int(-n) END;\n"
                       "  Box.Bump(d); Out.Int(d); Out.Int(Box.Apply(Sq, 5)); Box.Bump(d)\n"
                       "END Main.\n");
  std::string out;
  M3::Interp::Natives natives;
  AddOut(natives, out);
  M3::Interp::NativeType box;
  // A function that makes a state, not one shared state: b holds 7 while c stays at 0.
  box.state = [] { return std::make_unique<BoxState>(); };
  // get has no formals of its own, so Arg(0) is the object it is called on.
  box.methods["get"] = [](M3::Interp::NativeCall& c) { return Value::Int(M3::Interp::StateOf<BoxState>(c.Arg(0))->n); };
  natives.ObjectType("Box", "T", std::move(box));
  natives.Procedure("Box", "New", [](M3::Interp::NativeCall& c) {
    // The object is made through the running program, which gives it a fresh BoxState; only then
    // can n be stored in it.
    Value b = c.program.New(c.program.FindType("Box", "T"));
    M3::Interp::StateOf<BoxState>(b)->n = c.Arg(0).AsInt();
    return b;
  });
  // The return type is spelled out because the body has no return statement to deduce it from;
  // control leaves through RaiseException.
  natives.Procedure("Box", "Check", [](M3::Interp::NativeCall& c) -> Value {
    M3::Interp::RaiseException(c, "Box", "Bad", c.Arg(0));
  });
  natives.Procedure("Box", "Bump", [](M3::Interp::NativeCall& c) {
    std::int64_t n = c.Arg(0).AsInt() + 1;
    // Tested before the write, so the formal's range [0..9] holds and d is still 9 when the second
    // call ends the run.
    if (n > 9) M3::Interp::RuntimeError(c, "Bump past 9");
    // n is a VAR formal, so assigning to Arg(0) changes the caller's d.
    c.Arg(0) = Value::Int(n);
    return Value();
  });
  natives.Procedure("Box", "Apply", [](M3::Interp::NativeCall& c) {
    // Hands Apply's own second argument on as the only argument of the procedure value in Arg(0).
    Value* args[] = {&c.Arg(1)};
    // Re-enters the program while it is running, and the result of Sq(5), 25, becomes the result
    // of Apply.
    return c.program.Invoke(c.Arg(0), args, c.pos);
  });
  M3::Interp::Options o;
  o.files = {(dir.path() / "Main.m3").string()};
  o.includeDirs = {dir.path().string()};
  o.natives = &natives;
  M3::Interp::Program p(o);
  ASSERT_TRUE(p.Load());
  Outcome r = p.Run();
  // Checked although the run fails: everything before the second Bump must already have been
  // printed.
  EXPECT_EQ(out, "7 0 1 -3 9 25 ");
  EXPECT_EQ(r.status, Outcome::Status::RuntimeError);
  EXPECT_EQ(r.message, "Bump past 9");
  EXPECT_NE(r.location.find("Main.m3:6:"), std::string::npos) << r.location;
}

// An opaque type of a generic instance whose supertype's methods name it is
// one type, whichever is made first; a REF type written in the generic and
// the same REF type written in a client are one type too.
TEST(Interp, TypesOfAGenericInstanceAreOneTypeEach) {
  // Public's methods return T, and T is a subtype of Public, so each type needs the other while it
  // is being made.
  const std::string generic =
      "GENERIC INTERFACE Table(Elem);\n"
      "TYPE T <: Public; Public = OBJECT n: Elem.T METHODS init(): T; self(): T END;\n"
      "  Elems = REF ARRAY OF Elem.T;\n"
      "END Table.\n";
  // The two variants differ only in whether a variable of type Ints.Public is declared ahead of t,
  // which changes the type that is met first.
  const std::string units[][2] = {
      {"Use the opaque type first", "VAR t: Ints.T := NEW(Ints.T, init := Init, self := Self);"},
      {"Use the supertype first", "VAR p: Ints.Public := NIL; t: Ints.T := NEW(Ints.T, init := Init, self := Self);"},
  };
  // Each round loads a new Program, so no type made in one order is left over for the other.
  for (const auto& [what, decls] : units) {
    RunResult r = RunUnits(
        {{"Int.i3", "INTERFACE Int; TYPE T = RECORD x, y: INTEGER END; END Int.\n"},
         {"Table.ig", generic},
         {"Ints.i3", "INTERFACE Ints = Table(Int) END Ints.\n"},
         {"Main.m3", "MODULE Main; IMPORT Ints, Int, Out;\n"
                     "PROCEDURE Init(self: Ints.T): Ints.T = BEGIN self.n.x := 4; RETURN self END Init;\n"
                     "PROCEDURE Self(self: Ints.Public): Ints.T = BEGIN RETURN self END Self;\n"
                     "PROCEDURE Keep(t: Ints.T): Ints.T = BEGIN RETURN t END Keep;\n" +
                         std::string(decls) +
                         "\n  e: Ints.Elems; r: REFANY;\n"
                         "BEGIN t := Keep(t.init().self()); Out.Int(t.n.x); r := t; Out.Int(ORD(ISTYPE(r, Ints.T)));\n"
                         "  r := NEW(REF ARRAY OF Int.T, 2); e := r; Out.Int(NUMBER(e^))\n"
                         "END Main.\n"}});
    ASSERT_TRUE(r.loaded) << what << "\n" << r.diagnostics;
    EXPECT_TRUE(r.outcome.ok()) << what << ": " << r.outcome.Report();
    // 4 is the x that Init stored, 1 the result of ISTYPE, and 2 the size of the array. The array
    // is made as REF ARRAY OF Int.T and reaches e through a REFANY, so e := r would fail if
    // Ints.Elems were a separate type.
    EXPECT_EQ(r.output, "4 1 2 ") << what;
  }
}

}  // namespace
