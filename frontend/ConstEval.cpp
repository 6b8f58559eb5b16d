/*
 * Evaluates constant expressions: it computes a value, stores it on the expression node and
 * records the node's type beside it. Value is the way in; it guards against cycles and repeated
 * work and hands the node to Eval, which picks an evaluator by node kind, and the evaluators
 * return to Value for their operands. A failed evaluator answers NIL, and those above it pass the
 * NIL on without a further message. Values live in the arena and are shared between expressions,
 * so they must not be changed once handed out. Assignable reads what Value left on the node, so
 * Value has to run first, while Same and Text work on finished values alone.
 */
#include "frontend/ConstEval.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "base/Compiler.h"
#include "base/Internal.h"
#include "frontend/Scope.h"
#include "frontend/TypeRelations.h"
#include "frontend/Typer.h"
#include "frontend/ValueOps.h"
#include "frontend/WordFold.h"

namespace M3::ConstEval {
namespace {

using Check::Range;
using Check::State;
using Kind = ConstValue::Kind;
using Scope::Builtin;

// Bounds that keep constants in proportion to the input.
constexpr std::size_t kMaxText = std::size_t{1} << 24;
// A set constant holds one bool for each possible member, so this bounds the range of the element
// type, not the number of elements written. A set over [0..1048575] is the largest of its kind.
constexpr std::int64_t kMaxSetMembers = std::int64_t{1} << 20;
// Enumerations and records with more members than this get a name index.

using Check::IsPredef;
using Check::Quoted;

TypeNode* Standard(Predef which) { return Scope::Standard(which); }

// Reports at e and answers NIL, the substitute after an error.
const ConstValue* Fail(State& s, const Expr* e, const std::string& message) {
  s.diags.Error(e->pos, message);
  return nullptr;
}

// Out of line and cold, so that the arithmetic that may overflow needs no
// frame for the message.
DURASTUB_COLD const ConstValue* Overflow(State& s, const Expr* e) {
  return Fail(s, e, "integer overflow in constant expression");
}

ConstValue* New(State& s, Kind kind) { return s.arena.New<ConstValue>(kind); }

// Values keep their parts in arena arrays, so that they own nothing and
// cost no finalizer.
std::span<bool> NewMembers(State& s, std::size_t n) { return {s.arena.NewArray<bool>(n), n}; }
// The copy lets a caller build its elements in a local vector while the finished value goes on
// living in the arena.
std::span<const ConstValue* const> Elements(State& s, const std::vector<const ConstValue*>& elements) {
  return {s.arena.Copy(elements.data(), elements.size()), elements.size()};
}

ConstValue* NewOrdinal(State& s, std::int64_t ord) {
  ConstValue* v = New(s, Kind::Ordinal);
  v->ord = ord;
  return v;
}

// An ordinal result of type `type` (resolved); INTEGER results must fit in
// the target's word.
const ConstValue* Ord(State& s, Expr* e, std::int64_t ord, TypeNode* type) {
  // The word size is tested for INTEGER alone. Values of other types, such as LONGINT or an
  // enumeration, pass through here with whatever 64-bit ordinal the caller computed.
  if (!ValueOps::FitsInteger(ord, s.wordSize) && IsPredef(type, Predef::Integer))
    return Overflow(s, e);
  // The type goes on the expression, not into the value. That is what makes sharing possible: one
  // value with ordinal 1 can serve as TRUE, as the INTEGER 1 and as the second element of an
  // enumeration.
  e->type = type;
  // Values are never changed once made, so the small ordinals, which most
  // constants are, are made once and shared.
  if (ord >= 0 && ord < static_cast<std::int64_t>(Check::State::kSharedOrdinals)) {
    const ConstValue*& shared = s.ordinals[static_cast<std::size_t>(ord)];
    // The table is filled on demand. A slot stays NIL until the first constant with that ordinal
    // asks for it.
    if (shared == nullptr) shared = NewOrdinal(s, ord);
    return shared;
  }
  return NewOrdinal(s, ord);
}

// Whatever is neither Real nor LongReal comes out as Extended, so callers must pass one of the
// three real kinds.
Predef RealPredef(Kind k) {
  if (k == Kind::Real) return Predef::Real;
  return k == Kind::LongReal ? Predef::LongReal : Predef::Extended;
}

bool IsReal(Kind k) { return k == Kind::Real || k == Kind::LongReal || k == Kind::Extended; }

// The value is rounded to the precision of its kind before it is stored, so that later comparisons
// see what the kind can hold. Single precision is asked for with Kind::Real; LongReal and Extended
// are treated alike. The type of e is set on success only.
const ConstValue* Real(State& s, Expr* e, double x, Kind kind) {
  if (ValueOps::Rounded(x, kind == Kind::Real, &x) != ValueOps::Fault::None)
    return Fail(s, e, "floating-point overflow in constant expression");
  ConstValue* v = New(s, kind);
  v->real = x;
  e->type = Standard(RealPredef(kind));
  return v;
}

const ConstValue* Bool(State& s, Expr* e, bool b) {
  return Ord(s, e, b ? 1 : 0, Standard(Predef::Boolean));
}

// The ordinal base of an evaluated ordinal expression, NIL if not ordinal.
TypeNode* BaseOf(State& s, const Expr* e, const ConstValue* v) {
  // e must have been evaluated and v must be its value, since the base is taken from the type that
  // evaluation left on e. A real, text or set value answers NIL here, which the callers read as
  // not ordinal.
  if (v->kind != Kind::Ordinal) return nullptr;
  // INTEGER, the type of most constants, is its own base.
  if (IsPredef(e->type, Predef::Integer)) return e->type;
  Range r;
  if (!Check::Ordinal(s, e->type, &r)) return nullptr;
  return r.base;
}

// Whether two ordinal bases are one type; an unknown base is none.
bool SameBase(State& s, TypeNode* a, TypeNode* b) {
  // Two unknown bases don't count as the same. Without the NIL tests, two operands that are not
  // ordinal at all would match each other.
  return a != nullptr && b != nullptr && (a == b || TypeRelations::Identical(s, a, b, nullptr));
}

bool IsIntegerBase(const TypeNode* base) {
  return IsPredef(base, Predef::Integer) || IsPredef(base, Predef::Longint);
}

bool IsInteger(State& s, const Expr* e, const ConstValue* v) { return IsIntegerBase(BaseOf(s, e, v)); }

using Typer::Field;
using Typer::Fields;

const ConstValue* Eval(State& s, Expr* e, Unit* unit);

// ------------------------------------------------------------------ names

const ConstValue* Procedure(State& s, Expr* e, ProcDecl* d) {
  ConstValue* v = New(s, Kind::Procedure);
  v->decl = d;
  e->type = d->sig;
  return v;
}

// The value of what a name is bound to.
const ConstValue* Bound(State& s, Expr* e, const Scope::Binding& b, Pos pos) {
  using BK = Scope::Binding::Kind;
  // e is the whole expression, a plain name or a selection such as I.x, and receives the type. pos
  // is where the name itself stands, so messages about I.x point at x.
  switch (b.kind) {
    case BK::None:
      Check::Undeclared(s, pos, b.name);
      return nullptr;
    case BK::Constant:
      if (b.constant == Scope::Constant::Nil) {
        e->type = Standard(Predef::Null);
        // One NIL value serves the whole state and is made at its first use.
        if (s.nil == nullptr) s.nil = New(s, Kind::Null);
        return s.nil;
      }
      return Bool(s, e, b.constant == Scope::Constant::True);
    // Interfaces, types and built-in functions have no value of their own. They leave the switch
    // and get the message at the end, as do declarations that are neither constants nor
    // procedures.
    case BK::Interface:
    case BK::Type:
    case BK::Function: break;
    case BK::Decl:
      if (auto* c = dyn_cast<ConstDecl>(b.decl)) {
        // The constant's declaration is checked before its value is read, so a constant may be
        // used before the checker has come to it. The value found may still be NIL, and it is then
        // passed on without a second message. The type is asked of the declaration, not of the
        // expression that initializes it.
        if (!Check::Declaration(s, c, pos) || c->value == nullptr) return nullptr;
        e->type = Check::ConstType(c);
        return c->value->value;
      }
      if (auto* p = dyn_cast<ProcDecl>(b.decl)) {
        // The outcome of the check is not needed: the value of a procedure is its declaration,
        // whose signature gives the type.
        Check::Declaration(s, p, pos);
        return Procedure(s, e, p);
      }
      break;
  }
  s.diags.Error(pos, Quoted(b.name) + " is " + Scope::Describe(b) + ", not a constant");
  return nullptr;
}

const ConstValue* Name(State& s, NameExpr* n, Unit* unit) {
  Scope::Binding b = Check::Find(s, unit, n->name.sym);
  // The binding is recorded on the node even when Bound goes on to fail. For a name not bound to a
  // declaration, such as NIL or TRUE, the recorded declaration is whatever the binding carries.
  n->decl = b.decl;
  return Bound(s, n, b, n->name.pos);
}

// Typer::Element answers a position or one of two negative findings: t has no elements to select,
// or it has some but not this one. A type with elements that is no EnumType is treated as BOOLEAN,
// where position 1 is TRUE.
const ConstValue* Element(State& s, DotExpr* d, TypeNode* t) {
  TypeNode* u = Check::Unpacked(t);
  int i = Typer::Element(s.members, u, d->field.sym);
  if (i == Typer::kNoEnumeration) return Fail(s, d, Typer::NotSelectable(d->field.sym, t));
  if (i == Typer::kNoElement) return Fail(s, d, Typer::NotAnElement(d->field.sym));
  return isa<EnumType>(u) ? Ord(s, d, i, u) : Bool(s, d, i == 1);
}

const ConstValue* RecordField(State& s, DotExpr* d, const ConstValue* v) {
  auto* r = dyn_cast<RecordType>(Check::Unpacked(d->base->type));
  if (v->kind != Kind::Record || r == nullptr)
    return Fail(s, d, Quoted(d->field.sym) + " can't be selected from a constant of " +
                          Check::Describe(d->base->type));
  // The elements of a record value stand in the same order as Fields lists them, as RecordCons
  // built them, so the position of a field's name is also the position of its value.
  std::vector<Field> fields = Fields(r);
  int i = Check::MemberPosition(s.members, r, fields.size(), [&](std::size_t k) { return fields[k].name; },
                      d->field.sym);
  // Both ends are tested: a negative position means the record has no such field, and a position
  // past the end means the value doesn't carry it.
  if (i < 0 || static_cast<std::size_t>(i) >= v->elements.size())
    return Fail(s, d, Typer::NotAField(d->field.sym));
  d->type = fields[static_cast<std::size_t>(i)].group->derived;
  return v->elements[static_cast<std::size_t>(i)];
}

// T.m names the procedure that implements method m of object type T.
// Constants are evaluated before revelations are attached, so a method
// that lies beyond an opaque type has no known signature here.
const ConstValue* MethodValue(State& s, DotExpr* d, TypeNode* t) {
  Method* m = nullptr;
  // There are three outcomes. False means the type has no such method, true with a method gives
  // its signature, and true with m still NIL means the search stopped at an opaque type.
  if (!Check::HasMethod(s, Check::Resolved(t), d->field.sym, &m))
    return Fail(s, d, Typer::NotAMethod(d->field.sym, t));
  if (m == nullptr)
    return Fail(s, d, Quoted(d->field.sym) + " lies beyond an opaque type; name it through the type that declares it");
  ConstValue* v = New(s, Kind::Procedure);
  // The value points at the method's signature, not at a procedure declaration. Same compares that
  // pointer, so T.m equals another selection when both lead to the same signature node.
  v->decl = m->sig;
  d->type = m->sig;
  return v;
}

// T.m or T.e, for the type t that d's base names (NIL after an error).
const ConstValue* TypeMember(State& s, DotExpr* d, TypeNode* t) {
  if (t == nullptr) return nullptr;
  // An enumeration, the common case, is no object type: no need to ask.
  TypeNode* r = Check::Resolved(t);
  return !isa<EnumType>(r) && Check::IsObjectType(r) ? MethodValue(s, d, t) : Element(s, d, t);
}

// I.x, an enumeration element T.e or I.T.e, a method T.m or I.T.m, or a
// field of a record constant.
const ConstValue* Dot(State& s, DotExpr* d, Unit* unit) {
  // The base is tried as an interface, then as a type, and last as a value. The order matters
  // because a NameExpr standing for an interface or a type has no value, and evaluating it would
  // report an error for a correct selection.
  if (auto* n = dyn_cast<NameExpr>(d->base)) {
    Scope::Binding i = Check::Find(s, unit, n->name.sym);
    if (i.kind == Scope::Binding::Kind::Interface) {
      // A broken interface answers NIL without a message, so that its trouble is not repeated at
      // each use of a name from it.
      if (i.intf->mark == Check::kBroken) return nullptr;
      Scope::Binding b;
      // The binding is filled in by hand from the interface's scope. From there on I.x goes
      // through Bound in the same way as a plain name does.
      b.decl = i.intf->scope.Find(d->field.sym);
      if (b.decl == nullptr) return Fail(s, d, Scope::NotDeclared(d->field.sym, i.intf->name.sym));
      b.kind = Scope::Binding::Kind::Decl;
      b.name = d->field.sym;
      return Bound(s, d, b, d->field.pos);
    }
    if (i.kind == Scope::Binding::Kind::None) return Fail(s, n, Scope::NotImported(n->name.sym));
    // The name is looked up once: T.e and T.m are the common selections.
    TypeNode* t = nullptr;
    if (Check::BindsType(s, i, n->pos, &t)) return TypeMember(s, d, t);
  } else if (TypeNode* t = nullptr; Check::NamesType(s, d->base, unit, &t)) {
    // NamesType answered true, so the base is a type even if t is NIL after an error; TypeMember
    // passes that NIL on.
    return TypeMember(s, d, t);
  }
  const ConstValue* v = ConstEval::Value(s, d->base, unit);
  return v == nullptr ? nullptr : RecordField(s, d, v);
}

// -------------------------------------------------------------- operators


const ConstValue* Unary(State& s, UnaryExpr* u, Unit* unit) {
  const ConstValue* v = ConstEval::Value(s, u->operand, unit);
  if (v == nullptr) return nullptr;
  TypeNode* base = BaseOf(s, u->operand, v);
  switch (
      Typer::Unary(u->op, IsPredef(base, Predef::Boolean), IsIntegerBase(base), IsReal(v->kind))) {
    // This is NOT: FALSE has ordinal 0, so the answer is TRUE exactly when the operand's ordinal
    // is 0.
    case Typer::Yields::Boolean: return Bool(s, u, v->ord == 0);
    case Typer::Yields::Real: return Real(s, u, u->op == Op::Minus ? -v->real : v->real, v->kind);
    case Typer::Yields::Integer: {
      // The result gets the base type, so +x for an x of a subrange is of the subrange's base.
      if (u->op == Op::Plus) return Ord(s, u, v->ord, base);
      std::int64_t r = 0;
      // In 64 bits the lowest integer has no positive counterpart, so negation itself can fail.
      // The narrower limit of an INTEGER on the target is tested afterwards by Ord.
      if (ValueOps::Negate(v->ord, &r) != ValueOps::Fault::None) return Overflow(s, u);
      return Ord(s, u, r, base);
    }
    case Typer::Yields::Error: break;
    case Typer::Yields::Set:
    case Typer::Yields::Text:
    case Typer::Yields::Address:
    case Typer::Yields::Difference: Internal::Fail("a unary operator yields a binary one's result");
  }
  return Fail(s, u, Typer::Mismatch(u->op, u->operand->type));
}

// Integer arithmetic in 64 bits; INTEGER results are range-checked by Ord.
const ConstValue* IntArith(State& s, BinaryExpr* b, std::int64_t x, std::int64_t y, TypeNode* base) {
  // Binary comes here only after Typer::Binary has settled on an integer result. Another operator
  // answers NIL without a message.
  if (b->op != Op::Add && b->op != Op::Sub && b->op != Op::Mul && b->op != Op::Div && b->op != Op::Mod)
    return nullptr;
  std::int64_t r = 0;
  ValueOps::Fault fault = ValueOps::IntArith(b->op, x, y, &r);
  if (fault == ValueOps::Fault::DivisionByZero) return Fail(s, b, "division by zero");
  if (fault == ValueOps::Fault::Overflow) return Overflow(s, b);
  return Ord(s, b, r, base);
}

// This reports a division by zero, while a result too large for its kind is found later, when Real
// rounds it.
const ConstValue* RealArith(State& s, BinaryExpr* b, double x, double y, Kind kind) {
  if (b->op != Op::Add && b->op != Op::Sub && b->op != Op::Mul && b->op != Op::Slash) return nullptr;
  double r = 0;
  if (ValueOps::RealArith(b->op, x, y, &r) != ValueOps::Fault::None) return Fail(s, b, "division by zero");
  return Real(s, b, r, kind);
}

const ConstValue* SetArith(State& s, BinaryExpr* b, const ConstValue* x, const ConstValue* y) {
  ConstValue* r = New(s, Kind::Set);
  // The result is as long as x. The two operands have to be of equal length, which SameClass has
  // tested before Binary calls this.
  r->members = NewMembers(s, x->members.size());
  if (!ValueOps::SetArith(b->op, x->members, y->members, r->members)) return nullptr;
  b->type = b->lhs->type;
  return r;
}

// An evaluated operand and its ordinal base (NIL when it is not ordinal),
// classified once for all the tests of an operator.
struct Operand {
  Expr* e;
  const ConstValue* v;
  TypeNode* base;
};
Operand Classified(State& s, Expr* e, const ConstValue* v) { return {e, v, BaseOf(s, e, v)}; }

// Whether two evaluated operands are of one kind that the operator can
// compare or combine: ordinals of one base, reals of one precision, sets of
// one element type, texts, or references.
bool SameClass(State& s, const Operand& a, const Operand& b) {
  const ConstValue* x = a.v;
  const ConstValue* y = b.v;
  // One ordinal operand is enough to decide here. If the other is not ordinal its base is NIL and
  // SameBase refuses the pair, so 1 = "a" is a mismatch.
  if (x->kind == Kind::Ordinal || y->kind == Kind::Ordinal) return SameBase(s, a.base, b.base);
  if (x->kind == Kind::Set && y->kind == Kind::Set) {
    auto* p = dyn_cast<SetType>(Check::Unpacked(a.e->type));
    auto* q = dyn_cast<SetType>(Check::Unpacked(b.e->type));
    // The lengths are compared as well because the set operations walk both member arrays side by
    // side.
    return p != nullptr && q != nullptr && TypeRelations::Identical(s, p, q, nullptr) &&
           x->members.size() == y->members.size();
  }
  if ((x->kind == Kind::Array || x->kind == Kind::Record) && x->kind == y->kind)
    return TypeRelations::Identical(s, Check::Unpacked(a.e->type), Check::Unpacked(b.e->type), nullptr);
  bool refX = x->kind == Kind::Null || x->kind == Kind::Procedure;
  bool refY = y->kind == Kind::Null || y->kind == Kind::Procedure;
  // NIL and procedure values form one class, so a procedure constant can be compared with NIL and
  // with another procedure.
  if (refX && refY) return true;
  return x->kind == y->kind && (IsReal(x->kind) || x->kind == Kind::Text);
}

bool SetLess(const ConstValue* x, const ConstValue* y, bool proper) {
  return ValueOps::SetLess(x->members, y->members, proper);
}

// -1, 0 or 1 for ordered kinds.
int Compare(const ConstValue* x, const ConstValue* y) {
  // Whatever is not ordinal is read as a real, so callers must have made sure that both values are
  // ordinals or both are reals of one kind.
  if (x->kind == Kind::Ordinal) return ValueOps::Compare(x->ord, y->ord);
  return ValueOps::Compare(x->real, y->real);
}

const ConstValue* Relation(State& s, BinaryExpr* b, const ConstValue* x, const ConstValue* y) {
  // One test serves both operators: for = the answer is that of Same, and for # it is the
  // opposite, since Same is then compared with FALSE.
  if (b->op == Op::Eq || b->op == Op::Ne) return Bool(s, b, ConstEval::Same(x, y) == (b->op == Op::Eq));
  if (x->kind == Kind::Set) {
    // The relations >= and > are answered by swapping the operands. {1, 2} >= {1} asks whether {1}
    // is contained in {1, 2}; for < and > the inclusion must also be proper.
    bool r = b->op == Op::Le || b->op == Op::Lt ? SetLess(x, y, b->op == Op::Lt)
                                                : SetLess(y, x, b->op == Op::Gt);
    return Bool(s, b, r);
  }
  if (x->kind != Kind::Ordinal && !IsReal(x->kind)) return nullptr;
  int c = Compare(x, y);
  switch (b->op) {
    case Op::Lt: return Bool(s, b, c < 0);
    case Op::Le: return Bool(s, b, c <= 0);
    case Op::Gt: return Bool(s, b, c > 0);
    case Op::Ge: return Bool(s, b, c >= 0);
    default: return nullptr;
  }
}

// Whether the ordinal x is a member of the set y, whose elements are r.
const ConstValue* Member(State& s, BinaryExpr* b, const ConstValue* x, const ConstValue* y,
                         const Range& r) {
  // Members are stored from the first value of the element range. In a set over [3..7], 5 is
  // looked up at position 2, while 9 gives position 6, past the five members, and so yields FALSE.
  std::int64_t i = x->ord - r.first;
  return Bool(s, b, i >= 0 && i < static_cast<std::int64_t>(y->members.size()) &&
                        y->members[static_cast<std::size_t>(i)]);
}

const ConstValue* Concat(State& s, BinaryExpr* b, const ConstValue* x, const ConstValue* y) {
  if (x->length + y->length > kMaxText) return Fail(s, b, "text constant too long");
  ConstValue* r = New(s, Kind::Text);
  // No characters are copied. The result refers to its two operands, so a long chain of
  // concatenations costs one node for each operator, and the stored length lets the size be tested
  // without walking the chain. TextChunks reads such a value back.
  r->head = x;
  r->tail = y;
  r->length = x->length + y->length;
  b->type = Standard(Predef::Text);
  return r;
}

const ConstValue* Binary(State& s, BinaryExpr* b, Unit* unit) {
  // Both operands are evaluated before either is tested, so errors on both sides are reported in
  // one run. AND and OR don't stop early either: FALSE AND (1 DIV 0 = 1) still reports the
  // division.
  const ConstValue* x = ConstEval::Value(s, b->lhs, unit);
  const ConstValue* y = ConstEval::Value(s, b->rhs, unit);
  if (x == nullptr || y == nullptr) return nullptr;
  Operand l = Classified(s, b->lhs, x);
  Operand r = Classified(s, b->rhs, y);
  Typer::Pair p;
  // The pair describes the operands for Typer::Binary, which decides what the operator yields. The
  // cases below may then read the field of the value that fits the answer.
  p.booleans = IsPredef(l.base, Predef::Boolean) && IsPredef(r.base, Predef::Boolean);
  p.ordinals = SameBase(s, l.base, r.base);
  // Two integer operands are not enough; they must share one base, because the result takes the
  // base of the left operand.
  p.integers = p.ordinals && IsIntegerBase(l.base);
  p.reals = x->kind == y->kind && IsReal(x->kind);
  p.comparable = SameClass(s, l, r);
  p.sets = x->kind == Kind::Set && y->kind == Kind::Set && p.comparable;
  p.texts = x->kind == Kind::Text && y->kind == Kind::Text;
  Range elements;
  // The element range is worked out only for an operator that asks for membership. It is kept in
  // elements because Member needs its first value to find the position.
  if (Typer::Asked(b->op).member) {
    auto* set = dyn_cast<SetType>(Check::Unpacked(b->rhs->type));
    p.member = y->kind == Kind::Set && set != nullptr &&
               Check::Ordinal(s, Check::Resolved(set->range), &elements) &&
               SameBase(s, l.base, elements.base);
  }
  switch (Typer::Binary(b->op, p)) {
    case Typer::Yields::Boolean:
      if (b->op == Op::And) return Bool(s, b, x->ord != 0 && y->ord != 0);
      if (b->op == Op::Or) return Bool(s, b, x->ord != 0 || y->ord != 0);
      if (b->op == Op::In) return Member(s, b, x, y, elements);
      return Relation(s, b, x, y);
    // The left base becomes the result type, so adding two values of a subrange gives a value of
    // the base type and is not held to the subrange.
    case Typer::Yields::Integer: return IntArith(s, b, x->ord, y->ord, l.base);
    case Typer::Yields::Real: return RealArith(s, b, x->real, y->real, x->kind);
    case Typer::Yields::Set: return SetArith(s, b, x, y);
    case Typer::Yields::Text: return Concat(s, b, x, y);
    case Typer::Yields::Error: break;
    case Typer::Yields::Address:
    case Typer::Yields::Difference: Internal::Fail("an address in a constant expression");
  }
  return Fail(s, b, Typer::Mismatch(b->op, b->lhs->type, b->rhs->type));
}

// ----------------------------------------------------------- constructors

const ConstValue* SetCons(State& s, ConstructorExpr* c, SetType* t, Unit* unit) {
  Range r;
  if (!Check::Ordinal(s, Check::Resolved(t->range), &r) || r.base == nullptr) return nullptr;
  // An element type [3..7] gives 5 possible members. An empty range gives 0 and a set that can
  // hold nothing.
  std::int64_t count = r.last >= r.first ? r.last - r.first + 1 : 0;
  if (r.last >= r.first && (count <= 0 || count > kMaxSetMembers))
    return Fail(s, c, "set constant too large");
  ConstValue* v = New(s, Kind::Set);
  v->members = NewMembers(s, static_cast<std::size_t>(count));
  bool ok = true;
  // A bad element clears ok and the loop goes on, so one run reports the errors of all the
  // elements. The partly filled set is dropped at the end.
  for (ConsElt& elt : c->elts) {
    const ConstValue* lo = ConstEval::Value(s, elt.value, unit);
    // A single element is treated as a range whose two ends are the same value.
    const ConstValue* hi = elt.upper != nullptr ? ConstEval::Value(s, elt.upper, unit) : lo;
    if (lo == nullptr || hi == nullptr) {
      ok = false;
      continue;
    }
    // Picks the expression to blame: the lower end if its base is wrong, else the upper end, else
    // none.
    Expr* bad = !SameBase(s, BaseOf(s, elt.value, lo), r.base) ? elt.value
                : elt.upper != nullptr && !SameBase(s, BaseOf(s, elt.upper, hi), r.base) ? elt.upper
                                                                                          : nullptr;
    if (bad != nullptr) {
      // Fail answers NIL, so the comparison with nullptr is false. This reports the error and
      // clears ok in one step.
      ok = Fail(s, bad, "a set element must be of the set's element type, found " +
                            Check::DescribeNamed(bad->type) + " for " +
                            Check::DescribeNamed(r.base)) != nullptr;
      continue;
    }
    // With 1..3 the members 1, 2 and 3 are set. A range whose lower end lies above its upper end
    // runs no step and adds nothing, and the first value outside the set's range ends the loop, so
    // a long range yields one message.
    for (std::int64_t i = lo->ord; i <= hi->ord; ++i) {
      if (i < r.first || i > r.last) {
        ok = Fail(s, elt.value, "set element out of the set's range") != nullptr;
        break;
      }
      v->members[static_cast<std::size_t>(i - r.first)] = true;
    }
  }
  return ok ? v : nullptr;
}

const ConstValue* RecordCons(State& s, ConstructorExpr* c, RecordType* t, Unit* unit) {
  std::vector<Field> fields = Fields(t);
  // Matches each element of the constructor to a field, by position or name, and reports what
  // doesn't fit. Afterwards binding.field[e] is the field that element e fills.
  Typer::Binding binding = Typer::BindRecord(
      c, fields,
      [&](const Symbol* name) {
        return Check::MemberPosition(
            s.members, t, fields.size(), [&](std::size_t j) { return fields[j].name; }, name);
      },
      [&](Pos at, const std::string& message) { s.diags.Error(at, message); });
  if (!binding.ok) return nullptr;
  ConstValue* v = New(s, Kind::Record);
  std::vector<const ConstValue*> elements(fields.size());
  bool ok = true;
  for (std::size_t e = 0; e < c->elts.size(); ++e) {
    Expr* value = c->elts[e].value;
    std::size_t i = binding.field[e];
    const ConstValue* x = ConstEval::Value(s, value, unit);
    // The order counts: Assignable looks at the value and type that Value leaves on the
    // expression. A field whose type is unknown is not tested, and its value is kept.
    if (x == nullptr ||
        (fields[i].group->derived != nullptr && !Assignable(s, fields[i].group->derived, value))) {
      ok = false;
      continue;
    }
    elements[i] = x;
  }
  // The second pass fills the fields that the constructor left out. It runs only if the given
  // values were all good.
  for (std::size_t i = 0; i < fields.size() && ok; ++i) {
    if (elements[i] != nullptr) continue;
    // The default is evaluated in the unit of the record type, where its names are bound, and not
    // in the unit of the constructor. A missing default makes Value answer NIL, which fails the
    // whole constant.
    elements[i] = ConstEval::Value(s, fields[i].group->dflt, t->unit);
    ok = elements[i] != nullptr;
  }
  if (!ok) return nullptr;
  v->elements = Elements(s, elements);
  return v;
}

const ConstValue* ArrayCons(State& s, ConstructorExpr* c, ArrayType* t, Unit* unit) {
  TypeNode* element = Check::Resolved(t->element);
  ConstValue* v = New(s, Kind::Array);
  v->repeatLast = c->dots;
  bool ok = true;
  // Filled in place: every element is kept unless the constant fails.
  std::size_t n = c->elts.size();
  // Slots of failed elements are left unfilled here, which is harmless because the function
  // answers NIL before the array is attached to the value.
  const ConstValue** elements = s.arena.NewArray<const ConstValue*>(n);
  for (std::size_t i = 0; i < n; ++i) {
    ConsElt& elt = c->elts[i];
    const ConstValue* e = ConstEval::Value(s, elt.value, unit);
    if (e == nullptr || (element != nullptr && !Assignable(s, element, elt.value))) {
      ok = false;
      continue;
    }
    elements[i] = e;
  }
  if (!ok) return nullptr;
  v->elements = {elements, n};
  // Reading past the written elements falls back on the last one, as Index does with
  // elements.back(), so a repeating array must hold at least one.
  if (c->dots && c->elts.empty()) return Fail(s, c, "'..' needs an element to repeat");
  Range r;
  // An open array has no declared length; its size is the number of elements given, so there is
  // nothing to compare.
  if (t->index == nullptr || !Check::Ordinal(s, Check::Resolved(t->index), &r)) return v;
  std::int64_t count = r.last >= r.first ? r.last - r.first + 1 : 0;
  auto given = static_cast<std::int64_t>(n);
  // Too many elements are an error in any case, too few only without '..'. For an index [1..5],
  // three elements and '..' pass, and the third also stands for positions 4 and 5.
  if (given > count || (given < count && !c->dots))
    return Fail(s, c, "the array has " + std::to_string(count) + " elements, the constructor gives " +
                          std::to_string(given));
  return v;
}

const ConstValue* Constructor(State& s, ConstructorExpr* c, Unit* unit) {
  TypeNode* resolved = Check::Type(s, c->consType);
  if (resolved == nullptr) return nullptr;
  TypeNode* t = Check::Unpacked(resolved);
  const ConstValue* v = nullptr;
  if (auto* set = dyn_cast<SetType>(t))
    v = SetCons(s, c, set, unit);
  else if (auto* rec = dyn_cast<RecordType>(t))
    v = RecordCons(s, c, rec, unit);
  else if (auto* arr = dyn_cast<ArrayType>(t))
    v = ArrayCons(s, c, arr, unit);
  else
    return Fail(s, c, Typer::NotConstructible(t));
  // The constructor keeps the type as it was named, packed or not; the unpacked one served to
  // choose the case. The type is set even if v is NIL.
  c->type = resolved;
  return v;
}

const ConstValue* Index(State& s, IndexExpr* x, Unit* unit) {
  const ConstValue* v = ConstEval::Value(s, x->base, unit);
  TypeNode* type = x->base->type;
  // An index list is applied one step at a time, so a[i, j] works as a[i][j]. The value and its
  // type move down together, and type ends as the type of the selected element.
  for (Expr* i : x->indexes) {
    if (v == nullptr) return nullptr;
    auto* a = dyn_cast<ArrayType>(Check::Unpacked(type));
    if (v->kind != Kind::Array || a == nullptr) return Fail(s, x, Typer::NotIndexable(type));
    const ConstValue* iv = ConstEval::Value(s, i, unit);
    if (iv == nullptr) return nullptr;
    // This range, counted from 0, holds for an open array. An array with an index type overwrites
    // it with the range of that type.
    Range r{nullptr, 0, static_cast<std::int64_t>(v->elements.size()) - 1};
    if (a->index != nullptr && !Check::Ordinal(s, Check::Resolved(a->index), &r)) return nullptr;
    // An array with an index type needs an index of the same base, while an open array needs an
    // integer.
    if (iv->kind != Kind::Ordinal || (a->index != nullptr && !SameBase(s, BaseOf(s, i, iv), r.base)) ||
        (a->index == nullptr && !IsInteger(s, i, iv)))
      return Fail(s, i, Typer::BadIndex(i->type));
    if (iv->ord < r.first || iv->ord > r.last) return Fail(s, i, "index out of the array's range");
    auto k = static_cast<std::size_t>(iv->ord - r.first);
    if (k >= v->elements.size() && !v->repeatLast) return Fail(s, i, "index out of the array's range");
    // For an index type [1..5] written with three elements and '..', index 5 gives k = 4, which is
    // past the end, so the third element is the answer.
    v = k < v->elements.size() ? v->elements[k] : v->elements.back();
    type = Check::Resolved(a->element);
  }
  x->type = type;
  return v;
}

// -------------------------------------------------------- built-in calls

Kind RealKindOf(TypeNode* t, bool* ok) {
  // For a type that is not real the answer is Kind::Real with *ok false, so callers have to look
  // at *ok before they rely on the kind.
  auto* p = dyn_cast<PredefType>(Check::Unpacked(t));
  *ok = p != nullptr &&
        (p->which == Predef::Real || p->which == Predef::LongReal || p->which == Predef::Extended);
  if (!*ok) return Kind::Real;
  return p->which == Predef::Real       ? Kind::Real
         : p->which == Predef::LongReal ? Kind::LongReal
                                        : Kind::Extended;
}

// One call of a built-in function during its evaluation. Its evaluators begin with Arity, because
// Arg and Val index the argument list without testing its length, and then use Fits to check what
// each argument is.
struct Call {
  State& s;
  CallExpr* c;
  Unit* unit;
  Builtin fn;

  bool Arity() {
    // An empty string means that the number of arguments is right; otherwise it is the message to
    // report.
    std::string wrong = Typer::Arity(fn, c->args.size());
    if (wrong.empty()) return true;
    s.diags.Error(c->pos, wrong);
    return false;
  }
  // Reports at the call unless argument i, a, of type t, fits fn.
  bool Fits(std::size_t i, const Typer::Argument& a, TypeNode* t) {
    Typer::Needs needs = Typer::Lacks(fn, i, a);
    if (needs == Typer::Needs::Nothing) return true;
    s.diags.Error(c->pos,
                  Typer::Mismatch(fn, needs, needs == Typer::Needs::IntegerType ? nullptr : t));
    return false;
  }
  Expr* Arg(std::size_t i) { return c->args[i].value; }
  const ConstValue* Val(std::size_t i) { return ConstEval::Value(s, Arg(i), unit); }
  const ConstValue* Fail(const std::string& m) {
    return ConstEval::Fail(s, c, Typer::Named(fn) + " " + m);
  }

  // Argument i, which has to name a type, as *t (NIL after an error in
  // it); false, once reported, when it is a value.
  bool NamedType(std::size_t i, TypeNode** t) {
    // True says that the argument names a type, not that the type is usable: *t can be NIL, so
    // callers test both.
    if (Check::NamesType(s, Arg(i), unit, t)) return true;
    // The argument is evaluated to learn whether it is a value. If that fails the error has been
    // reported already, and no second message is added.
    if (Val(i) != nullptr) ConstEval::Fail(s, c, Typer::NotAType(fn, i, false, "a value"));
    return false;
  }

  // A type argument, or the type of a value argument.
  bool TypeArg(std::size_t i, TypeNode** t) {
    // Unlike NamedType, this answers true only with a type that is not NIL, so its callers need no
    // further test.
    if (Check::NamesType(s, Arg(i), unit, t)) return *t != nullptr;
    if (Val(i) == nullptr) return false;
    *t = Arg(i)->type;
    return *t != nullptr;
  }

  const ConstValue* Eval();
  const ConstValue* FirstLast();
  const ConstValue* Number();
  const ConstValue* Size();
  const ConstValue* OrdVal();
  const ConstValue* MinMax();
  const ConstValue* Abs();
  const ConstValue* Float();
  const ConstValue* ToInteger();
};

const ConstValue* RealBound(State& s, Expr* e, Predef which, bool first) {
  // EXTENDED shares the bounds of LONGREAL, since its constants are held in a double as well. The
  // lowest value is the negated largest one: FIRST(REAL) is -FLT_MAX.
  double max = which == Predef::Real ? FLT_MAX : DBL_MAX;
  Kind k = which == Predef::Real ? Kind::Real : which == Predef::LongReal ? Kind::LongReal : Kind::Extended;
  return Real(s, e, first ? -max : max, k);
}

// What an argument is, by its type (a constant's or the one named).
Typer::Argument ArgumentOf(State& s, TypeNode* t) {
  Typer::Argument a;
  Range r;
  bool ok = false;
  // The answer of Ordinal becomes a flag here, and r.base is read only when it is true.
  a.ordinal = Check::Ordinal(s, t, &r);
  a.integer = a.ordinal && IsIntegerBase(r.base);
  RealKindOf(t, &ok);
  a.real = ok;
  a.array = isa<ArrayType>(Check::Unpacked(t));
  return a;
}

// What an evaluated value argument is.
Typer::Argument ArgumentOf(State& s, const Expr* e, const ConstValue* v) {
  Typer::Argument a;
  TypeNode* base = BaseOf(s, e, v);
  a.ordinal = base != nullptr;
  a.integer = IsIntegerBase(base);
  a.real = IsReal(v->kind);
  return a;
}

const ConstValue* Call::FirstLast() {
  TypeNode* t = nullptr;
  // Each step relies on the one before it: the argument is read only after its presence is known,
  // and its type is judged only once there is one.
  if (!Arity() || !TypeArg(0, &t) || !Fits(0, ArgumentOf(s, t), t)) return nullptr;
  bool first = fn == Builtin::First;
  // An array stands for its index type: FIRST(ARRAY [3..7] OF CHAR) is 3 and LAST is 7.
  if (auto* a = dyn_cast<ArrayType>(Check::Unpacked(t))) {
    if (a->index == nullptr) return Fail("of an open array is not a constant");
    t = Check::Resolved(a->index);
  }
  Range r;
  if (Check::Ordinal(s, t, &r)) {
    if (r.base == nullptr) return nullptr;
    // The result is of the base type, so FIRST([3..7]) is the INTEGER 3 and not a value of the
    // subrange.
    return Ord(s, c, first ? r.first : r.last, r.base);
  }
  auto* p = dyn_cast<PredefType>(Check::Unpacked(t));
  if (p != nullptr && (p->which == Predef::Real || p->which == Predef::LongReal || p->which == Predef::Extended))
    return RealBound(s, c, p->which, first);
  Fits(0, ArgumentOf(s, t), t);  // an array whose index is no ordinal
  return nullptr;
}

const ConstValue* Call::Number() {
  TypeNode* t = nullptr;
  if (!Arity() || !TypeArg(0, &t) || !Fits(0, ArgumentOf(s, t), t)) return nullptr;
  if (auto* a = dyn_cast<ArrayType>(Check::Unpacked(t))) {
    if (a->index == nullptr) return Fail("of an open array is not a constant");
    t = Check::Resolved(a->index);
  }
  Range r;
  // Fits is asked a second time because t may now be the index type of an array instead of the
  // argument's own type.
  if (!Fits(0, ArgumentOf(s, t), t) || !Check::Ordinal(s, t, &r) || r.base == nullptr)
    return nullptr;
  std::int64_t n = 0;
  // For [3..7] the difference is 4 and the count 5; an empty range keeps the 0 that n starts with.
  // Both steps are tested because a range can span more values than 64 bits can count, and Ord
  // then applies the target's limit for INTEGER.
  if (r.last >= r.first && (__builtin_sub_overflow(r.last, r.first, &n) || __builtin_add_overflow(n, 1, &n)))
    return Overflow(s, c);
  return Ord(s, c, n, Standard(Predef::Integer));
}

const ConstValue* Call::Size() {
  TypeNode* t = nullptr;
  std::int64_t bits = 0;
  if (!Arity() || !TypeArg(0, &t) || !Check::BitSize(s, t, c->pos, &bits)) return nullptr;
  // BITSIZE is the exact number of bits. The other two round up to whole bytes, so 9 bits give (9
  // + 7) / 8 = 2.
  std::int64_t n = fn == Builtin::Bitsize ? bits : (bits + 7) / 8;
  return Ord(s, c, n, Standard(Predef::Integer));
}

const ConstValue* Call::OrdVal() {
  if (!Arity()) return nullptr;
  const ConstValue* v = Val(0);
  if (v == nullptr || !Fits(0, ArgumentOf(s, Arg(0), v), Arg(0)->type)) return nullptr;
  // ORD keeps the number and changes the type, which Typer::OrdType picks from the base of the
  // argument.
  if (fn == Builtin::Ord) return Ord(s, c, v->ord, Typer::OrdType(BaseOf(s, Arg(0), v)));
  TypeNode* t = nullptr;
  Range r;
  if (!NamedType(1, &t) || t == nullptr || !Fits(1, ArgumentOf(s, t), t) ||
      !Check::Ordinal(s, t, &r))
    return nullptr;
  // With a type [1..3] the value 5 is refused here. The test is skipped when the base is unknown.
  if (r.base != nullptr && (v->ord < r.first || v->ord > r.last))
    return Fail("of " + std::to_string(v->ord) + " is out of the range of " + Check::Describe(t));
  // The result has the named type itself, so VAL into a subrange yields that subrange and not its
  // base.
  return Ord(s, c, v->ord, t);
}

const ConstValue* Call::MinMax() {
  if (!Arity()) return nullptr;
  const ConstValue* x = Val(0);
  const ConstValue* y = Val(1);
  if (x == nullptr || y == nullptr) return nullptr;
  Typer::Pair p;
  // Compare, further down, relies on this: both operands are ordinals of one base or reals of one
  // kind.
  p.ordinals = SameBase(s, BaseOf(s, Arg(0), x), BaseOf(s, Arg(1), y));
  p.reals = x->kind == y->kind && IsReal(x->kind);
  if (!Typer::MinMaxFit(p))
    return ConstEval::Fail(s, c, Typer::MinMaxMismatch(fn, Arg(0)->type, Arg(1)->type));
  // For MIN(3, 5) Compare gives -1, so both sides are true and x is taken; for MAX(3, 5) the right
  // side is false and y is taken. On a tie MIN takes x and MAX takes y, which shows only in the
  // type of the result.
  bool takeX = (Compare(x, y) <= 0) == (fn == Builtin::Min);
  c->type = takeX ? Arg(0)->type : Arg(1)->type;
  // The chosen operand's value is handed on as it is, which is possible because finished values
  // don't change.
  return takeX ? x : y;
}

const ConstValue* Call::Abs() {
  if (!Arity()) return nullptr;
  const ConstValue* v = Val(0);
  if (v == nullptr || !Fits(0, ArgumentOf(s, Arg(0), v), Arg(0)->type)) return nullptr;
  if (IsReal(v->kind)) return Real(s, c, std::fabs(v->real), v->kind);
  std::int64_t r = 0;
  // As with negation, the lowest 64-bit integer has no absolute value in 64 bits.
  if (ValueOps::Abs(v->ord, &r) != ValueOps::Fault::None) return Overflow(s, c);
  return Ord(s, c, r, BaseOf(s, Arg(0), v));
}

const ConstValue* Call::Float() {
  if (!Arity()) return nullptr;
  const ConstValue* v = Val(0);
  if (v == nullptr) return nullptr;
  // Without a second argument the result is a REAL.
  Kind kind = Kind::Real;
  if (c->args.size() == 2) {
    TypeNode* t = nullptr;
    bool ok = false;
    if (!NamedType(1, &t) || t == nullptr || !Fits(1, ArgumentOf(s, t), t)) return nullptr;
    kind = RealKindOf(t, &ok);
  }
  if (!Fits(0, ArgumentOf(s, Arg(0), v), Arg(0)->type)) return nullptr;
  // The value passes through Real again, so a LONGREAL is rounded to the new kind, and one too
  // large for REAL is reported as an overflow.
  if (IsReal(v->kind)) return Real(s, c, v->real, kind);
  // A double holds integers exactly up to 2^53, so larger ones may be rounded here, and again in
  // Real when the kind is REAL.
  return Real(s, c, static_cast<double>(v->ord), kind);
}

const ConstValue* Call::ToInteger() {
  if (!Arity()) return nullptr;
  const ConstValue* v = Val(0);
  if (v == nullptr || !Fits(0, ArgumentOf(s, Arg(0), v), Arg(0)->type)) return nullptr;
  TypeNode* type = Standard(Predef::Integer);
  // The second argument is INTEGER or LONGINT itself: a constant's type is
  // a base, never a subrange.
  if (c->args.size() == 2) {
    if (!NamedType(1, &type) || type == nullptr) return nullptr;
    if (!IsPredef(type, Predef::Integer) && !IsPredef(type, Predef::Longint))
      return ConstEval::Fail(s, c, Typer::Mismatch(fn, Typer::Needs::IntegerType, nullptr));
  }
  std::int64_t r = 0;
  // This catches reals that don't fit in 64 bits. A result that fits there but not in the target's
  // INTEGER is caught by Ord.
  if (ValueOps::ToInteger(fn, v->real, &r) != ValueOps::Fault::None) return Overflow(s, c);
  return Ord(s, c, r, type);
}

const ConstValue* Call::Eval() {
  switch (fn) {
    case Builtin::First:
    case Builtin::Last: return FirstLast();
    case Builtin::Number: return Number();
    case Builtin::Bitsize:
    case Builtin::Bytesize:
    case Builtin::Adrsize: return Size();
    case Builtin::Ord:
    case Builtin::Val: return OrdVal();
    case Builtin::Min:
    case Builtin::Max: return MinMax();
    case Builtin::Abs: return Abs();
    case Builtin::Float: return Float();
    case Builtin::Floor:
    case Builtin::Ceiling:
    case Builtin::Round:
    case Builtin::Trunc: return ToInteger();
    case Builtin::Adr:
    case Builtin::Dec:
    case Builtin::Dispose:
    case Builtin::Inc:
    case Builtin::Istype:
    case Builtin::Loophole:
    case Builtin::Narrow:
    case Builtin::New:
    case Builtin::Subarray:
    // These need storage, a run-time type or an effect, so they have no value at compile time.
    case Builtin::Typecode: return Fail("is not allowed in a constant expression");
  }
  return nullptr;
}

// The operation of the Word interface that fn names (Word.Plus, W.Plus
// after IMPORT Word AS W, Plus after FROM Word IMPORT Plus), or NIL.
ProcDecl* WordOperation(State& s, Expr* fn, Unit* unit, const Scope::Binding& named) {
  // A plain name is taken from the binding that the caller has looked up already. For a selection
  // I.x, the declaration is sought below in the scope of the interface.
  Decl* d = named.kind == Scope::Binding::Kind::Decl ? named.decl : nullptr;
  if (auto* dot = dyn_cast<DotExpr>(fn); dot != nullptr && isa<NameExpr>(dot->base)) {
    Scope::Binding i = Check::Find(s, unit, cast<NameExpr>(dot->base)->name.sym);
    if (i.kind == Scope::Binding::Kind::Interface && i.intf->mark != Check::kBroken)
      d = i.intf->scope.Find(dot->field.sym);
  }
  auto* p = dyn_cast<ProcDecl>(d);
  std::size_t arity = 0;
  // The test looks at the unit that declares the procedure, not at the name written in the call.
  // That is why an import under another name still leads to the operation, and why a procedure
  // named Plus in another unit does not.
  if (p == nullptr || p->unit == nullptr || p->unit->name.sym == nullptr || p->unit->name.sym->text != "Word" ||
      !WordFold::IsOperation(p->name.sym->text, &arity))
    return nullptr;
  return p;
}

// A call of a Word operation on INTEGER constants, bound by position, then
// by the names of the interface's formals.
const ConstValue* WordCall(State& s, CallExpr* c, Unit* unit, ProcDecl* p) {
  std::string name = "'Word." + std::string(p->name.sym->text) + "'";
  std::vector<TypeRelations::Formal> formals = TypeRelations::Formals(p->sig);
  // Holds the argument for each formal, in the order of the formals; NIL means not given yet.
  std::vector<Expr*> given(formals.size(), nullptr);
  std::size_t position = 0;
  bool named = false;
  for (const Actual& a : c->args) {
    // The number of formals serves as the mark for not found. A surplus argument by position and
    // an unknown name both end up at or beyond it and get the same message.
    std::size_t k = formals.size();
    if (a.name.sym == nullptr) {
      if (named) return Fail(s, a.value, "an argument by position can't follow one by name");
      k = position++;
    } else {
      named = true;
      for (std::size_t i = 0; i < formals.size(); ++i)
        if (formals[i].name->sym == a.name.sym) k = i;
    }
    if (k >= formals.size()) return Fail(s, a.value, name + " takes no such argument");
    // With formals x and y, the arguments (1, x := 2) fill x by position and then by name, and are
    // refused here.
    if (given[k] != nullptr) return Fail(s, a.value, "formal " + Quoted(formals[k].name->sym) + " is given twice");
    given[k] = a.value;
  }
  std::vector<std::int64_t> args;
  // The arguments are evaluated in the order of the formals, whatever order they were written in,
  // and the first failure ends the call.
  for (std::size_t i = 0; i < formals.size(); ++i) {
    if (given[i] == nullptr) return Fail(s, c, "missing argument for formal " + Quoted(formals[i].name->sym) + " of " + name);
    const ConstValue* v = ConstEval::Value(s, given[i], unit);
    if (v == nullptr) return nullptr;
    if (!IsPredef(BaseOf(s, given[i], v), Predef::Integer))
      return Fail(s, given[i], name + " needs an INTEGER, found " + Check::Describe(given[i]->type));
    args.push_back(v->ord);
  }
  std::int64_t r = 0;
  std::string error;
  // The word size of the target is passed along, so that the operation is carried out on words of
  // that size and not on the 64 bits used here.
  if (!WordFold::Apply(p->name.sym->text, args, s.wordSize, &r, &error)) return Fail(s, c, name + " " + error);
  bool comparison = p->name.sym->text.size() == 2;  // LT, LE, GT, GE
  return Ord(s, c, r, Standard(comparison ? Predef::Boolean : Predef::Integer));
}

const ConstValue* CallOf(State& s, CallExpr* c, Unit* unit) {
  auto* n = dyn_cast<NameExpr>(c->fn);
  Scope::Binding b;
  // A callee that is no plain name keeps an unset binding. The test of n further down prevents
  // such a callee, as in I.f(x), from being reported as undeclared.
  if (n != nullptr) b = Check::Find(s, unit, n->name.sym);
  if (b.kind == Scope::Binding::Kind::Function) return Call{s, c, unit, b.function}.Eval();
  if (n != nullptr && b.kind == Scope::Binding::Kind::None) {
    Check::Undeclared(s, c->fn->pos, n->name.sym);
    return nullptr;
  }
  // Operations of Word are the one kind of procedure call that is folded into a constant; other
  // procedures reach the error below.
  if (ProcDecl* p = WordOperation(s, c->fn, unit, b)) return WordCall(s, c, unit, p);
  return Fail(s, c, "a procedure call is not a constant expression");
}

// Value alone should call this. It has no guard of its own against cycles or repeated evaluation,
// and it doesn't store the result on the node.
const ConstValue* Eval(State& s, Expr* e, Unit* unit) {
  switch (e->kind) {
    case NodeKind::IntLit: {
      auto* lit = cast<IntLit>(e);
      return Ord(s, e, lit->val, Standard(lit->wide ? Predef::Longint : Predef::Integer));
    }
    case NodeKind::RealLit: {
      auto* r = cast<RealLit>(e);
      Kind k = r->realKind == RealKind::Real ? Kind::Real
               : r->realKind == RealKind::LongReal ? Kind::LongReal : Kind::Extended;
      return Real(s, e, r->val, k);
    }
    case NodeKind::CharLit: {
      auto* lit = cast<CharLit>(e);
      return Ord(s, e, lit->val, Standard(lit->wide ? Predef::Widechar : Predef::Char));
    }
    case NodeKind::TextLit: {
      ConstValue* v = New(s, Kind::Text);
      v->chars = cast<TextLit>(e)->val;  // in the arena already
      // The length is kept beside the characters because a concatenation has a length but no
      // characters of its own.
      v->length = v->chars.size();
      e->type = Standard(Predef::Text);
      return v;
    }
    case NodeKind::NameExpr: return Name(s, cast<NameExpr>(e), unit);
    case NodeKind::DotExpr: return Dot(s, cast<DotExpr>(e), unit);
    case NodeKind::UnaryExpr: return Unary(s, cast<UnaryExpr>(e), unit);
    case NodeKind::BinaryExpr: return Binary(s, cast<BinaryExpr>(e), unit);
    case NodeKind::CallExpr: return CallOf(s, cast<CallExpr>(e), unit);
    case NodeKind::IndexExpr: return Index(s, cast<IndexExpr>(e), unit);
    case NodeKind::ConstructorExpr: return Constructor(s, cast<ConstructorExpr>(e), unit);
    case NodeKind::DerefExpr: return Fail(s, e, "a dereference is not a constant expression");
    case NodeKind::TypeExpr: return Fail(s, e, "a type is not a constant expression");
    case NodeKind::Unit:
    case NodeKind::ConstDecl:
    case NodeKind::TypeDecl:
    case NodeKind::ExceptionDecl:
    case NodeKind::VarDecl:
    case NodeKind::ProcDecl:
    case NodeKind::LocalDecl:
    case NodeKind::Revelation:
    case NodeKind::NamedType:
    case NodeKind::PredefType:
    case NodeKind::RootType:
    case NodeKind::ArrayType:
    case NodeKind::PackedType:
    case NodeKind::EnumType:
    case NodeKind::ObjectType:
    case NodeKind::ProcedureType:
    case NodeKind::RecordType:
    case NodeKind::RefType:
    case NodeKind::SetType:
    case NodeKind::SubrangeType:
    case NodeKind::OpaqueType:
    case NodeKind::Block:
    case NodeKind::AssignStmt:
    case NodeKind::CallStmt:
    case NodeKind::EvalStmt:
    case NodeKind::IfStmt:
    case NodeKind::WhileStmt:
    case NodeKind::RepeatStmt:
    case NodeKind::LoopStmt:
    case NodeKind::ExitStmt:
    case NodeKind::ReturnStmt:
    case NodeKind::ForStmt:
    case NodeKind::CaseStmt:
    case NodeKind::TypecaseStmt:
    case NodeKind::TryExceptStmt:
    case NodeKind::TryFinallyStmt:
    case NodeKind::RaiseStmt:
    case NodeKind::WithStmt:
    case NodeKind::LockStmt: break;
  }
  return Fail(s, e, "not an expression");
}

// Answers false, so that a test can end in "|| Mismatch(...)" and report only when the earlier
// conditions have failed.
bool Mismatch(State& s, TypeNode* target, Expr* e) {
  s.diags.Error(e->pos, "expected a constant of " + Check::DescribeNamed(target) + ", found " +
                            Check::DescribeNamed(e->type));
  return false;
}

}  // namespace

const ConstValue* Value(State& s, Expr* e, Unit* unit) {
  // Meeting a busy node means that the expression depends on itself, as in A = B + 1 with B = A.
  // NIL ends the recursion here without a message. A missing expression is treated the same way.
  if (e == nullptr || e->mark == Check::kBusy) return nullptr;
  if (e->mark == Check::kDone) return e->value;
  Check::Nest nest(s, e->pos);
  // The node is left unmarked on this path, so nothing is stored and a later request tries again.
  if (!nest.ok()) return nullptr;
  // The mark has to be set before Eval runs, since a cycle comes back to this node while Eval is
  // still at work.
  e->mark = Check::kBusy;
  e->value = Eval(s, e, unit);
  // A NIL result is final too. A failed expression is not evaluated again, so its error is
  // reported once however often it is used.
  e->mark = Check::kDone;
  return e->value;
}

bool Assignable(State& s, TypeNode* target, Expr* e) {
  TypeNode* t = Check::Unpacked(target);
  const ConstValue* v = e->value;
  // With a part unknown the answer is true, so that a failed expression or type doesn't lead to a
  // second complaint about assignment.
  if (t == nullptr || v == nullptr || e->type == nullptr) return true;
  switch (v->kind) {
    case Kind::Ordinal: {
      Range want, have;
      // A value of the target's own type needs its range only.
      if (!Check::Ordinal(s, t, &want) ||
          (e->type != t && (!Check::Ordinal(s, e->type, &have) ||
                            !TypeRelations::Identical(s, want.base, have.base, nullptr))))
        return Mismatch(s, target, e);
      if (want.base != nullptr && (v->ord < want.first || v->ord > want.last)) {
        s.diags.Error(e->pos, Typer::OutOfRange(v->ord, target));
        return false;
      }
      return true;
    }
    case Kind::Real:
    case Kind::LongReal:
    case Kind::Extended: {
      bool ok = false;
      // RealKindOf has to run first because it sets ok. For a target that is not real it answers
      // Kind::Real, so without ok a REAL constant would seem to fit an INTEGER.
      return (RealKindOf(t, &ok) == v->kind && ok) || Mismatch(s, target, e);
    }
    case Kind::Text:
      // TEXT is below ROOT, which is below REFANY.
      return IsPredef(t, Predef::Text) || IsPredef(t, Predef::Root) || IsPredef(t, Predef::Refany) ||
             Mismatch(s, target, e);
    case Kind::Null:
      // NIL fits references and procedure types alike, whatever they refer to.
      return Check::IsReference(t) || isa<ProcedureType>(t) || Mismatch(s, target, e);
    case Kind::Procedure: return isa<ProcedureType>(t) || Mismatch(s, target, e);
    case Kind::Set: {
      auto* want = dyn_cast<SetType>(t);
      auto* have = dyn_cast<SetType>(Check::Unpacked(e->type));
      // The set types must be identical; the members themselves need no look, as SetCons has kept
      // them within the element type.
      bool ok = want != nullptr && have != nullptr && TypeRelations::Identical(s, want, have, nullptr);
      return ok || Mismatch(s, target, e);
    }
    case Kind::Record:
      return (isa<RecordType>(t) && TypeRelations::Identical(s, t, Check::Unpacked(e->type), nullptr)) ||
             Mismatch(s, target, e);
    case Kind::Array: return isa<ArrayType>(t) || Mismatch(s, target, e);
  }
  return true;
}

namespace {

// The characters of a TEXT value, chunk by chunk. Concatenations nest as
// deep as a chain of constants, so the walk keeps its own stack.
class TextChunks {
 public:
  explicit TextChunks(const ConstValue* v) : rest_{v} {}

  // The next chunk, never empty; empty at the end.
  std::string_view Next() {
    while (!rest_.empty()) {
      const ConstValue* t = rest_.back();
      rest_.pop_back();
      // A text without a head is a literal holding its own characters. An empty literal is
      // skipped, since an empty chunk would tell the caller that the text has ended.
      if (t->head == nullptr) {
        if (!t->chars.empty()) return t->chars;
        continue;
      }
      // The tail is pushed first so that the head is popped first. For ("ab" & "c") & "d" the
      // stack holds "d" below the inner pair, and the chunks come out as "ab", "c", "d".
      rest_.push_back(t->tail);
      rest_.push_back(t->head);
    }
    return {};
  }

 private:
  std::vector<const ConstValue*> rest_;
};

}  // namespace

std::string Text(const ConstValue* v) {
  std::string out;
  // The length is known in advance, so the string is allocated once and not regrown for each
  // chunk.
  out.reserve(v->length);
  TextChunks chunks(v);
  for (std::string_view c = chunks.Next(); !c.empty(); c = chunks.Next()) out += c;
  return out;
}

// Chunk against chunk: a comparison of long texts spells neither.
bool SameText(const ConstValue* x, const ConstValue* y) {
  if (x == y) return true;
  // Unequal lengths settle the matter without reading a character.
  if (x->length != y->length) return false;
  TextChunks a(x), b(y);
  std::string_view p, q;
  for (;;) {
    // A new chunk is fetched only when the last one is used up. For "ab" & "cd" against "abc" &
    // "d" the rounds compare two characters, then one, then one.
    if (p.empty()) p = a.Next();
    if (q.empty()) q = b.Next();
    // Still being empty after a fetch means the end of that text, so the texts are equal only if
    // both end together.
    if (p.empty() || q.empty()) return p.empty() && q.empty();
    std::size_t n = std::min(p.size(), q.size());
    if (p.substr(0, n) != q.substr(0, n)) return false;
    p.remove_prefix(n);
    q.remove_prefix(n);
  }
}

bool Same(const ConstValue* x, const ConstValue* y) {
  if (x == y) return true;
  // Values of different kinds are never the same here, which also makes a REAL differ from a
  // LONGREAL of equal value. Types are not looked at: the caller has to know that the operands are
  // comparable, as Binary does through SameClass.
  if (x->kind != y->kind) return false;
  switch (x->kind) {
    case ConstValue::Kind::Ordinal: return x->ord == y->ord;
    case ConstValue::Kind::Text: return SameText(x, y);
    case ConstValue::Kind::Real:
    case ConstValue::Kind::LongReal:
    // This is the comparison of the floating-point type, so 0.0 and -0.0 count as equal.
    case ConstValue::Kind::Extended: return x->real == y->real;
    case ConstValue::Kind::Set: return std::ranges::equal(x->members, y->members);
    case ConstValue::Kind::Null: return true;
    case ConstValue::Kind::Procedure: return x->decl == y->decl;
    case ConstValue::Kind::Array: {
      std::size_t m = x->elements.size(), n = y->elements.size();
      // Different lengths can be equal only if one side repeats its last element. An empty array
      // equals only another empty one, and ruling it out here keeps m - 1 and n - 1 below from
      // wrapping around.
      if ((m != n && !x->repeatLast && !y->repeatLast) || m == 0 || n == 0) return m == n;
      // Going up to the longer list is enough, because past it both sides would only repeat their
      // last elements. For (1, 2, ..) against (1, 2, 2), step 2 compares the repeated 2 of the
      // first with the written 2 of the second.
      for (std::size_t i = 0; i < std::max(m, n); ++i) {
        // A side that ends without repeating has no element to compare at this position.
        if ((i >= m && !x->repeatLast) || (i >= n && !y->repeatLast)) return false;
        if (!Same(x->elements[std::min(i, m - 1)], y->elements[std::min(i, n - 1)])) return false;
      }
      return true;
    }
    case ConstValue::Kind::Record:
      // Elements are compared by position, which works because the values of one record type list
      // the fields in the same order, defaults included.
      if (x->elements.size() != y->elements.size()) return false;
      for (std::size_t i = 0; i < x->elements.size(); ++i)
        if (!Same(x->elements[i], y->elements[i])) return false;
      return true;
  }
  return false;
}

}  // namespace M3::ConstEval
