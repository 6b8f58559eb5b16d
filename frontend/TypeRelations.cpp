/*
 * Decides how two resolved types relate: identity by structure, subtyping, assignability, and
 * whether one procedure signature can stand for another. Opaque types are replaced by what the
 * given units reveal before structures are compared. Assignable builds on Subtype, Subtype on
 * Identical, and Identical walks both structures in an Identity object made for that question.
 * Covers compares formals and results through Identical, and is itself asked when the walk or
 * Subtype meets procedure types. A null type relates to everything, so a true answer does not
 * prove that both types exist.
 */
#include "frontend/TypeRelations.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "frontend/ConstEval.h"

namespace M3::TypeRelations {
namespace {

using Check::IsPredef;
using Check::Visible;

// Supertype chains are bounded as in the checker (cycles in broken input).
constexpr int kMaxChain = 10000;
// Structures compared deeper than this are taken as identical: recursive
// types compare through their references for ever otherwise.
constexpr int kMaxDepth = 200;

// An opaque type with a visible full revelation is its revealed type; a
// name and ROOT are their nodes.
TypeNode* Canonical(TypeNode* t, const Visible* visible) {
  // A revelation may lead to another opaque type, so the walk goes on until a node is not opaque
  // or has no full revelation visible here; such an opaque node then stands for itself. After
  // kMaxChain steps the node reached is returned as it is, which ends a cycle of revelations.
  for (int steps = 0; steps < kMaxChain; ++steps) {
    t = Check::Resolved(t);
    auto* o = dyn_cast<OpaqueType>(t);
    if (o == nullptr) return t;
    TypeNode* full = Check::Revealed(o, visible);
    if (full == nullptr) return t;
    t = full;
  }
  return t;
}

// Two defaults, or two absent ones: the same constant.
bool SameValue(const Expr* x, const Expr* y) {
  // A default on one side only makes the two differ; with at least one pointer null, they are
  // equal just when both are.
  if (x == nullptr || y == nullptr) return x == y;
  const ConstValue* p = x->value;
  const ConstValue* q = y->value;
  if (p == nullptr || q == nullptr) return true;  // in error, reported
  return ConstEval::Same(p, q);
}

// The state of one identity question: the pairs now being compared and the nesting depth. Same
// pushes and pops both in step, so they are back at their start when the outermost call returns.
class Identity {
 public:
  Identity(Check::State& s, const Visible* visible) : s_(s), visible_(visible) {}

  bool Same(TypeNode* a, TypeNode* b) {
    a = Canonical(a, visible_);
    b = Canonical(b, visible_);
    if (a == nullptr || b == nullptr || a == b) return true;
    // Asked before the kinds are compared, because CARDINAL is a predefined node and must still
    // match a subrange node with the same bounds and base.
    if (IsSubrangeLike(a) && IsSubrangeLike(b)) return Ordinals(a, b);
    // Different kinds give false, except beyond kMaxDepth, where whatever is left to compare
    // counts as the same and the walk stops.
    if (a->kind != b->kind || depth_ > kMaxDepth) return depth_ > kMaxDepth;
    // A pair met again while it is still being compared is assumed equal, and only a difference
    // found elsewhere can refute it. With T = REF RECORD next: T END and U built alike, comparing
    // T with U comes back to T and U through next and ends here.
    for (const auto& [x, y] : assumed_)
      if ((x == a && y == b) || (x == b && y == a)) return true;
    assumed_.emplace_back(a, b);
    ++depth_;
    bool same = Structure(a, b);
    --depth_;
    // The assumption holds only during this comparison. Left in place, a pair found different
    // would pass as the same when met again.
    assumed_.pop_back();
    return same;
  }

 private:
  // Names, types and defaults: a field's default is part of its type.
  bool Groups(const List<FieldGroup>& x, const List<FieldGroup>& y) {
    // Groups are spread out to one entry per name, so a, b: T equals a: T; b: T. Entries are
    // matched by position, so the order of the fields counts as well as their names.
    std::vector<std::pair<const Symbol*, const FieldGroup*>> a, b;
    for (const FieldGroup& g : x)
      for (const Ident& id : g.names) a.emplace_back(id.sym, &g);
    for (const FieldGroup& g : y)
      for (const Ident& id : g.names) b.emplace_back(id.sym, &g);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].first != b[i].first || !Same(GroupType(*a[i].second), GroupType(*b[i].second)) ||
          !SameValue(a[i].second->dflt, b[i].second->dflt))
        return false;
    return true;
  }

  // CARDINAL is declared as the subrange [0 .. LAST(INTEGER)].
  static bool IsSubrangeLike(TypeNode* t) {
    return isa<SubrangeType>(t) || IsPredef(t, Predef::Cardinal);
  }

  // Subranges are one type when their bounds and their base types are.
  bool Ordinals(TypeNode* a, TypeNode* b) {
    Check::Range x, y;
    if (!Check::Ordinal(s_, a, &x) || !Check::Ordinal(s_, b, &y)) return false;
    // Bounds alone do not decide: subranges with bounds 0 and 1 over two different enumerations
    // have equal numbers but remain different types.
    return x.first == y.first && x.last == y.last && Same(x.base, y.base);
  }

  // a and b are of one kind; names, ROOT and opaque types were resolved
  // away or are distinct nodes.
  bool Structure(TypeNode* a, TypeNode* b) {
    if (auto* x = dyn_cast<PredefType>(a)) return x->which == cast<PredefType>(b)->which;
    if (auto* x = dyn_cast<ArrayType>(a)) {
      auto* y = cast<ArrayType>(b);
      // A null index marks an open array, which does not match a fixed one.
      if ((x->index == nullptr) != (y->index == nullptr)) return false;
      if (x->index != nullptr && !Same(Check::Resolved(x->index), Check::Resolved(y->index))) return false;
      return Same(Check::Resolved(x->element), Check::Resolved(y->element));
    }
    if (auto* x = dyn_cast<PackedType>(a)) {
      auto* y = cast<PackedType>(b);
      const ConstValue* p = x->size->value;
      const ConstValue* q = y->size->value;
      // A size without a constant value leaves nothing to compare, so the types count as the same,
      // as in SameValue.
      if (p == nullptr || q == nullptr) return true;
      return p->ord == q->ord && Same(Check::Resolved(x->base), Check::Resolved(y->base));
    }
    if (auto* x = dyn_cast<EnumType>(a)) {
      auto& ex = x->elements;
      auto& ey = cast<EnumType>(b)->elements;
      if (ex.size() != ey.size()) return false;
      for (std::size_t i = 0; i < ex.size(); ++i)
        if (ex[i].sym != ey[i].sym) return false;
      return true;
    }
    if (isa<SubrangeType>(a)) return Ordinals(a, b);
    if (auto* x = dyn_cast<SetType>(a))
      return Same(Check::Resolved(x->range), Check::Resolved(cast<SetType>(b)->range));
    if (auto* x = dyn_cast<RefType>(a)) {
      auto* y = cast<RefType>(b);
      // A branded type is identical only to its own node, and that case was accepted in Same
      // before the walk got here. Two separate nodes with a brand on either side therefore differ.
      if (x->brand.present || y->brand.present || x->untraced != y->untraced) return false;
      return Same(Check::Resolved(x->target), Check::Resolved(y->target));
    }
    if (auto* x = dyn_cast<RecordType>(a)) return Groups(x->fields, cast<RecordType>(b)->fields);
    if (auto* x = dyn_cast<ObjectType>(a)) {
      auto* y = cast<ObjectType>(b);
      if (x->brand.present || y->brand.present || x->methods.size() != y->methods.size() ||
          x->overrides.size() != y->overrides.size())
        return false;
      // A missing supertype counts as ROOT, so an object type that leaves it out matches one that
      // names ROOT.
      TypeNode* sx = x->super != nullptr ? Check::Resolved(x->super) : Scope::Standard(Predef::Root);
      TypeNode* sy = y->super != nullptr ? Check::Resolved(y->super) : Scope::Standard(Predef::Root);
      if (!Same(sx, sy) || !Groups(x->fields, y->fields)) return false;
      for (std::size_t i = 0; i < x->methods.size(); ++i)
        if (x->methods[i].name.sym != y->methods[i].name.sym || !Same(x->methods[i].sig, y->methods[i].sig))
          return false;
      return true;
    }
    if (auto* x = dyn_cast<ProcedureType>(a)) {
      auto* y = cast<ProcedureType>(b);
      // One direction would accept a signature that raises less than the other; asking both ways
      // forces the RAISES sets to be equal.
      return Covers(s_, x, y, visible_, 0).empty() && Covers(s_, y, x, visible_, 0).empty();
    }
    return false;
  }

  Check::State& s_;
  const Visible* visible_;
  std::vector<std::pair<TypeNode*, TypeNode*>> assumed_;
  int depth_ = 0;
};

// NULL is a subtype of every reference and procedure type.
bool TakesNil(TypeNode* t) { return Check::IsReference(t) || isa<ProcedureType>(t); }

// Exceptions are matched by declaration, not by name, so two of the same name stay distinct.
bool IsSet(const std::vector<const ExceptionDecl*>& set, const ExceptionDecl* e) {
  for (const ExceptionDecl* x : set)
    if (x == e) return true;
  return false;
}

const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Value: return "VALUE";
    case Mode::Var: return "VAR";
    case Mode::Readonly: return "READONLY";
  }
  return "";
}

}  // namespace

// Revelation comes first because the revealed type may itself be packed; stripping first would
// leave that packing on.
TypeNode* Concrete(TypeNode* t, const Visible* visible) { return Check::Unpacked(Canonical(t, visible)); }

// A derived type wins over the written one, and the default's type is the last resort. The result
// is null when the group has none of them.
TypeNode* GroupType(const FieldGroup& g) {
  if (g.derived != nullptr) return g.derived;
  if (g.type != nullptr) return Check::Resolved(g.type);
  return g.dflt != nullptr ? g.dflt->type : nullptr;
}

// The entries point into p's own groups and names, so they are valid only while those lists stay
// unchanged. A group a, b: T gives two entries that share one group.
std::vector<Formal> Formals(ProcedureType* p) {
  std::vector<Formal> out;
  for (const FormalGroup& g : p->formals)
    for (const Ident& id : g.names) out.push_back({&id, &g});
  return out;
}

bool Identical(Check::State& s, TypeNode* a, TypeNode* b, const Visible* visible) {
  // Most questions compare a type with itself: no walk for them.
  if (a == b || a == nullptr || b == nullptr) return true;
  return Identity(s, visible).Same(a, b);
}

// The order of the tests matters. Identity is settled first, so the branches below only deal with
// types that differ, and the climb through supertypes at the end is reached by references alone.
bool Subtype(Check::State& s, TypeNode* a, TypeNode* b, const Visible* visible) {
  a = Canonical(a, visible);
  b = Canonical(b, visible);
  if (a == nullptr || b == nullptr) return true;
  a = Check::Unpacked(a);
  b = Check::Unpacked(b);
  if (a == nullptr || b == nullptr || Identical(s, a, b, visible)) return true;
  if (IsPredef(a, Predef::Null)) return TakesNil(b);
  Check::Range x, y;
  if (Check::Ordinal(s, a, &x) && Check::Ordinal(s, b, &y)) {
    if (!Identical(s, x.base, y.base, visible)) return false;
    if (x.base == nullptr || y.base == nullptr || x.first > x.last || y.first > y.last)
      return true;  // bounds in error
    // [1 .. 5] lies within [0 .. 9] since 1 >= 0 and 5 <= 9; the other way round fails at 0 >= 1.
    return x.first >= y.first && x.last <= y.last;
  }
  if (auto* ab = dyn_cast<ArrayType>(b)) {
    auto* aa = dyn_cast<ArrayType>(a);
    // Only an open array has other array types below it. A fixed b fails here because an identical
    // a has already been accepted.
    if (aa == nullptr || ab->index != nullptr) return false;
    TypeNode* ea = Check::Resolved(aa->element);
    TypeNode* eb = Check::Resolved(ab->element);
    // Openness may go on in the elements: ARRAY [0 .. 3] OF ARRAY [0 .. 1] OF T is below ARRAY OF
    // ARRAY OF T. Elements that are not arrays must be identical.
    if (isa<ArrayType>(Check::Unpacked(eb))) return Subtype(s, ea, eb, visible);
    return Identical(s, ea, eb, visible);
  }
  if (auto* pa = dyn_cast<ProcedureType>(a)) {
    auto* pb = dyn_cast<ProcedureType>(b);
    return pb != nullptr && Covers(s, pa, pb, visible, 0).empty();
  }
  if (!Check::IsReference(a)) return false;
  // Climbs from a through its supertypes until one is identical to b; a chain that runs out or
  // exceeds kMaxChain gives false.
  for (int steps = 0; a != nullptr && steps < kMaxChain; ++steps) {
    if (Identical(s, a, b, visible)) return true;
    a = Check::Super(a, visible, steps);
  }
  return false;
}

// Judges by types alone. Narrowing and overlapping ranges are accepted although a particular value
// may still not fit the target.
bool Assignable(Check::State& s, TypeNode* from, TypeNode* to, const Visible* visible) {
  if (Subtype(s, from, to, visible)) return true;
  TypeNode* f = Check::Unpacked(Canonical(from, visible));
  TypeNode* t = Check::Unpacked(Canonical(to, visible));
  if (f == nullptr || t == nullptr) return true;
  // ADDRESS is left out, so it cannot be narrowed to a more specific reference type, while REFANY
  // to REF T passes through the reversed subtype test.
  bool narrows = (Check::IsReference(f) && !IsPredef(f, Predef::Address)) || isa<ArrayType>(f);
  if (narrows && Subtype(s, t, f, visible)) return true;
  // Arrays of one shape: fixed to fixed of the same element type and length.
  if (auto* fa = dyn_cast<ArrayType>(f); fa != nullptr && isa<ArrayType>(t)) {
    auto* ta = cast<ArrayType>(t);
    if (fa->index == nullptr || ta->index == nullptr) {
      return Assignable(s, Check::Resolved(fa->element), Check::Resolved(ta->element), visible) &&
             Identical(s, Check::Resolved(fa->element), Check::Resolved(ta->element), visible);
    }
    // Lengths are compared as last minus first, so index ranges [0 .. 3] and [1 .. 4] both give 3
    // and match. If either index has no range, both stay 0 and the element types decide.
    std::int64_t n = 0, m = 0;
    Check::Range x, y;
    if (Check::Ordinal(s, Check::Resolved(fa->index), &x) && Check::Ordinal(s, Check::Resolved(ta->index), &y)) {
      n = x.last - x.first;
      m = y.last - y.first;
    }
    return n == m && Identical(s, Check::Resolved(fa->element), Check::Resolved(ta->element), visible);
  }
  Check::Range x, y;
  if (Check::Ordinal(s, f, &x) && Check::Ordinal(s, t, &y)) {
    if (!Identical(s, x.base, y.base, visible)) return false;
    if (x.base == nullptr || y.base == nullptr || x.first > x.last || y.first > y.last) return true;
    // One common value is enough: [0 .. 5] to [3 .. 9] passes since 0 <= 9 and 3 <= 5, but [0 ..
    // 2] to [3 .. 9] fails at 3 <= 2.
    return x.first <= y.last && y.first <= x.last;
  }
  return false;
}

// Returns the first difference found, worded from the side of p. Names and defaults of formals
// take no part.
std::string Covers(Check::State& s, ProcedureType* p, ProcedureType* q, const Visible* visible,
                   std::size_t skip) {
  std::vector<Formal> a = Formals(p), b = Formals(q);
  // The full counts are compared, but the message leaves out the skipped formals: 3 against 2 with
  // skip 1 reads as 2 arguments, not 1. The min keeps the unsigned subtraction from wrapping when
  // a list is shorter than skip.
  if (a.size() != b.size())
    return "it takes " + std::to_string(a.size() - std::min(skip, a.size())) + " arguments, not " +
           std::to_string(b.size() - std::min(skip, b.size()));
  for (std::size_t i = skip; i < a.size(); ++i) {
    if (a[i].group->mode != b[i].group->mode)
      return "formal " + Check::Quoted(a[i].name->sym) + " is " + ModeName(a[i].group->mode) + ", not " +
             ModeName(b[i].group->mode);
    if (!Identical(s, GroupType(*a[i].group), GroupType(*b[i].group), visible))
      return "formal " + Check::Quoted(a[i].name->sym) + " has " +
             Check::Mismatch(GroupType(*a[i].group), GroupType(*b[i].group));
  }
  TypeNode* ra = Check::Resolved(p->result);
  TypeNode* rb = Check::Resolved(q->result);
  if ((p->result == nullptr) != (q->result == nullptr))
    return p->result == nullptr ? "it has no result" : "it has a result";
  if (p->result != nullptr && !Identical(s, ra, rb, visible))
    return "its result has " + Check::Mismatch(ra, rb);
  // RAISES ANY in q admits whatever p raises, so it must be tested before p's own ANY is refused.
  if (q->raisesKind == RaisesKind::Any) return "";
  if (p->raisesKind == RaisesKind::Any) return "it raises ANY";
  std::vector<const ExceptionDecl*> allowed;
  for (const RaisesItem& r : q->raises) allowed.push_back(r.decl);
  // An item without a declaration is passed over, so it causes no message here.
  for (const RaisesItem& r : p->raises)
    if (r.decl != nullptr && !IsSet(allowed, r.decl))
      return "it raises " + Check::Quoted(r.decl->name.sym);
  return "";
}

}  // namespace M3::TypeRelations
