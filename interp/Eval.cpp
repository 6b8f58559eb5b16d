// Statements and expressions over the checked tree. Designators evaluate
// to locations (Loc), everything else to values (Eval); arithmetic goes
// through ValueOps as constant folding does.
#include <cfloat>
#include <cmath>

#include "base/Internal.h"
#include "frontend/ConstEval.h"
#include "frontend/ModuleContext.h"
#include "frontend/TypeRelations.h"
#include "frontend/ValueOps.h"
#include "interp/Engine.h"

namespace M3::Interp {

using Scope::Builtin;

namespace {

// A missing symbol gives "?", so that a message can be put together for a declaration without a
// name.
std::string Name(const Symbol* s) { return s == nullptr ? std::string("?") : std::string(s->text); }

}  // namespace

// The fault has its budget flag clear, which tells an error of the running program from the two
// budget faults that Step throws. Broken expectations of the interpreter itself go to
// Internal::Fail instead.
void Engine::Fail(Pos pos, const std::string& message) { throw RuntimeFault{pos, message, false}; }

// Counts a statement, loop iteration or call against the step budget, and
// keeps the recursion of calls and statements within the stack budget.
void Engine::Step(Pos pos) {
  // The count goes up before the test: with a maxSteps of 1000 the thousandth step still passes
  // and the next one throws.
  if (++steps > options.maxSteps)
    throw RuntimeFault{pos, "the step budget of " + std::to_string(options.maxSteps) + " is exhausted", true};
  // The address of a local stands for the current stack position. On a stack that grows downwards,
  // its distance below stackBase is the number of bytes in use. While stackBase is NIL there is
  // nothing to measure from and the test is skipped.
  char here = 0;
  if (stackBase != nullptr && stackBase - &here > static_cast<std::ptrdiff_t>(options.maxStack))
    throw RuntimeFault{pos, "the program nests too deep for the interpreter's stack", true};
}

// Gives a value that has no place of its own an address, so that Loc can answer for any
// expression. The list belongs to the running frame and does not move its elements, so the pointer
// stays good while later temporaries are added in front. A frame must be running.
Value* Engine::Temp(Value v) {
  frame->temps.push_front(std::move(v));
  return &frame->temps.front();
}

// Names that the checked tree left without a declaration are looked up in this unit, that of the
// running frame's procedure.
Unit* Engine::CurrentUnit() const {
  if (frame == nullptr || frame->proc == nullptr) Internal::Fail("interpreter: no unit is running");
  return frame->proc->unit;
}

// ------------------------------------------------------------ constants

Value Engine::Constant(const ConstValue* v, TypeNode* type) {
  // Only arrays and records read type: they need it for their run-time type and to hand the right
  // type down to their nested constants. The other kinds may be given any type.
  switch (v->kind) {
    case ConstValue::Kind::Ordinal: return Value::Int(v->ord);
    case ConstValue::Kind::Real:
    case ConstValue::Kind::LongReal:
    case ConstValue::Kind::Extended: return Value::Real(v->real);
    case ConstValue::Kind::Null: return Value::Nil();
    case ConstValue::Kind::Text: {
      // The TEXT is kept under the constant's address, so evaluating one constant repeatedly
      // yields the same reference. SameValue compares texts by identity and would otherwise find a
      // constant unequal to itself.
      auto it = texts.find(v);
      if (it == texts.end()) it = texts.emplace(v, Value::Text(heap, ConstEval::Text(v))).first;
      return it->second;
    }
    case ConstValue::Kind::Procedure: {
      if (auto* p = dyn_cast<ProcDecl>(const_cast<Node*>(v->decl))) return Value::Proc(ProcValue(p));
      return Value::Nil();
    }
    case ConstValue::Kind::Set: {
      // Members are flags by position, counted from the first value of the element type, not the
      // element values themselves.
      Value s = Value::Set(heap.NewSet(v->members.size()));
      for (std::size_t i = 0; i < v->members.size(); ++i) s.AsSet()->members[i] = v->members[i];
      return s;
    }
    case ConstValue::Kind::Array: {
      const RType* t = TypeOf(type);
      // A fixed array takes its length from the type, since the constant may list fewer elements;
      // for other kinds the constant's own length is all there is.
      std::size_t n = t->kind == TypeKind::Array ? static_cast<std::size_t>(t->count) : v->elements.size();
      Value a = Value::Agg(heap.NewAggregate(t, n));
      auto* at = dyn_cast<ArrayType>(Check::Unpacked(Check::Resolved(type)));
      TypeNode* et = at != nullptr ? Check::Resolved(at->element) : nullptr;
      // A short list is filled up with its last element: a count of 5 and the elements 1, 2, 3
      // give 1, 2, 3, 3, 3. The test for an empty list keeps size() - 1 from wrapping round.
      for (std::size_t i = 0; i < n && !v->elements.empty(); ++i)
        a.AsAgg()->elements[i] = Constant(v->elements[std::min(i, v->elements.size() - 1)], et);
      return a;
    }
    case ConstValue::Kind::Record: {
      const RType* t = TypeOf(type);
      Value a = Value::Agg(heap.NewAggregate(t, v->elements.size()));
      auto* rt = dyn_cast<RecordType>(Check::Unpacked(Check::Resolved(type)));
      // This index runs on across the field groups: with x, y: INTEGER and z: REAL the first group
      // takes elements 0 and 1, the second takes 2. The constant must therefore list its elements
      // in declaration order.
      std::size_t i = 0;
      if (rt != nullptr)
        for (FieldGroup& g : rt->fields)
          for (std::size_t k = 0; k < g.names.size() && i < v->elements.size(); ++k, ++i)
            a.AsAgg()->elements[i] = Constant(v->elements[i], TypeRelations::GroupType(g));
      return a;
    }
  }
  return Value();
}

// The value of a constant expression written in unit (a default, a
// constant's value), folded by the front end if it has not been yet.
Value Engine::ConstOf(Expr* e, Unit* unit) {
  // The value noted on the expression is preferred; otherwise the front end folds it as seen from
  // unit. When that fails too, the expression is evaluated in the running frame.
  const ConstValue* v = e->value;
  if (v == nullptr) v = ConstEval::Value(*state, e, unit);
  if (v == nullptr) {
    // Not a constant after all (a default that calls): evaluate it here.
    return Eval(e);
  }
  return Constant(v, e->type);
}

// The value a variable of type t starts with: the type's default, with the
// defaults of record fields.
Value Engine::Initial(const RType* t, std::span<const std::int64_t> sizes) {
  switch (t->kind) {
    case TypeKind::Record: {
      Value v = Value::Agg(heap.NewAggregate(t, t->fields.size()));
      for (std::size_t i = 0; i < t->fields.size(); ++i) v.AsAgg()->elements[i] = FieldInitial(t->fields[i]);
      return v;
    }
    case TypeKind::Array:
    case TypeKind::OpenArray: {
      // The length of an open array is the first of sizes, or 0 when none is given; a fixed array
      // has its own count.
      std::size_t n = t->kind == TypeKind::Array ? static_cast<std::size_t>(t->count)
                      : sizes.empty()            ? 0
                                                 : static_cast<std::size_t>(sizes.front());
      // Each open dimension uses up one size and a fixed one passes them on unchanged. For ARRAY
      // OF ARRAY OF T with the sizes {2, 3}, the outer level makes 2 elements and hands {3} down,
      // so each inner array has 3.
      std::span<const std::int64_t> rest = t->kind == TypeKind::OpenArray && !sizes.empty() ? sizes.subspan(1) : sizes;
      Value v = Value::Agg(heap.NewAggregate(t, n));
      // The element's initial value is worked out once and assigned to every place. An empty array
      // skips this, so the defaults inside its element type are not evaluated.
      if (n > 0) {
        Value first = Initial(t->element, rest);
        for (std::size_t i = 0; i < n; ++i) v.AsAgg()->elements[i] = first;
      }
      return v;
    }
    default: return DefaultValue(heap, t, sizes);
  }
}

// A field's default, or its type's initial value.
Value Engine::FieldInitial(const RField& f) {
  // The default is folded in the unit noted on the field, not in the running one, because its
  // names are to be resolved there.
  return f.dflt != nullptr ? ConstOf(const_cast<Expr*>(f.dflt), f.unit) : Initial(f.type);
}

// ------------------------------------------------------------ names

Value* Engine::SlotOf(const Decl* d) {
  // NIL means that the declaration has no slot, which is no error here; a slot whose frame cannot
  // be reached is one.
  auto it = slots.find(d);
  if (it == slots.end()) return nullptr;
  // The walk follows static links, not the chain of callers. In a recursion it thus reaches the
  // activation that the running procedure is nested in, not merely the latest one of the owner.
  Frame* f = frame;
  while (f != nullptr && f->proc != it->second.owner) f = f->up;
  if (f == nullptr) Internal::Fail("interpreter: the frame of a local is not active");
  return f->locs[static_cast<std::size_t>(it->second.index)];
}

// A global comes into being at its first use, with its type's initial value. It sits in a cell of
// its own, so its address survives growth of the table; Loc relies on that when it remembers the
// pointer in places.
Value* Engine::Global(const VarDecl* v) {
  auto it = globals.find(v);
  if (it != globals.end()) return it->second.get();
  auto cell = std::make_unique<Value>(Initial(TypeOf(CheckModule::VariableType(v))));
  Value* p = cell.get();
  globals.emplace(v, std::move(cell));
  return p;
}

// Yields a Callable at a stable address for each of three cases: a native, a top-level procedure,
// or a nested one bound to the frame it sees. Only the nested case depends on the running frame.
const Callable* Engine::ProcValue(ProcDecl* p) {
  ProcDecl* impl = Implementation(p);
  if (impl == nullptr) {
    // An interface's procedure without a module: a native, or nothing.
    auto it = nativeProcs.find(p);
    // An unsuccessful search for a native is remembered as well, as a Callable whose info and
    // native are both NIL and which carries just the name. So the registry is asked once per
    // procedure.
    if (it != nativeProcs.end()) return it->second;
    const NativeProc* n = nullptr;
    if (options.natives != nullptr && p->unit != nullptr && p->unit->name.sym != nullptr)
      n = options.natives->FindProcedure(p->unit->name.sym->text, Name(p->name.sym));
    std::string name = (p->unit != nullptr ? Name(p->unit->name.sym) + "." : "") + Name(p->name.sym);
    // The deque keeps the addresses of its elements when it grows at the end, and nativeProcs
    // holds such addresses.
    natives.push_back(Callable{nullptr, nullptr, n, name});
    nativeProcs[p] = &natives.back();
    return &natives.back();
  }
  const ProcInfo* info = Info(impl);
  // A top-level procedure has one Callable for the whole run, so all its values point to the same
  // one.
  if (info->depth == 0) return &info->top;
  // A nested procedure sees the frame of its parent.
  Frame* f = frame;
  while (f != nullptr && f->proc != info->parent) f = f->up;
  if (f == nullptr) Internal::Fail("interpreter: a nested procedure's parent is not active");
  // The Callable records the parent's activation but is stored in the running frame, so it lasts
  // as long as that frame does. Each evaluation makes a new one.
  frame->closures.push_front(Callable{info, f, nullptr, Name(impl->name.sym)});
  return &frame->closures.front();
}

// A method's default or override: a procedure constant, or NIL.
const Callable* Engine::MethodProc(const Expr* ce, Unit* unit) {
  auto* e = const_cast<Expr*>(ce);
  if (e == nullptr) return nullptr;
  const Node* d = nullptr;
  if (auto* n = dyn_cast<NameExpr>(e)) {
    d = n->decl;
    // When the checker left no declaration on the name, it is sought in the scope of unit, the one
    // the default or override was written in. The qualified case below does the same through the
    // interface.
    if (d == nullptr) {
      Scope::Binding b = Scope::Find(unit, n->name.sym);
      d = b.decl;
    }
  } else if (auto* x = dyn_cast<DotExpr>(e)) {
    d = x->decl;
    if (d == nullptr) {
      if (auto* base = dyn_cast<NameExpr>(x->base)) {
        Scope::Binding b = Scope::Find(unit, base->name.sym);
        if (b.kind == Scope::Binding::Kind::Interface) d = b.intf->scope.Find(x->field.sym);
      }
    }
  }
  if (auto* p = dyn_cast<ProcDecl>(const_cast<Node*>(d))) {
    ProcDecl* impl = Implementation(p);
    // An implementation at top level gives its one Callable directly. Everything else goes through
    // ProcValue, which also finds natives for procedures without a module.
    if (impl != nullptr && Info(impl)->depth == 0) return &Info(impl)->top;
    return ProcValue(p);
  }
  return nullptr;
}

// The type a type expression (an actual of NEW, NARROW, ...) denotes.
TypeNode* Engine::DenotedType(Expr* e) {
  // A declaration already noted on the expression goes first, then the predeclared types, then the
  // scope of the running unit. NIL says that the expression denotes no type, which the caller has
  // to test.
  if (auto* t = dyn_cast<TypeExpr>(e)) return Check::Resolved(t->denoted);
  if (auto* n = dyn_cast<NameExpr>(e)) {
    if (auto* d = dyn_cast<TypeDecl>(const_cast<Node*>(n->decl))) return Check::Resolved(d->type);
    Scope::Binding b = Scope::Predeclared(n->name.sym);
    if (b.kind == Scope::Binding::Kind::Type) return b.type;
    Scope::Binding u = Scope::Find(CurrentUnit(), n->name.sym);
    if (auto* d = dyn_cast<TypeDecl>(u.decl)) return Check::Resolved(d->type);
    if (u.kind == Scope::Binding::Kind::Type) return u.type;
  }
  if (auto* x = dyn_cast<DotExpr>(e))
    if (auto* d = dyn_cast<TypeDecl>(const_cast<Node*>(x->decl))) return Check::Resolved(d->type);
  return nullptr;
}

const ExceptionDecl* Engine::ExceptionOf(const QualId& q, Unit* unit) {
  Decl* d = nullptr;
  // With an interface part, as in I.E, the name is looked up in that interface's scope; a bare E
  // is looked up in the unit's own.
  if (q.intf.sym != nullptr) {
    Scope::Binding i = Scope::Find(unit, q.intf.sym);
    if (i.kind == Scope::Binding::Kind::Interface) d = i.intf->scope.Find(q.item.sym);
  } else {
    d = Scope::Find(unit, q.item.sym).decl;
  }
  auto* e = dyn_cast<ExceptionDecl>(d);
  if (e == nullptr) Internal::Fail("interpreter: an exception of the checked tree is not found");
  return e;
}

// ------------------------------------------------------------ checks

const RType* Engine::DynamicType(const Value& v) {
  // Values that carry their type with them answer with it, and NIL answers with the type null. The
  // NIL pointer returned for the other tags means that the value alone does not tell its type.
  switch (v.tag()) {
    case Value::Tag::Text: return text;
    case Value::Tag::Ref: return v.AsRef()->type;
    case Value::Tag::Object: return v.AsObject()->type;
    case Value::Tag::Nil: return null;
    case Value::Tag::Undefined:
    case Value::Tag::Int:
    case Value::Tag::Real:
    case Value::Tag::Set:
    case Value::Tag::Agg:
    case Value::Tag::Proc: return nullptr;
  }
  return nullptr;
}

// A value about to be given to something of type target: ordinals within
// its range, references of a subtype (an implicit NARROW), open arrays of
// the right shape are the checked run-time errors.
void Engine::CheckValue(const Value& v, const RType* t, Pos pos) {
  // Without a target type there is nothing to check, and any value passes.
  if (t == nullptr) return;
  switch (v.tag()) {
    case Value::Tag::Int:
      // Both bounds belong to the range: for [0..10] the value 10 passes and 11 fails. A target
      // that is no ordinal type is not tested.
      if (t->IsOrdinal() && (v.AsInt() < t->first || v.AsInt() > t->last))
        Fail(pos, "value " + std::to_string(v.AsInt()) + " is out of the range " + std::to_string(t->first) + ".." +
                      std::to_string(t->last) + (t->name.empty() ? "" : " of " + t->name));
      return;
    case Value::Tag::Text:
    case Value::Tag::Ref:
    case Value::Tag::Object:
      // Only targets of a reference kind are compared, by the value's own type rather than the
      // expression's. NIL has a tag of its own and passes further down.
      if ((t->kind == TypeKind::Ref || t->kind == TypeKind::Object || t->kind == TypeKind::Text) &&
          !DynamicType(v)->IsSubtypeOf(t))
        Fail(pos, "a value of type " + (DynamicType(v)->name.empty() ? std::string("(anonymous)") : DynamicType(v)->name) +
                      " is not of type " + (t->name.empty() ? std::string("(anonymous)") : t->name));
      return;
    case Value::Tag::Agg:
      // An open array given to a fixed one: every level of fixed arrays must match.
      if (t->kind == TypeKind::Array) {
        // The lengths are compared level by level. For a target ARRAY [0..1] OF ARRAY [0..2] OF T
        // the outer value must have 2 elements and each of them 3; the descent ends at the first
        // element type that is no fixed array.
        const auto& e = v.AsAgg()->elements;
        if (static_cast<std::int64_t>(e.size()) != t->count)
          Fail(pos, "an array of " + std::to_string(e.size()) + " elements is assigned to one of " +
                        std::to_string(t->count));
        if (t->element != nullptr && t->element->kind == TypeKind::Array)
          for (const Value& x : e) CheckValue(x, t->element, pos);
      }
      return;
    case Value::Tag::Undefined:
    case Value::Tag::Real:
    case Value::Tag::Set:
    case Value::Tag::Proc:
    case Value::Tag::Nil: return;
  }
}

void Engine::Store(Value* loc, Value v, const RType* target, Pos pos) {
  // The checks come before the assignment, so a fault leaves the old value in place.
  CheckValue(v, target, pos);
  // An open array's type states no length, so CheckValue cannot compare it. The length comes from
  // the array now at the location: giving 3 elements to one of 4 is a fault.
  if (loc->tag() == Value::Tag::Agg && v.tag() == Value::Tag::Agg && loc->AsAgg()->type != nullptr &&
      loc->AsAgg()->type->kind == TypeKind::OpenArray &&
      loc->AsAgg()->elements.size() != v.AsAgg()->elements.size())
    Fail(pos, "an array of " + std::to_string(v.AsAgg()->elements.size()) + " elements is assigned to one of " +
                  std::to_string(loc->AsAgg()->elements.size()));
  *loc = std::move(v);
}

// ------------------------------------------------------------ expressions


Value* Engine::Loc(Expr* e) {
  // Variables, fields, elements and referents give their own address, so a write through it
  // changes the program's state. Everything else is evaluated into a temporary of the running
  // frame, and a write there reaches only the temporary.
  switch (e->kind) {
    case NodeKind::NameExpr: {
      // What is remembered per expression is the owner and the slot index, not the address,
      // because each activation has its own frame. For a global the address itself is kept, as it
      // does not change.
      const Place* p = places.Find(e);
      if (p == nullptr) {
        auto* n = cast<NameExpr>(e);
        const Node* d = n->decl;
        if (!isa<LocalDecl>(d) && !isa<VarDecl>(d)) return Temp(Eval(e));
        Place place;
        // The slots are tried first; a variable without one is taken to be a global.
        if (auto it = slots.find(cast<Decl>(d)); it != slots.end()) {
          place.owner = it->second.owner;
          place.index = it->second.index;
        } else {
          place.global = Global(cast<VarDecl>(d));
        }
        places.Enter(e, place);
        p = places.Find(e);
      }
      if (p->global != nullptr) return p->global;
      // This walk has no test for the end of the chain: it counts on the owner's frame being
      // reachable by static links whenever the expression runs.
      Frame* f = frame;
      while (f->proc != p->owner) f = f->up;
      return f->locs[static_cast<std::size_t>(p->index)];
    }
    case NodeKind::DotExpr: {
      auto* d = cast<DotExpr>(e);
      if (d->selection == Selects::Interface) {
        if (auto* v = dyn_cast<VarDecl>(const_cast<Node*>(d->decl))) return Global(v);
        return Temp(Eval(e));
      }
      // Enumeration elements and methods are values without a place of their own.
      if (d->selection != Selects::Field) return Temp(Eval(e));
      Value* base = Loc(d->base);
      auto it = members.find(d);
      int index = 0;
      // The NIL test has to come before the implicit dereference below, by which r.f works for a
      // reference to a record as r^.f does.
      if (base->tag() == Value::Tag::Nil) Fail(d->pos, "NIL dereference (field " + Name(d->field.sym) + ")");
      const RType* rt = nullptr;
      if (base->tag() == Value::Tag::Ref) {
        base = &base->AsRef()->referent;
      }
      // For an object the field is looked up in the static type of the base, not in the object's
      // own type, so a field of the same name added by a subtype is not picked. The position is
      // then used on the object itself, which needs subtypes to keep their supertype's positions.
      if (base->tag() == Value::Tag::Object) rt = TypeOf(d->base->type);
      else if (base->tag() == Value::Tag::Agg) rt = base->AsAgg()->type;
      else Internal::Fail("interpreter: a field of something that is no record or object");
      // The position is remembered per selection, which spares the look-up by name at each later
      // evaluation.
      if (it != members.end()) {
        index = it->second;
      } else {
        index = rt->FieldIndex(d->field.sym->text);
        if (index < 0) Internal::Fail("interpreter: field " + Name(d->field.sym) + " not found");
        members[d] = index;
      }
      if (base->tag() == Value::Tag::Object) return &base->AsObject()->fields[static_cast<std::size_t>(index)];
      return &base->AsAgg()->elements[static_cast<std::size_t>(index)];
    }
    case NodeKind::IndexExpr: {
      auto* x = cast<IndexExpr>(e);
      Value* base = Loc(x->base);
      if (base->tag() == Value::Tag::Nil) Fail(x->pos, "NIL dereference");
      if (base->tag() == Value::Tag::Ref) base = &base->AsRef()->referent;
      // Each index goes one level deeper, so a[i, j] is a[i][j]. The implicit dereference happens
      // before the first index only.
      for (Expr* i : x->indexes) {
        Value iv = Eval(i);
        if (base->tag() != Value::Tag::Agg) Internal::Fail("interpreter: indexing something that is no array");
        Aggregate* a = base->AsAgg();
        std::int64_t k = iv.AsInt();
        // Fixed arrays count from the first value of their index type, open ones from 0. For ARRAY
        // [5..9] the subscript 7 becomes 2, while 10 becomes 5 and fails against the 5 elements.
        // The message shows the subscript as the program gave it.
        if (a->type->kind == TypeKind::Array) k -= a->type->index->first;
        if (k < 0 || k >= static_cast<std::int64_t>(a->elements.size()))
          Fail(i->pos, "subscript " + std::to_string(iv.AsInt()) + " is out of the array's range" +
                           (a->type->kind == TypeKind::Array
                                ? " " + std::to_string(a->type->index->first) + ".." + std::to_string(a->type->index->last)
                                : " 0.." + std::to_string(static_cast<std::int64_t>(a->elements.size()) - 1)));
        base = &a->elements[static_cast<std::size_t>(k)];
      }
      return base;
    }
    case NodeKind::DerefExpr: {
      auto* d = cast<DerefExpr>(e);
      // The result is the referent itself, not a copy, so an assignment to r^ is seen through
      // every reference to it.
      Value* base = Loc(d->base);
      if (base->tag() == Value::Tag::Nil) Fail(d->pos, "NIL dereference");
      if (base->tag() != Value::Tag::Ref) Internal::Fail("interpreter: dereferencing something that is no REF");
      return &base->AsRef()->referent;
    }
    default: return Temp(Eval(e));
  }
}

Value Engine::Eval(Expr* e) {
  // An expression already folded and fully checked needs no evaluation. Text literals are left
  // out, so that they go through the literals table and keep one reference each.
  if (e->value != nullptr && e->mark == Check::kDone && !isa<TextLit>(e)) return Constant(e->value, e->type);
  switch (e->kind) {
    case NodeKind::IntLit: return Value::Int(cast<IntLit>(e)->val);
    case NodeKind::RealLit: {
      auto* r = cast<RealLit>(e);
      double x = r->val;
      // The flag says whether the literal is a REAL; Binary passes the same flag for its results,
      // so literals and computed values are rounded by one rule.
      ValueOps::Rounded(x, r->realKind == RealKind::Real, &x);
      return Value::Real(x);
    }
    case NodeKind::CharLit: return Value::Int(cast<CharLit>(e)->val);
    case NodeKind::TextLit: {
      // The key is the expression, not its spelling: a literal in a loop yields the same TEXT each
      // time round, while a second literal with equal characters has an entry of its own.
      auto it = literals.find(e);
      if (it == literals.end())
        it = literals.emplace(e, Value::Text(heap, cast<TextLit>(e)->val)).first;
      return it->second;
    }
    case NodeKind::NameExpr: {
      auto* n = cast<NameExpr>(e);
      const Node* d = n->decl;
      // A name without a declaration can only be a predeclared constant here: NIL, TRUE, or else
      // FALSE.
      if (d == nullptr) {
        Scope::Binding b = Scope::Predeclared(n->name.sym);
        if (b.kind == Scope::Binding::Kind::Constant) {
          if (b.constant == Scope::Constant::Nil) return Value::Nil();
          return Value::Bool(b.constant == Scope::Constant::True);
        }
        Internal::Fail("interpreter: the name " + Name(n->name.sym) + " has no value");
      }
      if (isa<LocalDecl>(d) || isa<VarDecl>(d)) return *Loc(e);
      if (auto* c = dyn_cast<ConstDecl>(d)) return ConstOf(c->value, c->unit);
      if (auto* p = dyn_cast<ProcDecl>(d)) return Value::Proc(ProcValue(const_cast<ProcDecl*>(p)));
      Internal::Fail("interpreter: the name " + Name(n->name.sym) + " has no value");
    }
    case NodeKind::DotExpr: {
      auto* d = cast<DotExpr>(e);
      switch (d->selection) {
        case Selects::Interface: {
          const Node* decl = d->decl;
          if (isa<VarDecl>(decl)) return *Loc(e);
          if (auto* c = dyn_cast<ConstDecl>(decl)) return ConstOf(c->value, c->unit);
          if (auto* p = dyn_cast<ProcDecl>(decl)) return Value::Proc(ProcValue(const_cast<ProcDecl*>(p)));
          Internal::Fail("interpreter: " + Name(d->field.sym) + " has no value");
        }
        case Selects::Element: {
          const RType* t = TypeOf(d->type);
          // An element's value is its position in the enumeration: for {Red, Green, Blue}, Blue
          // gives 2.
          for (std::size_t i = 0; i < t->elements.size(); ++i)
            if (t->elements[i] == d->field.sym->text) return Value::Int(static_cast<std::int64_t>(i));
          Internal::Fail("interpreter: no element " + Name(d->field.sym));
        }
        case Selects::Method: {
          // T.m as a value: the procedure T gives the method.
          TypeNode* tn = DenotedType(d->base);
          if (tn == nullptr) Internal::Fail("interpreter: a method taken from no type");
          const RType* t = TypeOf(tn);
          int i = t->MethodIndex(d->field.sym->text);
          if (i < 0) Internal::Fail("interpreter: no method " + Name(d->field.sym));
          return Value::Proc(t->methods[static_cast<std::size_t>(i)].impl);
        }
        case Selects::Field: return *Loc(e);
        case Selects::Unknown: break;
      }
      Internal::Fail("interpreter: a selection the checker did not resolve");
    }
    case NodeKind::IndexExpr:
    case NodeKind::DerefExpr: return *Loc(e);
    case NodeKind::UnaryExpr: {
      auto* u = cast<UnaryExpr>(e);
      Value v = Eval(u->operand);
      if (u->op == Op::Not) return Value::Bool(!v.AsBool());
      if (u->op == Op::Plus) return v;
      if (v.tag() == Value::Tag::Real) return Value::Real(-v.AsReal());
      // The width comes from the type of the whole expression, so INTEGER and LONGINT each wrap at
      // their own.
      return Value::Int(ValueOps::WrappingNegate(v.AsInt(), IntBits(TypeOf(e->type))));
    }
    case NodeKind::BinaryExpr: return Binary(cast<BinaryExpr>(e));
    case NodeKind::CallExpr: return Call(cast<CallExpr>(e));
    case NodeKind::ConstructorExpr: return Constructor(cast<ConstructorExpr>(e));
    default: break;
  }
  Internal::Fail("interpreter: an expression of no value");
}

namespace {

// Arrays and records are compared element by element, and different lengths make them unequal
// without a fault. Reals follow the C++ ==, by which a NaN differs even from itself.
bool SameValue(const Value& a, const Value& b) {
  if (a.tag() == Value::Tag::Agg && b.tag() == Value::Tag::Agg) {
    const auto& x = a.AsAgg()->elements;
    const auto& y = b.AsAgg()->elements;
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!SameValue(x[i], y[i])) return false;
    return true;
  }
  if (a.tag() == Value::Tag::Set && b.tag() == Value::Tag::Set) return a.AsSet()->members == b.AsSet()->members;
  if (a.tag() == Value::Tag::Int && b.tag() == Value::Tag::Int) return a.AsInt() == b.AsInt();
  if (a.tag() == Value::Tag::Real && b.tag() == Value::Tag::Real) return a.AsReal() == b.AsReal();
  // References and procedures are equal when they are the same one, so two texts with equal
  // characters may differ. Two values without an identity are equal only if both are NIL.
  return a.Identity() == b.Identity() && (a.Identity() != nullptr || (a.IsNil() && b.IsNil()));
}

}  // namespace

Value Engine::Binary(BinaryExpr* b) {
  // AND and OR come before the common evaluation of both operands because the right one must not
  // run when the left one decides. A test such as p # NIL AND p.x = 1 depends on it.
  if (b->op == Op::And) {
    if (!Eval(b->lhs).AsBool()) return Value::Bool(false);
    return Value::Bool(Eval(b->rhs).AsBool());
  }
  if (b->op == Op::Or) {
    if (Eval(b->lhs).AsBool()) return Value::Bool(true);
    return Value::Bool(Eval(b->rhs).AsBool());
  }
  Value x = Eval(b->lhs);
  Value y = Eval(b->rhs);
  switch (b->op) {
    case Op::Eq: return Value::Bool(SameValue(x, y));
    case Op::Ne: return Value::Bool(!SameValue(x, y));
    case Op::In: {
      const RType* st = TypeOf(b->rhs->type);
      // A value outside the element type is simply no member, and no fault. For a set over
      // [10..19], 12 looks at flag 2, while 25 gives 15, past the 10 flags, and so FALSE.
      std::int64_t i = x.AsInt() - st->element->first;
      const auto& m = y.AsSet()->members;
      return Value::Bool(i >= 0 && i < static_cast<std::int64_t>(m.size()) && m[static_cast<std::size_t>(i)]);
    }
    case Op::Concat: {
      if (x.IsNil() || y.IsNil()) Fail(b->pos, "NIL TEXT operand of '&'");
      std::string s(x.AsText());
      s += y.AsText();
      return Value::Text(heap, s);
    }
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
      if (x.tag() == Value::Tag::Set) {
        const auto& p = x.AsSet()->members;
        const auto& q = y.AsSet()->members;
        // On sets these operators test inclusion. The two greater-than forms swap the operands, as
        // p >= q is q <= p, and the last argument asks for a proper subset.
        bool r = b->op == Op::Le || b->op == Op::Lt ? ValueOps::SetLess(p, q, b->op == Op::Lt)
                                                    : ValueOps::SetLess(q, p, b->op == Op::Gt);
        return Value::Bool(r);
      }
      int c = x.tag() == Value::Tag::Real ? ValueOps::Compare(x.AsReal(), y.AsReal()) : ValueOps::Compare(x.AsInt(), y.AsInt());
      switch (b->op) {
        case Op::Lt: return Value::Bool(c < 0);
        case Op::Le: return Value::Bool(c <= 0);
        case Op::Gt: return Value::Bool(c > 0);
        default: return Value::Bool(c >= 0);
      }
    }
    default: break;
  }
  if (x.tag() == Value::Tag::Set) {
    // The result gets a set of its own, so that the operands, which may be variables' values, stay
    // as they are.
    Value r = Value::Set(heap.NewSet(x.AsSet()->members.size()));
    ValueOps::SetArith(b->op, x.AsSet()->members, y.AsSet()->members, r.AsSet()->members);
    return r;
  }
  if (x.tag() == Value::Tag::Real) {
    double r = 0;
    if (ValueOps::RealArith(b->op, x.AsReal(), y.AsReal(), &r) != ValueOps::Fault::None) Fail(b->pos, "division by zero");
    // The result type, not the operands, decides whether the value is rounded as a REAL, and the
    // overflow test belongs to that step.
    if (ValueOps::Rounded(r, TypeOf(b->type)->kind == TypeKind::Real, &r) != ValueOps::Fault::None)
      Fail(b->pos, "floating-point overflow");
    return Value::Real(r);
  }
  std::int64_t r = 0;
  // Run-time integers wrap; only a zero divisor is an error.
  if (ValueOps::WrappingArith(b->op, x.AsInt(), y.AsInt(), IntBits(TypeOf(b->type)), &r) != ValueOps::Fault::None)
    Fail(b->pos, "division by zero");
  return Value::Int(r);
}

Value Engine::Constructor(ConstructorExpr* k) {
  const RType* t = TypeOf(Check::Resolved(k->consType));
  switch (t->kind) {
    case TypeKind::Set: {
      Value s = DefaultValue(heap, t);
      auto& m = s.AsSet()->members;
      for (ConsElt& elt : k->elts) {
        // A single element is treated as a range of one. Over [10..19], {12..14} sets the flags 2,
        // 3 and 4; a range with lo above hi adds nothing and is not tested against the bounds.
        std::int64_t lo = Eval(elt.value).AsInt();
        std::int64_t hi = elt.upper != nullptr ? Eval(elt.upper).AsInt() : lo;
        for (std::int64_t i = lo; i <= hi; ++i) {
          std::int64_t at = i - t->element->first;
          if (at < 0 || at >= static_cast<std::int64_t>(m.size())) Fail(elt.value->pos, "set element out of the set's range");
          m[static_cast<std::size_t>(at)] = true;
        }
      }
      return s;
    }
    case TypeKind::Record: {
      Value r = Value::Agg(heap.NewAggregate(t, t->fields.size()));
      std::vector<bool> given(t->fields.size());
      std::size_t next = 0;
      for (ConsElt& elt : k->elts) {
        // The position advances for named elements too; a name then overrides it.
        std::size_t i = next++;
        if (elt.name.sym != nullptr) i = static_cast<std::size_t>(t->FieldIndex(elt.name.sym->text));
        Value v = Eval(elt.value);
        CheckValue(v, t->fields[i].type, elt.value->pos);
        r.AsAgg()->elements[i] = std::move(v);
        given[i] = true;
      }
      // Defaults are evaluated only for fields that the constructor left out, after all the given
      // values.
      for (std::size_t i = 0; i < t->fields.size(); ++i)
        if (!given[i]) r.AsAgg()->elements[i] = FieldInitial(t->fields[i]);
      return r;
    }
    case TypeKind::Array:
    case TypeKind::OpenArray: {
      std::size_t n = t->kind == TypeKind::Array ? static_cast<std::size_t>(t->count) : k->elts.size();
      // Too many elements are a fault in any case, too few only without the closing dots. An open
      // array takes its length from the list, so it passes.
      if (k->elts.size() > n || (k->elts.size() < n && !k->dots))
        Fail(k->pos, "the array has " + std::to_string(n) + " elements, the constructor gives " +
                         std::to_string(k->elts.size()));
      Value a = Value::Agg(heap.NewAggregate(t, n));
      Value last;
      for (std::size_t i = 0; i < k->elts.size(); ++i) {
        Value v = Eval(k->elts[i].value);
        CheckValue(v, t->element, k->elts[i].value->pos);
        a.AsAgg()->elements[i] = v;
        last = std::move(v);
      }
      // The dots repeat the last value given: five places with {1, 2, ..} become 1, 2, 2, 2, 2.
      // The last expression is not evaluated again for this.
      for (std::size_t i = k->elts.size(); i < n; ++i) a.AsAgg()->elements[i] = last;
      return a;
    }
    default: break;
  }
  Internal::Fail("interpreter: a constructor of no array, record or set type");
}

}  // namespace M3::Interp
