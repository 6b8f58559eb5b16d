/*
 * Checks the types, declarations and revelations of a set of Modula-3 units, reports mistakes, and
 * answers questions about checked types: their supertypes, methods, ordinal ranges, sizes and
 * wording in messages. Units takes declarations first, revelations next and object types last.
 * Checking marks a type or declaration busy, then done; a declaration met again while busy is an
 * illegal recursion. Parts through which recursion is legal go on a pending list in the state and
 * wait until the declaration around them is done. A failed check yields a null type, and code that
 * receives one skips the checks that depend on it.
 */
#include "frontend/Check.h"

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Prefetch.h"
#include "frontend/ConstEval.h"
#include "frontend/Scope.h"
#include "frontend/TypeRelations.h"

namespace M3::Check {
namespace {

// Supertype chains may run through revelations that form a cycle in broken
// input; walks along them stop after this many steps, far beyond any chain
// of declarations the run accepts.
constexpr int kMaxChain = 1 << 20;
// How much of the memory after a declaration its check is likely to read.
constexpr std::size_t kDeclarationSpan = 2048;
void Error(State& s, Pos pos, const std::string& message) { s.diags.Error(pos, message); }

TypeNode* Standard(Predef which) { return Scope::Standard(which); }

}  // namespace

// The set in the state is keyed by the symbol alone, so a name is reported at its first use only:
// three uses of an unknown x give one error.
void Undeclared(State& s, Pos pos, const Symbol* name) {
  if (s.undeclared.insert(name).second) Error(s, pos, "undeclared identifier " + Quoted(name));
}

namespace {

// ----------------------------------------------------------------- names

// I.x: what interface I declares as x.
Scope::Binding QualifiedInInterface(State& s, Unit* unit, const QualId& q) {
  Scope::Binding i = Find(s, unit, q.intf.sym);
  if (i.kind != Scope::Binding::Kind::Interface) {
    // An interface left out of the imports is one mistake, however often used.
    if (i.kind != Scope::Binding::Kind::None || s.undeclared.insert(q.intf.sym).second)
      Error(s, q.intf.pos, Scope::NotImported(q.intf.sym));
    return Scope::Binding{};
  }
  Scope::Binding b;
  b.name = q.item.sym;
  // A name absent from a broken interface proves nothing about the source, so the search is
  // skipped and the result stays Kind::None without a message.
  if (i.intf->mark == kBroken) return b;
  Decl* d = i.intf->scope.Find(q.item.sym);
  if (d == nullptr) {
    Error(s, q.item.pos, Scope::NotDeclared(q.item.sym, i.intf->name.sym));
    return b;
  }
  b.kind = Scope::Binding::Kind::Decl;
  b.decl = d;
  return b;
}

// What a possibly qualified name denotes; errors about the name itself are
// reported and leave Kind::None.
inline Scope::Binding Qualified(State& s, Unit* unit, const QualId& q) {
  if (q.item.sym == nullptr) return Scope::Binding{};  // a syntax error, reported
  if (q.intf.sym != nullptr) return QualifiedInInterface(s, unit, q);
  Scope::Binding b = Find(s, unit, q.item.sym);
  if (b.kind == Scope::Binding::Kind::None) Undeclared(s, q.item.pos, q.item.sym);
  return b;
}

// The error for a binding that denotes no type.
void NotAType(State& s, Scope::Binding::Kind kind, Decl* decl, const Symbol* name, Pos pos) {
  Scope::Binding b;
  b.kind = kind;
  b.decl = decl;
  Error(s, pos, Quoted(name) + " is " + Scope::Describe(b) + ", not a type");
}

// The type a binding denotes, or NIL with an error when it is no type.
inline TypeNode* BoundType(State& s, const Scope::Binding& b, Pos pos) {
  using Kind = Scope::Binding::Kind;
  if (b.kind == Kind::None) return nullptr;
  if (b.kind == Kind::Type) return b.type;
  if (auto* d = dyn_cast<TypeDecl>(b.decl)) {
    // The declaration is checked before its type is read, or Resolved could meet a name not yet
    // looked up. The check fails when the declaration is still busy, as for the inner T of T =
    // RECORD f: T END, or when nesting is too deep; the error is given there.
    if (!Declaration(s, d, pos)) return nullptr;
    return Resolved(d->type);
  }
  NotAType(s, b.kind, b.decl, b.name, pos);
  return nullptr;
}

// The type that a type name denotes, or NIL after an error.
TypeNode* TypeName(State& s, NamedType* n) {
  return BoundType(s, Qualified(s, n->unit, n->name), n->name.item.pos);
}

// ---------------------------------------------------------------- checks

void Brand(State& s, const Brand& brand, Unit* unit) {
  // There is no text to evaluate. Whether a type counts as branded is a separate flag,
  // brand.present, which IsBranded reads.
  if (brand.text == nullptr) return;
  const ConstValue* v = ConstEval::Value(s, brand.text, unit);
  if (v != nullptr && v->kind != ConstValue::Kind::Text)
    Error(s, brand.text->pos, "a brand must be a TEXT constant, found " + Describe(brand.text->type));
}

// The names of one scope of members (enumeration elements, fields and
// methods of one type): a name given twice is an error. Scopes nest as the
// types do, so their names share one stack in the state; short lists are
// searched, long ones get a hash index, so both stay linear in practice.
class MemberNames {
 public:
  // Names below start_ belong to enclosing scopes and are not searched. Only the innermost live
  // scope may add names: the destructor cuts the stack back to its own start_, so a name added by
  // an outer scope meanwhile would be lost.
  explicit MemberNames(State& s) : s_(s), start_(s.memberStack.size()) {}
  ~MemberNames() {
    std::vector<Ident>& stack = s_.memberStack;
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(start_), stack.end());
  }
  MemberNames(const MemberNames&) = delete;
  MemberNames& operator=(const MemberNames&) = delete;

  // Short lists, which most are, are searched in place.
  void Add(const Ident& id) {
    // An identifier without a symbol is skipped, so that two of them don't count as one name
    // declared twice.
    if (id.sym == nullptr) return;
    std::vector<Ident>& stack = s_.memberStack;
    // The first 16 names are compared one by one; the 17th is the first to go through AddIndexed.
    if (stack.size() - start_ >= kLinear) return AddIndexed(id);
    for (std::size_t i = start_; i < stack.size(); ++i)
      if (stack[i].sym == id.sym) return Twice(id, stack[i]);
    stack.push_back(id);
  }

 private:
  static constexpr std::size_t kLinear = 16;

  // A repeated name is not pushed, so a third x is again reported against the first one.
  void Twice(const Ident& id, const Ident& first) {
    Error(s_, id.pos, Quoted(id.sym) + " declared twice");
    s_.diags.Note(first.pos, "first declared here");
  }

  // The index is made when the list grows past kLinear names.
  void AddIndexed(const Ident& id) {
    std::vector<Ident>& stack = s_.memberStack;
    if (!index_) {
      // With no index yet, the names held are searched in place once more. A duplicate returns
      // before the index is made, and the next name then comes through here again.
      for (std::size_t i = start_; i < stack.size(); ++i)
        if (stack[i].sym == id.sym) return Twice(id, stack[i]);
      index_.emplace();
      for (std::size_t i = start_; i < stack.size(); ++i) Index(i);
    } else if (int i = index_->Find(id.sym); i >= 0) {
      return Twice(id, stack[start_ + static_cast<std::size_t>(i)]);
    }
    stack.push_back(id);
    Index(stack.size() - 1);
  }

  // Positions are stored relative to start_: in a scope that starts at 40, stack entry 43 is
  // entered as 3, and AddIndexed adds the 40 back to find it.
  void Index(std::size_t i) { index_->Enter(s_.memberStack[i].sym, static_cast<int>(i - start_)); }

  State& s_;
  std::size_t start_;
  std::optional<NameIndex> index_;  // made once the list is long
};

// A field or formal group: its declared type, its default, and the type it
// gets (the declared one, or the default's).
void Group(State& s, FieldGroup& g, Unit* unit, MemberNames& names) {
  // All names go on the stack before Type runs, because a record type inside the declared type
  // opens a MemberNames of its own on top of this one.
  for (const Ident& id : g.names) names.Add(id);
  TypeNode* t = Type(s, g.type);
  // The default is evaluated before t is tested, so mistakes inside it are reported even when the
  // declared type has failed.
  if (g.dflt != nullptr && ConstEval::Value(s, g.dflt, unit) != nullptr && t != nullptr)
    ConstEval::Assignable(s, t, g.dflt);
  // If a type was written but failed, derived is null; the default's type doesn't stand in for it.
  // RecordSize later reads this field and gives up on null.
  g.derived = g.type != nullptr ? t : (g.dflt != nullptr ? g.dflt->type : nullptr);
}

void Array(State& s, ArrayType* a) {
  if (a->index != nullptr) {
    TypeNode* index = Type(s, a->index);
    if (index != nullptr && !Ordinal(s, index, nullptr))
      Error(s, a->index->pos, "an array index type must be ordinal, found " + Describe(index));
  }
  TypeNode* element = Type(s, a->element);
  // IsOpenArray looks through BITS, so a packed open array is caught as well. An open array as the
  // element of another open array passes.
  if (a->index != nullptr && IsOpenArray(element))
    Error(s, a->element->pos, "the element type of a fixed array can't be an open array");
}

void Packed(State& s, PackedType* p) {
  const ConstValue* v = ConstEval::Value(s, p->size, p->unit);
  TypeNode* sizeType = p->size->type;
  Range r;
  // The base decides which integers pass: CARDINAL has INTEGER as its base and is accepted, while
  // LONGINT is its own base and is refused. The kind is tested first, so ord is read for ordinal
  // values only.
  if (v != nullptr &&
      (v->kind != ConstValue::Kind::Ordinal || !Ordinal(s, sizeType, &r) ||
       r.base != Standard(Predef::Integer) || v->ord < 0))
    Error(s, p->size->pos, "BITS needs a non-negative integer constant, found " + Describe(sizeType));
  Type(s, p->base);
}

void Enum(State& s, EnumType* e) {
  MemberNames names(s);
  for (const Ident& id : e->elements) names.Add(id);
}

void Subrange(State& s, SubrangeType* t) {
  // Both bounds are evaluated before either is tested, so mistakes in the two are reported in one
  // run.
  const ConstValue* lo = ConstEval::Value(s, t->lo, t->unit);
  const ConstValue* hi = ConstEval::Value(s, t->hi, t->unit);
  if (lo == nullptr || hi == nullptr) return;
  Range a, b;
  // Each early return from here on leaves t->base unset. OrdinalConstructed takes a null base as
  // an ordinal type of unknown values, which spares its users further errors.
  if (!Ordinal(s, t->lo->type, &a) || lo->kind != ConstValue::Kind::Ordinal) {
    Error(s, t->lo->pos, "a subrange bound must be an ordinal constant, found " + Describe(t->lo->type));
    return;
  }
  if (!Ordinal(s, t->hi->type, &b) || hi->kind != ConstValue::Kind::Ordinal) {
    Error(s, t->hi->pos, "a subrange bound must be an ordinal constant, found " + Describe(t->hi->type));
    return;
  }
  if (a.base != b.base && !TypeRelations::Identical(s, a.base, b.base, nullptr)) {
    Error(s, t->hi->pos, "the bounds of a subrange must have one type, found " +
                             DescribeNamed(a.base) + " and " + DescribeNamed(b.base));
    return;
  }
  // This is the base of the bounds, not the type they were written with: CARDINAL bounds give
  // INTEGER. A low bound above the high one is no error; the range is then empty, and ArraySize
  // and BitSize count 0 elements for it.
  t->base = a.base;
}

void Set(State& s, SetType* t) {
  TypeNode* range = Type(s, t->range);
  if (range != nullptr && !Ordinal(s, range, nullptr))
    Error(s, t->range->pos, "a set's element type must be ordinal, found " + Describe(range));
}

// Open arrays are types of formals, referents and open array elements
// only: a field or variable has a size.
void NotOpen(State& s, TypeNode* t, Pos pos, const char* what) {
  if (t != nullptr && IsOpenArray(t)) Error(s, pos, std::string(what) + " can't be an open array");
}

void Fields(State& s, List<FieldGroup>& fields, Unit* unit, MemberNames& names, const char* what) {
  for (FieldGroup& g : fields) {
    Group(s, g, unit, names);
    // The derived type is tested rather than the declared one, so a field that gets its type from
    // its default is covered too. Such a field has no type expression to point at, hence the
    // position of the group.
    NotOpen(s, g.derived, g.type != nullptr ? g.type->pos : g.pos, what);
  }
}

void Record(State& s, RecordType* r) {
  MemberNames names(s);
  Fields(s, r->fields, r->unit, names, "a record field");
}

MetObject Met(State& s, ObjectType* o);

void Object(State& s, ObjectType* o) {
  // The supertype is checked at once, so an object type that names itself as its supertype is an
  // illegal recursion, while fields, methods and override values wait on the pending list. Met
  // must come after this line, because it walks the resolved supertype.
  Type(s, o->super);
  if (o->super != nullptr || !o->overrides.empty() || !o->methods.empty()) s.objects.push_back(Met(s, o));
  Brand(s, o->brand, o->unit);
  s.pending.push_back(o);
}

void Opaque(State& s, OpaqueType* o) {
  TypeNode* bound = Type(s, o->bound);
  if (bound != nullptr && !IsReference(bound))
    Error(s, o->bound->pos, "the bound of opaque type " + Quoted(o->decl->name.sym) +
                                " must be a reference type, found " + Describe(bound));
}

// The parts of a type constructor that recursion may pass through.
void Raises(State& s, ProcedureType* p) {
  for (RaisesItem& item : p->raises) {
    Scope::Binding b = Qualified(s, p->unit, item.name);
    // Qualified has already reported a name that denotes nothing.
    if (b.kind == Scope::Binding::Kind::None) continue;
    item.decl = dyn_cast<ExceptionDecl>(b.decl);
    if (item.decl == nullptr) {
      Error(s, item.name.item.pos,
            Quoted(item.name.item.sym) + " is " + Scope::Describe(b) + ", not an exception");
      continue;
    }
    Declaration(s, item.decl, item.name.item.pos);
  }
}

// Takes only the REF, procedure and object types that Constructor and Object put on the pending
// list; the cast below relies on that. Fields and methods of an object type share one MemberNames,
// so a method named like a field is an error. Overrides add no names, as they repeat a method's
// name on purpose; Met and Finish look those up.
void Parts(State& s, TypeNode* t) {
  if (auto* r = dyn_cast<RefType>(t)) {
    Type(s, r->target);
    return;
  }
  if (auto* p = dyn_cast<ProcedureType>(t)) {
    MemberNames names(s);
    for (FormalGroup& g : p->formals) Group(s, g, p->unit, names);
    Type(s, p->result);
    Raises(s, p);
    return;
  }
  auto* o = cast<ObjectType>(t);
  MemberNames names(s);
  Fields(s, o->fields, o->unit, names, "an object field");
  for (Method& m : o->methods) {
    names.Add(m.name);
    Type(s, m.sig);
    if (m.dflt != nullptr) ConstEval::Value(s, m.dflt, o->unit);
  }
  for (Override& ov : o->overrides) ConstEval::Value(s, ov.value, o->unit);
}

}  // namespace

void DrainPending(State& s) {
  // Parts can lengthen the list, so the loop reads the size anew and goes by index; an iterator
  // could be invalidated by push_back. For T = REF RECORD next: T END, the target is first looked
  // at here, after T is done, so the inner T finds a finished declaration and not a busy one.
  for (std::size_t i = 0; i < s.pending.size(); ++i) Parts(s, s.pending[i]);
  s.pending.clear();
}

namespace {

// Checks a type by its kind.
void Constructor(State& s, TypeNode* t) {
  switch (t->kind) {
    case NodeKind::NamedType: {
      auto* n = cast<NamedType>(t);
      n->resolved = TypeName(s, n);
      return;
    }
    case NodeKind::ArrayType: Array(s, cast<ArrayType>(t)); return;
    case NodeKind::PackedType: Packed(s, cast<PackedType>(t)); return;
    case NodeKind::EnumType: Enum(s, cast<EnumType>(t)); return;
    case NodeKind::SubrangeType: Subrange(s, cast<SubrangeType>(t)); return;
    case NodeKind::SetType: Set(s, cast<SetType>(t)); return;
    case NodeKind::RecordType: Record(s, cast<RecordType>(t)); return;
    case NodeKind::ObjectType: Object(s, cast<ObjectType>(t)); return;
    case NodeKind::OpaqueType: Opaque(s, cast<OpaqueType>(t)); return;
    case NodeKind::RefType:
      Brand(s, cast<RefType>(t)->brand, t->unit);
      s.pending.push_back(t);
      return;
    case NodeKind::ProcedureType: s.pending.push_back(t); return;
    default: return;  // PredefType, RootType: nothing to check
  }
}

// ----------------------------------------------------------- declarations

void Body(State& s, Decl* d) {
  if (auto* c = dyn_cast<ConstDecl>(d)) {
    TypeNode* t = Type(s, c->type);
    // As in Group, the value is evaluated whether or not the declared type is usable; only the
    // assignability test needs both.
    if (ConstEval::Value(s, c->value, c->unit) != nullptr && t != nullptr)
      ConstEval::Assignable(s, t, c->value);
  } else if (auto* t = dyn_cast<TypeDecl>(d)) {
    Type(s, t->type);
  } else if (auto* e = dyn_cast<ExceptionDecl>(d)) {
    Type(s, e->arg);
  } else if (auto* v = dyn_cast<VarDecl>(d)) {
    TypeNode* vt = Type(s, v->type);
    NotOpen(s, vt, v->type != nullptr ? v->type->pos : v->name.pos, "a variable");
    if (v->init != nullptr && ConstEval::Value(s, v->init, v->unit) != nullptr && vt != nullptr)
      ConstEval::Assignable(s, vt, v->init);
  } else if (auto* p = dyn_cast<ProcDecl>(d)) {
    // Only the signature is looked at here, not the statements of the procedure.
    Type(s, p->sig);
  }
}

// ------------------------------------------------------------ revelations

bool IsPredeclaredOpaque(const TypeNode* t) {
  return IsPredef(t, Predef::Text) || IsPredef(t, Predef::Mutex);
}

bool IsBranded(TypeNode* t) {
  if (auto* r = dyn_cast<RefType>(t)) return r->brand.present;
  if (auto* o = dyn_cast<ObjectType>(t)) return o->brand.present;
  // TEXT and MUTEX are opaque, revealed branded; REFANY, ROOT, ADDRESS and
  // NULL are no brand of their own.
  if (isa<PredefType>(t)) return IsPredeclaredOpaque(t);
  // Reveal asks only about types that passed IsReference, so nothing but an opaque type gets this
  // far.
  return true;  // an opaque type: its own full revelation is branded
}

}  // namespace

void Reveal(State& s, Revelation* r) {
  TypeNode* type = Type(s, r->type);
  TypeNode* target = BoundType(s, Qualified(s, r->unit, r->name), r->name.item.pos);
  if (target == nullptr) return;
  // TEXT and MUTEX are predefined types and not OpaqueType nodes, so target stays null for them
  // and no revelation list is kept. A full revelation of either still goes into fullRevelations
  // below, which lets a second one be reported.
  r->target = dyn_cast<OpaqueType>(target);
  if (r->target == nullptr && !IsPredeclaredOpaque(target)) {
    Error(s, r->name.item.pos, "only an opaque type can be revealed; " + Quoted(r->name.item.sym) +
                                   " is " + Describe(target));
    return;
  }
  // Recorded before the type is judged, and for partial revelations too: Revealed and BestSuper
  // read this list, in this order.
  if (r->target != nullptr) r->target->revelations.push_back(r);
  if (type != nullptr && !IsReference(type)) {
    Error(s, r->type->pos, "a revelation must give a reference type, found " + Describe(type));
    return;
  }
  // A partial revelation needs no brand and may be given more than once; BestSuper picks the
  // closest of them.
  if (!r->full) return;
  if (type != nullptr && !IsBranded(type))
    Error(s, r->type->pos, "the type of a full revelation must be branded");
  // The map keeps the first entry on a duplicate, so the note can point at it. Revealed likewise
  // takes the first visible full revelation in the list.
  auto [it, first] = s.fullRevelations.emplace(target, r);
  if (first) return;
  Error(s, r->name.item.pos, Quoted(r->name.item.sym) + " is revealed twice");
  s.diags.Note(it->second->name.item.pos, "first revealed here");
}

namespace {

// The opaque types whose best supertype is being found, innermost last: in
// broken input revelations can make a type its own supertype.
using Busy = std::vector<const OpaqueType*>;

bool IsObject(TypeNode* t, int steps);
TypeNode* Super(TypeNode* t, const Visible* visible, int steps, Busy& busy);

// The method the object type itself declares under the name, or NIL.
Method* OwnMethod(State& s, ObjectType* o, const Symbol* name) {
  List<Method>& ms = o->methods;
  int i = MemberPosition(s.members, o, ms.size(), [&](std::size_t k) { return ms[k].name.sym; }, name);
  return i < 0 ? nullptr : &ms[static_cast<std::size_t>(i)];
}

// ------------------------------------------------------ supertype chains

bool IsVisible(const Revelation* r, const Visible* visible) {
  // A null set means that every revelation counts, whichever unit it stands in.
  return visible == nullptr || visible->count(r->unit) != 0;
}

// One step up the supertype chain; NIL at the top.
bool IsSubtype(TypeNode* a, TypeNode* b, const Visible* visible, Busy& busy) {
  // Types are compared as nodes, and a type counts as its own subtype. A walk that runs out of
  // steps answers no.
  for (int steps = 0; a != nullptr && steps < kMaxChain; ++steps) {
    if (a == b) return true;
    a = Super(a, visible, steps, busy);
  }
  return false;
}

// A type met again while its own best supertype is found answers its
// declared bound.
TypeNode* BestSuper(const OpaqueType* o, const Visible* visible, Busy& busy) {
  TypeNode* best = Resolved(o->bound);
  for (const OpaqueType* b : busy)
    if (b == o) return best;
  // Super, BestSuper and IsSubtype call one another, and this list is what ends that recursion
  // when revelations form a cycle. Every push has its pop below, so a caller can use one list for
  // a whole walk.
  busy.push_back(o);
  for (const Revelation* r : o->revelations) {
    if (r->full || !IsVisible(r, visible)) continue;
    TypeNode* candidate = Resolved(r->type);
    if (candidate == nullptr) continue;
    // A candidate wins only if it lies below the best so far. With bound ROOT, B a subtype of A,
    // and both revealed as supertypes, the result is B in either order: A never replaces B, since
    // A is not below it. Of two unrelated candidates the earlier one stays.
    if (best == nullptr || IsSubtype(candidate, best, visible, busy)) best = candidate;
  }
  busy.pop_back();
  return best;
}

TypeNode* Super(TypeNode* t, const Visible* visible, int steps, Busy& busy) {
  if (auto* o = dyn_cast<ObjectType>(t))
    return o->super != nullptr ? Resolved(o->super) : Standard(Predef::Root);
  if (auto* o = dyn_cast<OpaqueType>(t)) {
    if (steps > kMaxChain) return nullptr;
    // The type given by a full revelation counts as the next step up from the opaque type, and its
    // own supertype follows one step later. Without a visible full revelation the step goes to the
    // best bound known.
    if (TypeNode* full = Revealed(o, visible)) return full;
    return BestSuper(o, visible, busy);
  }
  if (auto* p = dyn_cast<PredefType>(t)) {
    switch (p->which) {
      // TEXT and MUTEX are opaque object types: below ROOT, their
      // structure known only where a revelation shows it.
      case Predef::Mutex:
      case Predef::Text: return Standard(Predef::Root);
      case Predef::Root: return Standard(Predef::Refany);
      case Predef::UntracedRoot: return Standard(Predef::Address);
      default: return nullptr;
    }
  }
  if (auto* r = dyn_cast<RefType>(t))
    return Standard(r->untraced ? Predef::Address : Predef::Refany);
  return nullptr;
}

bool IsObject(TypeNode* t, int steps) {
  Busy busy;
  for (; t != nullptr && steps < kMaxChain; ++steps) {
    if (isa<ObjectType>(t) || IsPredef(t, Predef::Root) || IsPredef(t, Predef::UntracedRoot) ||
        IsPredeclaredOpaque(t))
      return true;
    if (!isa<OpaqueType>(t)) return false;
    // Null for visible lets all revelations count, so an opaque type is an object type here even
    // if the unit that uses it can't see why.
    t = Super(t, nullptr, steps, busy);
  }
  return false;
}

// The last checks of an object type: its supertype must be an object type,
// or an opaque type whose best known supertype is one; an override must name
// a method it has. The messages come after those of the revelations.
void Finish(State& s, const MetObject& met, MethodChains& chains) {
  ObjectType* o = met.type;
  TypeNode* super = met.waits == MetObject::Waits::Supertype ? met.super : Resolved(o->super);
  if (super != nullptr && !IsObject(super, 0)) {
    Error(s, o->super->pos, "the supertype of an object type must be an object type, found " + Describe(super));
    // The search for overridden methods would run along a chain already known to be wrong, so it
    // is left out.
    return;
  }
  // Met chooses this state only after it has found every override, so the supertype test above was
  // all that remained.
  if (met.waits == MetObject::Waits::Supertype) return;
  for (const Override& ov : o->overrides)
    if (!chains.Has(s, o, ov.name.sym))
      Error(s, ov.name.pos, Quoted(ov.name.sym) + " overrides no method of the object type");
}

// Makes what it can of the last checks when the type is met, while its
// nodes are at hand: only an opaque supertype needs the revelations. The
// parts of the chain are resolved for good by then, unless a check was cut
// short for nesting too deep; then everything waits, as it would anyway.
MetObject Met(State& s, ObjectType* o) {
  MetObject met;
  met.type = o;
  if (s.tooDeep) return met;
  // A method not found is no error yet. Returning with waits as it was made sends the type to
  // Finish, which searches again and reports it in its proper place.
  for (const Override& ov : o->overrides)
    if (!s.chains.Has(s, o, ov.name.sym)) return met;
  TypeNode* super = Resolved(o->super);
  // A null supertype is either absent or already reported, so neither case has to wait. A
  // supertype that is no object type and not opaque falls through both branches, and Finish
  // reports it.
  if (super == nullptr || (!isa<OpaqueType>(super) && IsObject(super, 0))) {
    met.waits = MetObject::Waits::Nothing;
  } else if (isa<OpaqueType>(super)) {
    met.waits = MetObject::Waits::Supertype;
    met.super = super;
  }
  return met;
}

}  // namespace

// ------------------------------------------------------------- exported

TypeNode* Super(TypeNode* t, const Visible* visible, int steps) {
  Busy busy;
  return Super(t, visible, steps, busy);
}

bool IsObjectType(TypeNode* t) { return IsObject(t, 0); }

bool HasMethod(State& s, TypeNode* t, const Symbol* name, Method** found) {
  *found = nullptr;
  Busy busy;
  for (int steps = 0; t != nullptr && steps < kMaxChain; ++steps) {
    // An opaque type may hide the method, so the answer is yes while *found stays null. Callers
    // must therefore test *found before they use it, even after a true result.
    if (isa<OpaqueType>(t) || IsPredeclaredOpaque(t)) return true;
    if (auto* obj = dyn_cast<ObjectType>(t); obj != nullptr && (*found = OwnMethod(s, obj, name)) != nullptr)
      return true;
    t = Super(t, nullptr, steps, busy);
  }
  return false;
}

void Nest::TooDeep(State& s, Pos pos) {
  // The flag stays set, so the run gives this message once. Met also reads it and postpones its
  // checks, because some types may then be unresolved.
  if (s.tooDeep) return;
  s.tooDeep = true;
  Error(s, pos, "nesting too deep");
}

TypeNode* CheckType(State& s, TypeNode* t) {
  Nest nest(s, t->pos);
  if (!nest.ok()) return nullptr;
  // The mark is set after the depth test, so a type turned away for its depth is not taken for a
  // checked one.
  t->mark = kBusy;
  if (auto* n = dyn_cast<NamedType>(t))
    n->resolved = TypeName(s, n);
  else
    Constructor(s, t);
  t->mark = kDone;
  return Resolved(t);
}

bool CheckDeclaration(State& s, Decl* d, Pos use) {
  // The declaration was reached again from within its own Body, with no pending part in between to
  // delay it. The error goes to the place of use, which is where the cycle closes.
  if (d->mark == kBusy) {
    Error(s, use, "illegal recursive declaration of " + Quoted(d->name.sym));
    return false;
  }
  Nest nest(s, use);
  if (!nest.ok()) return false;
  // The parser makes a declaration's nodes after it, in reading order, and
  // the check comes long after: asked for at once, they arrive together
  // rather than one by one.
  Prefetch::ReadSpan(d, kDeclarationSpan);
  d->mark = kBusy;
  Body(s, d);
  d->mark = kDone;
  return true;
}

void Units(State& s, const std::vector<Unit*>& units) {
  for (Unit* u : units) {
    for (Decl* d : u->decls) {
      Declaration(s, d, d->name.pos);
      Drain(s);
    }
  }
  // A unit may reveal an opaque type of another unit, so revelations start only when the
  // declarations of all units are checked. They must precede Objects, whose walks through opaque
  // supertypes read the recorded revelations.
  for (Unit* u : units) {
    for (Revelation* r : u->revelations) {
      Reveal(s, r);
      Drain(s);
    }
  }
  Objects(s);
}

void Objects(State& s) {
  // A fresh answer for each pass, as the types left waiting may be broken.
  MethodChains chains;
  for (const MetObject& met : s.objects)
    if (met.waits != MetObject::Waits::Nothing) Finish(s, met, chains);
  s.objects.clear();
}

bool MethodChains::Has(State& s, ObjectType* o, const Symbol* name) {
  bool has = false;
  TypeNode* t = o;
  Busy busy;
  for (int steps = 0; t != nullptr && steps < kMaxChain; ++steps) {
    if (isa<OpaqueType>(t)) {
      // The structure of an opaque type may hold the method, so the override gets the benefit of
      // the doubt. The walk ends here and needs no revelations.
      has = true;
      break;
    }
    if (auto* obj = dyn_cast<ObjectType>(t)) {
      // An answer known for a type further up also holds for the types walked so far, since none
      // of those declares the method itself.
      if (const Known& known = Look(obj, name); !known.Empty()) {
        has = known.has;
        break;
      }
      walked_.push_back(obj);
      if (OwnMethod(s, obj, name) != nullptr) {
        has = true;
        break;
      }
    }
    t = Super(t, nullptr, steps, busy);
  }
  // The answer is stored for every type passed. If C is below B and B below A, and A declares m,
  // one question about C also settles B and A, so long chains with many overrides aren't walked
  // again and again. The test for an empty slot keeps a pair from being entered twice.
  for (ObjectType* w : walked_) {
    Known& slot = Look(w, name);
    if (slot.Empty()) known_.Enter(slot, {w, name, has});
  }
  walked_.clear();
  return has;
}

Scope::Binding FindInBlocks(const State& s, const Unit* unit, const Symbol* sym) {
  // Blocks are searched from the innermost outwards, so a local name hides one of the same
  // spelling further out; the unit's own scope comes last.
  for (const LocalScope* l = s.locals; l != nullptr; l = l->up) {
    if (Decl* d = l->names->Find(sym)) {
      Scope::Binding b;
      b.kind = Scope::Binding::Kind::Decl;
      b.decl = d;
      b.name = sym;
      return b;
    }
  }
  return Scope::Find(unit, sym);
}

TypeNode* ConstType(ConstDecl* d) {
  // A constant without a declared type has the type of its value, which is there only once the
  // value has been evaluated.
  if (d->type != nullptr) return Resolved(d->type);
  return d->value != nullptr ? d->value->type : nullptr;
}

bool NamesType(State& s, Expr* e, Unit* unit, TypeNode** type) {
  if (auto* t = dyn_cast<TypeExpr>(e)) {
    *type = Type(s, t->denoted);
    return true;
  }
  Scope::Binding b;
  Pos pos = e->pos;
  if (auto* n = dyn_cast<NameExpr>(e)) {
    // Plain Find is used and not Qualified: a name that is unknown or denotes no type gives false
    // here without an error, since the expression may well be an ordinary value.
    b = Find(s, unit, n->name.sym);
  } else if (auto* d = dyn_cast<DotExpr>(e)) {
    auto* base = dyn_cast<NameExpr>(d->base);
    if (base == nullptr) return false;
    Scope::Binding i = Find(s, unit, base->name.sym);
    // With anything but an interface before the dot, the expression selects from a value and can't
    // name a type.
    if (i.kind != Scope::Binding::Kind::Interface) return false;
    b.decl = i.intf->scope.Find(d->field.sym);
    if (b.decl == nullptr) return false;
    b.kind = Scope::Binding::Kind::Decl;
    pos = d->field.pos;
  } else {
    return false;
  }
  return BindsType(s, b, pos, type);
}

// True says that the binding names a type, not that the type is usable: when the check of its
// declaration fails, *type is null and the error has been reported.
bool BindsType(State& s, const Scope::Binding& b, Pos pos, TypeNode** type) {
  if (b.kind == Scope::Binding::Kind::Type) {
    *type = b.type;
    return true;
  }
  if (b.kind != Scope::Binding::Kind::Decl || !isa<TypeDecl>(b.decl)) return false;
  *type = BoundType(s, b, pos);
  return true;
}

TypeNode* Unpacked(TypeNode* t) {
  // Nested BITS types are peeled off one at a time. If the bases form a cycle, the step limit ends
  // the loop and the result is null.
  for (int steps = 0; steps < kMaxChain; ++steps) {
    auto* p = dyn_cast<PackedType>(t);
    if (p == nullptr) return t;
    t = Resolved(p->base);
  }
  return nullptr;
}

namespace {

constexpr Range PredefRange(Predef which, int wordSize) {
  const std::int64_t kMinInteger = ValueOps::MinInteger(wordSize);
  const std::int64_t kMaxInteger = ValueOps::MaxInteger(wordSize);
  constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
  TypeNode* t = Scope::Standard(which);
  switch (which) {
    case Predef::Integer: return {t, kMinInteger, kMaxInteger};
    // CARDINAL is a range of INTEGER and not a type of its own, so Subrange accepts one CARDINAL
    // and one INTEGER bound together.
    case Predef::Cardinal: return {Scope::Standard(Predef::Integer), 0, kMaxInteger};
    case Predef::Longint: return {t, kMin64, kMax64};
    case Predef::Boolean: return {t, 0, 1};
    case Predef::Char: return {t, 0, 255};
    case Predef::Widechar: return {t, 0, 65535};
    case Predef::Real:
    case Predef::LongReal:
    case Predef::Extended:
    case Predef::Refany:
    case Predef::Address:
    case Predef::Root:
    case Predef::UntracedRoot:
    case Predef::Null:
    case Predef::Text:
    // A Range without a base marks a type that is not ordinal; OrdinalConstructed tests for
    // exactly this.
    case Predef::Mutex: return {};
  }
  return {};
}

constexpr detail::PredefRanges RangesFor(int wordSize) {
  detail::PredefRanges ranges{};
  // The table is indexed by the value of the enumerator, so each entry must sit at the position of
  // its Predef.
  for (std::size_t i = 0; i < ranges.size(); ++i) ranges[i] = PredefRange(static_cast<Predef>(i), wordSize);
  return ranges;
}

}  // namespace

// Entry 0 is for 32-bit words and entry 1 for 64-bit words. As constinit requires, both are
// computed at compile time and are ready before any dynamic initialiser runs.
constinit const std::array<detail::PredefRanges, 2> detail::predefRanges = {RangesFor(32), RangesFor(64)};

bool detail::OrdinalConstructed(State& s, TypeNode* t, Range* range) {
  Range r;
  t = Unpacked(t);
  if (auto* p = dyn_cast<PredefType>(t)) {
    r = PredefRangesOf(s)[static_cast<int>(p->which)];
    if (r.base == nullptr) return false;
  } else if (auto* e = dyn_cast<EnumType>(t)) {
    // Elements are numbered from 0, so three of them give 0 to 2, and none gives 0 to -1, an empty
    // range.
    r = {t, 0, static_cast<std::int64_t>(e->elements.size()) - 1};
  } else if (auto* sub = dyn_cast<SubrangeType>(t)) {
    // The subrange may not have been checked yet, and both its base and the values of its bounds
    // come from that check.
    Type(s, sub);
    if (sub->base == nullptr || sub->lo->value == nullptr || sub->hi->value == nullptr) {
      // A subrange whose bounds failed is ordinal, of unknown values.
      r = {sub->base, 0, -1};
    } else {
      r = {sub->base, sub->lo->value->ord, sub->hi->value->ord};
    }
  } else {
    return false;
  }
  if (range != nullptr) *range = r;
  return true;
}

bool IsReference(TypeNode* t) {
  // NULL counts as a reference type; procedure types do not.
  if (auto* p = dyn_cast<PredefType>(t)) {
    switch (p->which) {
      case Predef::Refany:
      case Predef::Address:
      case Predef::Root:
      case Predef::UntracedRoot:
      case Predef::Null:
      case Predef::Text:
      case Predef::Mutex: return true;
      default: return false;
    }
  }
  return isa<RefType>(t) || isa<ObjectType>(t) || isa<OpaqueType>(t);
}

bool IsOpenArray(TypeNode* t) {
  auto* a = dyn_cast<ArrayType>(Unpacked(t));
  return a != nullptr && a->index == nullptr;
}

namespace {

bool Overflow(State& s, Pos where) {
  Error(s, where, "integer overflow in constant expression");
  return false;
}

bool RecordSize(State& s, RecordType* r, Pos where, std::int64_t* bits) {
  *bits = 0;
  for (FieldGroup& g : r->fields) {
    std::int64_t one = 0, group = 0;
    // Uses the type that Group derived, so the fields must have been checked before. Sizes are
    // added without padding: a group of three 32-bit names and one BOOLEAN make 3 * 32 + 8 = 104
    // bits.
    if (!BitSize(s, g.derived, where, &one)) return false;
    if (__builtin_mul_overflow(one, static_cast<std::int64_t>(g.names.size()), &group) ||
        __builtin_add_overflow(*bits, group, bits))
      return Overflow(s, where);
  }
  return true;
}

bool ArraySize(State& s, ArrayType* a, Pos where, std::int64_t* bits) {
  if (a->index == nullptr) {
    Error(s, where, "an open array has no constant size");
    return false;
  }
  Range r;
  std::int64_t element = 0;
  if (!Ordinal(s, Resolved(a->index), &r) || r.base == nullptr ||
      !BitSize(s, Resolved(a->element), where, &element))
    return false;
  // An index range of 1 to 10 gives 10 elements, so with CHAR at 8 bits the array takes 80 bits.
  // An empty range gives 0 elements and size 0.
  std::int64_t count = r.last >= r.first ? r.last - r.first + 1 : 0;
  if (__builtin_mul_overflow(count, element, bits)) return Overflow(s, where);
  return true;
}

std::int64_t PredefBits(Predef which, int wordSize) {
  switch (which) {
    case Predef::Integer:
    case Predef::Cardinal: return wordSize;
    case Predef::Longint:
    case Predef::LongReal:
    case Predef::Extended: return 64;
    case Predef::Char:
    case Predef::Boolean: return 8;
    case Predef::Widechar: return 16;
    case Predef::Real:
    case Predef::Refany:
    case Predef::Address:
    case Predef::Root:
    case Predef::UntracedRoot:
    case Predef::Null:
    case Predef::Text:
    case Predef::Mutex: return 32;
  }
  return 32;
}

}  // namespace

bool BitSize(State& s, TypeNode* t, Pos where, std::int64_t* bits) {
  Nest nest(s, where);
  // False means that there is no size and that *bits must not be used. A null type gets no
  // message, as it comes from an earlier failure.
  if (t == nullptr || !nest.ok()) return false;
  Range r;
  switch (t->kind) {
    case NodeKind::PredefType:
      *bits = PredefBits(cast<PredefType>(t)->which, s.wordSize);
      return true;
    case NodeKind::PackedType: {
      const Expr* size = cast<PackedType>(t)->size;
      // The BITS constant alone sets the width; the base type isn't consulted. The value is read
      // and not evaluated, so the packed type must have been checked before.
      if (size->value == nullptr || size->value->kind != ConstValue::Kind::Ordinal) return false;
      *bits = size->value->ord;
      return true;
    }
    case NodeKind::EnumType: {
      // The width steps up with the count: 256 elements still fit in 8 bits, 257 need 16, and
      // 65537 need 32.
      std::size_t n = cast<EnumType>(t)->elements.size();
      *bits = n <= 256 ? 8 : (n <= 65536 ? 16 : 32);
      return true;
    }
    case NodeKind::SubrangeType:
      // A subrange is as wide as its base type.
      return BitSize(s, cast<SubrangeType>(t)->base, where, bits);
    case NodeKind::SetType: {
      if (!Ordinal(s, Resolved(cast<SetType>(t)->range), &r) || r.base == nullptr) return false;
      // One bit for each possible element, rounded up to whole groups of 32: 32 elements take 32
      // bits, 33 take (33 + 31) / 32 * 32 = 64, and an empty range takes none.
      std::int64_t n = r.last >= r.first ? r.last - r.first + 1 : 0;
      if (n < 0 || n > MaxInteger(s)) return Overflow(s, where);
      *bits = (n + 31) / 32 * 32;
      return true;
    }
    case NodeKind::RecordType: return RecordSize(s, cast<RecordType>(t), where, bits);
    case NodeKind::ArrayType: return ArraySize(s, cast<ArrayType>(t), where, bits);
    case NodeKind::NamedType:
    case NodeKind::RootType: return BitSize(s, Resolved(t), where, bits);
    default: *bits = 32; return true;  // references, objects, opaque and procedure types
  }
}

TypeNode* BestSuper(const OpaqueType* o, const Visible* visible) {
  Busy busy;
  return BestSuper(o, visible, busy);
}

TypeNode* Revealed(const OpaqueType* o, const Visible* visible) {
  // Null means that no full revelation is visible, or that its type did not resolve; Super then
  // falls back on BestSuper.
  for (const Revelation* r : o->revelations)
    if (r->full && IsVisible(r, visible)) return Resolved(r->type);
  return nullptr;
}

std::string DeclaredName(const TypeNode* t) {
  const auto* c = dyn_cast<ConstructedType>(t);
  if (c == nullptr || c->declared == nullptr || c->declared->name.sym == nullptr) return "";
  const TypeDecl* d = c->declared;
  std::string name(d->name.sym->text);
  // The unit's name is put in front, so that types of the same name from two interfaces can be
  // told apart in a message.
  if (d->unit != nullptr && d->unit->name.sym != nullptr) name = std::string(d->unit->name.sym->text) + "." + name;
  return name;
}

std::string DescribeNamed(TypeNode* t) {
  TypeNode* u = Unpacked(t);
  std::string text = Describe(u);
  // Describe already names an opaque type, so adding the declared name would say it twice.
  std::string name = isa<OpaqueType>(u) ? "" : DeclaredName(u);
  return name.empty() ? text : text + " " + Quoted(name);
}

std::string Describe(TypeNode* t) {
  t = Unpacked(t);
  // BITS wrappers were removed above, so a packed type is described by its base. Null gets words
  // of its own, which lets callers pass on an expression whose type is missing.
  if (t == nullptr) return "no type";
  switch (t->kind) {
    case NodeKind::PredefType: return PredefText(cast<PredefType>(t)->which);
    case NodeKind::ArrayType: return IsOpenArray(t) ? "an open array type" : "an array type";
    case NodeKind::EnumType: return "an enumeration";
    case NodeKind::ObjectType: return "an object type";
    case NodeKind::ProcedureType: return "a procedure type";
    case NodeKind::RecordType: return "a record type";
    case NodeKind::RefType:
      return cast<RefType>(t)->untraced ? "an UNTRACED REF type" : "a REF type";
    case NodeKind::SetType: return "a set type";
    case NodeKind::SubrangeType: return "a subrange";
    case NodeKind::OpaqueType:
      return "the opaque type " + Quoted(cast<OpaqueType>(t)->decl->name.sym);
    default: return "a type";
  }
}

std::string Mismatch(TypeNode* have, TypeNode* want) {
  std::string a = DescribeNamed(have), b = DescribeNamed(want);
  // Two different types can have the same description, for example two REF types without a
  // declared name. The text would then read as if a type differed from itself, so the last line
  // words that case differently.
  if (a != b) return "type " + a + ", not " + b;
  return "type " + a + ", distinct from the one expected (a brand or the structure differs)";
}

}  // namespace M3::Check
