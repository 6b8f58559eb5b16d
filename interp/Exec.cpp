// Calls (binding actuals to formals, method dispatch, the built-ins) and
// statements.
#include <cfloat>
#include <cmath>

#include "base/Internal.h"
#include "frontend/ModuleContext.h"
#include "frontend/TypeRelations.h"
#include "frontend/ValueOps.h"
#include "interp/Engine.h"

namespace M3::Interp {

using Scope::Builtin;

namespace {

// A null symbol gives "?", so messages can be built for unnamed units or procedures without a test
// at each use.
std::string Name(const Symbol* s) { return s == nullptr ? std::string("?") : std::string(s->text); }

}  // namespace

// ------------------------------------------------------------ procedures

// The slots of a procedure's body: its formals, then every name its blocks
// and statements bind, outside nested procedures (which get their own).
void Engine::Prepare(ProcInfo* info, Block* b) {
  // Walks one body and hands out frame slots. `nested` counts the procedure declarations the walk
  // is currently inside: names are collected at 0 only, so a local of an inner procedure never
  // takes a slot in the outer frame.
  struct Collect : NodeVisitor {
    Engine& e;
    ProcInfo* info;
    int nested = 0;
    Collect(Engine& en, ProcInfo* i) : e(en), info(i) {}
    void Visit(Node* n, VisitMode mode) override {
      if (auto* p = dyn_cast<ProcDecl>(n)) {
        if (mode == VisitMode::Entry) {
          // Records the enclosing procedure for directly nested ones only. A procedure two levels
          // down is recorded when Info prepares the one around it, so an outer procedure has to be
          // prepared before an inner one can find its parent.
          if (nested == 0 && p->body != nullptr) e.nestedParents[p] = info;
          ++nested;
        } else {
          --nested;
        }
        return;
      }
      if (mode != VisitMode::Entry || nested > 0) return;
      // Slot numbers follow the order of the walk. The final value of info->slots is the frame
      // size that Invoke allocates, so no slot may be added while a frame of this procedure
      // exists.
      if (isa<LocalDecl>(n) || isa<VarDecl>(n)) e.slots[cast<Decl>(n)] = Slot{info, info->slots++};
    }
  } collect(*this, info);
  Walk(b, collect);
}

// A declaration with a body is its own implementation; one without, as in an interface, is looked
// up in `impls`. Null means that neither exists, and callers have to handle it.
ProcDecl* Engine::Implementation(ProcDecl* p) {
  if (p->body != nullptr) return p;
  auto it = impls.find(p);
  return it == impls.end() ? nullptr : it->second;
}

// Builds the ProcInfo on first use and returns the same one afterwards. p must have a body, since
// its scope is read for the formals; pass a bodiless declaration through Implementation first.
const ProcInfo* Engine::Info(ProcDecl* p) {
  auto it = procs.find(p);
  if (it != procs.end()) return it->second.get();
  auto info = std::make_unique<ProcInfo>();
  ProcInfo* i = info.get();
  // The map owns the info through a unique_ptr, so the raw pointer stays valid when the map grows.
  // Slots, nestedParents and Callables all keep such pointers.
  procs.emplace(p, std::move(info));
  i->decl = p;
  i->unit = p->unit;
  i->body = p->body;
  // An enclosing info without a declaration stands for code outside any procedure. A procedure
  // found there gets no parent and keeps the initial depth.
  if (auto pit = nestedParents.find(p); pit != nestedParents.end() && pit->second->decl != nullptr) {
    i->parent = pit->second;
    i->depth = pit->second->depth + 1;
  }
  // Formals take their slots before Prepare adds the locals, in signature order across the groups:
  // (a, b: INTEGER; c: CHAR) yields three consecutive slots. The entries of formals and
  // formalSlots at one index describe the same formal, which Invoke depends on when it stores the
  // actuals.
  for (const FormalGroup& g : p->sig->formals)
    for (const Ident& id : g.names) {
      auto* l = dyn_cast<LocalDecl>(p->body->scope.Find(id.sym));
      if (l == nullptr) Internal::Fail("interpreter: formal " + Name(id.sym) + " not found");
      i->formals.push_back(l);
      i->formalSlots.push_back(static_cast<std::size_t>(i->slots));
      slots[l] = Slot{i, i->slots++};
    }
  Prepare(i, p->body);
  // The callable for use without an environment. Its name carries the unit's name in front, as in
  // M.P, and turns up in the messages of Invoke.
  i->top = Callable{i, nullptr, nullptr, (p->unit != nullptr ? Name(p->unit->name.sym) + "." : "") + Name(p->name.sym)};
  return i;
}

// Goes through the declarations in order, so an initializer can read variables declared before it.
// Slots belong to the frame and not to the block, so a block inside a loop depends on this to
// reset its variables at each entry.
void Engine::InitBlock(Block* b) {
  for (Decl* d : b->decls) {
    auto* v = dyn_cast<VarDecl>(d);
    if (v == nullptr) continue;
    Value* loc = SlotOf(v);
    const RType* t = TypeOf(CheckModule::VariableType(v));
    if (v->init != nullptr) {
      Value x = Eval(v->init);
      // The check comes before the store, so a value outside the variable's type never reaches its
      // slot.
      CheckValue(x, t, v->init->pos);
      *loc = std::move(x);
    } else {
      *loc = Initial(t);
    }
  }
}

// Calls c with a location per formal.
Value Engine::Invoke(const Callable* c, std::span<Value* const> args, Pos pos) {
  if (c == nullptr) Fail(pos, "call of a NIL procedure");
  Step(pos);
  // A callable without info is native: it works on the argument locations directly and gets
  // neither a Frame nor a share of the call depth.
  if (c->info == nullptr) {
    if (c->native == nullptr) Fail(pos, "procedure " + c->name + " has no implementation");
    NativeCall call{*program, args, pos};
    return (*c->native)(call);
  }
  const ProcInfo* info = c->info;
  // Tested before the frame is built and depth is raised. With a limit of 3, a call made at depth
  // 2 runs and one made at depth 3 faults, which bounds the C++ recursion behind nested calls.
  if (depth >= options.maxCallDepth)
    throw RuntimeFault{pos, "calls nested deeper than " + std::to_string(options.maxCallDepth), true};
  Frame f{info, c->env, {}, {}, {}, {}, {}};
  f.values.resize(static_cast<std::size_t>(info->slots));
  f.locs.resize(f.values.size());
  // Each name is reached through locs, which at first points at the frame's own values. These are
  // addresses into f.values, so that vector must not be resized from here on.
  for (std::size_t i = 0; i < f.values.size(); ++i) f.locs[i] = &f.values[i];
  const RType* sig = TypeOf(info->decl->sig);
  for (std::size_t i = 0; i < info->formals.size() && i < args.size(); ++i) {
    std::size_t slot = info->formalSlots[i];
    // A value formal is checked and stored in the callee's own slot. For other modes the slot's
    // location is redirected to the caller's, so an assignment to a VAR formal is seen by the
    // caller at once.
    if (sig->formals[i].mode == Mode::Value) {
      CheckValue(*args[i], sig->formals[i].type, pos);
      f.values[slot] = *args[i];
    } else {
      f.locs[slot] = args[i];
    }
  }
  Frame* saved = frame;
  frame = &f;
  ++depth;
  // Restores the caller's frame and depth on return and on a C++ exception alike. It is declared
  // after f and so destroyed before it, which means `frame` never points at a destroyed Frame.
  struct Restore {
    Engine& e;
    Frame* saved;
    ~Restore() {
      e.frame = saved;
      --e.depth;
    }
  } restore{*this, saved};
  Flow flow = Flow::Normal;
  const ProcedureType* declared = info->decl->sig;
  // A procedure that may raise anything needs no filter, so its body runs without a try block.
  if (declared->raisesKind == RaisesKind::Any) {
    InitBlock(info->body);
    flow = ExecList(info->body->body);
  } else {
    try {
      InitBlock(info->body);
      flow = ExecList(info->body->body);
    } catch (M3Exception& x) {
      // An exception listed in RAISES travels on unchanged through the rethrow; an unlisted one
      // becomes a failure reported at this procedure's declaration. With an empty list every
      // M3Exception ends that way.
      bool named = false;
      for (const RaisesItem& r : declared->raises) named = named || r.decl == x.decl;
      if (!named)
        Fail(info->decl->pos, "exception " + ExceptionName(x.decl) + " raised at " + Where(x.pos) + " leaves " +
                                  c->name + ", whose RAISES set does not name it");
      throw;
    }
  }
  if (sig->result != nullptr) {
    // Flow::Return is the only proof that f.result was set. A function whose statements simply run
    // out fails here and does not hand back an empty value.
    if (flow != Flow::Return) Fail(info->decl->pos, "function " + c->name + " ended without RETURN");
    return std::move(f.result);
  }
  return Value();
}

// Binds the actuals of call to the formals of sig (after the first `skip`,
// self when not NIL) and calls c.
Value Engine::BindAndCall(const Callable* c, const RType* sig, CallExpr* call, std::size_t skip, Value* self,
                          bool hooked, const RType* hookType, std::string_view method) {
  std::size_t n = sig->formals.size();
  std::vector<Expr*> given(n, nullptr);
  // Positional actuals start at formal `skip`. With skip 1 the first one goes to formal 1, leaving
  // formal 0 for self. Named actuals find their formal by text and do not advance the position.
  std::size_t position = skip;
  for (const Actual& a : call->args) {
    std::size_t k = n;
    if (a.name.sym == nullptr) {
      k = position++;
    } else {
      for (std::size_t i = 0; i < n; ++i)
        if (sig->formals[i].name == a.name.sym->text) k = i;
    }
    // k is still n when no formal has the name, and can pass n with surplus positions; the test
    // keeps both from writing outside `given`.
    if (k < n) given[k] = a.value;
  }
  std::vector<Value*> args(n, nullptr);
  std::vector<Value> temps;  // at most one a formal: reserved, so that they stay in place
  temps.reserve(n);
  std::vector<std::pair<Slice, Value*>> slices;  // VAR slices, written back after the call
  if (self != nullptr && n > 0) args[0] = self;
  for (std::size_t i = self != nullptr ? 1 : 0; i < n; ++i) {
    const RFormal& f = sig->formals[i];
    Expr* e = given[i];
    if (e == nullptr) {
      if (f.dflt == nullptr) Internal::Fail("interpreter: a formal without actual or default");
      // A default is evaluated in the unit that declares the formal and not in the caller's,
      // because the names in it belong there.
      temps.push_back(ConstOf(const_cast<Expr*>(f.dflt), f.unit));
      args[i] = &temps.back();
      continue;
    }
    Slice slice;
    // The elements of a SUBARRAY have no single Value that a location could point at. The callee
    // therefore works on a copy, and the slice is remembered so that WriteSlice can put the copy
    // back after the call.
    if (f.mode == Mode::Var && SliceOf(e, &slice)) {
      temps.push_back(Eval(e));
      args[i] = &temps.back();
      slices.emplace_back(slice, args[i]);
    } else if (f.mode == Mode::Var) {
      args[i] = Loc(e);
    } else if (f.mode == Mode::Readonly) {
      args[i] = Loc(e);
    } else {
      temps.push_back(Eval(e));
      CheckValue(temps.back(), f.type, e->pos);
      args[i] = &temps.back();
    }
  }
  // The hook runs after the actuals are bound and before the test for NIL. It can thus inspect the
  // arguments, learn through `implemented` that there is no procedure, and skip the call; a
  // skipped function yields the default value of its result type.
  if (hooked) {
    bool implemented = c != nullptr;
    HookAction action = HookAction::Run;
    if (options.methodHook) action = options.methodHook(MethodCall{hookType, method, args, implemented, call->pos});
    if (action == HookAction::Skip) return sig->result != nullptr ? DefaultValue(heap, sig->result) : Value();
    if (c == nullptr) Fail(call->pos, "method " + std::string(method) + " of " + hookType->name + " is NIL");
  }
  if (slices.empty()) return Invoke(c, args, call->pos);
  Value result = Invoke(c, args, call->pos);
  for (const auto& [slice, value] : slices) WriteSlice(slice, *value, call->pos);
  return result;
}

// Tells whether e is a call of the predeclared SUBARRAY and, if so, fills *slice with the live
// array and the checked bounds. A name with a declaration is the program's own, even when spelled
// the same, and gives false with *slice untouched.
bool Engine::SliceOf(Expr* e, Slice* slice) {
  auto* call = dyn_cast<CallExpr>(e);
  auto* n = call != nullptr ? dyn_cast<NameExpr>(call->fn) : nullptr;
  if (n == nullptr || n->decl != nullptr) return false;
  Scope::Binding b = Scope::Predeclared(n->name.sym);
  if (b.kind != Scope::Binding::Kind::Function || b.function != Builtin::Subarray) return false;
  Value* a = Loc(call->args[0].value);
  if (a->tag() != Value::Tag::Agg) Internal::Fail("interpreter: SUBARRAY of something that is no array");
  std::int64_t from = Eval(call->args[1].value).AsInt();
  std::int64_t count = Eval(call->args[2].value).AsInt();
  std::int64_t size = static_cast<std::int64_t>(a->AsAgg()->elements.size());
  // Comparing with size - count avoids the sum from + count, which could overflow for huge
  // arguments. For 10 elements and count 4, from may be at most 6. An empty slice at from = size
  // passes.
  if (from < 0 || count < 0 || from > size - count)
    Fail(call->pos, "SUBARRAY(" + std::to_string(from) + ", " + std::to_string(count) + ") of an array of " +
                        std::to_string(size) + " elements");
  *slice = Slice{a->AsAgg(), static_cast<std::size_t>(from), static_cast<std::size_t>(count)};
  return true;
}

// Lengths are compared before the first element is written, so a mismatch leaves the target array
// unchanged.
void Engine::WriteSlice(const Slice& slice, const Value& v, Pos pos) {
  const auto& from = v.AsAgg()->elements;
  if (from.size() != slice.count)
    Fail(pos, "an array of " + std::to_string(from.size()) + " elements is assigned to a SUBARRAY of " +
                  std::to_string(slice.count));
  for (std::size_t i = 0; i < slice.count; ++i) slice.array->elements[slice.from + i] = from[i];
}

// Sorts calls into predeclared functions, methods, and procedures, in that order. A name without a
// declaration is the mark of a predeclared one, so this test has to come before those that read
// n->decl.
Value Engine::Call(CallExpr* call) {
  Expr* fn = call->fn;
  if (auto* n = dyn_cast<NameExpr>(fn); n != nullptr && n->decl == nullptr) {
    Scope::Binding b = Scope::Predeclared(n->name.sym);
    if (b.kind == Scope::Binding::Kind::Function) return Builtin(call, b.function);
  }
  if (auto* d = dyn_cast<DotExpr>(fn); d != nullptr && d->selection == Selects::Method) {
    if (TypeNode* tn = DenotedType(d->base)) {
      // T.m(self, ...): the procedure T gives the method, no dispatch.
      const RType* t = TypeOf(tn);
      int i = t->MethodIndex(d->field.sym->text);
      if (i < 0) Internal::Fail("interpreter: no method " + Name(d->field.sym));
      const RMethod& m = t->methods[static_cast<std::size_t>(i)];
      // This signature already has self as its first formal. The caller writes self as an ordinary
      // first actual, hence skip 0 and no separate self value.
      const RType* sig = TypeOf(d->type);  // with self first
      return BindAndCall(m.impl, sig, call, 0, nullptr, true, t, m.name);
    }
    return CallMethod(call, d);
  }
  const Callable* c = nullptr;
  // A procedure named directly or through an interface is resolved from its declaration. Anything
  // else is an expression holding a procedure value, which may be NIL and is tested before AsProc.
  if (auto* n = dyn_cast<NameExpr>(fn); n != nullptr && n->decl != nullptr && isa<ProcDecl>(n->decl))
    c = ProcValue(const_cast<ProcDecl*>(cast<ProcDecl>(n->decl)));
  else if (auto* d = dyn_cast<DotExpr>(fn); d != nullptr && d->selection == Selects::Interface && isa<ProcDecl>(d->decl))
    c = ProcValue(const_cast<ProcDecl*>(cast<ProcDecl>(d->decl)));
  else {
    Value p = Eval(fn);
    if (p.IsNil()) Fail(call->pos, "call of a NIL procedure");
    c = p.AsProc();
  }
  const RType* sig = TypeOf(fn->type);
  return BindAndCall(c, sig, call, 0, nullptr, false, nullptr, "");
}

// o.m(...): dispatch on the object. Apart from Call, whose stack frame every
// call of a recursion pays for, because of the signature made here.
Value Engine::CallMethod(CallExpr* call, DotExpr* d) {
  {
    // The object is evaluated before the actuals and kept in this local, because BindAndCall
    // passes its address as the location of the first argument.
    Value self = Eval(d->base);
    if (self.IsNil()) Fail(call->pos, "method " + Name(d->field.sym) + " called on NIL");
    ObjectRep* o = self.AsObject();
    const RType* st = TypeOf(d->base->type);
    // The index comes from the static type but is used on the object's own methods, so a subtype
    // has to keep inherited methods at the positions its supertype gives them.
    int i = st->MethodIndex(d->field.sym->text);
    if (i < 0) Internal::Fail("interpreter: no method " + Name(d->field.sym));
    const Callable* impl = o->Method(static_cast<std::size_t>(i));
    if (impl == nullptr) Fail(call->pos, "method " + Name(d->field.sym) + " of " + o->type->name + " is NIL");
    // The method's signature with self in front.
    const RType* msig = st->methods[static_cast<std::size_t>(i)].sig;
    // Lives on this stack frame and is lent to BindAndCall for the duration of the call, so
    // nothing may store a pointer to it.
    RType withSelf;
    withSelf.kind = TypeKind::Procedure;
    withSelf.formals.push_back({"self", Mode::Value, st, nullptr, nullptr});
    withSelf.formals.insert(withSelf.formals.end(), msig->formals.begin(), msig->formals.end());
    withSelf.result = msig->result;
    return BindAndCall(impl, &withSelf, call, 1, &self, false, nullptr, "");
  }
}

// ------------------------------------------------------------ built-ins

Value Engine::Builtin(CallExpr* call, Scope::Builtin fn) {
  // A call that the checker has already folded to a constant is answered from it, without
  // evaluating the arguments.
  if (call->value != nullptr && call->mark == Check::kDone) return Constant(call->value, call->type);
  auto arg = [&](std::size_t i) { return call->args[i].value; };
  // Gives null when the argument is an expression and not a type. The cases that accept both
  // forms, such as NUMBER and TYPECODE, branch on that.
  auto typeArg = [&](std::size_t i) -> const RType* {
    TypeNode* t = DenotedType(arg(i));
    return t != nullptr ? TypeOf(t) : nullptr;
  };
  switch (fn) {
    case Builtin::Inc:
    case Builtin::Dec: {
      Value* loc = Loc(arg(0));
      std::int64_t by = call->args.size() > 1 ? Eval(arg(1)).AsInt() : 1;
      const RType* t = TypeOf(arg(0)->type);
      std::int64_t r = 0;
      // Wraps like x := x + n; a subrange's or enumeration's bounds are still checked by Store.
      ValueOps::WrappingArith(fn == Builtin::Inc ? Op::Add : Op::Sub, loc->AsInt(), by, IntBits(t), &r);
      Store(loc, Value::Int(r), t, call->pos);
      return Value();
    }
    case Builtin::New: {
      const RType* t = typeArg(0);
      std::vector<std::int64_t> sizes;
      // The first extra argument decides how all are read: NEW(T, 3, 4) passes array sizes, while
      // NEW(T, f := x) binds fields or methods after the allocation.
      bool byName = call->args.size() > 1 && call->args[1].name.sym != nullptr;
      if (!byName)
        for (std::size_t i = 1; i < call->args.size(); ++i) {
          std::int64_t n = Eval(arg(i)).AsInt();
          if (n < 0) Fail(arg(i)->pos, "a negative array size " + std::to_string(n));
          sizes.push_back(n);
        }
      Value v = NewOf(t, sizes, call->pos);
      if (!byName) return v;
      for (std::size_t i = 1; i < call->args.size(); ++i) {
        const Actual& a = call->args[i];
        std::string_view name = a.name.sym->text;
        if (ObjectRep* o = v.AsObject()) {
          int f = o->type->FieldIndex(name);
          if (f >= 0) {
            Value x = Eval(a.value);
            CheckValue(x, o->type->fields[static_cast<std::size_t>(f)].type, a.value->pos);
            o->fields[static_cast<std::size_t>(f)] = std::move(x);
            continue;
          }
          int m = o->type->MethodIndex(name);
          if (m < 0) Internal::Fail("interpreter: NEW binds no field or method");
          // The first method binding gives the object its own table, filled from the type. Methods
          // not named keep their implementation, and other objects of the type are unaffected.
          if (o->ownMethods == nullptr) {
            o->ownMethods = std::make_unique<std::vector<const Callable*>>();
            for (const RMethod& rm : o->type->methods) o->ownMethods->push_back(rm.impl);
          }
          (*o->ownMethods)[static_cast<std::size_t>(m)] = Eval(a.value).AsProc();
        } else if (RefCell* r = v.AsRef()) {
          const RType* rt = r->referent.AsAgg()->type;
          int f = rt->FieldIndex(name);
          Value x = Eval(a.value);
          CheckValue(x, rt->fields[static_cast<std::size_t>(f)].type, a.value->pos);
          r->referent.AsAgg()->elements[static_cast<std::size_t>(f)] = std::move(x);
        }
      }
      return v;
    }
    case Builtin::Abs: {
      Value v = Eval(arg(0));
      if (v.tag() == Value::Tag::Real) return Value::Real(std::fabs(v.AsReal()));
      // Integers are handled at the width of the call's type. This matters for the most negative
      // value, whose magnitude does not fit that width.
      return Value::Int(ValueOps::WrappingAbs(v.AsInt(), IntBits(TypeOf(call->type))));
    }
    case Builtin::Min:
    case Builtin::Max: {
      Value x = Eval(arg(0));
      Value y = Eval(arg(1));
      int c = x.tag() == Value::Tag::Real ? ValueOps::Compare(x.AsReal(), y.AsReal()) : ValueOps::Compare(x.AsInt(), y.AsInt());
      // For 3 and 5, c is negative: MIN compares true with true and gives 3, MAX compares true
      // with false and gives 5. On a tie MIN returns the first operand and MAX the second.
      return (c <= 0) == (fn == Builtin::Min) ? x : y;
    }
    case Builtin::Ord: return Value::Int(Eval(arg(0)).AsInt());
    case Builtin::Val: {
      Value v = Eval(arg(0));
      // VAL changes no bits: the ordinal is kept as it is, once it is known to lie in the target
      // type.
      CheckValue(v, typeArg(1), arg(0)->pos);
      return v;
    }
    case Builtin::Number:
    case Builtin::First:
    case Builtin::Last: {
      const RType* t = typeArg(0);
      std::int64_t n = 0;
      // The argument is an expression here. Its run-time length is needed because an open array's
      // type does not hold one.
      if (t == nullptr) {
        Value* a = Loc(arg(0));
        t = TypeOf(arg(0)->type);
        if (a->tag() == Value::Tag::Agg) n = static_cast<std::int64_t>(a->AsAgg()->elements.size());
      }
      if (t->kind == TypeKind::OpenArray) {
        if (fn == Builtin::Number) return Value::Int(n);
        // Open arrays count from 0, so an empty one has FIRST 0 and LAST -1.
        return Value::Int(fn == Builtin::First ? 0 : n - 1);
      }
      // For a fixed array the question is about its index type, so the code below treats both
      // alike.
      if (t->kind == TypeKind::Array) t = t->index;
      if (t->IsReal()) {
        double max = t->kind == TypeKind::Real ? FLT_MAX : DBL_MAX;
        return Value::Real(fn == Builtin::First ? -max : max);
      }
      if (fn == Builtin::Number) return Value::Int(t->last >= t->first ? t->last - t->first + 1 : 0);
      return Value::Int(fn == Builtin::First ? t->first : t->last);
    }
    case Builtin::Float: {
      Value v = Eval(arg(0));
      double x = v.tag() == Value::Tag::Real ? v.AsReal() : static_cast<double>(v.AsInt());
      const RType* t = call->args.size() > 1 ? typeArg(1) : nullptr;
      // Without a second argument the target is REAL, and the result is rounded to that type's
      // precision although it is held in a double.
      ValueOps::Rounded(x, t == nullptr || t->kind == TypeKind::Real, &x);
      return Value::Real(x);
    }
    case Builtin::Floor:
    case Builtin::Ceiling:
    case Builtin::Round:
    case Builtin::Trunc: {
      std::int64_t r = 0;
      const RType* t = call->args.size() > 1 ? typeArg(1) : nullptr;
      // r is meaningful only if ToInteger reports no fault, so that test comes first. Unless the
      // target is LONGINT, r must also fit the configured word: with 32 bits, TRUNC of 3.0E9
      // fails, as 3000000000 exceeds 2147483647.
      if (ValueOps::ToInteger(fn, Eval(arg(0)).AsReal(), &r) != ValueOps::Fault::None ||
          ((t == nullptr || !t->longint) &&
           (r < ValueOps::MinInteger(options.wordSize) || r > ValueOps::MaxInteger(options.wordSize))))
        Fail(call->pos, "integer overflow");
      return Value::Int(r);
    }
    case Builtin::Istype:
    case Builtin::Narrow: {
      Value v = Eval(arg(0));
      const RType* t = typeArg(1);
      // NIL belongs to every reference type and is settled before DynamicType is asked. The
      // failure message below can therefore count on a value that is not NIL.
      bool is = v.IsNil() || DynamicType(v)->IsSubtypeOf(t);
      if (fn == Builtin::Istype) return Value::Bool(is);
      if (!is) Fail(call->pos, "NARROW failure: a value of type " + DynamicType(v)->name + " is not a " + t->name);
      return v;
    }
    case Builtin::Typecode: {
      const RType* t = typeArg(0);
      if (t == nullptr) {
        Value v = Eval(arg(0));
        // NIL has no dynamic type to take a code from, so it answers 0.
        if (v.IsNil()) return Value::Int(0);
        t = DynamicType(v);
      }
      return Value::Int(t->typecode);
    }
    case Builtin::Subarray: {
      Value* a = Loc(arg(0));
      std::int64_t from = Eval(arg(1)).AsInt();
      std::int64_t count = Eval(arg(2)).AsInt();
      const auto& el = a->AsAgg()->elements;
      if (from < 0 || count < 0 || from > static_cast<std::int64_t>(el.size()) - count)
        Fail(call->pos, "SUBARRAY(" + std::to_string(from) + ", " + std::to_string(count) + ") of an array of " +
                            std::to_string(el.size()) + " elements");
      // The elements go into a new aggregate. An assignment between overlapping slices of one
      // array therefore reads all its source elements before writing any.
      Value r = Value::Agg(heap.NewAggregate(TypeOf(call->type), static_cast<std::size_t>(count)));
      for (std::int64_t i = 0; i < count; ++i)
        r.AsAgg()->elements[static_cast<std::size_t>(i)] = el[static_cast<std::size_t>(from + i)];
      return r;
    }
    case Builtin::Bitsize:
    case Builtin::Bytesize:
    case Builtin::Adrsize: {
      TypeNode* t = DenotedType(arg(0));
      if (t == nullptr) t = arg(0)->type;
      std::int64_t bits = 32;
      Check::BitSize(*state, t, call->pos, &bits);
      // Sizes in bytes are rounded up: 12 bits give (12 + 7) / 8 = 2. ADRSIZE equals BYTESIZE, as
      // an address unit is one byte here.
      return Value::Int(fn == Builtin::Bitsize ? bits : (bits + 7) / 8);
    }
    case Builtin::Adr:
    case Builtin::Dispose:
    case Builtin::Loophole: Fail(call->pos, std::string(Scope::BuiltinName(fn)) + " is not supported by the interpreter");
  }
  return Value();
}

Value Engine::NewOf(const RType* t, std::span<const std::int64_t> sizes, Pos pos) {
  if (t->kind == TypeKind::Object) {
    ObjectRep* o = heap.NewObject(t);
    for (std::size_t i = 0; i < t->fields.size(); ++i) o->fields[i] = FieldInitial(t->fields[i]);
    // Searches from the type itself up through its supertypes and stops at the first that can make
    // native state, so the nearest one wins.
    for (const RType* n = t; n != nullptr; n = n->super)
      if (n->native != nullptr && n->native->state) {
        o->native = n->native->state();
        break;
      }
    return Value::Object(o);
  }
  if (t->kind == TypeKind::Ref) {
    RefCell* r = heap.NewRef(t);
    // The sizes from NEW are passed on to Initial, which needs them for the open dimensions of the
    // referent.
    r->referent = Initial(t->element, sizes);
    return Value::Ref(r);
  }
  Fail(pos, "NEW of a type that is no REF or object type");
}

// ------------------------------------------------------------ statements

// A loop: the body while `before` holds and until `after` does; EXIT ends
// it, RETURN leaves it.
template <class Before, class After>
Flow Engine::Repeat(Pos pos, const StmtList& body, Before before, After after) {
  // EXIT is consumed here and becomes Normal, so it ends the innermost loop only. Neither EXIT nor
  // RETURN evaluates `after`. The Step at the end is reached on every further turn, even when the
  // body is empty and runs no statement.
  while (before()) {
    Flow f = ExecList(body);
    if (f == Flow::Exit) break;
    if (f == Flow::Return) return f;
    if (after()) break;
    Step(pos);
  }
  return Flow::Normal;
}

// The first result other than Normal abandons the rest of the list and is passed outwards, to the
// loop or to the Invoke that handles it.
Flow Engine::ExecList(const StmtList& list) {
  for (Stmt* s : list) {
    Flow f = Exec(s);
    if (f != Flow::Normal) return f;
  }
  return Flow::Normal;
}

Flow Engine::Exec(Stmt* s) {
  Step(s->pos);
  // Clears the temporaries of the current frame only. A procedure called in the middle of an
  // expression runs its statements in a frame of its own, so the caller's temporaries survive the
  // call.
  frame->temps.clear();
  switch (s->kind) {
    case NodeKind::Block: {
      auto* b = cast<Block>(s);
      InitBlock(b);
      return ExecList(b->body);
    }
    case NodeKind::AssignStmt: {
      auto* a = cast<AssignStmt>(s);
      // The right side is evaluated before the target is located, so no pointer from Loc is held
      // while calls in that expression run.
      Value v = Eval(a->rhs);
      if (Slice slice; SliceOf(a->lhs, &slice)) {
        WriteSlice(slice, v, a->pos);
        return Flow::Normal;
      }
      Value* loc = Loc(a->lhs);
      Store(loc, std::move(v), TypeOf(a->lhs->type), a->rhs->pos);
      return Flow::Normal;
    }
    case NodeKind::CallStmt: {
      Call(cast<CallStmt>(s)->call);
      return Flow::Normal;
    }
    case NodeKind::EvalStmt: {
      Eval(cast<EvalStmt>(s)->value);
      return Flow::Normal;
    }
    case NodeKind::IfStmt: {
      auto* i = cast<IfStmt>(s);
      for (IfArm& arm : i->arms)
        if (Eval(arm.cond).AsBool()) return ExecList(arm.body);
      return ExecList(i->orElse);
    }
    case NodeKind::WhileStmt: {
      auto* w = cast<WhileStmt>(s);
      return Repeat(s->pos, w->body, [&] { return Eval(w->cond).AsBool(); }, [] { return false; });
    }
    case NodeKind::RepeatStmt: {
      auto* r = cast<RepeatStmt>(s);
      return Repeat(s->pos, r->body, [] { return true; }, [&] { return Eval(r->cond).AsBool(); });
    }
    case NodeKind::LoopStmt:
      return Repeat(
          s->pos, cast<LoopStmt>(s)->body, [] { return true; }, [] { return false; });
    case NodeKind::ExitStmt: return Flow::Exit;
    case NodeKind::ReturnStmt: {
      auto* r = cast<ReturnStmt>(s);
      if (r->value != nullptr) {
        Value v = Eval(r->value);
        // A frame without a procedure declaration has no result type to check against.
        if (frame->proc->decl != nullptr) CheckValue(v, TypeOf(frame->proc->decl->sig)->result, r->value->pos);
        // The result waits in the frame until Invoke collects it, so a RETURN in a FINALLY part
        // that runs later replaces it.
        frame->result = std::move(v);
      }
      return Flow::Return;
    }
    case NodeKind::ForStmt: {
      auto* f = cast<ForStmt>(s);
      // Limits and step are evaluated once, before the first turn.
      std::int64_t from = Eval(f->from).AsInt();
      std::int64_t to = Eval(f->to).AsInt();
      std::int64_t by = f->by != nullptr ? Eval(f->by).AsInt() : 1;
      if (by == 0) Fail(f->by->pos, "FOR with a step of 0");
      Value* var = SlotOf(f->var);
      // The counter i is separate from the program's variable, which is only written from it. The
      // sign of the step picks the comparison: from 10 to 1 by -4 runs with 10, 6 and 2, and stops
      // at -2.
      for (std::int64_t i = from; by > 0 ? i <= to : i >= to;) {
        *var = Value::Int(i);
        Flow fl = ExecList(f->body);
        if (fl == Flow::Exit) break;
        if (fl == Flow::Return) return fl;
        Step(s->pos);
        // Ends the loop when the next value would not fit 64 bits. A loop whose limit is the
        // largest integer would otherwise never see i exceed it.
        if (__builtin_add_overflow(i, by, &i)) break;
      }
      return Flow::Normal;
    }
    case NodeKind::CaseStmt: {
      auto* c = cast<CaseStmt>(s);
      std::int64_t v = Eval(c->selector).AsInt();
      for (CaseArm& arm : c->arms)
        for (CaseLabel& l : arm.labels) {
          std::int64_t lo = ConstOf(l.lo, CurrentUnit()).AsInt();
          // A single label is treated as the range lo..lo. Arms and labels are tried in source
          // order, and the first match runs.
          std::int64_t hi = l.hi != nullptr ? ConstOf(l.hi, CurrentUnit()).AsInt() : lo;
          if (v >= lo && v <= hi) return ExecList(arm.body);
        }
      if (!c->hasElse) Fail(c->pos, "CASE selector " + std::to_string(v) + " matches no label");
      return ExecList(c->orElse);
    }
    case NodeKind::TypecaseStmt: {
      auto* t = cast<TypecaseStmt>(s);
      Value v = Eval(t->selector);
      const RType* dyn = DynamicType(v);
      for (TypecaseArm& arm : t->arms)
        for (TypeNode* tn : arm.types) {
          const RType* at = TypeOf(Check::Resolved(tn));
          // The first arm whose type covers the dynamic type wins, so an arm for a subtype has an
          // effect only if it stands before one for its supertype.
          if (dyn != nullptr && dyn->IsSubtypeOf(at)) {
            if (arm.var != nullptr) *SlotOf(arm.var) = v;
            return ExecList(arm.body);
          }
        }
      if (!t->hasElse) Fail(t->pos, "TYPECASE of a value of type " + (dyn != nullptr ? dyn->name : "?") + " matches no arm");
      return ExecList(t->orElse);
    }
    case NodeKind::TryExceptStmt: {
      auto* t = cast<TryExceptStmt>(s);
      // Remembered so that the handlers run with the frame and depth of this statement, which
      // SlotOf and CurrentUnit need for finding the handler's names.
      Frame* here = frame;
      int here_depth = depth;
      try {
        return ExecList(t->body);
      } catch (M3Exception& x) {
        frame = here;
        depth = here_depth;
        for (Handler& h : t->handlers)
          for (const QualId& q : h.names)
            if (ExceptionOf(q, CurrentUnit()) == x.decl) {
              // The argument is moved out only once a handler has matched; until then the
              // exception must stay whole for the rethrow below. An exception raised in a
              // handler's body is not caught by this same statement.
              if (h.var != nullptr) *SlotOf(h.var) = std::move(x.arg);
              return ExecList(h.body);
            }
        if (t->hasElse) return ExecList(t->orElse);
        throw;
      }
    }
    case NodeKind::TryFinallyStmt: {
      auto* t = cast<TryFinallyStmt>(s);
      Frame* here = frame;
      int here_depth = depth;
      Flow f = Flow::Normal;
      try {
        f = ExecList(t->body);
      } catch (M3Exception&) {
        frame = here;
        depth = here_depth;
        Flow g = ExecList(t->finally);
        // When the FINALLY part itself ends in EXIT or RETURN, that outcome replaces the
        // exception, which is dropped. Otherwise the exception goes on.
        if (g != Flow::Normal) return g;
        throw;
      }
      Flow g = ExecList(t->finally);
      // The same rule without an exception: an EXIT or RETURN in the FINALLY part overrides the
      // one pending from the body, and otherwise the body's outcome stands.
      return g != Flow::Normal ? g : f;
    }
    case NodeKind::RaiseStmt: {
      auto* r = cast<RaiseStmt>(s);
      const ExceptionDecl* e = ExceptionOf(r->name, CurrentUnit());
      Value arg = r->arg != nullptr ? Eval(r->arg) : Value();
      throw M3Exception{e, std::move(arg), r->pos};
    }
    case NodeKind::WithStmt: {
      auto* w = cast<WithStmt>(s);
      // Bindings are made in order, so a later one can use an earlier name.
      for (WithBinding& b : w->bindings) {
        auto it = slots.find(b.var);
        std::size_t index = static_cast<std::size_t>(it->second.index);
        // A writable name becomes an alias: its location is that of the bound expression, and
        // assigning to it changes the original. Any other name holds the evaluated value in its
        // own slot.
        if (b.var->writable) {
          frame->locs[index] = Loc(b.value);
        } else {
          frame->values[index] = Eval(b.value);
          frame->locs[index] = &frame->values[index];
        }
      }
      return ExecList(w->body);
    }
    case NodeKind::LockStmt: {
      auto* l = cast<LockStmt>(s);
      Eval(l->mutex);
      return ExecList(l->body);
    }
    default: break;
  }
  // Reached through the default case alone, as each case above returns or throws.
  Internal::Fail("interpreter: a statement of no kind");
}

}  // namespace M3::Interp
