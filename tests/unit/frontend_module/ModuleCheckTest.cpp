/*
 * Checks that the module checker accepts one correct module and reports errors for edited or
 * damaged copies of it. The tests share two constant texts, a set of interfaces and the correct
 * module M. Changed makes one edit in a copy of the module, With lays the result beside the
 * interfaces, Compile runs over that map for M.m3, and ExpectErrors compares the outcome with the
 * expected list. Positions in the lists count lines and columns of the edited text from 1, so a
 * new line or blank in the shared module moves them. The last test brings its own small files and
 * leaves the shared ones alone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/unit/frontend_check/CheckSupport.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// Interfaces shaped like those the generated modules use: an object type
// with methods, its opaque subtype revealed by the module, an enumeration,
// a set, a record, exceptions with and without an argument.
const std::map<std::string, std::string> kInterfaces = {
    {"Acct.i3", R"(INTERFACE Acct;
IMPORT Kind;
TYPE
  T = OBJECT
    owner: TEXT;
  METHODS
    deposit(amount: INTEGER; kind := Kind.T.Cash);
    balance(): INTEGER;
    rename(VAR name: TEXT) RAISES {Failed};
  END;
  Rec = RECORD k: Kind.T; n: [0 .. 99] END;
  Ints = REF ARRAY OF INTEGER;
EXCEPTION Failed(TEXT); Empty; Refused(TEXT);
PROCEDURE Make(n: INTEGER): T;
END Acct.
)"},
    {"Kind.i3", "INTERFACE Kind; TYPE T = {Cash, Card, Check}; Set = SET OF T; END Kind.\n"},
    {"Log.i3", R"(INTERFACE Log;
IMPORT Acct;
TYPE Public = Acct.T OBJECT log: REFANY; METHODS flush() RAISES {Acct.Failed}; END;
PROCEDURE Put(x: INTEGER) RAISES {Acct.Failed};
PROCEDURE Get(min := FIRST(INTEGER); max := LAST(INTEGER)): INTEGER RAISES {Acct.Empty};
END Log.
)"},
    {"M.i3", "INTERFACE M; IMPORT Log; TYPE T <: Log.Public; PROCEDURE Sum(READONLY a: ARRAY OF INTEGER): INTEGER; END M.\n"},
};

// A module in the style of the generated ones; the broken cases change one
// piece of it.
const std::string kModule = R"(MODULE M;
IMPORT Acct, Kind, Log;
TYPE Methods = {deposit, rename};
REVEAL T = Log.Public BRANDED OBJECT
  OVERRIDES
    deposit := Deposit;
  END;
VAR count := 0;
PROCEDURE Deposit(self: T; amount_arg: INTEGER; kind_arg: Kind.T) =
  VAR name: TEXT := self.owner;
  BEGIN
    IF self.log = NIL THEN
      Acct.T.deposit(self, amount_arg, kind_arg)
    ELSE
      TRY
        Log.Put(ORD(Methods.deposit));
        Log.Put(amount_arg);
        self.rename(name);
        Acct.T.deposit(self, amount_arg);
        self.flush()
      EXCEPT
        Acct.Failed(why) => name := why & " in " & self.owner;
      | Acct.Empty => INC(count)
      ELSE
      END
    END
  END Deposit;
PROCEDURE Sum(READONLY a: ARRAY OF INTEGER): INTEGER =
  VAR s := 0;
  BEGIN
    FOR i := FIRST(a) TO LAST(a) DO INC(s, a[i]) END;
    RETURN s
  END Sum;
PROCEDURE Replay(o: T) RAISES {Acct.Empty} =
  VAR r: Acct.Rec; k: Kind.Set; ints := NEW(Acct.Ints, 3);
  BEGIN
    LOOP
      CASE VAL(Log.Get(0, ORD(LAST(Methods))), Methods) OF
      | Methods.deposit => o.deposit(Log.Get())
      | Methods.rename => EXIT
      END
    END;
    r.k := VAL(Log.Get(0, 2), Kind.T);
    r.n := Log.Get(0, 99);
    k := Kind.Set{Kind.T.Cash, r.k};
    ints[0] := Sum(SUBARRAY(ints^, 0, NUMBER(ints^)));
    IF NOT (r.k IN k) THEN RAISE Acct.Empty END
  END Replay;
BEGIN
END M.
)";

// Builds the full set of files for one case. It works on a copy of the interfaces, so a case can't
// disturb the next one. The key M.m3 is also the file name that the expected messages begin with.
std::map<std::string, std::string> With(const std::string& module) {
  std::map<std::string, std::string> files = kInterfaces;
  // The shared set has the interface M.i3 but no M.m3, so this adds an entry and replaces none.
  files["M.m3"] = module;
  return files;
}

// Replaces only the first occurrence of the fragment, so the fragment has to be long enough to
// pick its place. "Log.Put(" occurs twice in Deposit and would hit the call with ORD, while
// "Log.Put(amount_arg);" picks the second call. The edit is made in a copy, so each case starts
// from the correct module.
std::string Changed(const std::string& from, const std::string& to) {
  std::string text = kModule;
  std::size_t at = text.find(from);
  // Reports a fragment that no longer occurs and shows its text. The check must be a non-fatal
  // one: the fatal ASSERT forms can't stand in a function that returns a string. Execution goes
  // on, so the test below keeps npos away from replace, which would throw.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The baseline for the broken cases: if the unedited module gives an error, their lists no longer
// show the effect of their edits alone.
TEST(ModuleCheck, GeneratedStyleModuleChecks) {
  auto c = Compile(With(kModule), {"M.m3"});
  ExpectErrors(*c, {});
}

// Each broken module and its located error.
TEST(ModuleCheck, BrokenModules) {
  // The whole array is built before the loop starts, so each Changed call has run, and reported a
  // missing fragment, before the first Compile. Such a report comes without a case name, as no
  // trace is set yet.
  struct Case {
    const char* name;
    std::string text;
    // One mistake can give several errors. With the inner END gone, TRY takes the END meant for
    // IF, IF takes the one before the name Deposit, and the parser still needs an END at 26:7
    // where it finds that name. The procedure is then not declared, hence the second error at
    // 6:16, where the override names it.
    std::vector<std::string> errors;
  } cases[] = {
      {"import removed", Changed("IMPORT Acct, Kind, Log;", "IMPORT Acct, Log;"),
       {"M.m3:9:59: 'Kind' is not an imported interface"}},
      {"undeclared variable", Changed("INC(count)", "INC(counter)"),
       {"M.m3:23:27: undeclared identifier 'counter'"}},
      {"VAR actual not a designator", Changed("self.rename(name)", "self.rename(name & \"x\")"),
       {"M.m3:18:26: the actual for VAR formal 'name' must be a writable designator"}},
      {"VAR actual of another type", Changed("self.rename(name)", "self.rename(count)"),
       {"M.m3:18:21: the actual for VAR formal 'name' must have its type TEXT, found INTEGER"}},
      {"TEXT assigned to INTEGER", Changed("r.n := Log.Get(0, 99);", "r.n := \"99\";"),
       {"M.m3:44:12: TEXT is not assignable to a subrange"}},
      {"override signature differs", Changed("kind_arg: Kind.T) =", "kind_arg: INTEGER) ="),
       {"M.m3:6:16: the procedure does not fit method 'deposit': formal 'kind_arg' has type INTEGER, not an enumeration",
        "M.m3:13:40: formal 'kind' can't take a value of type INTEGER, not an enumeration"}},
      {"method default of another signature",
       Changed("TYPE Methods = {deposit, rename};", "TYPE Methods = {deposit, rename}; O = OBJECT METHODS m(): INTEGER := Sum END;"),
       {"M.m3:3:70: the procedure does not fit method 'm': its first formal must be a value formal"}},
      {"override raises more", Changed("kind_arg: Kind.T) =", "kind_arg: Kind.T) RAISES ANY ="),
       {"M.m3:6:16: the procedure does not fit method 'deposit': it raises ANY"}},
      {"function called as a statement", Changed("Log.Put(amount_arg);", "Log.Get(amount_arg);"),
       {"M.m3:17:9: the result of 'Get' is discarded"}},
      {"missing END", Changed("      ELSE\n      END\n", "      ELSE\n"),
       {"M.m3:26:7: expected END, found 'Deposit'", "M.m3:6:16: undeclared identifier 'Deposit'"}},
      {"constant out of range", Changed("r.n := Log.Get(0, 99);", "r.n := 100;"),
       {"M.m3:44:12: value 100 is out of the range of a subrange"}},
      {"constant index out of range", Changed("ints[0] := Sum(", "VAR f: ARRAY [1..2] OF INTEGER; BEGIN f[0] := 1 END; ints[0] := Sum("),
       {"M.m3:46:45: value 0 is out of the range of a subrange"}},
      {"proper procedure in an expression", Changed("r.n := Log.Get(0, 99);", "r.n := Log.Put(1);"),
       {"M.m3:44:12: 'Put' is a proper procedure; it has no value"}},
      {"too many arguments", Changed("self.flush()", "self.flush(1)"),
       {"M.m3:20:20: too many arguments: method 'flush' takes 0"}},
      {"unknown keyword actual", Changed("o.deposit(Log.Get())", "o.deposit(Log.Get(mid := 1))"),
       {"M.m3:39:46: 'Get' has no formal named 'mid'"}},
      {"missing argument", Changed("Acct.T.deposit(self, amount_arg);", "Acct.T.deposit(self);"),
       {"M.m3:19:9: missing argument for formal 'amount' of 'deposit'"}},
      {"exported signature changed", Changed("PROCEDURE Sum(READONLY a:", "PROCEDURE Sum(VAR a:"),
       {"M.m3:28:11: procedure 'Sum' does not match its declaration in interface 'M': formal 'a' is VAR, not READONLY"}},
      {"undeclared exception", Changed("RAISE Acct.Empty END", "RAISE Acct.Full END"),
       {"M.m3:47:39: 'Full' is not declared in interface 'Acct'"}},
      {"exception argument missing", Changed("RAISE Acct.Empty END", "RAISE Acct.Failed END"),
       {"M.m3:47:28: exception 'Failed' takes an argument of TEXT"}},
      {"handler binds a name without argument", Changed("| Acct.Empty =>", "| Acct.Empty(e) =>"),
       {"M.m3:23:20: a handler binds a name only for exceptions that take an argument"}},
      {"EXIT outside a loop", Changed("RETURN s", "EXIT"), {"M.m3:32:5: EXIT outside a loop"}},
      {"RETURN without value", Changed("RETURN s", "RETURN"), {"M.m3:32:5: RETURN in function 'Sum' needs a value"}},
      {"no such field", Changed("self.log = NIL", "self.logger = NIL"),
       {"M.m3:12:13: 'logger' is neither a field nor a method of the opaque type 'T'"}},
      {"enumeration element", Changed("Methods.rename => EXIT", "Methods.replay => EXIT"),
       {"M.m3:40:9: 'replay' is not an element of the enumeration"}},
      {"CASE labels overlap", Changed("| Methods.rename => EXIT", "| Methods.deposit => EXIT"),
       {"M.m3:40:9: CASE labels overlap: deposit is in an earlier label"}},
      {"CASE overlap at the later label, lower values",
       Changed("IF NOT (r.k IN k) THEN", "CASE r.n OF 5 .. 9 => | 0 .. 6 => ELSE END; IF NOT (r.k IN k) THEN"),
       {"M.m3:47:29: CASE labels overlap: 5..6 are in an earlier label"}},
      {"CASE label outside the selector's type",
       Changed("IF NOT (r.k IN k) THEN", "CASE r.n OF 0 .. 98 => | 99, 100 => END; IF NOT (r.k IN k) THEN"),
       {"M.m3:47:34: CASE label 100 is not a value of the selector's type, whose values are 0..99"}},
      {"CASE range outside the selector's type",
       Changed("IF NOT (r.k IN k) THEN", "CASE r.n OF 90 .. 120 => ELSE END; IF NOT (r.k IN k) THEN"),
       {"M.m3:47:23: CASE label 120 is not a value of the selector's type, whose values are 0..99"}},
      {"exception declared in a procedure",
       Changed("  VAR name: TEXT := self.owner;", "  EXCEPTION Local;\n  VAR name: TEXT := self.owner;"),
       {"M.m3:10:13: an exception may be declared only in an interface or at the top of a module"}},
      {"RETURN in the module's body", Changed("BEGIN\nEND M.", "BEGIN\n  RETURN\nEND M."),
       {"M.m3:50:3: RETURN only inside a procedure, not in a module's body"}},
      {"exception handled twice", Changed("| Acct.Empty => INC(count)", "| Acct.Empty, Acct.Failed => INC(count)"),
       {"M.m3:23:26: exception 'Failed' is handled twice in one TRY"}},
      {"handler binding a name for two exceptions", Changed("Acct.Failed(why) =>", "Acct.Failed, Acct.Refused(why) =>"),
       {"M.m3:22:35: a handler that binds a name must name one exception"}},
      {"positional actual after a keyword actual",
       Changed("o.deposit(Log.Get())", "o.deposit(amount := Log.Get(), Kind.T.Card)"),
       {"M.m3:39:59: an argument by position can't follow one by name"}},
      {"open array variable", Changed("  VAR s := 0;", "  VAR s := 0; b: ARRAY OF INTEGER;"),
       {"M.m3:29:18: a variable can't be an open array"}},
      {"open array variable by its initial value", Changed("  VAR s := 0;", "  VAR s := 0; c := a;"),
       {"M.m3:29:20: a variable can't be an open array"}},
      {"open array record field", Changed("TYPE Methods = {deposit, rename};", "TYPE Methods = {deposit, rename}; R = RECORD a: Acct.Ints; b: ARRAY OF INTEGER END;"),
       {"M.m3:3:63: a record field can't be an open array"}},
      {"a name in two exported interfaces", Changed("MODULE M;", "MODULE M EXPORTS M, Kind;"),
       {"M.m3:1:21: 'T' is declared in both exported interfaces 'M' and 'Kind'"}},
      {"non-boolean condition", Changed("IF self.log = NIL THEN", "IF self.log THEN"),
       {"M.m3:12:8: the condition of IF must be BOOLEAN, found REFANY"}},
      {"FOR variable is read-only", Changed("INC(s, a[i])", "INC(i)"),
       {"M.m3:31:41: 'INC' needs a writable designator"}},
      {"READONLY formal assigned", Changed("INC(s, a[i])", "a[i] := s"),
       {"M.m3:31:37: the left side of ':=' must be a writable designator"}},
      {"mixed arithmetic", Changed("VAR s := 0;", "VAR s := 0 + 1.0;"),
       {"M.m3:29:14: '+' needs two integers, reals or sets of one type, found INTEGER and REAL"}},
      {"NEW of a non-reference", Changed("NEW(Acct.Ints, 3)", "NEW(Acct.Rec)"),
       {"M.m3:35:45: 'NEW' needs a reference or object type, found a record type"}},
      {"VAL of a non-ordinal", Changed("VAL(Log.Get(0, 2), Kind.T)", "VAL(Log.Get(0, 2), TEXT)"),
       {"M.m3:43:31: 'VAL' needs an ordinal type, found TEXT"}},
      {"set of another type", Changed("Kind.Set{Kind.T.Cash, r.k}", "Kind.Set{Kind.T.Cash, 2}"),
       {"M.m3:45:32: INTEGER is not assignable to an enumeration"}},
  };
  // For CASE the position is that of the offending value. In 90 .. 120 the error is at 120, column
  // 23, because 90 lies within 0..99. With 5 .. 9 followed by 0 .. 6 it is at the later label,
  // column 29, and names only the shared part, 5..6.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Compile(With(k.text), {"M.m3"});
    // The list includes errors that follow from the edited place. Giving kind_arg the type INTEGER
    // breaks the override at 6:16 and also the call at 13:40, which passes kind_arg on to
    // Acct.T.deposit.
    ExpectErrors(*c, k.errors);
  }
}

// A built-in's type argument that names something else is told by the
// function and the place, as constant folding tells it.
TEST(ModuleCheck, TypeArgumentsOfOtherKinds) {
  // Both edits are correct syntax but put the wrong kind of thing where a type may stand: NEW gets
  // the number 3, and NUMBER gets Log, the name of an imported interface. The messages differ
  // because NUMBER takes a value as well as a type, as in NUMBER(ints^).
  struct Case {
    const char* from;
    const char* to;
    const char* error;
  } cases[] = {
      {"NEW(Acct.Ints, 3)", "NEW(3)",
       "M.m3:35:45: 'NEW' needs a type as its first argument, found a value"},
      {"VAR s := 0;", "VAR s := NUMBER(Log);",
       "M.m3:29:19: 'NUMBER' needs a type or a value as its first argument, found an interface"},
  };
  for (const Case& k : cases) {
    auto c = Compile(With(Changed(k.from, k.to)), {"M.m3"});
    ExpectErrors(*c, {k.error});
  }
}

// Broken text anywhere in a module gives errors, never a crash (the point
// under the sanitizers): the module cut short at many places, and with a few
// characters taken out at many others (which may leave it legal).
TEST(ModuleCheck, DamagedModulesGiveErrors) {
  // Cut 0 gives an empty file, which must be an error too. The check below rests on each prefix
  // losing real text: one that lost only the last newline would still end in END M. and be a whole
  // module, so the module's length and the step of 7 matter together.
  for (std::size_t cut = 0; cut < kModule.size(); cut += 7) {
    auto c = Compile(With(kModule.substr(0, cut)), {"M.m3"});
    // A negative status is the sign of failure. The streamed number is the length of the prefix,
    // enough to repeat the case.
    EXPECT_LT(c->status, 0) << cut;
  }
  // Adding 4 on the left avoids a subtraction that could wrap round in unsigned arithmetic, and it
  // keeps all four characters inside the text. The step is larger than the gap, so no two gaps
  // overlap, and each pass damages a new copy, so damage never adds up.
  for (std::size_t at = 0; at + 4 < kModule.size(); at += 13) {
    std::string text = kModule;
    text.erase(at, 4);
    auto c = Compile(With(text), {"M.m3"});
    // A gap that takes only blanks may leave a legal module, so neither outcome is demanded. What
    // must hold is that the two agree: failure comes with a message, and success comes with none.
    // A silent failure breaks this, and so does a message beside a good status.
    EXPECT_EQ(c->status < 0, !c->messages.empty()) << at << "\n" << c->messages;
  }
}

}  // namespace

// The nearest declaration of an overridden name decides: a field of the
// supertype hides a method of the same name further up, as the runtime's
// log field hides an update method named log.
TEST(ModuleCheck, AnOverrideOfAFieldIsRefused) {
  // P has the formals that both log and put ask for, so the signature gives no reason to refuse
  // either override. Rep.Public stands between Obj.T and M's T and adds a field log, which hides
  // only the method of that name. The override of put still reaches Obj.T and serves as the
  // control.
  const std::map<std::string, std::string> files = {
      {"Obj.i3", "INTERFACE Obj; TYPE T = OBJECT METHODS log(n: INTEGER); put(n: INTEGER); END; END Obj.\n"},
      {"Rep.i3", "INTERFACE Rep; IMPORT Obj; TYPE Public = Obj.T OBJECT log: REFANY; END; END Rep.\n"},
      {"M.i3", "INTERFACE M; IMPORT Rep; TYPE T <: Rep.Public; END M.\n"},
      {"M.m3", R"(MODULE M;
IMPORT Rep;
REVEAL T = Rep.Public BRANDED OBJECT
  OVERRIDES
    put := P;
    log := P;
  END;
PROCEDURE P(self: T; n: INTEGER) = BEGIN EVAL self; EVAL n END P;
BEGIN
END M.
)"},
  };
  // Compile and ExpectErrors are found here through the using declarations in the unnamed
  // namespace, whose names stay visible after it is closed.
  auto c = Compile(files, {"M.m3"});
  ExpectErrors(*c, {"M.m3:6:5: 'log' is a field of the supertype, not a method: it cannot be overridden"});
}
