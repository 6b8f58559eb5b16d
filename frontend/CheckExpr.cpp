// Expressions of modules: names through the block scopes, selection of
// interface items, enumeration elements, fields and methods, indexing and
// dereference (implicit for selection), the operators, constructors, calls
// with their binding of actuals to formals, and the built-in procedures.
#include <string>
#include <vector>

#include "base/Internal.h"
#include "frontend/ConstEval.h"
#include "frontend/ModuleContext.h"
#include "frontend/TypeRelations.h"
#include "frontend/Typer.h"

namespace M3::CheckModule {
namespace {

using Check::IsPredef;
using Check::Quoted;
using Kind = Meaning::Kind;
using Scope::Builtin;

// Supertype chains are bounded as in the checker (cycles in broken input).
constexpr int kMaxChain = 10000;
// What the member searches below give when no name matches. Group and method numbers count up from
// 0, so the largest size_t can't be mistaken for one of them.
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

// The number that number(i) gives the i-th of the n names nameAt(i), or
// kAbsent when none is name.
template <class NameAt, class Number>
std::size_t MemberIndex(Ctx& c, const Node* owner, std::size_t n, NameAt nameAt, Number number,
                        const Symbol* name) {
  // MemberNumber works in int and reports a miss as -1, so numbers are narrowed on the way in, and
  // a miss is turned into kAbsent on the way out.
  auto asInt = [&](std::size_t i) { return static_cast<int>(number(i)); };
  int k = Check::MemberNumber(c.members, owner, n, nameAt, asInt, name);
  return k < 0 ? kAbsent : static_cast<std::size_t>(k);
}

// The names of field groups in order, each with the number of its group.
std::vector<std::pair<const Symbol*, std::size_t>> FieldNames(const List<FieldGroup>& groups) {
  // A group declares several names of one type, so the list has an entry per name but repeats
  // group numbers: for a, b: INTEGER; c: CHAR it is (a, 0), (b, 0), (c, 1).
  std::vector<std::pair<const Symbol*, std::size_t>> names;
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const Ident& id : groups[g].names) names.emplace_back(id.sym, g);
  return names;
}

// The group of the field of that name, or kAbsent; after the groups come
// the methods (objects).
std::size_t FieldOrMethod(Ctx& c, const Node* owner, List<FieldGroup>& groups, const List<Method>* methods,
                          const Symbol* name) {
  // An index exists once a long list has been searched through MemberIndex. Asking it first saves
  // building the list of names again at each later search of the same owner. It holds the same
  // numbers as those computed below, so both ways must keep one numbering.
  if (auto indexed = c.members.find(owner); indexed != c.members.end()) {
    int k = indexed->second.Find(name);
    return k < 0 ? kAbsent : static_cast<std::size_t>(k);
  }
  std::vector<std::pair<const Symbol*, std::size_t>> fields = FieldNames(groups);
  std::size_t nf = fields.size();
  std::size_t count = nf + (methods != nullptr ? methods->size() : 0);
  auto nameAt = [&](std::size_t i) { return i < nf ? fields[i].first : (*methods)[i - nf].name.sym; };
  // Fields answer with their group, methods with the number of groups plus their own position.
  // With fields a, b: INTEGER; c: CHAR and methods m, n there are 2 groups: b gives 0, c gives 1,
  // m gives 2 and n gives 3. FindMember undoes this by comparing with the number of groups, not of
  // field names.
  auto number = [&](std::size_t i) { return i < nf ? fields[i].second : groups.size() + (i - nf); };
  return MemberIndex(c, owner, count, nameAt, number, name);
}

// The standard types have one shared node each, which is why the code here may compare them by
// address.
TypeNode* Standard(Predef which) { return Scope::Standard(which); }

std::string Describe(TypeNode* t) { return Check::DescribeNamed(t); }

// Sees t through the revelations visible to this module, so an opaque type may be concrete here
// and opaque in another unit. Tests for the shape of a type (record, array, REF) go through this
// first.
TypeNode* Concrete(Ctx& c, TypeNode* t) { return TypeRelations::Concrete(t, &c.visible); }

// A value that is no designator can't be assigned to or passed to a VAR formal, hence the
// defaults. A NIL type stands for a value whose type is unknown because of an error already
// reported; callers pass it on without a second message.
Meaning ValueOf(TypeNode* t, bool designator = false, bool writable = false) {
  Meaning m;
  m.kind = Kind::Value;
  m.type = t;
  m.designator = designator;
  m.writable = writable;
  return m;
}

// A type that failed its own check arrives as NIL and becomes None, the kind callers skip without
// a message.
Meaning TypeMeaning(TypeNode* t) {
  Meaning m;
  m.kind = t == nullptr ? Kind::None : Kind::Type;
  m.type = t;
  return m;
}

// Completes messages of the form "expected a value, found ...". Callers test for None before they
// report, since None means that a message was given already.
const char* KindWord(const Meaning& m) {
  switch (m.kind) {
    case Kind::None:
    case Kind::Value: return "a value";
    case Kind::Type: return "a type";
    case Kind::Interface: return "an interface";
    case Kind::Exception: return "an exception";
    case Kind::Builtin: return "a built-in procedure";
    case Kind::Method: return "a method";
  }
  return "a value";
}

// Ordinal base of t (INTEGER for CARDINAL and subranges), NIL when not ordinal.
TypeNode* Base(Ctx& c, TypeNode* t) {
  Check::Range r;
  if (t == nullptr || !Check::Ordinal(c.s, Concrete(c, t), &r)) return nullptr;
  return r.base;
}

// INTEGER and LONGINT both count, and so do their subranges, because Base reduces those first.
// That two operands are of the same one of the two is a separate question, left to SameBase.
bool IsInteger(Ctx& c, TypeNode* t) {
  TypeNode* b = Base(c, t);
  return IsPredef(b, Predef::Integer) || IsPredef(b, Predef::Longint);
}

bool IsBoolean(Ctx& c, TypeNode* t) { return IsPredef(Base(c, t), Predef::Boolean); }

// The floating-point type t is, or NIL.
TypeNode* RealType(Ctx& c, TypeNode* t) {
  // Gives the shared standard node, so two operands have the same floating-point type exactly when
  // the two results are equal and not NIL.
  TypeNode* u = Concrete(c, t);
  if (IsPredef(u, Predef::Real) || IsPredef(u, Predef::LongReal) || IsPredef(u, Predef::Extended)) return u;
  return nullptr;
}

// The ordinal base of a set type's elements, or NIL when t is no set.
TypeNode* SetBase(Ctx& c, TypeNode* t, SetType** set) {
  // The caller's set is written in either case: it becomes NIL when t is no set type.
  auto* st = dyn_cast<SetType>(Concrete(c, t));
  if (set != nullptr) *set = st;
  return st == nullptr ? nullptr : Base(c, Check::Resolved(st->range));
}

bool IsText(Ctx& c, TypeNode* t) { return TypeRelations::Subtype(c.s, t, Standard(Predef::Text), &c.visible); }

// Declared ahead of its definition because indexing and the binding of actuals use it first.
bool OrdinalConstantFits(Ctx& c, Expr* e, TypeNode* to);

// ADDRESS or an untraced reference, in an UNSAFE module: there addresses
// take part in arithmetic and comparisons.
bool IsUnsafeAddress(Ctx& c, TypeNode* t) {
  // NULL is a subtype of ADDRESS, so without the test for it a plain NIL would count as an address
  // and be let into address arithmetic.
  return c.unit->unsafe && t != nullptr && !IsPredef(Concrete(c, t), Predef::Null) &&
         TypeRelations::Subtype(c.s, t, Standard(Predef::Address), &c.visible);
}

// ------------------------------------------------------------------ names

Meaning DeclMeaning(Ctx& c, Decl* d, Pos pos) {
  // Turns a declaration into what its name means in an expression. Constants, types and procedures
  // that fail their check (met again while being checked) give an empty meaning, so the use of the
  // name causes no further messages.
  if (auto* k = dyn_cast<ConstDecl>(d)) {
    if (!Check::Declaration(c.s, k, pos)) return {};
    return ValueOf(Check::ConstType(k));
  }
  if (auto* t = dyn_cast<TypeDecl>(d)) {
    if (!Check::Declaration(c.s, t, pos)) return {};
    return TypeMeaning(Check::Resolved(t->type));
  }
  if (auto* e = dyn_cast<ExceptionDecl>(d)) {
    Meaning m;
    m.kind = Kind::Exception;
    m.exception = e;
    // The result is ignored on purpose of the return value: whatever the check says, the name
    // still denotes an exception, and callers can go on treating it as one.
    Check::Declaration(c.s, e, pos);
    return m;
  }
  if (auto* v = dyn_cast<VarDecl>(d)) {
    // A variable of this module can be used before its own declaration was reached. Variable has
    // to come before VariableType, which for a variable without a written type reads the type
    // stored on its initializer.
    if (v->unit == c.unit) Variable(c, v);
    return ValueOf(VariableType(v), true, true);
  }
  if (auto* p = dyn_cast<ProcDecl>(d)) {
    if (!Check::Declaration(c.s, p, pos)) return {};
    // The procedure's name is a value of its signature's type but no designator, so it can be
    // called, assigned from or passed, yet not assigned to.
    Meaning m = ValueOf(p->sig);
    m.proc = p;
    return m;
  }
  auto* l = cast<LocalDecl>(d);  // the last kind of declaration
  // Whether a local name may be changed is recorded in its declaration, unlike the module
  // variables above, which are writable in all cases.
  return ValueOf(l->type, true, l->writable);
}

Meaning Name(Ctx& c, NameExpr* n) {
  Scope::Binding b = Check::Find(c.s, c.unit, n->name.sym);
  // Kept on the node because ConstantShape looks at it later to tell the name of a constant from
  // other names.
  n->decl = b.decl;
  Meaning m;
  switch (b.kind) {
    case Scope::Binding::Kind::None: Check::Undeclared(c.s, n->name.pos, n->name.sym); return m;
    case Scope::Binding::Kind::Interface:
      // The errors of a unit that could not be read or parsed are known already. None keeps each
      // selection from it from adding another.
      m.kind = b.intf->mark == Check::kBroken ? Kind::None : Kind::Interface;
      m.intf = b.intf;
      return m;
    case Scope::Binding::Kind::Type: return TypeMeaning(b.type);
    case Scope::Binding::Kind::Constant:
      return ValueOf(Standard(b.constant == Scope::Constant::Nil ? Predef::Null : Predef::Boolean));
    case Scope::Binding::Kind::Function:
      m.kind = Kind::Builtin;
      m.builtin = b.function;
      return m;
    case Scope::Binding::Kind::Decl: return DeclMeaning(c, b.decl, n->name.pos);
  }
  return m;
}

// ---------------------------------------------------------------- selection

Meaning Element(Ctx& c, DotExpr* d, TypeNode* t) {
  // Handles T.x where T is a type. The result is a position when x is an element, kNoElement when
  // T is an enumeration without x, and another negative number when T is no enumeration; in that
  // last case T may still be an object type with a method x.
  int i = Typer::Element(c.members, Check::Unpacked(t), d->field.sym);
  if (i >= 0) {
    d->selection = Selects::Element;
    return ValueOf(t);
  }
  if (i == Typer::kNoElement) {
    c.Error(d->field.pos, Typer::NotAnElement(d->field.sym));
    return {};
  }
  if (Check::IsObjectType(Concrete(c, t))) {
    Member m = FindMember(c, t, d->field.sym);
    if (m.method != nullptr) {
      d->selection = Selects::Method;
      // T.m is a procedure value that takes the object as its first argument, in contrast to obj.m
      // in Selected, which has Kind::Method and can just be called.
      return ValueOf(MethodProcedure(c, t, m.method));
    }
    c.Error(d->field.pos, Typer::NotAMethod(d->field.sym, t));
    return {};
  }
  c.Error(d->field.pos, Typer::NotSelectable(d->field.sym, t));
  return {};
}

FieldGroup* RecordField(Ctx& c, RecordType* r, const Symbol* name) {
  std::size_t g = FieldOrMethod(c, r, r->fields, nullptr, name);
  // The pointer refers into the record's own list of groups. The constructor code subtracts the
  // start of that list from it to get the group's number back.
  return g == kAbsent ? nullptr : &r->fields[g];
}

Meaning Selected(Ctx& c, DotExpr* d, const Meaning& base) {
  // Selects a field or method from a value. A NIL type comes from an error reported before, so the
  // answer is empty and silent.
  TypeNode* t = Concrete(c, base.type);
  if (t == nullptr) return {};
  bool viaRef = false;
  // r.x stands for r^.x when r refers to a record. Just one REF is followed: a REF to a REF to a
  // record is not selectable this way.
  if (auto* r = dyn_cast<RefType>(t); r != nullptr && isa<RecordType>(Concrete(c, Check::Resolved(r->target)))) {
    t = Concrete(c, Check::Resolved(r->target));
    viaRef = true;
  }
  if (auto* rec = dyn_cast<RecordType>(t)) {
    FieldGroup* g = RecordField(c, rec, d->field.sym);
    if (g == nullptr) {
      c.Error(d->field.pos, Typer::NotAField(d->field.sym));
      return {};
    }
    d->selection = Selects::Field;
    // A field reached through a REF is a writable designator whatever r itself is, since the
    // record lies in the heap. Without a REF the field inherits both properties: a field of a
    // READONLY formal is a designator but not writable, and a field of a function's result is
    // neither.
    return ValueOf(TypeRelations::GroupType(*g), base.designator || viaRef, viaRef || base.writable);
  }
  if (Check::IsObjectType(t)) {
    // The search starts from the type as written, not from t, because FindMember does its own walk
    // through opaque types and supertypes. An object is a reference, so its fields are writable
    // even when the variable holding it is not.
    Member m = FindMember(c, base.type, d->field.sym);
    if (m.field != nullptr) {
      d->selection = Selects::Field;
      return ValueOf(TypeRelations::GroupType(*m.field), true, true);
    }
    if (m.method != nullptr) {
      d->selection = Selects::Method;
      // A method selected from an object is no value: Call::Check accepts this kind, while Value
      // refuses it with "expected a value, found a method".
      Meaning mm;
      mm.kind = Kind::Method;
      mm.method = m.method->sig;
      return mm;
    }
    c.Error(d->field.pos, Quoted(d->field.sym) + " is neither a field nor a method of " + Describe(base.type));
    return {};
  }
  c.Error(d->field.pos, Typer::NotSelectable(d->field.sym, base.type));
  return {};
}

Meaning Dot(Ctx& c, DotExpr* d) {
  if (auto* n = dyn_cast<NameExpr>(d->base)) {
    // X.y with X unknown: most often an interface left out of the imports.
    if (Check::Find(c.s, c.unit, n->name.sym).kind == Scope::Binding::Kind::None) {
      // The set is shared with the other reports of unknown names. Ten uses of Foo.x, Foo.y and so
      // on with Foo not imported give one message, at the first of them.
      if (c.s.undeclared.insert(n->name.sym).second)
        c.Error(n->name.pos, Scope::NotImported(n->name.sym));
      return {};
    }
  }
  // What the dot means depends on its left side: an item of an interface, an element or method of
  // a type, or a field or method of a value.
  Meaning base = Denote(c, d->base);
  switch (base.kind) {
    case Kind::None: return {};
    case Kind::Interface: {
      Decl* decl = base.intf->scope.Find(d->field.sym);
      if (decl == nullptr) {
        c.Error(d->field.pos, Scope::NotDeclared(d->field.sym, base.intf->name.sym));
        return {};
      }
      // ConstantShape reads both fields to recognize I.c as the name of a constant.
      d->selection = Selects::Interface;
      d->decl = decl;
      return DeclMeaning(c, decl, d->field.pos);
    }
    case Kind::Type: return Element(c, d, base.type);
    case Kind::Value: return Selected(c, d, base);
    case Kind::Exception:
    case Kind::Builtin:
    case Kind::Method: break;
  }
  c.Error(d->field.pos, Quoted(d->field.sym) + std::string(" can't be selected from ") + KindWord(base));
  return {};
}

// --------------------------------------------------- indexing, dereference

Meaning Index(Ctx& c, IndexExpr* x) {
  // Checks the base, then the indexes from left to right, going one array dimension deeper with
  // each. The indexes are checked even when the base can't be indexed, so that errors inside them
  // are still reported.
  Meaning base = Denote(c, x->base);
  if (base.kind != Kind::Value) {
    if (base.kind != Kind::None) c.Error(x->pos, std::string("only an array can be indexed, found ") + KindWord(base));
    for (Expr* i : x->indexes) Value(c, i);
    return {};
  }
  TypeNode* t = Concrete(c, base.type);
  bool writable = base.writable, designator = base.designator;
  // a[i] stands for a^[i] when a refers to an array. The elements then lie in the heap and are
  // writable, whatever held for a itself.
  if (auto* r = dyn_cast<RefType>(t); r != nullptr && isa<ArrayType>(Concrete(c, Check::Resolved(r->target)))) {
    t = Concrete(c, Check::Resolved(r->target));
    writable = designator = true;
  }
  for (Expr* i : x->indexes) {
    TypeNode* it = Value(c, i);
    // Once t is lost to an error the loop goes on for the sake of Value alone, which reports
    // errors within the remaining indexes.
    if (t == nullptr) continue;
    auto* a = dyn_cast<ArrayType>(t);
    if (a == nullptr) {
      c.Error(x->pos, Typer::NotIndexable(t));
      t = nullptr;
      continue;
    }
    // An open array has no index type and takes an integer; a fixed one takes what is assignable
    // to its index type. For ARRAY OF ARRAY [0..9] OF CHAR, a[i, 12] passes i as an integer. 12 is
    // assignable as a type, since INTEGER and [0..9] share a base, and is then refused by
    // OrdinalConstantFits for its value. The result is still CHAR.
    if (a->index == nullptr ? it != nullptr && !IsInteger(c, it)
                            : !Assignable(c, it, Check::Resolved(a->index)))
      c.Error(i->pos, Typer::BadIndex(it));
    else if (a->index != nullptr)
      OrdinalConstantFits(c, i, Check::Resolved(a->index));
    t = Concrete(c, Check::Resolved(a->element));
  }
  return ValueOf(t, designator, writable);
}

Meaning Deref(Ctx& c, DerefExpr* d) {
  // An object type is a reference too but has no referent to name, so it is refused here along
  // with the types that are no references. What a REF refers to is writable even if the REF is
  // not.
  TypeNode* t = Value(c, d->base);
  if (t == nullptr) return {};
  auto* r = dyn_cast<RefType>(Concrete(c, t));
  if (r == nullptr) {
    c.Error(d->pos, "only a REF type can be dereferenced, found " + Describe(t));
    return {};
  }
  return ValueOf(Check::Resolved(r->target), true, true);
}

// --------------------------------------------------------------- operators


Meaning Unary(Ctx& c, UnaryExpr* u) {
  // NOT gives BOOLEAN even when its operand is wrong or unknown, so a condition around it causes
  // no second message. The other operators give an unknown type then.
  TypeNode* t = Value(c, u->operand);
  if (t == nullptr) return ValueOf(u->op == Op::Not ? Standard(Predef::Boolean) : nullptr);
  bool integer = IsInteger(c, t);
  TypeNode* real = RealType(c, t);
  switch (Typer::Unary(u->op, IsBoolean(c, t), integer, real != nullptr)) {
    case Typer::Yields::Boolean: return ValueOf(Standard(Predef::Boolean));
    // The sign of a subrange value leaves the subrange: for x of type [1..5], -x has type INTEGER,
    // the base.
    case Typer::Yields::Integer: return ValueOf(Base(c, t));
    case Typer::Yields::Real: return ValueOf(real);
    case Typer::Yields::Error: break;
    case Typer::Yields::Set:
    case Typer::Yields::Text:
    case Typer::Yields::Address:
    // These results belong to binary operators. Getting one here means that the tables behind
    // Typer disagree with this code, not that the input is wrong.
    case Typer::Yields::Difference: Internal::Fail("a unary operator yields a binary one's result");
  }
  c.Error(u->pos, Typer::Mismatch(u->op, t));
  return ValueOf(u->op == Op::Not ? Standard(Predef::Boolean) : nullptr);
}

Meaning Binary(Ctx& c, BinaryExpr* b) {
  // Both operands are checked before either is tested for NIL, so errors in the right one show up
  // even when the left one has failed.
  TypeNode* x = Value(c, b->lhs);
  TypeNode* y = Value(c, b->rhs);
  TypeNode* boolean = Standard(Predef::Boolean);
  bool relation = Typer::IsBoolean(b->op);
  if (x == nullptr || y == nullptr) return ValueOf(relation ? boolean : nullptr);
  // Only what the operator looks at: assignability and subtyping cost more.
  Typer::Pair ask = Typer::Asked(b->op);
  TypeNode* bx = Base(c, x);
  TypeNode* rx = RealType(c, x);
  Typer::Pair p;
  if (ask.booleans) p.booleans = IsBoolean(c, x) && IsBoolean(c, y);
  p.ordinals = SameBase(c, bx, Base(c, y));
  // With equal bases, testing x is enough. INTEGER with LONGINT has different bases, so neither
  // ordinals nor integers holds for the pair.
  p.integers = p.ordinals && IsInteger(c, x);
  p.reals = rx != nullptr && rx == RealType(c, y);
  TypeNode* sy = SetBase(c, y, nullptr);
  p.sets = SameBase(c, SetBase(c, x, nullptr), sy);
  if (ask.texts) p.texts = IsText(c, x) && IsText(c, y);
  // Tried both ways, because a comparison is symmetric: a supertype may be compared with its
  // subtype whichever stands on the left.
  if (ask.comparable) p.comparable = Assignable(c, x, y) || Assignable(c, y, x);
  // For x IN y: the left operand's ordinal base must be that of the set's elements. SameBase gives
  // false when x is not ordinal or y is no set.
  p.member = SameBase(c, bx, sy);
  if (ask.addresses || ask.offset) {
    p.addresses = IsUnsafeAddress(c, x) && IsUnsafeAddress(c, y);
    // Covers an address on the left and an integer on the right; addresses covers two of them,
    // whose difference is an INTEGER. Both stay false outside UNSAFE modules.
    p.offset = IsUnsafeAddress(c, x) && IsInteger(c, y);
  }
  switch (Typer::Binary(b->op, p)) {
    case Typer::Yields::Boolean: return ValueOf(boolean);
    case Typer::Yields::Integer: return ValueOf(bx);
    case Typer::Yields::Real: return ValueOf(rx);
    case Typer::Yields::Set: return ValueOf(x);
    case Typer::Yields::Text: return ValueOf(Standard(Predef::Text));
    case Typer::Yields::Address: return ValueOf(Standard(Predef::Address));
    case Typer::Yields::Difference: return ValueOf(Standard(Predef::Integer));
    case Typer::Yields::Error: break;
  }
  c.Error(b->pos, Typer::Mismatch(b->op, x, y));
  // A relation has type BOOLEAN even after an error, which keeps the IF or AND around it from
  // reporting the same mistake again.
  return ValueOf(relation ? boolean : nullptr);
}

// ------------------------------------------------------------- constructors

Meaning Constructor(Ctx& c, ConstructorExpr* k) {
  // The type may be written in place and contain parts that wait in the pending list. They are
  // drained before the elements are compared with them.
  TypeNode* t = Check::Type(c.s, k->consType);
  Check::Drain(c.s);
  TypeNode* u = Concrete(c, t);
  if (u == nullptr) {
    // With no type to compare against, the values are still visited for the errors inside them.
    for (ConsElt& e : k->elts) {
      Value(c, e.value);
      if (e.upper != nullptr) Value(c, e.upper);
    }
    return ValueOf(nullptr);
  }
  if (auto* set = dyn_cast<SetType>(u)) {
    TypeNode* range = Check::Resolved(set->range);
    for (ConsElt& e : k->elts) {
      ExpectAssignable(c, Value(c, e.value), range, e.value);
      if (e.upper != nullptr) ExpectAssignable(c, Value(c, e.upper), range, e.upper);
    }
  } else if (auto* rec = dyn_cast<RecordType>(u)) {
    // Three things work together here: the flat list of fields, a lookup from a name to its place
    // in that list, and BindRecord, which uses them to pair elements with fields, by position or
    // by name.
    std::vector<Typer::Field> fields = Typer::Fields(rec);
    // A name's group, found through the record's index, then the name's
    // place within the group.
    std::vector<std::size_t> first;
    std::size_t count = 0;
    for (FieldGroup& g : rec->fields) {
      first.push_back(count);
      count += g.names.size();
    }
    // With groups (a, b) and (c), first is {0, 2}. For b the group is 0, so i starts at 0 and is 1
    // when the name matches; for c the group is 1 and i is 2 at once. The index finds the group,
    // so just the names of one group are walked.
    auto find = [&](const Symbol* name) {
      FieldGroup* g = RecordField(c, rec, name);
      if (g == nullptr) return -1;
      std::size_t i = first[static_cast<std::size_t>(g - rec->fields.begin())];
      for (const Ident& id : g->names) {
        if (id.sym == name) return static_cast<int>(i);
        ++i;
      }
      return -1;
    };
    Typer::Binding binding = Typer::BindRecord(
        k, fields, find, [&](Pos at, const std::string& message) { c.Error(at, message); });
    for (std::size_t e = 0; e < k->elts.size(); ++e) {
      Expr* value = k->elts[e].value;
      // The value is checked before its binding is looked at, so an element that matched no field
      // still has its own errors reported.
      TypeNode* v = Value(c, value);
      std::size_t i = binding.field[e];
      if (i != Typer::kUnbound)
        ExpectAssignable(c, v, TypeRelations::GroupType(*fields[i].group), value);
    }
  } else if (auto* arr = dyn_cast<ArrayType>(u)) {
    TypeNode* element = Check::Resolved(arr->element);
    for (ConsElt& e : k->elts) ExpectAssignable(c, Value(c, e.value), element, e.value);
  } else {
    c.Error(k->pos, Typer::NotConstructible(t));
    return ValueOf(nullptr);
  }
  // The type as written is returned, not its concrete form, so that later messages and type tests
  // see the name the program used.
  return ValueOf(t);
}

// -------------------------------------------------------------------- calls

struct Call {
  Ctx& c;
  CallExpr* call;
  // True when the call stands as a statement of its own. It decides whether a result is wrongly
  // discarded or a proper procedure wrongly used as a value.
  bool statement;

  Expr* Arg(std::size_t i) { return call->args[i].value; }
  std::size_t Count() const { return call->args.size(); }

  Meaning Result(TypeNode* t) { return ValueOf(t); }
  Meaning Check();
  Meaning Procedure(ProcedureType* sig, const std::string& what);
  void Bind(ProcedureType* sig, const std::string& what);
  void Actual(const TypeRelations::Formal& f, Expr* e);
  Meaning Builtin(Builtin fn);
  bool Arity(Scope::Builtin fn);
  bool Fits(Scope::Builtin fn, std::size_t i, TypeNode* t);
  bool NoNames(Scope::Builtin fn);
  TypeNode* TypeArg(Scope::Builtin fn, std::size_t i, bool valueToo);
  Meaning New();
  void Initialize(TypeNode* object, bool isObject, RecordType* record);
};

using Typer::Named;

// Checks the count first, then that no argument is named. Callers must stop on false before they
// touch Arg(i), since an argument they expect may be absent. After a wrong count the arguments are
// still denoted, so errors in them are not lost.
bool Call::Arity(Scope::Builtin fn) {
  std::string wrong = Typer::Arity(fn, Count());
  if (wrong.empty()) return NoNames(fn);
  c.Error(call->pos, wrong);
  for (std::size_t i = 0; i < Count(); ++i) Denote(c, Arg(i));
  return false;
}

// What an argument of a built-in is, by its type as the module sees it.
Typer::Argument Classified(Ctx& c, TypeNode* t) {
  Typer::Argument a;
  TypeNode* base = Base(c, t);
  a.ordinal = base != nullptr;
  a.integer = IsPredef(base, Predef::Integer) || IsPredef(base, Predef::Longint);
  a.real = RealType(c, t) != nullptr;
  a.array = isa<ArrayType>(Concrete(c, t));
  return a;
}

// Reports at the argument unless argument i, of type t, fits fn; NIL t
// (unknown, reported) fits.
bool Call::Fits(Scope::Builtin fn, std::size_t i, TypeNode* t) {
  if (t == nullptr) return true;
  Typer::Needs needs = Typer::Lacks(fn, i, Classified(c, t));
  if (needs == Typer::Needs::Nothing) return true;
  c.Error(Arg(i)->pos,
          Typer::Mismatch(fn, needs, needs == Typer::Needs::IntegerType ? nullptr : t));
  return false;
}

// NEW does not come through here: it asks Typer::Arity itself, because its arguments after the
// type may be given by name.
bool Call::NoNames(Scope::Builtin fn) {
  for (const M3::Actual& a : call->args) {
    if (a.name.sym != nullptr) {
      c.Error(a.name.pos, Named(fn) + " takes no argument by name");
      return false;
    }
  }
  return true;
}

// A type, or (valueToo) the type of a value; NIL after an error.
TypeNode* Call::TypeArg(Scope::Builtin fn, std::size_t i, bool valueToo) {
  Meaning m = Denote(c, Arg(i));
  if (m.kind == Kind::Type) return m.type;
  if (m.kind == Kind::Value && valueToo) return m.type;
  if (m.kind != Kind::None) c.Error(Arg(i)->pos, Typer::NotAType(fn, i, valueToo, KindWord(m)));
  return nullptr;
}

void Call::Actual(const TypeRelations::Formal& f, Expr* e) {
  TypeNode* ft = TypeRelations::GroupType(*f.group);
  std::string formal = "formal " + Quoted(f.name->sym);
  // A VALUE formal is initialized by assignment, so assignability is enough, and a constant must
  // also lie within the formal's range: 12 for a formal of type [0..9] is reported.
  if (f.group->mode == Mode::Value) {
    TypeNode* t = Value(c, e);
    if (!Assignable(c, t, ft))
      c.Error(e->pos, formal + " can't take a value of " + Check::Mismatch(t, ft));
    else
      OrdinalConstantFits(c, e, ft);
    return;
  }
  // VAR and READONLY need to know whether the actual is a designator and writable. Denote tells
  // that; Value would give the type alone.
  Meaning m = Denote(c, e);
  if (m.kind != Kind::Value) {
    if (m.kind != Kind::None) c.Error(e->pos, std::string("expected a value, found ") + KindWord(m));
    return;
  }
  e->type = m.type;
  // A formal that is an open array accepts arrays of differing length, so ARRAY [0..9] OF CHAR
  // fits ARRAY OF CHAR as a subtype. Any other formal needs the identical type, since the callee
  // works on the caller's variable itself.
  bool open = Check::IsOpenArray(Concrete(c, ft));
  bool fits = open ? TypeRelations::Subtype(c.s, m.type, ft, &c.visible)
                   : TypeRelations::Identical(c.s, m.type, ft, &c.visible);
  if (f.group->mode == Mode::Var) {
    if (!m.designator || !m.writable) {
      c.Error(e->pos, "the actual for VAR " + formal + " must be a writable designator");
      return;
    }
    if (!fits)
      c.Error(e->pos, "the actual for VAR " + formal + " must have its type " + Describe(ft) + ", found " +
                          Describe(m.type));
    return;
  }
  // A designator that fits can be passed as it is. Anything else, such as an expression or a
  // variable of another type, has to be assignable, as for a VALUE formal.
  if ((m.designator && fits) || Assignable(c, m.type, ft)) return;
  c.Error(e->pos, Describe(m.type) + " is not assignable to READONLY " + formal + " of " + Describe(ft));
}

// Actuals by position, then by name; formals with a default may be left out.
void Call::Bind(ProcedureType* sig, const std::string& what) {
  // Works in two passes: the first pairs actuals with formals in given, the second checks each
  // pair and looks for formals left empty. For P(a, b; c := 3) called as P(1, b := 2), given ends
  // as {1, 2, NIL}, and c is accepted because its group has a default.
  std::vector<TypeRelations::Formal> formals = TypeRelations::Formals(sig);
  std::vector<Expr*> given(formals.size(), nullptr);
  std::size_t position = 0;
  bool named = false;
  for (const M3::Actual& a : call->args) {
    std::size_t k = formals.size();
    // Stays true from the first named actual on, so an argument by position after it is refused.
    named = named || a.name.sym != nullptr;
    if (a.name.sym == nullptr && named) {
      c.Error(a.value->pos, "an argument by position can't follow one by name");
      Denote(c, a.value);
      continue;
    }
    if (a.name.sym == nullptr) {
      // Advances even past the last formal, so each surplus argument is reported and k is tested
      // before it is used as an index.
      k = position++;
      if (k >= formals.size()) {
        c.Error(a.value->pos, "too many arguments: " + what + " takes " + std::to_string(formals.size()));
        Denote(c, a.value);
        continue;
      }
    } else {
      for (std::size_t i = 0; i < formals.size(); ++i)
        if (formals[i].name->sym == a.name.sym) k = i;
      if (k == formals.size()) {
        c.Error(a.name.pos, what + " has no formal named " + Quoted(a.name.sym));
        Denote(c, a.value);
        continue;
      }
    }
    // Happens when a name repeats a formal filled already: in P(1, a := 2), with a the first
    // formal, both actuals arrive at k = 0. The first one stays.
    if (given[k] != nullptr) {
      c.Error(a.value->pos, "formal " + Quoted(formals[k].name->sym) + " is given twice");
      continue;
    }
    given[k] = a.value;
  }
  for (std::size_t i = 0; i < formals.size(); ++i) {
    if (given[i] != nullptr)
      Actual(formals[i], given[i]);
    else if (formals[i].group->dflt == nullptr)
      c.Error(call->pos, "missing argument for formal " + Quoted(formals[i].name->sym) + " of " + what);
  }
}

Meaning Call::Procedure(ProcedureType* sig, const std::string& what) {
  // The parts of a procedure type wait in the pending list until drained. Bind reads the types of
  // the formals, so the signature must be complete before it runs.
  Check::Type(c.s, sig);
  Check::Drain(c.s);
  Bind(sig, what);
  TypeNode* result = Check::Resolved(sig->result);
  // Both tests look at sig->result as written, not at result, which is also NIL when the result
  // type is itself in error. A function with a bad result type is thus not mistaken for a proper
  // procedure.
  if (statement && sig->result != nullptr)
    c.Error(call->pos, "the result of " + what + " is discarded: a function is called only in an expression or by EVAL");
  if (!statement && sig->result == nullptr)
    c.Error(call->pos, what + " is a proper procedure; it has no value");
  return ValueOf(result);
}

// Names the callee by its last part, so I.P and obj.P both appear as 'P'. Callees without a name,
// such as an indexed array of procedures, get the general wording.
std::string CalleeName(Expr* fn) {
  if (auto* n = dyn_cast<NameExpr>(fn)) return Quoted(n->name.sym);
  if (auto* d = dyn_cast<DotExpr>(fn)) return Quoted(d->field.sym);
  return "the procedure";
}

// Settles what is being called, then hands over to Builtin or Procedure. The cases that leave the
// switch by break have no usable signature; their arguments are denoted for their own errors, and
// the call becomes a value of unknown type.
Meaning Call::Check() {
  Meaning f = Denote(c, call->fn);
  switch (f.kind) {
    case Kind::Builtin: return Builtin(f.builtin);
    case Kind::Method: return Procedure(f.method, "method " + CalleeName(call->fn));
    case Kind::Value: {
      if (f.type == nullptr) break;
      auto* sig = dyn_cast<ProcedureType>(Concrete(c, f.type));
      if (sig == nullptr) {
        c.Error(call->fn->pos, CalleeName(call->fn) + " is not a procedure; it is " + Describe(f.type));
        break;
      }
      return Procedure(sig, CalleeName(call->fn));
    }
    case Kind::None: break;
    case Kind::Type:
    case Kind::Interface:
    case Kind::Exception:
      c.Error(call->fn->pos, std::string("only a procedure can be called, found ") + KindWord(f));
      break;
  }
  for (const M3::Actual& a : call->args) Denote(c, a.value);
  return ValueOf(nullptr);
}

// NEW(T, ...): sizes of open dimensions, or fields (and methods) by name.
Meaning Call::New() {
  // The count is tested before anything else because Arg(0) and Count() - 1 below rely on there
  // being a first argument.
  if (std::string wrong = Typer::Arity(Builtin::New, Count()); !wrong.empty()) {
    c.Error(call->pos, wrong);
    return ValueOf(nullptr);
  }
  // The concrete form u decides how the rest is read, while t, the type as written, is what NEW
  // returns: names for an object or record, sizes for other referents.
  TypeNode* t = TypeArg(Builtin::New, 0, false);
  TypeNode* u = Concrete(c, t);
  if (t == nullptr) {
    for (std::size_t i = 1; i < Count(); ++i) Denote(c, Arg(i));
    return ValueOf(nullptr);
  }
  if (Check::IsObjectType(u)) {
    Initialize(t, true, nullptr);
    return ValueOf(t);
  }
  auto* r = dyn_cast<RefType>(u);
  if (r == nullptr) {
    c.Error(Arg(0)->pos, "'NEW' needs a reference or object type, found " + Describe(t));
    return ValueOf(nullptr);
  }
  TypeNode* target = Concrete(c, Check::Resolved(r->target));
  if (auto* rec = dyn_cast<RecordType>(target)) {
    Initialize(t, false, rec);
    return ValueOf(t);
  }
  // Counts the leading open dimensions, stopping at the first fixed one. For REF ARRAY OF ARRAY OF
  // ARRAY [0..3] OF CHAR the count is 2, so NEW(T, n, m) is right with Count() - 1 = 2. A referent
  // that is no open array gives 0 and takes no sizes.
  std::size_t open = 0;
  for (auto* a = dyn_cast<ArrayType>(target); a != nullptr && a->index == nullptr;
       a = dyn_cast<ArrayType>(Concrete(c, Check::Resolved(a->element))))
    ++open;
  if (Count() - 1 != open)
    c.Error(call->pos, "'NEW' of this type takes " + std::to_string(open) + " sizes, found " +
                           std::to_string(Count() - 1));
  for (std::size_t i = 1; i < Count(); ++i) {
    TypeNode* n = Value(c, Arg(i));
    if (n != nullptr && !IsInteger(c, n)) c.Error(Arg(i)->pos, "an array size must be an integer, found " + Describe(n));
  }
  return ValueOf(t);
}

// Checks the arguments after the type as name := value pairs. A record is passed in directly; for
// an object the members are looked up along its supertypes, so inherited fields can be set too.
void Call::Initialize(TypeNode* type, bool isObject, RecordType* record) {
  for (std::size_t i = 1; i < Count(); ++i) {
    const M3::Actual& a = call->args[i];
    if (a.name.sym == nullptr) {
      c.Error(a.value->pos, "'NEW' takes fields by name after the type");
      Denote(c, a.value);
      continue;
    }
    // Checked before the name is looked up, so a misspelled field does not hide errors in its
    // value.
    TypeNode* v = Value(c, a.value);
    if (record != nullptr) {
      FieldGroup* g = RecordField(c, record, a.name.sym);
      if (g == nullptr)
        c.Error(a.name.pos, Typer::NotAField(a.name.sym));
      else
        ExpectAssignable(c, v, TypeRelations::GroupType(*g), a.value);
      continue;
    }
    Member m = isObject ? FindMember(c, type, a.name.sym) : Member{};
    if (m.field != nullptr) {
      ExpectAssignable(c, v, TypeRelations::GroupType(*m.field), a.value);
    } else if (m.method != nullptr) {
      // A method can be given a procedure or NIL. A value of unknown type is let through, its
      // error being reported already.
      if (v != nullptr && !isa<ProcedureType>(Concrete(c, v)) && !IsPredef(Concrete(c, v), Predef::Null))
        c.Error(a.value->pos, "method " + Quoted(a.name.sym) + " needs a procedure, found " + Describe(v));
    } else {
      c.Error(a.name.pos, Quoted(a.name.sym) + " is neither a field nor a method of " + Describe(type));
    }
  }
}

Meaning Call::Builtin(Scope::Builtin fn) {
  // Runs through two switches. The first settles the built-ins that are statements or need an
  // UNSAFE module; INC, DEC and DISPOSE return from it, so they miss the message about a discarded
  // result. The second gives the functions their types. After an error a function with a fixed
  // result type mostly keeps that type, so that the expression around it can still be checked.
  TypeNode* integer = Standard(Predef::Integer);
  switch (fn) {
    case Builtin::Inc:
    case Builtin::Dec: {
      if (!Arity(fn)) return ValueOf(nullptr);
      Meaning v = Denote(c, Arg(0));
      if (v.kind == Kind::Value && (!v.designator || !v.writable))
        c.Error(Arg(0)->pos, Named(fn) + " needs a writable designator");
      else if (v.kind == Kind::Value && v.type != nullptr && Base(c, v.type) == nullptr && !IsUnsafeAddress(c, v.type))
        c.Error(Arg(0)->pos, Named(fn) + " needs an ordinal variable, found " + Describe(v.type));
      if (Count() == 2) {
        TypeNode* n = Value(c, Arg(1));
        if (n != nullptr && !IsInteger(c, n)) c.Error(Arg(1)->pos, Named(fn) + " steps by an integer, found " + Describe(n));
      }
      if (!statement) c.Error(call->pos, Named(fn) + " is a statement; it has no value");
      return ValueOf(nullptr);
    }
    case Builtin::Dispose:
    case Builtin::Adr:
    case Builtin::Loophole:
      // Refused before the arity is looked at, so a call in an ordinary module gets this one
      // message for the call itself; the arguments are still denoted.
      if (!c.unit->unsafe) {
        c.Error(call->pos, Named(fn) + " is allowed only in UNSAFE modules");
        for (std::size_t i = 0; i < Count(); ++i) Denote(c, Arg(i));
        return ValueOf(nullptr);
      }
      if (fn == Builtin::Dispose) {
        if (Arity(fn)) Value(c, Arg(0));
        if (!statement) c.Error(call->pos, "'DISPOSE' is a statement; it has no value");
        return ValueOf(nullptr);
      }
      if (fn == Builtin::Adr) {
        if (Arity(fn)) Denote(c, Arg(0));
        break;
      }
      if (!Arity(fn)) return ValueOf(nullptr);
      Value(c, Arg(0));
      // As a statement LOOPHOLE leaves the switch here and gets the message about a discarded
      // result below, like the other functions.
      if (statement) break;
      return ValueOf(TypeArg(fn, 1, false));
    default: break;
  }
  if (statement) {
    c.Error(call->pos, "the result of " + Named(fn) + " is discarded: a function is called only in an expression or by EVAL");
  }
  switch (fn) {
    case Builtin::Adr: return ValueOf(Standard(Predef::Address));
    case Builtin::New: return New();
    case Builtin::First:
    case Builtin::Last: {
      if (!Arity(fn)) return ValueOf(nullptr);
      TypeNode* t = TypeArg(fn, 0, true);
      if (!Fits(fn, 0, t) || t == nullptr) return ValueOf(nullptr);
      // For an array the answer concerns its index: with ARRAY Color OF T it is a Color, and for
      // an open array an INTEGER. An ordinal gives its base, so FIRST of [1..5] is an INTEGER, and
      // what remains is a floating-point type.
      if (auto* a = dyn_cast<ArrayType>(Concrete(c, t)))
        return ValueOf(a->index == nullptr ? integer : Base(c, Check::Resolved(a->index)));
      if (TypeNode* b = Base(c, t)) return ValueOf(b);
      return ValueOf(RealType(c, t));
    }
    case Builtin::Number: {
      if (Arity(fn)) Fits(fn, 0, TypeArg(fn, 0, true));
      return ValueOf(integer);
    }
    case Builtin::Bitsize:
    case Builtin::Bytesize:
    case Builtin::Adrsize:
    case Builtin::Typecode:
      if (Arity(fn)) TypeArg(fn, 0, true);
      return ValueOf(integer);
    case Builtin::Ord: {
      if (!Arity(fn)) return ValueOf(integer);
      TypeNode* t = Value(c, Arg(0));
      if (t == nullptr || !Fits(fn, 0, t)) return ValueOf(integer);
      return ValueOf(Typer::OrdType(Base(c, t)));
    }
    case Builtin::Val: {
      if (!Arity(fn)) return ValueOf(nullptr);
      Fits(fn, 0, Value(c, Arg(0)));
      TypeNode* t = TypeArg(fn, 1, false);
      if (!Fits(fn, 1, t)) return ValueOf(nullptr);
      // The type as given, not its base: VAL(n, T) for a subrange T has type T.
      return ValueOf(t);
    }
    case Builtin::Abs: {
      if (!Arity(fn)) return ValueOf(nullptr);
      TypeNode* t = Value(c, Arg(0));
      if (t == nullptr || !Fits(fn, 0, t)) return ValueOf(nullptr);
      return ValueOf(IsInteger(c, t) ? Base(c, t) : RealType(c, t));
    }
    case Builtin::Min:
    case Builtin::Max: {
      if (!Arity(fn)) return ValueOf(nullptr);
      TypeNode* x = Value(c, Arg(0));
      TypeNode* y = Value(c, Arg(1));
      if (x == nullptr || y == nullptr) return ValueOf(nullptr);
      Typer::Pair p;
      // Two subranges of one base go together: MIN of a [0..5] and a [3..9] is accepted and has
      // type INTEGER, the base, since the result need not lie in either one.
      p.ordinals = SameBase(c, Base(c, x), Base(c, y));
      p.reals = RealType(c, x) != nullptr && RealType(c, x) == RealType(c, y);
      if (!Typer::MinMaxFit(p)) {
        c.Error(call->pos, Typer::MinMaxMismatch(fn, x, y));
        return ValueOf(nullptr);
      }
      return ValueOf(p.ordinals ? Base(c, x) : RealType(c, x));
    }
    case Builtin::Float: {
      if (!Arity(fn)) return ValueOf(Standard(Predef::Real));
      Fits(fn, 0, Value(c, Arg(0)));
      if (Count() == 1) return ValueOf(Standard(Predef::Real));
      TypeNode* t = TypeArg(fn, 1, false);
      Fits(fn, 1, t);
      // A second argument that is no floating-point type has been reported by Fits; RealType then
      // gives NIL, an unknown type.
      return ValueOf(RealType(c, t));
    }
    case Builtin::Floor:
    case Builtin::Ceiling:
    case Builtin::Round:
    case Builtin::Trunc: {
      if (!Arity(fn)) return ValueOf(integer);
      Fits(fn, 0, Value(c, Arg(0)));
      if (Count() == 1) return ValueOf(integer);
      TypeNode* t = TypeArg(fn, 1, false);
      Fits(fn, 1, t);
      return ValueOf(t);
    }
    case Builtin::Narrow:
    case Builtin::Istype: {
      if (!Arity(fn)) return ValueOf(nullptr);
      TypeNode* v = Value(c, Arg(0));
      TypeNode* t = TypeArg(fn, 1, false);
      if (v != nullptr && !Check::IsReference(Concrete(c, v)))
        c.Error(Arg(0)->pos, Named(fn) + " needs a reference, found " + Describe(v));
      else if (v != nullptr && t != nullptr && !TypeRelations::Subtype(c.s, t, v, &c.visible))
        c.Error(Arg(1)->pos, Named(fn) + " needs a subtype of " + Describe(v) + ", found " + Describe(t));
      return ValueOf(fn == Builtin::Istype ? Standard(Predef::Boolean) : t);
    }
    case Builtin::Subarray: {
      if (!Arity(fn)) return ValueOf(nullptr);
      // Denote, not Value, because the result takes over whether the array is a designator and
      // writable: SUBARRAY(a, 0, 5) can be passed to a VAR formal when a itself can.
      Meaning a = Denote(c, Arg(0));
      for (std::size_t i = 1; i < 3; ++i) {
        TypeNode* n = Value(c, Arg(i));
        if (n != nullptr && !IsInteger(c, n)) c.Error(Arg(i)->pos, "'SUBARRAY' needs an integer, found " + Describe(n));
      }
      if (a.kind != Kind::Value || a.type == nullptr) {
        if (a.kind != Kind::Value && a.kind != Kind::None)
          c.Error(Arg(0)->pos, std::string("'SUBARRAY' needs an array, found ") + KindWord(a));
        return ValueOf(nullptr);
      }
      auto* arr = dyn_cast<ArrayType>(Concrete(c, a.type));
      if (arr == nullptr) {
        c.Error(Arg(0)->pos, "'SUBARRAY' needs an array, found " + Describe(a.type));
        return ValueOf(nullptr);
      }
      TypeNode* element = Check::Resolved(arr->element);
      // The result is an open array over the same element type. One node is made per element type
      // and kept in the context, so repeated calls share it. Its index stays NIL, which is what
      // marks an array as open, and kDone tells the checker that there is nothing left to check in
      // it.
      ArrayType*& open = c.openArrays[element];
      if (open == nullptr) {
        open = c.s.arena.New<ArrayType>();
        open->element = element;
        open->unit = c.unit;
        open->mark = Check::kDone;
      }
      return ValueOf(open, a.designator, a.writable);
    }
    case Builtin::Inc:
    case Builtin::Dec:
    case Builtin::Dispose:
    case Builtin::Loophole: break;  // handled above
  }
  return ValueOf(nullptr);
}

// Whether e is written as an ordinal constant: a literal, a signed one, or
// the name of a constant or an enumeration element. Only those are
// evaluated again, so that no other expression is taken for a constant.
bool ConstantShape(Expr* e) {
  if (isa<IntLit>(e) || isa<CharLit>(e)) return true;
  // Accepts -5 but not NOT or -(2 + 3): the operand must itself be a literal.
  if (auto* u = dyn_cast<UnaryExpr>(e)) return u->op != Op::Not && isa<IntLit>(u->operand);
  // Relies on Name and Dot having filled in decl and selection, so e must have been denoted before
  // it is asked about.
  if (auto* n = dyn_cast<NameExpr>(e)) return n->decl != nullptr && isa<ConstDecl>(n->decl);
  if (auto* d = dyn_cast<DotExpr>(e))
    return d->selection == Selects::Element ||
           (d->selection == Selects::Interface && d->decl != nullptr && isa<ConstDecl>(d->decl));
  return false;
}

// An ordinal constant given to an ordinal type must be one of its values.
bool OrdinalConstantFits(Ctx& c, Expr* e, TypeNode* to) {
  Check::Range want;
  // Answers true whenever there is nothing to test: e is not written as a constant, or the target
  // is unknown or not ordinal. Whether the types agree at all is the caller's question.
  if (to == nullptr || !ConstantShape(e) || !Check::Ordinal(c.s, Concrete(c, to), &want) || want.base == nullptr)
    return true;
  const ConstValue* v = ConstEval::Value(c.s, e, c.unit);
  // Both bounds belong to the range. -1 given to a CARDINAL, whose first value is 0, fails the
  // lower test and is reported; 0 passes. A constant that could not be evaluated passes as well.
  if (v == nullptr || v->kind != ConstValue::Kind::Ordinal || (v->ord >= want.first && v->ord <= want.last))
    return true;
  c.Error(e->pos, Typer::OutOfRange(v->ord, to));
  return false;
}

}  // namespace

Meaning Denote(Ctx& c, Expr* e) {
  // The functions above come back here for their subexpressions, so counting a level at this one
  // place bounds the stack for expressions of any form. Past the limit the meaning is empty, which
  // stops the descent without more messages.
  Check::Nest nest(c.s, e->pos);
  if (!nest.ok()) return {};
  Meaning m;
  if (auto* n = dyn_cast<NameExpr>(e)) {
    m = Name(c, n);
  } else if (auto* d = dyn_cast<DotExpr>(e)) {
    m = Dot(c, d);
  } else if (auto* i = dyn_cast<IntLit>(e)) {
    m = ValueOf(Standard(i->wide ? Predef::Longint : Predef::Integer));
  } else if (auto* r = dyn_cast<RealLit>(e)) {
    m = ValueOf(Standard(r->realKind == RealKind::Real       ? Predef::Real
                         : r->realKind == RealKind::LongReal ? Predef::LongReal
                                                             : Predef::Extended));
  } else if (auto* ch = dyn_cast<CharLit>(e)) {
    m = ValueOf(Standard(ch->wide ? Predef::Widechar : Predef::Char));
  } else if (isa<TextLit>(e)) {
    m = ValueOf(Standard(Predef::Text));
  } else if (auto* u = dyn_cast<UnaryExpr>(e)) {
    m = Unary(c, u);
  } else if (auto* b = dyn_cast<BinaryExpr>(e)) {
    m = Binary(c, b);
  } else if (auto* call = dyn_cast<CallExpr>(e)) {
    // A call met inside an expression must have a result, hence false; CallStatement passes true.
    m = Call{c, call, false}.Check();
  } else if (auto* x = dyn_cast<IndexExpr>(e)) {
    m = Index(c, x);
  } else if (auto* deref = dyn_cast<DerefExpr>(e)) {
    m = Deref(c, deref);
  } else if (auto* k = dyn_cast<ConstructorExpr>(e)) {
    m = Constructor(c, k);
  } else if (auto* t = dyn_cast<TypeExpr>(e)) {
    m = TypeMeaning(Check::Type(c.s, t->denoted));
    // The parts of a REF type written here wait to be checked: what uses
    // the type needs them now (NEW(REF Line, n) the referent's shape).
    Check::Drain(c.s);
  }
  // Stored for later readers of the tree; VariableType depends on it for variables declared
  // without a type. Types, interfaces and other things that are no values leave the field alone.
  if (m.kind == Kind::Value) e->type = m.type;
  return m;
}

TypeNode* Value(Ctx& c, Expr* e) {
  // NIL means that an error was reported, here or deeper down, or that the type is unknown because
  // of one. Callers test for NIL to stay silent.
  Meaning m = Denote(c, e);
  if (m.kind == Kind::Value) return m.type;
  if (m.kind != Kind::None) c.Error(e->pos, std::string("expected a value, found ") + KindWord(m));
  return nullptr;
}

// Goes straight to Call rather than through Denote, which would treat the call as part of an
// expression and demand a result.
void CallStatement(Ctx& c, CallExpr* call) { Call{c, call, true}.Check(); }

// Finds the exception a name refers to, with or without an interface before it. NIL means there is
// none to use. A missing item name and an interface that could not be read give NIL without a
// message.
ExceptionDecl* ExceptionNamed(Ctx& c, const QualId& name) {
  if (name.item.sym == nullptr) return nullptr;
  Decl* d = nullptr;
  if (name.intf.sym != nullptr) {
    Scope::Binding i = Check::Find(c.s, c.unit, name.intf.sym);
    if (i.kind != Scope::Binding::Kind::Interface) {
      c.Error(name.intf.pos, Scope::NotImported(name.intf.sym));
      return nullptr;
    }
    if (i.intf->mark == Check::kBroken) return nullptr;
    d = i.intf->scope.Find(name.item.sym);
    if (d == nullptr) {
      c.Error(name.item.pos, Scope::NotDeclared(name.item.sym, i.intf->name.sym));
      return nullptr;
    }
  } else {
    Scope::Binding b = Check::Find(c.s, c.unit, name.item.sym);
    if (b.kind == Scope::Binding::Kind::None) {
      Check::Undeclared(c.s, name.item.pos, name.item.sym);
      return nullptr;
    }
    if (b.kind != Scope::Binding::Kind::Decl) {
      c.Error(name.item.pos, Quoted(name.item.sym) + " is " + Scope::Describe(b) + ", not an exception");
      return nullptr;
    }
    d = b.decl;
  }
  auto* e = dyn_cast<ExceptionDecl>(d);
  if (e == nullptr) {
    // Wraps the declaration in a binding so that Scope::Describe can say what the name is instead,
    // as it does for names that are no declarations.
    Scope::Binding b;
    b.kind = Scope::Binding::Kind::Decl;
    b.decl = d;
    c.Error(name.item.pos, Quoted(name.item.sym) + " is " + Scope::Describe(b) + ", not an exception");
    return nullptr;
  }
  Check::Declaration(c.s, e, name.item.pos);
  return e;
}

TypeNode* VariableType(const VarDecl* v) {
  // The written type wins over the initializer's. NIL is possible in both cases: after an error in
  // the type, or while the initializer has not been given a type.
  if (v->type != nullptr) return Check::Resolved(v->type);
  return v->init != nullptr ? v->init->type : nullptr;
}

// Walks from t up its supertypes and stops at the first object type that has the name, so a member
// hides one of the same name further up. Field and method both stay NIL when the chain ends
// without a match. The pointers refer into the object type's own lists.
Member FindMember(Ctx& c, TypeNode* t, const Symbol* name) {
  Member m;
  for (int steps = 0; t != nullptr && steps < kMaxChain; ++steps) {
    t = Check::Unpacked(Check::Resolved(t));
    if (auto* o = dyn_cast<OpaqueType>(t)) {
      // If this module sees the full revelation the walk enters the concrete type; otherwise it
      // goes on from the best supertype known here, so members hidden by the opaque type stay
      // unknown.
      TypeNode* full = Check::Revealed(o, &c.visible);
      t = full != nullptr ? full : Check::BestSuper(o, &c.visible);
      continue;
    }
    auto* obj = dyn_cast<ObjectType>(t);
    if (obj == nullptr) return m;
    std::size_t i = FieldOrMethod(c, obj, obj->fields, &obj->methods, name);
    if (i != kAbsent) {
      // i is a group number for a field, so it is compared with the number of groups. With 2
      // groups, i = 1 is the second group and i = 3 is method 3 - 2 = 1.
      if (i < obj->fields.size())
        m.field = &obj->fields[i];
      else
        m.method = &obj->methods[i - obj->fields.size()];
      return m;
    }
    t = obj->super != nullptr ? Check::Resolved(obj->super) : nullptr;
  }
  return m;
}

ProcedureType* MethodProcedure(Ctx& c, TypeNode* object, Method* m) {
  // One node per method and object type, so each mention of T.m has the same type. For a method
  // m(n: INTEGER): CHAR of T the node is that of PROCEDURE (self: T; n: INTEGER): CHAR.
  ProcedureType*& p = c.methodProcs[m][object];
  if (p != nullptr) return p;
  // The signature must be fully checked before its groups are copied below: the copies are
  // separate and would miss whatever the checker fills in later.
  Check::Type(c.s, m->sig);
  Check::Drain(c.s);
  p = c.s.arena.New<ProcedureType>();
  p->pos = m->name.pos;
  p->unit = m->sig->unit;
  FormalGroup self;
  self.pos = m->name.pos;
  Ident selfName{c.s.symbols.Intern("self"), m->name.pos};
  self.names = List<Ident>::Copy(c.s.arena, &selfName, 1);
  // No type for self is written in the source, so the object type goes in as a derived one, the
  // way a formal with just a default gets its type.
  self.derived = object;
  std::vector<FormalGroup> formals{self};
  formals.insert(formals.end(), m->sig->formals.begin(), m->sig->formals.end());
  p->formals = List<FormalGroup>::Copy(c.s.arena, formals.data(), formals.size());
  p->result = m->sig->result;
  p->raisesKind = m->sig->raisesKind;
  p->raises = List<RaisesItem>::Copy(c.s.arena, m->sig->raises.begin(), m->sig->raises.size());
  // The parts were checked with the method's signature, so the checker must not go through this
  // made-up node again.
  p->mark = Check::kDone;
  return p;
}

bool SameBase(Ctx& c, TypeNode* a, TypeNode* b) {
  // NIL equals nothing here, not even another NIL. Binary relies on this: two operands that are
  // both not ordinal have NIL bases and must not pass as a matching pair.
  return a != nullptr && b != nullptr && (a == b || TypeRelations::Identical(c.s, a, b, &c.visible));
}

bool Assignable(Ctx& c, TypeNode* from, TypeNode* to) {
  // The common rules come first, so the extra permission below matters just for pairs they refuse.
  if (TypeRelations::Assignable(c.s, from, to, &c.visible)) return true;
  // An UNSAFE module may assign an ADDRESS to an untraced reference.
  return c.unit->unsafe && from != nullptr && IsPredef(Concrete(c, from), Predef::Address) &&
         IsUnsafeAddress(c, to);
}

bool ExpectAssignable(Ctx& c, TypeNode* from, TypeNode* to, Expr* e) {
  // Types that agree are not enough for a constant: 12 for a [0..9] passes the first test and
  // fails the second, which gives its own message and makes the result false.
  if (Assignable(c, from, to)) return OrdinalConstantFits(c, e, to);
  std::string a = Describe(from), b = Describe(to);
  // Two different types can have the same description. Saying "the distinct" then keeps the
  // message from claiming that a type is not assignable to itself.
  c.Error(e->pos, a + " is not assignable to " + (a == b ? "the distinct " + b : b));
  return false;
}

}  // namespace M3::CheckModule
