/*
 * Parses module texts and compares the messages and the tree with what each text should give. Two
 * helpers wrap declarations or statements in a module, so that a table row holds only the piece of
 * interest, and their line layout fixes the places expected in the error messages. Each text gets
 * a fresh Parsed, since that object collects the messages, the error count and the unit the checks
 * read. The tests go from accepted forms and tree shapes to errors, excessive nesting and parses
 * that stop early, and end with the modules found in the source tree.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "SyntaxTestSupport.h"
#include "tests/support/TempDir.h"

namespace M3 {
namespace {

using Testing::MessageLines;
using Testing::Parsed;
using Testing::ParseText;

std::string Module(const std::string& decls, const std::string& body) {
  return "MODULE T;\n" + decls + "\nBEGIN\n" + body + "\nEND T.\n";
}

std::string InProc(const std::string& body) {
  return Module("PROCEDURE P() =\n  BEGIN\n" + body + "\n  END P;", "");
}

// Every statement form, in the shapes real code writes them.
TEST(ModuleParse, StatementsThatMustParse) {
  // The names used here are declared nowhere, as only the syntax counts. Several rows hold the
  // optional parts: an empty statement list, a CASE without arms, a "|" before the first arm or
  // handler, and an ELSE with nothing after it.
  const char* bodies[] = {
      "x := 1; y := x + 2 * 3",
      "P(); P(1, b := 2); o.m(); a[i].f^ := NIL; EVAL F(x);",
      "INC(x); DEC(x, 2); r.f := T{a := 1, b := 2}; s := Set{A.b, C..D};",
      "IF a THEN x := 1 END; IF a THEN ELSIF b THEN x := 2 ELSE x := 3 END",
      "WHILE x < 10 DO INC(x) END; REPEAT DEC(x) UNTIL x = 0; LOOP EXIT END",
      "FOR i := 0 TO 9 DO END; FOR i := LAST(a) TO FIRST(a) BY -1 DO x := i END",
      "CASE x OF 1 => | 2, 3..4 => x := 0 ELSE END; CASE k OF | K.A => y := 1 | K.B => END",
      "CASE x OF END; CASE x OF ELSE x := 1 END",
      "TYPECASE r OF NULL => | REF INTEGER (n) => n^ := 1 | T, U => ELSE END",
      "TRY P() EXCEPT E => | F(x) => Q(x) | M.G, M.H => ELSE END",
      "TRY P() EXCEPT ELSE END; TRY EXCEPT END; TRY P() EXCEPT | E => END",
      "TRY P() FINALLY Q() END",
      "RAISE E; RAISE M.E(3); RETURN; WITH a = b, c = d.e DO a := c END",
      "LOCK mu DO x := 1 END; VAR y: INTEGER; BEGIN y := 1 END; BEGIN END",
      "<*NOWARN*> P(); <* ASSERT x > 0 *> x := 1;",
      "CONST C = 1; TYPE R = RECORD a: INTEGER END; PROCEDURE Q() = BEGIN END Q; BEGIN END",
      "x := NEW(REF ARRAY OF INTEGER, 10); y := NUMBER(a^); z := SUBARRAY(a, 0, 2)",
  };
  for (const char* body : bodies) {
    Parsed p;
    ParseText(p, InProc(body));
    EXPECT_EQ(p.messages.str(), "") << body;
    ASSERT_NE(p.unit, nullptr) << body;
  }
  // Forms that can't be written inside a procedure need whole units: exports, imports, generic
  // modules and their instances, and revelations.
  const char* units[] = {
      "MODULE T; BEGIN END T.",
      "UNSAFE MODULE T EXPORTS A, B; IMPORT C; FROM D IMPORT e; BEGIN END T.",
      "GENERIC MODULE T(Elem, Key); IMPORT Elem; VAR x: Elem.T; BEGIN END T.",
      "MODULE T = G(A, B) END T.",
      "MODULE T EXPORTS Main = G() END T.",
      "MODULE T; PROCEDURE P(x: INTEGER): INTEGER RAISES {} = VAR y := x; BEGIN RETURN y END P; "
      "BEGIN EVAL P(1) END T.",
      "MODULE T; REVEAL U = BRANDED OBJECT OVERRIDES m := M END; BEGIN END T.",
  };
  for (const char* text : units) {
    Parsed p;
    ParseText(p, text);
    EXPECT_EQ(p.messages.str(), "") << text;
    EXPECT_NE(p.unit, nullptr) << text;
  }
}

// The tree keeps what was written: kinds, order and the bound names.
TEST(ModuleParse, Shapes) {
  Parsed p;
  // A single text supplies all the nodes examined below. The messages and the unit are asserted
  // first, since the later lines follow pointers into the tree.
  ParseText(p, "MODULE M EXPORTS A, B;\nPROCEDURE P() =\n  VAR v: INTEGER;\n  BEGIN\n"
               "    CASE v OF | 1 => v := 2 | 3..4, 5 => ELSE EXIT END;\n"
               "    TRY RAISE E(1) EXCEPT E(x) => FOR i := 1 TO x DO END END;\n"
               "    WITH a = v, b = a DO a := b END\n  END P;\nBEGIN P() END M.\n");
  ASSERT_EQ(p.messages.str(), "");
  ASSERT_NE(p.unit, nullptr);
  EXPECT_EQ(p.unit->unitKind, UnitKind::Module);
  ASSERT_EQ(p.unit->exports.size(), 2u);
  EXPECT_EQ(p.unit->exports[1].sym->text, "B");
  ASSERT_EQ(p.unit->decls.size(), 1u);
  auto* proc = dyn_cast<ProcDecl>(p.unit->decls[0]);
  ASSERT_NE(proc, nullptr);
  ASSERT_NE(proc->body, nullptr);
  EXPECT_EQ(proc->body->decls.size(), 1u);
  // CASE, TRY and WITH, in the order written; the indexes 0 to 2 below rely on it.
  ASSERT_EQ(proc->body->body.size(), 3u);
  auto* cs = dyn_cast<CaseStmt>(proc->body->body[0]);
  ASSERT_NE(cs, nullptr);
  // The arm "3..4, 5" has two labels, and its first is a range, so its upper bound hi is set.
  ASSERT_EQ(cs->arms.size(), 2u);
  EXPECT_EQ(cs->arms[1].labels.size(), 2u);
  EXPECT_NE(cs->arms[1].labels[0].hi, nullptr);
  EXPECT_TRUE(cs->hasElse);
  EXPECT_TRUE(isa<ExitStmt>(cs->orElse[0]));
  auto* tr = dyn_cast<TryExceptStmt>(proc->body->body[1]);
  ASSERT_NE(tr, nullptr);
  ASSERT_EQ(tr->handlers.size(), 1u);
  // The x in "E(x)" is a variable the handler itself declares, not an argument.
  ASSERT_NE(tr->handlers[0].var, nullptr);
  EXPECT_EQ(tr->handlers[0].var->name.sym->text, "x");
  EXPECT_TRUE(isa<RaiseStmt>(tr->body[0]));
  EXPECT_TRUE(isa<ForStmt>(tr->handlers[0].body[0]));
  auto* w = dyn_cast<WithStmt>(proc->body->body[2]);
  ASSERT_NE(w, nullptr);
  // "WITH a = v, b = a" stays one statement with two bindings rather than two nested ones.
  EXPECT_EQ(w->bindings.size(), 2u);
  EXPECT_TRUE(isa<AssignStmt>(w->body[0]));
  // The unit's body is a block, whose own body is the statement list.
  ASSERT_NE(p.unit->body, nullptr);
  ASSERT_EQ(p.unit->body->body.size(), 1u);
  EXPECT_TRUE(isa<CallStmt>(p.unit->body->body[0]));
}

// Each case: the input and the first line of every message, in order. A
// broken statement is skipped to its ";", so the next one is read again.
TEST(ModuleParse, ErrorsAndRecovery) {
  struct Case {
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {InProc("x := ;\ny := 2"), {"T.i3:4:6: error: expected expression, found ';'"}},
      {InProc("x;\ny := 2"), {"T.i3:4:2: error: expected ':=' or a procedure call, found ';'"}},
      {InProc("IF x THEN y := 1;\nz := 2"),
       {"T.i3:6:7: error: expected END, found 'P'"}},
      {InProc("WHILE x DO y := ) END;\nz := 2"), {"T.i3:4:17: error: expected expression, found ')'"}},
      {InProc("CASE x OF 1 -> END"), {"T.i3:4:14: error: expected expression, found '>'"}},
      {InProc("CASE x OF 1 = END;\ny := 2"), {"T.i3:4:15: error: expected expression, found END"}},
      {InProc("TRY x := 1 END"), {"T.i3:4:12: error: expected EXCEPT or FINALLY, found END"}},
      {InProc("FOR i = 1 TO 2 DO END"), {"T.i3:4:7: error: expected ':=', found '='"}},
      {Module("PROCEDURE P() = BEGIN END Q;", ""),
       {"T.i3:2:27: error: procedure name 'P' expected after END, found 'Q'"}},
      {"MODULE T;\nBEGIN\n  x := 1\n", {"T.i3:4:1: error: expected END, found end of file"}},
      {"MODULE T;\nVAR x: INTEGER;\nEND T.", {"T.i3:3:1: error: expected BEGIN, found END"}},
      {"MODULE T = G(A END T.", {"T.i3:1:16: error: expected ')', found END"}},
      {"MODULE T;\nPROCEDURE P();\n<*EXTERNAL*> PROCEDURE Q();\nBEGIN END T.",
       {"T.i3:2:14: error: procedure 'P' needs a body in a module, found ';'"}},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseText(p, c.text);
    // The whole list is compared, so a follow-on message after the expected one also fails.
    EXPECT_EQ(MessageLines(p.messages.str()), c.messages) << c.text;
  }
}

// Statements nested without bound are refused with one message, not a
// stack overflow.
TEST(ModuleParse, DeepNestingIsRefused) {
  // Every BEGIN gets its END, so the depth is the only thing wrong with the text.
  std::string open, close;
  for (int i = 0; i < 5000; ++i) {
    open += "BEGIN ";
    close += " END";
  }
  Parsed p;
  ParseText(p, InProc(open + close));
  EXPECT_NE(p.messages.str().find("nesting too deep"), std::string::npos);
}

// Input that cannot be read on ends the parse; the unit keeps every import,
// declaration and main-body statement completed before it, and nothing of
// the one that was being read.
TEST(ModuleParse, StoppedParseKeepsWhatWasComplete) {
  // The counts differ in unit: "IMPORT A, B" adds two imports, "FROM X IMPORT a, b" one, and "VAR
  // x, y" two declarations. A WHILE cut off inside is dropped whole, with the "x := 2" already
  // read, which leaves 1 statement in the third case. Keep a space or line end after \xff, because
  // C++ would take a following hex digit into the escape.
  struct Case {
    std::string text;
    std::size_t imports, fromImports, decls;
    int statements;  // of the main body; -1: no body was begun
  } cases[] = {
      {"MODULE T;\nIMPORT A, B;\nIMPORT C \xff", 2, 0, 0, -1},
      {"MODULE T;\nFROM X IMPORT a, b;\nFROM Y IMPORT \xff", 0, 1, 0, -1},
      {"MODULE T;\nIMPORT A;\nVAR x, y: INTEGER;\nBEGIN\n  x := 1;\n  WHILE x = 1 DO x := 2; x := \xff END\nEND T.",
       1, 0, 2, 1},
      {"MODULE T;\nBEGIN\n  x := 1; BEGIN y := 2 END; z := 3;\n  w := \xff\nEND T.", 0, 0, 0, 3},
      {"MODULE T;\nVAR x: INTEGER;\nPROCEDURE P() =\n  BEGIN\n    x := 1;\n    x := \xff\n  END P;\nBEGIN END T.",
       0, 0, 1, -1},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseText(p, c.text);
    // Stopping gives one error; the constructs left open must not add a "expected END" each.
    EXPECT_EQ(p.errors, 1) << c.text;
    ASSERT_NE(p.unit, nullptr) << c.text;
    EXPECT_EQ(p.unit->imports.size(), c.imports) << c.text;
    EXPECT_EQ(p.unit->fromImports.size(), c.fromImports) << c.text;
    EXPECT_EQ(p.unit->decls.size(), c.decls) << c.text;
    // Tested before the cast below, which would turn -1 into a huge size.
    if (c.statements < 0) {
      EXPECT_EQ(p.unit->body, nullptr) << c.text;
    } else {
      ASSERT_NE(p.unit->body, nullptr) << c.text;
      EXPECT_EQ(p.unit->body->body.size(), static_cast<std::size_t>(c.statements)) << c.text;
    }
  }
}

// Every module checked in (examples and end-to-end goldens) parses.
TEST(ModuleParse, CheckedInModules) {
  namespace fs = std::filesystem;
  int count = 0;
  for (const char* dir : {"/examples", "/tests/e2e/cases"}) {
    for (const auto& entry : fs::recursive_directory_iterator(std::string(DURASTUB_SOURCE_DIR) + dir)) {
      // Files below a directory named "in" are left out.
      if (entry.path().extension() != ".m3" || entry.path().string().find("/in/") != std::string::npos) continue;
      Parsed p;
      // A module written for a 64-bit INTEGER parses with one.
      const fs::path args = entry.path().parent_path().parent_path().parent_path() / "args";
      // For case/a/b/M.m3 the three steps up lead to case/args, which holds one argument per line.
      // The word size has to be set before the parse, which uses the context.
      if (fs::exists(args) && TestSupport::ReadFile(args).find("-WordSize\n64\n") != std::string::npos)
        p.ctx.wordSize = 64;
      ParseText(p, TestSupport::ReadFile(entry.path()));
      EXPECT_EQ(p.messages.str(), "") << entry.path();
      EXPECT_NE(p.unit, nullptr) << entry.path();
      ++count;
    }
  }
  // Guards against a walk that finds next to nothing and so passes without testing.
  EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace M3
