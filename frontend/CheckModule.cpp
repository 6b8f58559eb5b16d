/*
 * Checks the modules of a program: their declarations, revelations, object types, procedure bodies
 * and statements. Modules hands the units that are not marked broken to Module, which fixes the
 * order of passes: name clashes, visible units, revelations, declarations, object types, then
 * bodies. A Ctx travels through the calls and holds the procedure being checked, the loop depth,
 * the visible units and the chain of local scopes; what a nested construct changes there, it
 * restores on leaving. Statement dispatches on the kind of statement and recurses through Stmts
 * and BlockBody. Errors are reported and checking goes on, with a null type standing for one that
 * could not be determined, so that one mistake does not cause a string of others.
 */
#include "frontend/CheckModule.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <memory>
#include <vector>

#include "frontend/ConstEval.h"
#include "frontend/ModuleContext.h"
#include "frontend/TypeRelations.h"

namespace M3::CheckModule {
namespace {

using Check::Quoted;

TypeNode* Standard(Predef which) { return Scope::Standard(which); }

// Declared ahead because the two recurse into each other: a block holds statements, and a block is
// itself a statement.
void Stmts(Ctx& c, StmtList& list);
void BlockBody(Ctx& c, Block* b);

// A block's names (or a statement's): they hide the enclosing ones while
// the scope lives.
class Enter {
 public:
  // Pushes scope_ on the chain headed by c.s.locals. The chain keeps the address of scope_ and the
  // table pointer, so an Enter must stay where it was built and the table must outlive it.
  Enter(Ctx& c, const DeclTable* names) : c_(c), scope_{names, c.s.locals} { c.s.locals = &scope_; }
  // Puts back the scope that was current at construction, so Enters must end in the reverse order
  // of their creation.
  ~Enter() { c_.s.locals = scope_.up; }
  Enter(const Enter&) = delete;
  Enter& operator=(const Enter&) = delete;

 private:
  Ctx& c_;
  Check::LocalScope scope_;
};

// Enters d in the table, where the first declaration of a name wins: Insert hands back the earlier
// one on a clash, and both places are reported. A declaration without a symbol is skipped.
void Declare(Ctx& c, DeclTable& table, Decl* d) {
  if (d->name.sym == nullptr) return;
  if (Decl* first = table.Insert(d->name.sym, d)) {
    c.Error(d->name.pos, Quoted(d->name.sym) + " declared twice");
    c.s.diags.Note(first->name.pos, "first declared here");
  }
}

// ------------------------------------------------------------ declarations

void Declaration(Ctx& c, Decl* d) {
  // Variables take their own path because an initial value is an expression, which has to be
  // checked with Value in the context of this module.
  if (auto* v = dyn_cast<VarDecl>(d))
    Variable(c, v);
  else
    Check::Declaration(c.s, d, d->name.pos);
  Check::Drain(c.s);
}

// A procedure given to a method (as default or override) of object type
// `object`: a procedure constant or NIL whose first formal takes the
// object and whose other formals, result and exceptions cover the method's.
void Fits(Ctx& c, TypeNode* object, Method* m, Expr* value) {
  // Without a constant value there is nothing to compare, and NIL fits any method, so both end
  // here without a message.
  const ConstValue* v = value->value;
  if (v == nullptr || v->kind == ConstValue::Kind::Null) return;
  if (v->kind != ConstValue::Kind::Procedure) {
    c.Error(value->pos, "method " + Quoted(m->name.sym) + " needs a procedure, found " + Check::Describe(value->type));
    return;
  }
  auto* p = dyn_cast<ProcedureType>(Check::Resolved(value->type));
  if (p == nullptr) return;
  // The method's signature has to be checked before its formals are compared below.
  Check::Type(c.s, m->sig);
  Check::Drain(c.s);
  std::vector<TypeRelations::Formal> formals = TypeRelations::Formals(p);
  std::string why;
  // The tests run from the coarsest to the finest, and the first that fails gives the reason. The
  // emptiness test must stay first, since the next ones read formals[0]. An empty reason at the
  // end means that the procedure fits.
  if (formals.empty()) {
    why = "it has no formal for the object";
  } else if (formals[0].group->mode != Mode::Value) {
    why = "its first formal must be a value formal";
  } else if (!TypeRelations::Subtype(c.s, object, TypeRelations::GroupType(*formals[0].group), &c.visible)) {
    why = "its first formal has type " + Check::Describe(TypeRelations::GroupType(*formals[0].group)) +
          ", which the object type is not a subtype of";
  } else {
    // The object's formal is settled by the branches above, hence the 1 as last argument;
    // Exported, whose procedures have no such formal, passes 0.
    why = TypeRelations::Covers(c.s, p, MethodProcedure(c, object, m), &c.visible, 1);
  }
  if (!why.empty())
    c.Error(value->pos, "the procedure does not fit method " + Quoted(m->name.sym) + ": " + why);
}

// Checks the defaults of methods that o declares itself, then its overrides, which must name a
// method found from the supertype upwards.
void Overrides(Ctx& c, ObjectType* o) {
  TypeNode* super = o->super != nullptr ? Check::Resolved(o->super) : nullptr;
  for (Method& m : o->methods)
    if (m.dflt != nullptr) Fits(c, o, &m, m.dflt);
  for (Override& ov : o->overrides) {
    // The search starts at the supertype, not at o, so a method that o introduces itself does not
    // count as one it can override.
    Member found = FindMember(c, super, ov.name.sym);
    if (found.method != nullptr) {
      Fits(c, o, found.method, ov.value);
      continue;
    }
    // The nearest declaration of the name hides any method further up.
    if (found.field != nullptr) {
      c.Error(ov.name.pos, Quoted(ov.name.sym) + " is a field of the supertype, not a method: it cannot be overridden");
      continue;
    }
    // The interface checker could not see past an opaque supertype.
    Method* known = nullptr;
    // The error needs both a true result and a method still null. A false result leaves the
    // override unreported, as the question could not be settled.
    if (Check::HasMethod(c.s, o, ov.name.sym, &known) && known == nullptr)
      c.Error(ov.name.pos, Quoted(ov.name.sym) + " overrides no method of the object type");
  }
}

// The object types met since the last call: their supertypes, and in this
// module the procedures of their methods and overrides.
void FinishObjects(Ctx& c) {
  // The list is copied before Check::Objects runs, so the loop below does not depend on what that
  // call does to c.s.objects.
  std::vector<Check::MetObject> objects = c.s.objects;
  Check::Objects(c.s);
  // Object types of other units are passed over, since their overrides are not this module's to
  // check.
  for (const Check::MetObject& met : objects)
    if (met.type->unit == c.unit) Overrides(c, met.type);
}

// A full revelation in a module gives a subtype of the opaque type's bound
// and of every partial revelation seen.
void RevealedFits(Ctx& c, Revelation* r) {
  // Needs c.visible filled by SeeRevelations, and runs after the declarations so that the types
  // can be compared. A partial revelation, or one whose target or type is unknown, is left alone.
  OpaqueType* o = r->target;
  TypeNode* type = Check::Resolved(r->type);
  if (o == nullptr || type == nullptr || !r->full) return;
  // The declared bound goes first, then the partial revelations from visible units. The first
  // bound that fails ends the check, so a revelation gets at most one of these errors.
  std::vector<TypeNode*> bounds{Check::Resolved(o->bound)};
  for (Revelation* p : o->revelations)
    if (!p->full && (c.visible.count(p->unit) != 0)) bounds.push_back(Check::Resolved(p->type));
  for (TypeNode* b : bounds) {
    if (b != nullptr && !TypeRelations::Subtype(c.s, type, b, &c.visible)) {
      c.Error(r->type->pos, "the revealed type must be a subtype of " + Check::Describe(b));
      return;
    }
  }
}

// A procedure of an exported interface keeps its signature in the module:
// the same modes and types of formals, result, and at most its exceptions.
// Formal names and defaults may differ: calls in the module bind by the
// module's signature, calls through the interface by the interface's.
void Exported(Ctx& c, ProcDecl* p) {
  // The search does not stop at the first match: a procedure may implement a declaration in
  // several exported interfaces, and it must cover each of them.
  for (Unit* e : c.unit->exportedUnits) {
    if (e->mark == Check::kBroken) continue;
    auto* d = dyn_cast<ProcDecl>(e->scope.Find(p->name.sym));
    if (d == nullptr) continue;
    std::string why = TypeRelations::Covers(c.s, p->sig, d->sig, &c.visible, 0);
    if (why.empty()) continue;
    c.Error(p->name.pos, "procedure " + Quoted(p->name.sym) + " does not match its declaration in interface " +
                             Quoted(e->name.sym) + ": " + why);
    c.s.diags.Note(d->name.pos, "declared here");
  }
}

// --------------------------------------------------------------- procedures

void Procedure(Ctx& c, ProcDecl* p) {
  // A heading without a body has no statements or locals to check.
  if (p->body == nullptr) return;
  Check::Type(c.s, p->sig);
  Check::Drain(c.s);
  Block* b = p->body;
  for (const FormalGroup& g : p->sig->formals) {
    for (const Ident& id : g.names) {
      // Formals go into the table of the body's own block before BlockBody declares the locals
      // there. A local with the name of a formal is therefore reported as declared twice instead
      // of hiding it.
      auto* l = c.s.arena.New<LocalDecl>();
      l->name = id;
      l->pos = id.pos;
      l->unit = c.unit;
      l->origin = LocalDecl::Origin::Formal;
      l->mode = g.mode;
      l->type = TypeRelations::GroupType(g);
      // VALUE and VAR formals may be assigned to; READONLY ones may not.
      l->writable = g.mode != Mode::Readonly;
      // The type is filled in already, so the declaration is marked done and needs no later check.
      l->mark = Check::kDone;
      b->scope.Insert(id.sym, l);  // formals named twice were reported with the signature
    }
  }
  // Procedures nest, so the outer procedure and loop depth are saved. The depth restarts at 0
  // because a loop around a nested procedure is no target for its EXIT: for a procedure declared
  // in a block inside one LOOP, the count goes from 1 to 0 for the body, then back to 1.
  ProcDecl* outer = c.proc;
  int loops = c.loops;
  c.proc = p;
  c.loops = 0;
  BlockBody(c, b);
  c.proc = outer;
  c.loops = loops;
}

// Checks a block in the order its parts depend on each other: names, declarations, object types,
// nested procedures, statements. For a procedure's body, the formals are in b->scope already.
void BlockBody(Ctx& c, Block* b) {
  // The names are entered before any declaration is checked, so a declaration may refer to one
  // that stands further down in the block.
  for (Decl* d : b->decls) Declare(c, b->scope, d);
  Enter scope(c, &b->scope);
  for (Decl* d : b->decls) {
    // The exception is reported but still checked, so that uses of its name in the block do not
    // fail as well.
    if (isa<ExceptionDecl>(d))
      c.Error(d->name.pos, "an exception may be declared only in an interface or at the top of a module");
    Declaration(c, d);
  }
  // Local revelations are only reported, never applied.
  for (Revelation* r : b->revelations) {
    c.Error(r->pos, "a revelation may stand only in an interface or at the top of a module");
  }
  FinishObjects(c);
  // Nested bodies wait until the block's declarations and object types are finished, since they
  // may use any of them, and one another.
  for (Decl* d : b->decls)
    if (auto* p = dyn_cast<ProcDecl>(d)) Procedure(c, p);
  Stmts(c, b->body);
}

// --------------------------------------------------------------- statements

LocalDecl* Bind(LocalDecl* l, TypeNode* type, bool writable) {
  // Completes the declaration of a name that a statement introduces. A null type is allowed and
  // means unknown; the name is still bound, so its uses are not reported as undeclared.
  l->type = type;
  l->writable = writable;
  l->mark = Check::kDone;
  return l;
}

// A statement's own scope of one name.
struct OneName {
  DeclTable table;
  // A null declaration leaves the table empty, so callers can enter the scope whether or not the
  // statement binds a name.
  explicit OneName(LocalDecl* l) {
    if (l != nullptr && l->name.sym != nullptr) table.Insert(l->name.sym, l);
  }
};

// Compares the base of the ordinal type, not the type itself, so a subrange of BOOLEAN is accepted
// too. An expression of unknown type passes without a further message.
void Condition(Ctx& c, Expr* e, const char* what) {
  TypeNode* t = Value(c, e);
  Check::Range r;
  if (t != nullptr && !(Check::Ordinal(c.s, TypeRelations::Concrete(t, &c.visible), &r) &&
                        r.base == Standard(Predef::Boolean)))
    c.Error(e->pos, std::string("the condition of ") + what + " must be BOOLEAN, found " + Check::Describe(t));
}

void Assign(Ctx& c, AssignStmt* st) {
  // Both sides are checked before either result is looked at, so errors inside the right side show
  // up even when the left side is unusable.
  Meaning lhs = Denote(c, st->lhs);
  TypeNode* rhs = Value(c, st->rhs);
  if (lhs.kind == Meaning::Kind::None) return;
  // Three ways to fail: a type or other non-value, a value that is no designator, and a designator
  // that is read-only.
  if (lhs.kind != Meaning::Kind::Value || !lhs.designator || !lhs.writable) {
    c.Error(st->lhs->pos, "the left side of ':=' must be a writable designator");
    return;
  }
  ExpectAssignable(c, rhs, lhs.type, st->rhs);
}

void Return(Ctx& c, ReturnStmt* st) {
  if (c.proc == nullptr) {
    c.Error(st->pos, "RETURN only inside a procedure, not in a module's body");
    // The value is still checked for errors of its own, though there is no result type to compare
    // it with.
    if (st->value != nullptr) Value(c, st->value);
    return;
  }
  TypeNode* result = Check::Resolved(c.proc->sig->result);
  // Tests the result as written, not the resolved one: a result type that cannot be resolved must
  // not make a function look like a proper procedure.
  if (c.proc->sig->result == nullptr) {
    if (st->value != nullptr)
      c.Error(st->value->pos, Quoted(c.proc->name.sym) + " is a proper procedure; RETURN takes no value");
    return;
  }
  if (st->value == nullptr) {
    c.Error(st->pos, "RETURN in function " + Quoted(c.proc->name.sym) + " needs a value");
    return;
  }
  ExpectAssignable(c, Value(c, st->value), result, st->value);
}

// The bounds and the step are checked before the variable's scope is entered, so a name in them
// that equals the variable's means an outer one.
void For(Ctx& c, ForStmt* st) {
  TypeNode* from = Value(c, st->from);
  TypeNode* to = Value(c, st->to);
  Check::Range a, b;
  TypeNode* base = nullptr;
  bool ordinals = true;
  if (from != nullptr && to != nullptr) {
    // Bounds agree when their base types do. With bounds of types [0..9] and INTEGER the shared
    // base is INTEGER, and that becomes the variable's type. If a bound is unknown or the bases
    // differ, the variable's type stays null.
    ordinals = Check::Ordinal(c.s, TypeRelations::Concrete(from, &c.visible), &a) &&
               Check::Ordinal(c.s, TypeRelations::Concrete(to, &c.visible), &b) &&
               (a.base == b.base || SameBase(c, a.base, b.base));
    if (!ordinals)
      c.Error(st->to->pos, "the bounds of FOR must be ordinals of one type, found " + Check::Describe(from) + " and " +
                               Check::Describe(to));
    else
      base = a.base;
  }
  if (st->by != nullptr) {
    TypeNode* by = Value(c, st->by);
    Check::Range r;
    if (by != nullptr && !(Check::Ordinal(c.s, TypeRelations::Concrete(by, &c.visible), &r) &&
                           (r.base == Standard(Predef::Integer) || r.base == Standard(Predef::Longint))))
      c.Error(st->by->pos, "the step of FOR must be an integer, found " + Check::Describe(by));
  }
  // Bound as not writable: the loop alone changes the variable, and an assignment in the body is
  // an error.
  OneName name(Bind(st->var, base, false));
  Enter scope(c, &name.table);
  ++c.loops;
  Stmts(c, st->body);
  --c.loops;
}

// An ordinal value of base type `base` as a message shows it: an
// enumeration's element, a character, a BOOLEAN, a number.
std::string OrdinalText(TypeNode* base, std::int64_t v) {
  // An enumeration value outside its elements falls through and is shown as a number.
  if (auto* e = dyn_cast<EnumType>(base); e != nullptr && v >= 0 && static_cast<std::size_t>(v) < e->elements.size())
    return std::string(e->elements[static_cast<std::size_t>(v)].sym->text);
  if (Check::IsPredef(base, Predef::Boolean)) return v == 0 ? "FALSE" : "TRUE";
  // Printable ASCII is quoted, so 65 gives 'A'. Codes below 32 or above 126, the quote and the
  // backslash take the VAL form below, as 10 does, so that a message holds no raw control
  // character.
  if (Check::IsPredef(base, Predef::Char) && v >= 32 && v < 127 && v != '\'' && v != '\\')
    return "'" + std::string(1, static_cast<char>(v)) + "'";
  if (Check::IsPredef(base, Predef::Char) || Check::IsPredef(base, Predef::Widechar))
    return "VAL(" + std::to_string(v) + ", " + Check::Describe(base) + ")";
  return std::to_string(v);
}

std::string RangeText(TypeNode* base, std::int64_t lo, std::int64_t hi) {
  return lo == hi ? OrdinalText(base, lo) : OrdinalText(base, lo) + ".." + OrdinalText(base, hi);
}

// The values of the CASE labels met so far, as disjoint ranges first ->
// last. A label that shares values with earlier ones is reported with
// those values.
class CaseValues {
 public:
  // Needs lo <= hi. With 1..3 and 7..9 stored, adding 2..8 finds 7..9 by upper_bound, steps back
  // to 1..3 because 3 >= 2, and collects the overlaps 2..3 and 7..8. Both ranges are replaced by
  // 1..9, and the error names the two overlaps.
  void Add(Ctx& c, std::int64_t lo, std::int64_t hi, Pos pos, TypeNode* base) {
    auto it = ranges_.upper_bound(lo);
    if (it != ranges_.begin() && std::prev(it)->second >= lo) --it;
    std::string common;
    int shown = 0, count = 0;
    // Grow to cover the new label and the ranges it absorbs.
    std::int64_t first = lo, last = hi;
    while (it != ranges_.end() && it->first <= hi) {
      std::int64_t a = std::max(lo, it->first), b = std::min(hi, it->second);
      // Serves only to choose between "is" and "are", so a range counts as 2 whatever its width.
      count += a == b ? 1 : 2;
      // shown counts overlaps past the limit as well, which is how the end of the function knows
      // to add the dots.
      if (shown++ < kShown) common += (common.empty() ? "" : ", ") + RangeText(base, a, b);
      first = std::min(first, it->first);
      last = std::max(last, it->second);
      it = ranges_.erase(it);
    }
    // Ranges that touch become one, so that the values shown stay few.
    if (it != ranges_.end() && last < std::numeric_limits<std::int64_t>::max() && it->first == last + 1) {
      last = it->second;
      it = ranges_.erase(it);
    }
    // The same for the left neighbour. The iterator stands just past the new range, so its
    // predecessor is the only candidate, and the smallest value is guarded against first - 1.
    if (it != ranges_.begin() && first > std::numeric_limits<std::int64_t>::min() &&
        std::prev(it)->second == first - 1) {
      first = std::prev(it)->first;
      ranges_.erase(std::prev(it));
    }
    // The union is stored even after an overlap, so later labels are compared with these values
    // too.
    ranges_.emplace(first, last);
    if (shown == 0) return;
    if (shown > kShown) common += ", ...";
    c.Error(pos, "CASE labels overlap: " + common + (count == 1 ? " is" : " are") + " in an earlier label");
  }

 private:
  static constexpr int kShown = 3;
  // Maps the first value of a range to its last. Ranges are disjoint and leave a gap between them;
  // the single step back in Add relies on that.
  std::map<std::int64_t, std::int64_t> ranges_;
};

// The labels are constants of the selector's type, each value in one label
// only (the later label is reported).
void Case(Ctx& c, CaseStmt* st) {
  TypeNode* t = Value(c, st->selector);
  Check::Range sel;
  // An unknown selector type counts as ordinal to avoid a second message. Labels are then not
  // compared with the selector, but still with one another.
  bool ordinal = t == nullptr || Check::Ordinal(c.s, TypeRelations::Concrete(t, &c.visible), &sel);
  if (!ordinal) c.Error(st->selector->pos, "the selector of CASE must be ordinal, found " + Check::Describe(t));
  // The selector's values, unless its bounds are in error.
  bool bounded = t != nullptr && ordinal && sel.base != nullptr && sel.first <= sel.last;
  CaseValues values;
  for (CaseArm& arm : st->arms) {
    for (CaseLabel& label : arm.labels) {
      std::int64_t bounds[2] = {0, 0};
      bool ok = true;
      // A single label is treated as a range with equal ends, so 5 becomes 5..5.
      Expr* ends[2] = {label.lo, label.hi != nullptr ? label.hi : label.lo};
      for (int k = 0; k < 2; ++k) {
        const ConstValue* v = ConstEval::Value(c.s, ends[k], c.unit);
        if (v == nullptr) {
          ok = false;
          continue;
        }
        Check::Range r;
        // The label must be an ordinal constant with the selector's base type. If the selector is
        // itself in error, there is no type to name, so the label is dropped without a message.
        if (v->kind != ConstValue::Kind::Ordinal ||
            !Check::Ordinal(c.s, TypeRelations::Concrete(ends[k]->type, &c.visible), &r) ||
            (t != nullptr && ordinal && r.base != sel.base && !SameBase(c, r.base, sel.base))) {
          if (t != nullptr && ordinal)
            c.Error(ends[k]->pos, "a CASE label must be a constant of the selector's type, " + Check::DescribeNamed(t) +
                                      ", found " + Check::DescribeNamed(ends[k]->type));
          ok = false;
          continue;
        }
        bounds[k] = v->ord;
      }
      // A range such as 5..3 holds no values, so it takes no part in the tests below.
      if (!ok || bounds[0] > bounds[1]) continue;
      if (bounded) {
        // The upper end is tested only if it was written, or a single label would be reported
        // twice. With a selector of [1..10], the label 8..12 passes at 8, fails at 12 and is not
        // added to the values.
        for (int k = 0; k < (label.hi != nullptr ? 2 : 1); ++k) {
          if (bounds[k] >= sel.first && bounds[k] <= sel.last) continue;
          c.Error(ends[k]->pos, "CASE label " + OrdinalText(sel.base, bounds[k]) +
                                    " is not a value of the selector's type, whose values are " +
                                    RangeText(sel.base, sel.first, sel.last));
          ok = false;
        }
      }
      if (ok) values.Add(c, bounds[0], bounds[1], label.lo->pos, t != nullptr && ordinal ? sel.base : nullptr);
    }
    Stmts(c, arm.body);
  }
  if (st->hasElse) Stmts(c, st->orElse);
}

// Checks that the arms narrow a reference type. A name bound by an arm gets the arm's type, so the
// body can use it as the narrower type.
void Typecase(Ctx& c, TypecaseStmt* st) {
  TypeNode* t = Value(c, st->selector);
  if (t != nullptr && !Check::IsReference(TypeRelations::Concrete(t, &c.visible)))
    c.Error(st->selector->pos, "the selector of TYPECASE must be a reference, found " + Check::Describe(t));
  for (TypecaseArm& arm : st->arms) {
    TypeNode* first = nullptr;
    for (std::size_t i = 0; i < arm.types.size(); ++i) {
      TypeNode* a = Check::Type(c.s, arm.types[i]);
      Check::Drain(c.s);
      // The binding takes the first type. An arm with several types and a name is an error, but
      // its body is still checked with that type.
      if (i == 0) first = a;
      if (a != nullptr && t != nullptr && !TypeRelations::Subtype(c.s, a, t, &c.visible))
        c.Error(arm.types[i]->pos, "a TYPECASE arm's type must be a subtype of the selector's type, " +
                                       Check::DescribeNamed(t) + ", found " + Check::DescribeNamed(a));
    }
    if (arm.var != nullptr && arm.types.size() > 1)
      c.Error(arm.var->pos, "an arm that binds a name must name one type");
    OneName name(arm.var != nullptr ? Bind(arm.var, first, true) : nullptr);
    Enter scope(c, &name.table);
    Stmts(c, arm.body);
  }
  if (st->hasElse) Stmts(c, st->orElse);
}

// Each handler names declared exceptions, none named twice in one TRY; a
// handler that binds a name names one exception, which takes an argument.
void TryExcept(Ctx& c, TryExceptStmt* st) {
  Stmts(c, st->body);
  // Keyed by the declaration, so one exception reached through two different names still counts as
  // handled twice. The map spans the handlers of this TRY only; a nested TRY has its own.
  std::unordered_map<const ExceptionDecl*, Pos> handled;
  for (Handler& h : st->handlers) {
    // These keep what the last resolved name gave, which is meaningful only when the handler has a
    // single name, the one case in which it may bind one.
    TypeNode* arg = nullptr;
    bool takes = true, known = true;
    for (const QualId& q : h.names) {
      ExceptionDecl* e = ExceptionNamed(c, q);
      if (e == nullptr) {
        known = false;
        continue;
      }
      // emplace leaves an existing entry as it is, so the note points to the first handler.
      if (auto [at, fresh] = handled.emplace(e, q.item.pos); !fresh) {
        c.Error(q.item.pos, "exception " + Quoted(e->name.sym) + " is handled twice in one TRY");
        c.s.diags.Note(at->second, "first handled here");
      }
      arg = Check::Resolved(e->arg);
      takes = e->arg != nullptr;
    }
    if (h.var != nullptr && h.names.size() > 1)
      c.Error(h.var->pos, "a handler that binds a name must name one exception");
    else if (h.var != nullptr && known && !takes)
      c.Error(h.var->pos, "a handler binds a name only for exceptions that take an argument");
    OneName name(h.var != nullptr ? Bind(h.var, arg, true) : nullptr);
    Enter scope(c, &name.table);
    Stmts(c, h.body);
  }
  if (st->hasElse) Stmts(c, st->orElse);
}

void Raise(Ctx& c, RaiseStmt* st) {
  ExceptionDecl* e = ExceptionNamed(c, st->name);
  // The argument is checked before the exception is tested for null, so its own errors appear even
  // if the exception is unknown.
  TypeNode* arg = st->arg != nullptr ? Value(c, st->arg) : nullptr;
  if (e == nullptr) return;
  if (e->arg == nullptr && st->arg != nullptr)
    c.Error(st->arg->pos, "exception " + Quoted(e->name.sym) + " takes no argument");
  else if (e->arg != nullptr && st->arg == nullptr)
    c.Error(st->pos, "exception " + Quoted(e->name.sym) + " takes an argument of " + Check::Describe(Check::Resolved(e->arg)));
  else if (st->arg != nullptr)
    ExpectAssignable(c, arg, Check::Resolved(e->arg), st->arg);
}

// Opens one scope per binding, each inside the one before.
void With(Ctx& c, WithStmt* st) {
  // Each binding is seen by the ones after it and by the body.
  // Tables do not move: their symbols name them.
  std::vector<std::unique_ptr<OneName>> names;
  names.reserve(st->bindings.size());
  // Declared after names, so the scopes end before the tables they point to. They are popped from
  // the back at the end: ended front first, the last Enter would set c.s.locals to a scope that is
  // already gone.
  std::vector<std::unique_ptr<Enter>> scopes;
  for (WithBinding& b : st->bindings) {
    // Evaluated before the new scope opens, so a binding does not see its own name: in WITH x = x
    // the right-hand x is the outer one.
    Meaning m = Denote(c, b.value);
    TypeNode* t = nullptr;
    bool writable = false;
    if (m.kind == Meaning::Kind::Value) {
      t = m.type;
      // A name for a writable designator stands for it and may be assigned to; a name for any
      // other value is read-only.
      writable = m.designator && m.writable;
    } else if (m.kind != Meaning::Kind::None) {
      c.Error(b.value->pos, "WITH binds a name to a value");
    }
    names.push_back(std::make_unique<OneName>(Bind(b.var, t, writable)));
    scopes.push_back(std::make_unique<Enter>(c, &names.back()->table));
  }
  Stmts(c, st->body);
  while (!scopes.empty()) scopes.pop_back();
}

void Lock(Ctx& c, LockStmt* st) {
  TypeNode* t = Value(c, st->mutex);
  if (t != nullptr && !TypeRelations::Subtype(c.s, t, Standard(Predef::Mutex), &c.visible))
    c.Error(st->mutex->pos, "LOCK needs a MUTEX, found " + Check::Describe(t));
  Stmts(c, st->body);
}

// Shared by WHILE, REPEAT and LOOP. The count matters only for whether it is zero, which is what
// EXIT tests.
void Loop(Ctx& c, StmtList& body) {
  ++c.loops;
  Stmts(c, body);
  --c.loops;
}

void Statement(Ctx& c, Stmt* st) {
  // Nested statements recurse through this function. When the guard is not ok, the statement is
  // dropped with whatever it contains.
  Check::Nest nest(c.s, st->pos);
  if (!nest.ok()) return;
  if (auto* b = dyn_cast<Block>(st)) {
    BlockBody(c, b);
  } else if (auto* a = dyn_cast<AssignStmt>(st)) {
    Assign(c, a);
  } else if (auto* call = dyn_cast<CallStmt>(st)) {
    CallStatement(c, call->call);
  } else if (auto* e = dyn_cast<EvalStmt>(st)) {
    Value(c, e->value);
  } else if (auto* i = dyn_cast<IfStmt>(st)) {
    for (IfArm& arm : i->arms) {
      Condition(c, arm.cond, "IF");
      Stmts(c, arm.body);
    }
    Stmts(c, i->orElse);
  } else if (auto* w = dyn_cast<WhileStmt>(st)) {
    Condition(c, w->cond, "WHILE");
    Loop(c, w->body);
  } else if (auto* r = dyn_cast<RepeatStmt>(st)) {
    // The body goes before the condition, as in the source, and the condition is outside the loop
    // count.
    Loop(c, r->body);
    Condition(c, r->cond, "REPEAT");
  } else if (auto* l = dyn_cast<LoopStmt>(st)) {
    Loop(c, l->body);
  } else if (isa<ExitStmt>(st)) {
    if (c.loops == 0) c.Error(st->pos, "EXIT outside a loop");
  } else if (auto* ret = dyn_cast<ReturnStmt>(st)) {
    Return(c, ret);
  } else if (auto* f = dyn_cast<ForStmt>(st)) {
    For(c, f);
  } else if (auto* cs = dyn_cast<CaseStmt>(st)) {
    Case(c, cs);
  } else if (auto* tc = dyn_cast<TypecaseStmt>(st)) {
    Typecase(c, tc);
  } else if (auto* te = dyn_cast<TryExceptStmt>(st)) {
    TryExcept(c, te);
  } else if (auto* tf = dyn_cast<TryFinallyStmt>(st)) {
    Stmts(c, tf->body);
    Stmts(c, tf->finally);
  } else if (auto* rs = dyn_cast<RaiseStmt>(st)) {
    Raise(c, rs);
  } else if (auto* ws = dyn_cast<WithStmt>(st)) {
    With(c, ws);
  } else if (auto* ls = dyn_cast<LockStmt>(st)) {
    Lock(c, ls);
  }
  Check::Drain(c.s);
}

void Stmts(Ctx& c, StmtList& list) {
  for (Stmt* st : list) Statement(c, st);
}

// ------------------------------------------------------------------ modules

// The module, the interfaces it imports and exports, and all they import.
void SeeRevelations(Ctx& c) {
  // Follows imports with a worklist. A unit is pushed only when its insertion into c.visible is
  // new, so units that import each other, or are reached by several paths, are handled once and
  // the walk ends.
  std::vector<const Unit*> work{c.unit};
  c.visible.insert(c.unit);
  while (!work.empty()) {
    const Unit* u = work.back();
    work.pop_back();
    for (const Unit* imported : u->importedUnits)
      if (c.visible.insert(imported).second) work.push_back(imported);
  }
}

// Only procedures of exported interfaces are declared again in the module
// (with their bodies); any other name there is already the module's.
void Redeclared(Ctx& c) {
  for (Decl* d : c.unit->decls) {
    // Procedures are left to Exported, which compares the signatures.
    if (isa<ProcDecl>(d) || d->name.sym == nullptr) continue;
    for (Unit* e : c.unit->exportedUnits) {
      Decl* first = e->mark == Check::kBroken ? nullptr : e->scope.Find(d->name.sym);
      if (first == nullptr) continue;
      c.Error(d->name.pos, Quoted(d->name.sym) + " is declared already in the exported interface " + Quoted(e->name.sym));
      c.s.diags.Note(first->name.pos, "declared here");
      // One error per name is enough, even if several exported interfaces declare it.
      break;
    }
  }
}

// The interfaces a module exports are one scope in it: a name declared in
// two of them is an error, but for a procedure that the module implements
// for both.
void ExportedTwice(Ctx& c) {
  // Pairs each exported unit with the place where the module names it. Exports without a symbol
  // have no unit, so next moves only on named ones; this relies on both lists having the same
  // order.
  std::vector<std::pair<Unit*, Pos>> exported;
  std::size_t next = 0;
  for (const Ident& e : c.unit->exports)
    if (e.sym != nullptr && next < c.unit->exportedUnits.size()) exported.emplace_back(c.unit->exportedUnits[next++], e.pos);
  // Each interface is compared with those before it, so a pair is looked at once and the error
  // stands at the later name in the export list.
  for (std::size_t j = 1; j < exported.size(); ++j) {
    Unit* later = exported[j].first;
    if (later->mark == Check::kBroken) continue;
    for (Decl* d : later->decls) {
      if (d->name.sym == nullptr) continue;
      for (std::size_t i = 0; i < j; ++i) {
        Unit* earlier = exported[i].first;
        // The same interface listed twice would clash with itself in every name, so it is skipped
        // here.
        Decl* first = earlier == later || earlier->mark == Check::kBroken ? nullptr : earlier->scope.Find(d->name.sym);
        if (first == nullptr) continue;
        // Allowed only if the module declares a procedure of that name too; Exported then checks
        // it against both interfaces.
        if (isa<ProcDecl>(d) && isa<ProcDecl>(first) && isa<ProcDecl>(c.unit->scope.Find(d->name.sym))) continue;
        c.Error(exported[j].second, Quoted(d->name.sym) + " is declared in both exported interfaces " +
                                        Quoted(earlier->name.sym) + " and " + Quoted(later->name.sym));
        c.s.diags.Note(d->name.pos, "declared here");
        break;
      }
    }
  }
}

void Module(Check::State& s, Unit* u) {
  Ctx c(s, u);
  // These two passes need only the names in the scopes, so they can run before any type is
  // checked. SeeRevelations must come before the passes below, whose subtype tests read c.visible.
  Redeclared(c);
  ExportedTwice(c);
  SeeRevelations(c);
  s.localsUnit = u;
  // Module level has no local scopes; the chain starts empty and grows as blocks and statements
  // are entered.
  s.locals = nullptr;
  // Revelations first: the initial values of variables may already need
  // the revealed fields.
  for (Revelation* r : u->revelations) {
    Check::Reveal(s, r);
    Check::Drain(s);
  }
  for (Decl* d : u->decls) Declaration(c, d);
  // Object types wait for the declarations, and the revealed types are tested against their bounds
  // only after that.
  FinishObjects(c);
  for (Revelation* r : u->revelations) RevealedFits(c, r);
  // Bodies come last, since they may use any variable, type or procedure of the module, whatever
  // the order of declaration.
  for (Decl* d : u->decls) {
    auto* p = dyn_cast<ProcDecl>(d);
    if (p == nullptr) continue;
    Exported(c, p);
    Procedure(c, p);
  }
  // The statements are checked directly and not through BlockBody, because the module's
  // declarations were handled above.
  if (u->body != nullptr) Stmts(c, u->body->body);
  s.localsUnit = nullptr;
}

}  // namespace

// The mark makes this safe to call again: a finished variable returns at once. One found busy is
// being reached from its own type or initial value, as in VAR x := x + 1, and is reported instead
// of recursing without end.
void Variable(Ctx& c, VarDecl* v) {
  if (v->mark == Check::kDone) return;
  if (v->mark == Check::kBusy) {
    c.Error(v->name.pos, "illegal recursive declaration of " + Quoted(v->name.sym));
    return;
  }
  v->mark = Check::kBusy;
  TypeNode* t = Check::Type(c.s, v->type);
  Check::Drain(c.s);
  if (v->init != nullptr) {
    TypeNode* init = Value(c, v->init);
    // Without a declared type, the variable takes its type from the initial value, so there is
    // nothing to compare.
    if (v->type != nullptr) ExpectAssignable(c, init, t, v->init);
  }
  // A variable has a size: an open array is a formal's or referent's type.
  if (TypeNode* type = VariableType(v); type != nullptr && Check::IsOpenArray(TypeRelations::Concrete(type, &c.visible)))
    c.Error(v->type != nullptr ? v->type->pos : v->init->pos, "a variable can't be an open array");
  // Set even after errors, so that later calls do not report them again.
  v->mark = Check::kDone;
}

void Modules(Check::State& s, const std::vector<Unit*>& modules) {
  // Broken units are skipped here, just as broken interfaces are skipped when exports are
  // compared.
  for (Unit* u : modules)
    if (u->mark != Check::kBroken) Module(s, u);
}

}  // namespace M3::CheckModule
