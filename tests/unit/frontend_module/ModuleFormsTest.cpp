/*
 * Runs whole modules through the frontend to show that legal ones pass without a message and that
 * faulty units get located errors. A test makes a map from file names to texts, gives it to
 * Compile with the units to check, and hands the result to ExpectErrors, where an empty list
 * stands for a module accepted in full. The Shapes interface serves the tests of statement forms
 * and of exports; the others carry their own files. The nesting test reads the messages and the
 * status directly. What a module would compute is not examined anywhere.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/frontend_check/CheckSupport.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// Two tests build on these names, defaults and fields, so a change here has to fit the module
// texts of both. T descends from Thread.Mutex, which makes LOCK t legal. Path and Cell give NEW an
// open array and a record to allocate, and Bad and Gone give handlers an exception with an
// argument and one without.
const char* kShapes = R"(INTERFACE Shapes;
IMPORT Thread;
TYPE
  T <: Public;
  Public = Thread.Mutex OBJECT
    name: TEXT;
    next: T;
  METHODS
    area(): REAL;
    scale(by: REAL := 1.0);
  END;
  Color = {Red, Green, Blue};
  Colors = SET OF Color;
  Point = RECORD x, y: INTEGER END;
  Path = REF ARRAY OF Point;
  Cell = REF RECORD value: INTEGER; rest: Cell END;
EXCEPTION Bad(INTEGER); Gone;
PROCEDURE Area(t: T): REAL;
PROCEDURE Count(t: T; VAR n: CARDINAL) RAISES {Gone};
END Shapes.
)";

// Valid modules, each exercising one group of statement forms; all must
// check without a message.
TEST(ModuleForms, EveryStatementForm) {
  // Several bodies sit on the edge of a form. The CASE over Color has no ELSE and needs none,
  // because Red in one branch and Green and Blue in the other cover all three values. The CASE
  // over characters names only 'a' to 'o' and leaves the rest to its ELSE.
  struct Case {
    const char* name;
    // Holds what follows the = of procedure Body: declarations if needed, BEGIN, the statements
    // and a last END. That END must have neither name nor semicolon, since the loop appends both.
    const char* body;
  } cases[] = {
      {"assignment, calls, EVAL, INC and DEC",
       "VAR p: Shapes.Point; n: CARDINAL := 0; c := Shapes.Color.Red;\n"
       "BEGIN p.x := 1; p := Shapes.Point{x := 2, y := p.x}; Count(t, n); EVAL Area(t); EVAL t.area();\n"
       "  t.scale(); t.scale(by := 2.0); INC(n); DEC(n, 2); INC(c); t.name := t.name & \"!\" END"},
      {"IF, WHILE, REPEAT, LOOP and EXIT",
       "VAR i := 0; BEGIN IF i = 0 THEN i := 1 ELSIF i > 1 AND NOT (i = 2) THEN i := 2 ELSE END;\n"
       "  WHILE i < 10 DO INC(i); IF i = 5 THEN EXIT END END; REPEAT DEC(i) UNTIL i <= 0;\n"
       "  LOOP EXIT END END"},
      {"FOR with BY, over an enumeration",
       "VAR s := 0; cs := Shapes.Colors{}; BEGIN FOR i := 10 TO 0 BY -2 DO s := s + i * 2 DIV 3 MOD 5 END;\n"
       "  FOR c := FIRST(Shapes.Color) TO LAST(Shapes.Color) DO cs := cs + Shapes.Colors{c} END;\n"
       "  IF Shapes.Color.Red IN cs THEN END END"},
      {"CASE with ranges, lists, ELSE and the first bar",
       "VAR c := Shapes.Color.Green; k := 'a'; BEGIN CASE c OF | Shapes.Color.Red => | Shapes.Color.Green,\n"
       "  Shapes.Color.Blue => c := Shapes.Color.Red END; CASE k OF 'a'..'m' => | 'n', 'o' => ELSE END;\n"
       "  CASE ORD(k) OF 0..9 => ELSE END END"},
      {"TYPECASE with a bound name and ELSE",
       "VAR r: REFANY := t; BEGIN TYPECASE r OF NULL => | Shapes.T (s) => s.name := \"x\"\n"
       "  | Shapes.Cell, Shapes.Path => ELSE END END"},
      {"TRY EXCEPT with arguments, TRY FINALLY, RAISE",
       "VAR n: CARDINAL; BEGIN TRY Count(t, n); RAISE Shapes.Bad(3) EXCEPT Shapes.Bad(code) => n := code\n"
       "  | Shapes.Gone => ELSE END; TRY n := 1 FINALLY n := 2 END; TRY EXCEPT END END"},
      {"WITH several bindings, LOCK, nested blocks",
       "VAR p: Shapes.Point; BEGIN WITH a = p, b = a.x, c = b + 1 DO b := c; a.y := b END;\n"
       "  LOCK t DO t.name := \"locked\" END; VAR q := p; BEGIN q.x := 1; BEGIN END END END"},
      {"local types, constants, procedures and recursion",
       "CONST N = 4; TYPE A = ARRAY [0 .. N - 1] OF INTEGER; VAR a: A;\n"
       "PROCEDURE Fill(VAR x: ARRAY OF INTEGER; v: INTEGER) = BEGIN FOR i := 0 TO LAST(x) DO x[i] := v END END Fill;\n"
       "PROCEDURE F(n: INTEGER): INTEGER = BEGIN IF n = 0 THEN RETURN 1 END; RETURN n * F(n - 1) END F;\n"
       "BEGIN Fill(a, F(3)); a := A{1, 2, ..}; EVAL NUMBER(a) END"},
      {"references, NEW, NARROW, ISTYPE, SUBARRAY and built-ins",
       "VAR path := NEW(Shapes.Path, 3); cell := NEW(Shapes.Cell, value := 1); r: REFANY; x: REAL;\n"
       "BEGIN path[0].x := 1; path^[1] := path[0]; cell.rest := NEW(Shapes.Cell, rest := cell);\n"
       "  r := cell; cell := NARROW(r, Shapes.Cell); cell := r; IF ISTYPE(r, Shapes.Cell) THEN END;\n"
       "  WITH s = SUBARRAY(path^, 1, 2) DO s[0].y := 3 END; x := FLOAT(ABS(-3)) * 2.0;\n"
       "  EVAL ROUND(x) + TRUNC(x) + FLOOR(x) + CEILING(x) + MAX(1, 2) + MIN(3, 4) + BITSIZE(Shapes.Point);\n"
       "  EVAL VAL(1, Shapes.Color) = Shapes.Color.Green; EVAL TYPECODE(r); EVAL ORD(LAST(CHAR)) END"},
      {"pragmas among statements and declarations",
       "<*UNUSED*> VAR u: INTEGER; BEGIN <*NOWARN*> EVAL Area(t); <* ASSERT TRUE *> END"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string module = "MODULE Use EXPORTS Main;\nIMPORT Shapes;\nFROM Shapes IMPORT Area, Count;\nVAR t: Shapes.T;\n"
                         "PROCEDURE Body() =\n" + std::string(k.body) + " Body;\nBEGIN Body() END Use.\n";
    // Thread, which Shapes imports, is left out of the map in the same way.
    auto c = Compile({{"Shapes.i3", kShapes}, {"Use.m3", module}}, {"Use.m3"});  // Main is built in
    ExpectErrors(*c, {});
  }
}

// Valid modules that rest on rules easy to get wrong; each must check
// without a message.
TEST(ModuleForms, LegalCornersOfTheRules) {
  // In the enumeration case {U, V} is written out again at each use and must be one type every
  // time, or e := x would be refused. As the type has no name, its elements are reached through
  // VAL: VAL(1, {U, V}) is V.
  struct Case {
    // In the case of NEW, one length is given for each open dimension: Lines is open twice, so it
    // gets 2 and 4, and m[1, 2] lies in its last row. For a record NEW takes fields by name, and
    // the last call may leave out f because the type gives it the default 0.
    const char* name;
    // Record types are compared by structure, defaults included. Vec{7, ..} repeats its last value
    // to fill three places and so equals Vec{7, 7, 7}, and "a" & "b" folds to "ab". A, B and C are
    // therefore one type, which the ring of assignments needs.
    const char* intf;
    // In the first case the plain names follow the module's headings and the qualified ones the
    // interface's: P(n := y) but F.P(a := y, b := 2). F.Q() is legal through the default x := 2,
    // while plain Q needs its argument because the module's heading has no default.
    const char* module;
  } cases[] = {
      {"exported procedures with formal names and defaults of their own",
       "INTERFACE F; PROCEDURE P(a: INTEGER; b := 1): INTEGER; PROCEDURE Q(x: INTEGER := 2); END F.\n",
       "MODULE F;\nIMPORT F;\nPROCEDURE P(n: INTEGER; m := 5): INTEGER = BEGIN RETURN n + m END P;\n"
       "PROCEDURE Q(y: INTEGER) = BEGIN EVAL P(n := y) + F.P(a := y, b := 2) END Q;\n"
       "BEGIN Q(1); F.Q(); EVAL P(1, m := 2) END F.\n"},
      {"NEW of named open arrays and of a record by field",
       "INTERFACE F; TYPE Line = ARRAY OF CHAR; Lines = ARRAY OF Line; R = RECORD f: INTEGER := 0; g: TEXT END; END F.\n",
       "MODULE F;\nVAR l := NEW(REF Line, 3); m := NEW(REF Lines, 2, 4); r := NEW(REF R, f := 1, g := \"x\");\n"
       "BEGIN l[0] := 'a'; m[1, 2] := l[0]; r.f := NUMBER(l^); r := NEW(REF R, g := \"y\") END F.\n"},
      {"record types whose defaults are equal constructors",
       "INTERFACE F; TYPE Vec = ARRAY [0 .. 2] OF INTEGER; A = RECORD v := Vec{7, ..}; t := \"ab\" END; END F.\n",
       "MODULE F;\nTYPE B = RECORD v := Vec{7, 7, 7}; t := \"a\" & \"b\" END;\n"
       "  C = RECORD v := Vec{7, ..}; t := \"ab\" END;\nVAR a: A; b: B; c: C;\nBEGIN a := b; b := c; c := a END F.\n"},
      {"one anonymous enumeration written several times",
       "INTERFACE F; VAR e: {U, V}; s: SET OF {C, D}; END F.\n",
       "MODULE F;\nVAR x: {U, V} := VAL(1, {U, V});\nBEGIN\n"
       "  e := x; x := e; IF x = VAL(0, {U, V}) OR x < e THEN END;\n"
       "  CASE x OF VAL(0, {U, V}) => ELSE END;\n"
       "  IF VAL(0, {C, D}) IN s THEN s := s + SET OF {C, D}{VAL(1, {C, D})} END;\n"
       "  FOR i := FIRST({U, V}) TO x DO EVAL MIN(i, e) END\nEND F.\n"},
      {"BOOLEAN's elements by name",
       "INTERFACE F; CONST T = BOOLEAN.TRUE; TYPE Flag = [BOOLEAN.FALSE .. BOOLEAN.TRUE]; END F.\n",
       "MODULE F;\nVAR b: Flag := BOOLEAN.FALSE;\n"
       "BEGIN IF b = BOOLEAN.TRUE THEN END; CASE b OF BOOLEAN.FALSE => | T => END; b := NOT T END F.\n"},
      {"Word operations in constant expressions",
       "INTERFACE F; IMPORT Word; CONST Size = Word.Size; Radix = Word.LeftShift(1, Size DIV 2); END F.\n",
       "MODULE F;\nIMPORT Word AS W;\nFROM Word IMPORT And;\nCONST Mask = W.Minus(Radix, 1); Low = And(16_12345, Mask);\n"
       "TYPE Digit = [0 .. Mask];\nVAR d: Digit := Low;\n"
       "BEGIN CASE d OF 0 .. W.Divide(Mask, 2) => ELSE END; d := W.And(d + 1, Mask) END F.\n"},
  };
  // The Word case needs constants folded across both files. With a Size of 64, Radix is 2 to the
  // power 32, Mask is one less, and Low stays 16_12345, which lies in Digit's range 0 .. Mask. At
  // the end d + 1 may pass that range, and And with Mask brings it back.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The file names are fixed, so both units of a case must be called F. The module needs no
    // EXPORTS clause, as it exports the interface of its own name.
    auto c = Compile({{"F.i3", k.intf}, {"F.m3", k.module}}, {"F.m3"});
    ExpectErrors(*c, {});
  }
}

// Units: EXPORTS several interfaces, the exported declarations visible
// unqualified, a revelation with overrides, and the main body.
TEST(ModuleForms, ExportsAndRevelations) {
  // T is opaque in Shapes, so w and h exist only through this revelation; NEW sets them together
  // with name, which comes from Public. AreaOf may take self: T although area is declared in
  // Public, since T is the type that overrides it. Scale gives by no default: the 1.0 belongs to
  // the method in the interface. The second NEW binds area for a single object instead of a type.
  const char* impl = R"(MODULE ShapesImpl EXPORTS Shapes, Main;
REVEAL T = Public BRANDED "shape" OBJECT
    w, h: REAL := 0.0;
  OVERRIDES
    area := AreaOf;
    scale := Scale;
  END;
PROCEDURE AreaOf(self: T): REAL = BEGIN RETURN self.w * self.h END AreaOf;
PROCEDURE Scale(self: T; by: REAL) = BEGIN self.w := self.w * by END Scale;
PROCEDURE Area(t: T): REAL = BEGIN RETURN t.area() END Area;
PROCEDURE Count(t: T; VAR n: CARDINAL) RAISES {Gone} =
  BEGIN
    n := 0;
    WHILE t # NIL DO INC(n); t := t.next END;
    IF n = 0 THEN RAISE Gone END
  END Count;
VAR first := NEW(T, w := 1.0, h := 2.0, name := "first");
BEGIN
  first.next := NEW(T, area := AreaOf);
  EVAL Area(first)
END ShapesImpl.
)";
  // Here Main is given as a file, while the statement forms rely on the built-in one. The module
  // is named after its file and not after an interface, so it has to list what it exports.
  auto c = Compile({{"Shapes.i3", kShapes}, {"Main.i3", "INTERFACE Main; END Main.\n"}, {"ShapesImpl.m3", impl}},
                   {"ShapesImpl.m3"});
  ExpectErrors(*c, {});
}

// A generic module and its instance: the formals name the actual interfaces.
TEST(ModuleForms, GenericModuleAndInstance) {
  // E stands for an interface. The instance puts Elem in its place, so E.T becomes INTEGER and
  // E.Less becomes Elem.Less. Both the interface and the module are instances, so both generic
  // halves, .ig and .mg, are needed. The map isn't const because the test edits the generic body
  // further down.
  std::map<std::string, std::string> files = {
      {"Elem.i3", "INTERFACE Elem; TYPE T = INTEGER; PROCEDURE Less(a, b: T): BOOLEAN; END Elem.\n"},
      {"Sorter.ig", "GENERIC INTERFACE Sorter(E); PROCEDURE Sort(VAR a: ARRAY OF E.T); END Sorter.\n"},
      {"Sorter.mg", R"(GENERIC MODULE Sorter(E);
PROCEDURE Sort(VAR a: ARRAY OF E.T) =
  VAR t: E.T;
  BEGIN
    FOR i := 1 TO LAST(a) DO
      FOR j := i TO 1 BY -1 DO
        IF E.Less(a[j], a[j - 1]) THEN t := a[j]; a[j] := a[j - 1]; a[j - 1] := t END
      END
    END
  END Sort;
BEGIN
END Sorter.
)"},
      {"IntSorter.i3", "INTERFACE IntSorter = Sorter(Elem) END IntSorter.\n"},
      {"IntSorter.m3", "MODULE IntSorter = Sorter(Elem) END IntSorter.\n"},
  };
  // Sorter.mg is listed beside its instance, so the generic text must also be accepted when it is
  // named directly, where no actual interface is given for E.
  auto c = Compile(files, {"IntSorter.m3", "Sorter.mg"});
  ExpectErrors(*c, {});
  // Old and new text are both ten characters long, so nothing behind them moves. The result of
  // find goes in unchecked: if the swap in the generic body is rewritten, npos makes replace throw
  // std::out_of_range and the test fails there.
  files["Sorter.mg"].replace(files["Sorter.mg"].find("t := a[j];"), 10, "t := TRUE;");
  auto broken = Compile(files, {"IntSorter.m3"});
  ExpectErrors(*broken, {"Sorter.mg:7:45: BOOLEAN is not assignable to INTEGER"});
}

// Units that are not what their file says, and a module's own errors of
// scope.
TEST(ModuleForms, UnitErrors) {
  struct Case {
    // A module without EXPORTS exports the interface of its own name, so A.m3 alone fails with
    // "interface A not found" at 1:8, where the name stands. Cases that aim at an error inside
    // module A therefore bring an A.i3, even if it declares nothing.
    std::map<std::string, std::string> files;
    // The one unit handed over for checking. The error may lie in another file: when A imports B
    // and B.i3 turns out to hold a module, the message is placed in B.i3.
    std::string listed;
    // An empty list marks a legal counterpart. T declared in both A and B is refused at the second
    // name after EXPORTS, column 21, but a procedure P declared in both is accepted, with one body
    // for the two. A name declared twice in one scope is reported at its second place, as x is at
    // column 27.
    std::vector<std::string> errors;
  } cases[] = {
      {{{"A.m3", "INTERFACE A; END A.\n"}}, "A.m3", {"A.m3:1:11: 'A.m3' must hold a module"}},
      {{{"A.m3", "MODULE B; BEGIN END B.\n"}, {"B.i3", "INTERFACE B; END B.\n"}},
       "A.m3",
       {"A.m3:1:8: unit name 'B' does not match its file name 'A.m3'"}},
      {{{"A.m3", "MODULE A; BEGIN END A.\n"}}, "A.m3", {"A.m3:1:8: interface A not found"}},
      {{{"A.m3", "MODULE A; IMPORT B; BEGIN END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"},
        {"B.i3", "MODULE B; BEGIN END B.\n"}},
       "A.m3",
       {"B.i3:1:8: 'B.i3' holds a module, not an interface"}},
      {{{"A.m3", "MODULE A; VAR x: INTEGER; x: TEXT; BEGIN END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:27: 'x' declared twice"}},
      {{{"A.m3", "MODULE A; PROCEDURE P() = VAR y := 1; y := 2; BEGIN END P; BEGIN END A.\n"},
        {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:39: 'y' declared twice"}},
      {{{"A.m3", "MODULE A = G(A) END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:12: generic module G not found"}},
      {{{"A.m3", "MODULE A; CONST C = 2; PROCEDURE P() = BEGIN END P; BEGIN END A.\n"},
        {"A.i3", "INTERFACE A; CONST C = 1; PROCEDURE P(); END A.\n"}},
       "A.m3",
       {"A.m3:1:17: 'C' is declared already in the exported interface 'A'"}},
      {{{"A.m3", "MODULE A; BEGIN RETURN 1 END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:17: RETURN only inside a procedure, not in a module's body"}},
      {{{"A.m3", "MODULE A; BEGIN IF TRUE THEN RETURN END END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:30: RETURN only inside a procedure, not in a module's body"}},
      {{{"A.m3", "MODULE A EXPORTS A, B; BEGIN END A.\n"}, {"A.i3", "INTERFACE A; TYPE T = INTEGER; END A.\n"},
        {"B.i3", "INTERFACE B; CONST C = 1; VAR T: INTEGER; END B.\n"}},
       "A.m3",
       {"A.m3:1:21: 'T' is declared in both exported interfaces 'A' and 'B'"}},
      {{{"A.m3", "MODULE A EXPORTS A, B; PROCEDURE P() = BEGIN END P; BEGIN END A.\n"},
        {"A.i3", "INTERFACE A; PROCEDURE P(); END A.\n"}, {"B.i3", "INTERFACE B; PROCEDURE P(); END B.\n"}},
       "A.m3",
       {}},
      {{{"A.m3", "MODULE A; PROCEDURE P() = EXCEPTION E; BEGIN END P; BEGIN END A.\n"},
        {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:37: an exception may be declared only in an interface or at the top of a module"}},
      {{{"A.m3", "MODULE A; BEGIN EXCEPTION E; BEGIN END END A.\n"}, {"A.i3", "INTERFACE A; END A.\n"}},
       "A.m3",
       {"A.m3:1:27: an exception may be declared only in an interface or at the top of a module"}},
  };
  // These files are single lines, so the column alone tells the place. The RETURN inside IF, at
  // column 30, shows that the ban in a module's body also reaches into nested statements.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.listed);
    auto c = Compile(k.files, {k.listed});
    ExpectErrors(*c, k.errors);
  }
}

// A module written the way library code is: a monitor object revealed in
// the module, nested procedures using the outer ones' names, procedure
// values, TYPECASE over REFANY, a thread closure, the built-in Thread,
// Text, Wr and Word interfaces.
TEST(ModuleForms, LibraryStyleModule) {
  // The interface leaves T opaque for the module to reveal and offers Brand, which the revelation
  // uses unqualified because the module exports this interface. The method init gives back T
  // although it is declared in Public, so New can return NEW(T).init() without NARROW, and the
  // default of 16 lets that call go without an argument.
  const char* intf = R"(INTERFACE Queue;
IMPORT Thread;
TYPE
  T <: Public;
  Public = Thread.Mutex OBJECT
  METHODS
    init(size: CARDINAL := 16): T;
    put(x: REFANY);
    get(): REFANY RAISES {Empty};
    size(): CARDINAL;
  END;
  Visitor = PROCEDURE (x: REFANY; VAR stop: BOOLEAN);
EXCEPTION Empty;
PROCEDURE New(): T;
PROCEDURE Walk(q: T; v: Visitor);
CONST Brand = "Queue";
END Queue.
)";
  // Much here depends on scope and order. Worker names Run, which is declared far below, and Grow
  // works on the self of Put, which encloses it. In TYPECASE the arm for NULL stands first because
  // NIL belongs to every reference type and TEXT (t) would take it otherwise. Get and Size return
  // from inside LOCK with no RETURN after it, which must count as a proper end of a function.
  const char* impl = R"(MODULE Queue;

IMPORT Thread, Text, Wr, Word;
FROM Thread IMPORT Closure;

TYPE
  Elems = REF ARRAY OF REFANY;
  Node = REF RECORD val: REFANY; next: Node := NIL END;
  Worker = Closure OBJECT q: T; n: INTEGER OVERRIDES apply := Run END;

REVEAL
  T = Public BRANDED Brand OBJECT
    elems: Elems := NIL;
    head, count: CARDINAL := 0;
    nonEmpty: Thread.Condition;
  OVERRIDES
    init := Init;
    put := Put;
    get := Get;
    size := Size;
  END;

VAR
  mu := NEW(MUTEX);
  created: INTEGER := 0;
  names := ARRAY [0..2] OF TEXT {"a", "b", "c"};

PROCEDURE Init(self: T; size: CARDINAL := 16): T =
  BEGIN
    self.elems := NEW(Elems, MAX(size, 1));
    self.head := 0;
    self.count := 0;
    LOCK mu DO INC(created) END;
    RETURN self
  END Init;

PROCEDURE Put(self: T; x: REFANY) =
  VAR n: CARDINAL;
  PROCEDURE Grow() =
    VAR new := NEW(Elems, 2 * NUMBER(self.elems^));
    BEGIN
      FOR i := 0 TO self.count - 1 DO
        new[i] := self.elems[(self.head + i) MOD NUMBER(self.elems^)]
      END;
      SUBARRAY(new^, 0, 1)[0] := new[0];
      self.elems := new;
      self.head := 0
    END Grow;
  BEGIN
    LOCK self DO
      n := NUMBER(self.elems^);
      IF self.count = n THEN Grow(); n := NUMBER(self.elems^) END;
      self.elems[(self.head + self.count) MOD n] := x;
      INC(self.count)
    END
  END Put;

PROCEDURE Get(self: T): REFANY RAISES {Empty} =
  VAR x: REFANY;
  BEGIN
    LOCK self DO
      IF self.count = 0 THEN RAISE Empty END;
      x := self.elems[self.head];
      self.elems[self.head] := NIL;
      self.head := (self.head + 1) MOD NUMBER(self.elems^);
      DEC(self.count);
      RETURN x
    END
  END Get;

PROCEDURE Size(self: T): CARDINAL =
  BEGIN
    LOCK self DO RETURN self.count END
  END Size;

PROCEDURE New(): T =
  BEGIN
    RETURN NEW(T).init()
  END New;

PROCEDURE Walk(q: T; v: Visitor) =
  VAR stop := FALSE;
  BEGIN
    FOR i := 0 TO q.count - 1 DO
      v(q.elems[(q.head + i) MOD NUMBER(q.elems^)], stop);
      IF stop THEN EXIT END
    END
  END Walk;

PROCEDURE Describe(x: REFANY): TEXT =
  BEGIN
    TYPECASE x OF
    | NULL => RETURN "NIL"
    | TEXT (t) => RETURN "\"" & t & "\""
    | REF INTEGER (i) => RETURN "int" & names[i^ MOD 3]
    | Node (n) => RETURN Describe(n.val) & " -> " & Describe(n.next)
    | T (q) => WITH size = q.size() DO RETURN Text.FromChar(VAL(ORD('0') + size MOD 10, CHAR)) END
    ELSE RETURN "?"
    END
  END Describe;

PROCEDURE Run(w: Worker): REFANY =
  VAR sum := 0; r: REF INTEGER;
  BEGIN
    TRY
      LOOP
        r := NARROW(w.q.get(), REF INTEGER);
        sum := Word.Plus(sum, r^);
        IF sum > w.n THEN EXIT END
      END
    EXCEPT
    | Empty =>
    END;
    r := NEW(REF INTEGER);
    r^ := sum;
    RETURN r
  END Run;

PROCEDURE Print(wr: Wr.T; q: T) RAISES {Wr.Failure, Thread.Alerted} =
  PROCEDURE Visit(x: REFANY; VAR stop: BOOLEAN) =
    BEGIN
      stop := Text.Length(Describe(x)) > 80;
    END Visit;
  VAR visit: Visitor := Visit;
  BEGIN
    Walk(q, visit);
    Wr.PutText(wr, Describe(q) & "\n");
    Wr.PutChar(wr, 'x');
    Wr.Flush(wr)
  END Print;

VAR t: Thread.T;
BEGIN
  WITH q = New(), w = NEW(Worker, q := q, n := 10) DO
    q.put(NEW(Node, val := q));
    t := Thread.Fork(w);
    EVAL Thread.Join(t);
    IF ISTYPE(q.get(), Node) THEN END
  END;
  IF FALSE THEN Print(NIL, NIL) END
END Queue.
)";
  // The call Print(NIL, NIL) stands under IF FALSE but must pass the same type checks as any other
  // call; NIL fits both formals because Wr.T and T are object types.
  auto c = Compile({{"Queue.i3", intf}, {"Queue.m3", impl}}, {"Queue.m3"});
  // A rule applied too strictly shows up here as an unexpected message, in combinations that the
  // smaller cases keep apart.
  ExpectErrors(*c, {});
}

// Deep nesting in statements and expressions is refused with a message;
// no crash or unbounded recursion.
TEST(ModuleForms, DeepNesting) {
  // The text is kept in balance, with 3000 IFs and as many ENDs, and 3000 opening brackets and as
  // many closing ones. Depth is then the only reason to refuse it.
  std::string stmts, ends, expr;
  for (int i = 0; i < 3000; ++i) {
    stmts += "IF TRUE THEN ";
    ends += " END";
    expr += "(";
  }
  // The number of closing brackets repeats the bound of the loop and has to change with it, or the
  // expression becomes wrong for a second reason.
  std::string text = "MODULE A; BEGIN " + stmts + ends + "; EVAL " + expr + "1" + std::string(3000, ')') + " END A.\n";
  auto c = Compile({{"A.m3", text}, {"A.i3", "INTERFACE A; END A.\n"}}, {"A.m3"});
  // The phrase is searched for anywhere in the messages instead of comparing a list, so the test
  // fixes neither the exact limit, nor the position, nor the number of further errors. It asks
  // only that a depth of 3000 is over the limit.
  EXPECT_NE(c->messages.find("nesting too deep"), std::string::npos) << c->messages;
  // The message alone isn't enough: the result must also count as a failure. A run that overflowed
  // the stack would not get as far as this line.
  EXPECT_LT(c->status, 0);
}

}  // namespace
