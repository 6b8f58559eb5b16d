/*
 * Parses interfaces that must be accepted and then inspects the units built from them. The first
 * test only asks for silence and a unit over many snippets; the others follow one source each down
 * into headings, declarations, operators and constructors. Names are compared as interned symbols,
 * so each check interns in the ctx of the same Parsed that produced the tree. Most tests first
 * make sure that there were no errors or that a unit exists, because the later steps dereference
 * what the parser returned.
 */
#include <gtest/gtest.h>

#include "SyntaxTestSupport.h"

namespace M3 {
namespace {

using Testing::Interface;
using Testing::Parsed;
using Testing::ParseText;

// Interfaces of the forms real code uses; each must parse without a message.
TEST(ParserAccept, SnippetsThatMustParse) {
  const char* units[] = {
      "INTERFACE T; END T.",
      "UNSAFE INTERFACE T; END T.",
      "<* PRAGMA LL *> INTERFACE T; END T. <* trailing *>",
      "INTERFACE T; END T.",  // no line end after the last line
      "GENERIC INTERFACE T(Elem, Key); IMPORT Elem; CONST C = Elem.Compare; END T.",
      "GENERIC INTERFACE T(); END T.",
      "INTERFACE T = Table(IntKey, RefVal) END T.",
      "UNSAFE INTERFACE T = G() END T.",
      "INTERFACE T;\r\nIMPORT A, B AS C;\r\nFROM D IMPORT x, y;\r\nEND T.\r\n",
  };
  for (const char* text : units) {
    Parsed p;
    ParseText(p, text);
    EXPECT_EQ(p.messages.str(), "") << text;
    EXPECT_NE(p.unit, nullptr) << text;
  }
  // Each string holds several declarations and is wrapped by Interface. Many names in them are not
  // declared, and some constants could not be evaluated, which is no concern of the parser.
  const char* decls[] = {
      "CONST A = 1; B: INTEGER = A + 2 * 3 - -4; C = NOT (A = B) AND TRUE OR FALSE;",
      "CONST D = -7 DIV 2 MOD 3; E = 1.5 / 2.0E1; F = \"a\" & \"b\"; G = 'x'; H = 16_FF;",
      "CONST I = FIRST(INTEGER); J = LAST([0..9]); K = BITSIZE(ADDRESS); L = VAL(3, Color);",
      "CONST M = NUMBER(ARRAY Color OF INTEGER); N = BYTESIZE(REF INTEGER); O = FIRST(ARRAY [1..3] OF CHAR);",
      "CONST P = Color.Red IN Colors{Color.Red, Color.Green..Color.Blue}; Q = A # B; R = A <= B; S = A >= B;",
      "CONST U = Point{x := 1, y := 2}; V = A{0, ..}; W = ARRAY [0..2] OF INTEGER{1, 2, 3}; X = M.R{f := 1};",
      "CONST Y = SET OF Color{}; Z = a.b[1, 2]^.c(x, y := 3)^; AA = ORD(LAST(CHAR)) + 1; AB = MAX(A, B);",
      "CONST AC = FLOAT(3, LONGREAL); AD = BITSIZE(LONGINT); AE = NIL; AF = FIRST(UNTRACED ROOT);",
      "TYPE A = INTEGER; B = M.T; C = ROOT; D = UNTRACED ROOT; E = (INTEGER); F = ((M.T));",
      "TYPE G = ARRAY OF INTEGER; H = ARRAY [0..9] OF ARRAY Color OF BOOLEAN; I = ARRAY CHAR, BOOLEAN OF T;",
      "TYPE J = BITS 8 FOR [0..255]; K = BITS BITSIZE(ADDRESS) FOR ADDRESS; L = {}; M = {Red, Green, Blue};",
      "TYPE N = ['a'..'z']; O = [Color.Red..Color.Blue]; P = [-1 .. 2 * N]; Q = SET OF Color; R = SET OF [0..31];",
      "TYPE S = REF INTEGER; U = UNTRACED REF CHAR; V = BRANDED REF T; W = BRANDED \"w\" REF T;",
      "TYPE X = UNTRACED BRANDED \"x\" REF RECORD END; Y = BRANDED Brand OBJECT END; Z = REF ARRAY OF CHAR;",
      "TYPE R1 = RECORD END; R2 = RECORD a, b: INTEGER; c := 0; d: TEXT := \"\"; closed := TRUE; END;",
      "TYPE R3 = RECORD a: INTEGER <* LL *>; b: CHAR (* c *) END; R4 = RECORD x: RECORD y: INTEGER END END;",
      "TYPE O1 = OBJECT END; O2 = OBJECT a: INTEGER; METHODS m(); n(x: INTEGER): BOOLEAN := Default; END;",
      "TYPE O3 = T OBJECT OVERRIDES m := M; n := M.N; END; O4 = O1 OBJECT METHODS <* LL >= {mu} *> m() END;",
      "TYPE O5 = OBJECT a: INTEGER; METHODS m() RAISES {E, M.F}; n() RAISES ANY; o() RAISES {} OVERRIDES END;",
      "TYPE O6 = OBJECT END OBJECT END OBJECT END; O7 = ROOT OBJECT END; O8 = Super BRANDED OBJECT END;",
      "TYPE P1 = PROCEDURE (); P2 = PROCEDURE (a, b: INTEGER; VAR c: CHAR; READONLY d: T; VALUE e: T): T;",
      "TYPE P3 = PROCEDURE (x := 0; start: CARDINAL := 1; cmp := Elem.Compare;) RAISES {Rd.Failure};",
      "TYPE P4 = PROCEDURE (t: LONGINT): LONGINT RAISES ANY; P5 = PROCEDURE (p: PROCEDURE (): BOOLEAN);",
      "TYPE T <: ROOT; U <: T OBJECT END; V <: REFANY; W <: Thread.Mutex;",
      "EXCEPTION E; F(TEXT); G(AtomList.T); H(ARRAY [0..1] OF INTEGER);",
      "VAR a: INTEGER; b, c: TEXT := \"x\"; d := 3; e: ARRAY OF CHAR;",
      "PROCEDURE P(); PROCEDURE Q(a: INTEGER): BOOLEAN RAISES {E}; <* EXTERNAL *> PROCEDURE R(VAR x: T);",
      "REVEAL T = BRANDED \"t\" REF INTEGER; U <: V; M.T = Private BRANDED OBJECT x := 0 METHODS m() END;",
      "REVEAL TEXT = BRANDED Brand OBJECT END; Rd.T <: Thread.Mutex;",
  };
  for (const char* text : decls) {
    // A fresh Parsed for each string keeps the messages of one snippet out of the next one's
    // check.
    Parsed p;
    ParseText(p, Interface(text));
    EXPECT_EQ(p.messages.str(), "") << text;
    EXPECT_NE(p.unit, nullptr) << text;
  }
}

TEST(ParserAccept, HeadingsFillTheUnit) {
  Parsed g;
  ParseText(g, "GENERIC INTERFACE T(Elem, Key);\nIMPORT Elem, Key AS K;\nFROM Word IMPORT And, Or;\nEND T.");
  ASSERT_NE(g.unit, nullptr);
  EXPECT_EQ(g.unit->unitKind, UnitKind::GenericInterface);
  // Interning the same spelling in the same table gives the same symbol, so comparing pointers is
  // enough.
  EXPECT_EQ(g.unit->name.sym, g.ctx.symbols.Intern("T"));
  ASSERT_EQ(g.unit->genericFormals.size(), 2u);
  EXPECT_EQ(g.unit->genericFormals[1].sym, g.ctx.symbols.Intern("Key"));
  ASSERT_EQ(g.unit->imports.size(), 2u);
  // An import without AS leaves the alias symbol null instead of repeating the interface name.
  // With "Key AS K" both are kept, Key in intf and K in alias, so code that wants the local name
  // must test the alias first.
  EXPECT_EQ(g.unit->imports[0].alias.sym, nullptr);
  EXPECT_EQ(g.unit->imports[1].intf.sym, g.ctx.symbols.Intern("Key"));
  EXPECT_EQ(g.unit->imports[1].alias.sym, g.ctx.symbols.Intern("K"));
  ASSERT_EQ(g.unit->fromImports.size(), 1u);
  EXPECT_EQ(g.unit->fromImports[0].intf.sym, g.ctx.symbols.Intern("Word"));
  // A FROM clause is one entry that holds its names, here And and Or, while a plain IMPORT gives
  // one entry for each interface.
  EXPECT_EQ(g.unit->fromImports[0].names.size(), 2u);
  EXPECT_EQ(g.unit->file, g.file);

  Parsed i;
  ParseText(i, "UNSAFE INTERFACE T = Word(WordRep) END T.");
  ASSERT_NE(i.unit, nullptr);
  // The "= Word(WordRep)" part decides the kind, so an instance is not marked as an ordinary
  // interface. UNSAFE is a separate flag beside the kind.
  EXPECT_EQ(i.unit->unitKind, UnitKind::Instance);
  EXPECT_TRUE(i.unit->unsafe);
  EXPECT_EQ(i.unit->generic.sym, i.ctx.symbols.Intern("Word"));
  ASSERT_EQ(i.unit->genericActuals.size(), 1u);
  EXPECT_EQ(i.unit->genericActuals[0].sym, i.ctx.symbols.Intern("WordRep"));
}

TEST(ParserAccept, DeclarationsKeepTheirParts) {
  Parsed p;
  ParseText(p, Interface("VAR a, b: INTEGER := 3;\n"
                         "PROCEDURE P(VAR x, y: T; READONLY z := 1): CHAR RAISES {E, M.F};\n"
                         "EXCEPTION E(TEXT);\nCONST C: INTEGER = 1;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  // The five are a, b, P, E and C in source order: one VAR with two names is split into two
  // declarations, and the indexes below depend on that.
  ASSERT_EQ(p.unit->decls.size(), 5u);
  auto* a = dyn_cast<VarDecl>(p.unit->decls[0]);
  auto* b = dyn_cast<VarDecl>(p.unit->decls[1]);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->name.sym, p.ctx.symbols.Intern("a"));
  EXPECT_EQ(b->name.sym, p.ctx.symbols.Intern("b"));
  // Both variables point to the same type node and the same initial value, not to copies. A pass
  // that walks the declarations therefore meets these nodes twice.
  EXPECT_EQ(a->type, b->type);
  EXPECT_EQ(a->init, b->init);
  // A split declaration still has the position of its own name: in "VAR a, b" the b stands at
  // column 8.
  EXPECT_EQ(p.ctx.sources.Locate(b->pos).column, 8);
  EXPECT_EQ(a->unit, p.unit);

  auto* proc = dyn_cast<ProcDecl>(p.unit->decls[2]);
  ASSERT_NE(proc, nullptr);
  ProcedureType* sig = proc->sig;
  // Formals are grouped as written, unlike variables: "VAR x, y: T" is one entry with two names,
  // so the number of entries is not the number of parameters.
  ASSERT_EQ(sig->formals.size(), 2u);
  EXPECT_EQ(sig->formals[0].mode, Mode::Var);
  EXPECT_EQ(sig->formals[0].names.size(), 2u);
  EXPECT_EQ(sig->formals[1].mode, Mode::Readonly);
  // For "READONLY z := 1" no type was written, so the type stays null and the default is all there
  // is to derive one from.
  EXPECT_EQ(sig->formals[1].type, nullptr);
  EXPECT_TRUE(isa<IntLit>(sig->formals[1].dflt));
  EXPECT_TRUE(isa<NamedType>(sig->result));
  EXPECT_EQ(sig->raisesKind, RaisesKind::List);
  ASSERT_EQ(sig->raises.size(), 2u);
  // The qualifier of M.F is kept in intf and is not resolved to an interface here.
  EXPECT_EQ(sig->raises[1].name.intf.sym, p.ctx.symbols.Intern("M"));
  EXPECT_EQ(sig->unit, p.unit);

  auto* e = dyn_cast<ExceptionDecl>(p.unit->decls[3]);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(isa<NamedType>(e->arg));
  auto* c = dyn_cast<ConstDecl>(p.unit->decls[4]);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(isa<NamedType>(c->type));
}

TEST(ParserAccept, ExpressionsFollowPrecedenceAndPositions) {
  Parsed p;
  // One expression crosses the levels from unary minus down to OR, so a wrong level anywhere
  // changes the tree. The checks start at the root, which is the operator that binds least, and go
  // down the left side.
  ParseText(p, Interface("CONST A = -x * y + z = w AND NOT p OR q;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  Expr* e = dyn_cast<ConstDecl>(p.unit->decls[0])->value;
  // ((((-x) * y) + z) = w AND (NOT p)) OR q
  auto* orE = dyn_cast<BinaryExpr>(e);
  ASSERT_NE(orE, nullptr);
  EXPECT_EQ(orE->op, Op::Or);
  EXPECT_EQ(p.ctx.sources.Locate(orE->pos).column, 36);  // binary nodes sit at their operator
  auto* andE = dyn_cast<BinaryExpr>(orE->lhs);
  ASSERT_NE(andE, nullptr);
  EXPECT_EQ(andE->op, Op::And);
  // NOT binds tighter than AND but looser than a comparison, so it can be the right operand of AND
  // without parentheses.
  auto* notE = dyn_cast<UnaryExpr>(andE->rhs);
  ASSERT_NE(notE, nullptr);
  EXPECT_EQ(notE->op, Op::Not);
  auto* eq = dyn_cast<BinaryExpr>(andE->lhs);
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq->op, Op::Eq);
  auto* add = dyn_cast<BinaryExpr>(eq->lhs);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->op, Op::Add);
  auto* mul = dyn_cast<BinaryExpr>(add->lhs);
  ASSERT_NE(mul, nullptr);
  EXPECT_EQ(mul->op, Op::Mul);
  // The sign belongs to x alone: the tree is (-x) * y, not -(x * y).
  auto* neg = dyn_cast<UnaryExpr>(mul->lhs);
  ASSERT_NE(neg, nullptr);
  EXPECT_EQ(neg->op, Op::Minus);

  // Operators of one level associate to the left.
  Parsed q;
  ParseText(q, Interface("CONST B = a - b - c;"));
  // "a - b - c" must become (a - b) - c, with the nested node on the left and c alone on the
  // right. Grouping to the right would change the value: with 5, 3 and 1 it gives 3 instead of 1.
  auto* outer = dyn_cast<BinaryExpr>(dyn_cast<ConstDecl>(q.unit->decls[0])->value);
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(isa<BinaryExpr>(outer->lhs));
  EXPECT_TRUE(isa<NameExpr>(outer->rhs));
}

TEST(ParserAccept, ConstructorsAndTypesInActuals) {
  Parsed p;
  ParseText(p, Interface("CONST A = S{1, 3..5}; B = M.A{0, ..}; C = R{x := 1, y := 2};\n"
                         "D = FIRST(INTEGER); E = BITSIZE(ARRAY [0..3] OF CHAR); F = VAL(1, Color);"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  // Picks a constant's value by its place in the source, A at 0 to F at 5. The index must name a
  // constant declaration, since the result of the cast is used without a test.
  auto value = [&](int i) { return dyn_cast<ConstDecl>(p.unit->decls[static_cast<std::size_t>(i)])->value; };

  auto* set = dyn_cast<ConstructorExpr>(value(0));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(dyn_cast<NamedType>(set->consType)->name.item.sym, p.ctx.symbols.Intern("S"));
  ASSERT_EQ(set->elts.size(), 2u);
  // The upper bound tells a single element from a range: 1 has none, while 3..5 has one. The ".."
  // inside a range does not set dots.
  EXPECT_EQ(set->elts[0].upper, nullptr);
  EXPECT_TRUE(isa<IntLit>(set->elts[1].upper));
  EXPECT_FALSE(set->dots);

  auto* arr = dyn_cast<ConstructorExpr>(value(1));
  ASSERT_NE(arr, nullptr);
  auto* arrType = dyn_cast<NamedType>(arr->consType);
  ASSERT_NE(arrType, nullptr);
  EXPECT_EQ(arrType->name.intf.sym, p.ctx.symbols.Intern("M"));
  // The type before the brace is written like a name expression but ends up as a type node, and it
  // needs its unit link like a type from a declaration.
  EXPECT_EQ(arrType->unit, p.unit);
  // The closing ".." of "{0, ..}" is recorded in the flag and is not counted as an element.
  EXPECT_EQ(arr->elts.size(), 1u);
  EXPECT_TRUE(arr->dots);

  auto* rec = dyn_cast<ConstructorExpr>(value(2));
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->elts.size(), 2u);
  // For "y := 2" the field name is kept with the element, so the order of writing need not be the
  // order of the fields.
  EXPECT_EQ(rec->elts[1].name.sym, p.ctx.symbols.Intern("y"));

  // A plain name stays a name; a type constructor becomes a TypeExpr.
  auto* first = dyn_cast<CallExpr>(value(3));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->args.size(), 1u);
  // From syntax alone INTEGER looks like any other identifier, so telling a type from a value is
  // left to whoever resolves the name.
  EXPECT_TRUE(isa<NameExpr>(first->args[0].value));
  auto* bits = dyn_cast<CallExpr>(value(4));
  ASSERT_NE(bits, nullptr);
  auto* typeArg = dyn_cast<TypeExpr>(bits->args[0].value);
  ASSERT_NE(typeArg, nullptr);
  // ARRAY can only begin a type, so the parser can decide at once and wraps the type node to let
  // it stand among the arguments.
  EXPECT_TRUE(isa<ArrayType>(typeArg->denoted));
  auto* val = dyn_cast<CallExpr>(value(5));
  ASSERT_NE(val, nullptr);
  EXPECT_EQ(val->args.size(), 2u);
}

}  // namespace
}  // namespace M3
