#include "analysis/AstToType.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "base/Internal.h"
#include "analysis/FRefRefTbl.h"
#include "frontend/ConstEval.h"
#include "frontend/FrontEnd.h"

namespace AstToType {
namespace {

// One conversion: the nodes converted so far with the types it made for
// them (the predefined ones, constants, stay out), the revelations it sees
// and the arena that owns what it makes.
struct Table : FRefRefTbl::Default {
  Table(Arena& a, Atom::Table& at, const M3::RevelationView& v, int w)
      : arena(a), atoms(at), view(v), wordSize(w) {}
  Atom::T A(std::string_view text) { return atoms.FromText(text); }
  // A symbol's atom is looked up in `atoms`, the table of the context whose
  // symbols the tree holds, once per conversion: the same few names recur
  // in every signature.
  Atom::T A(const M3::Symbol* sym) {
    if (const Atom::T* known = symbolAtoms.Find(sym)) return *known;
    return EnterAtom(sym);
  }
  // Out of line: the look-up above is inlined where names are converted.
  [[gnu::noinline]] Atom::T EnterAtom(const M3::Symbol* sym) {
    const Atom::T atom = atoms.FromText(sym->text);
    symbolAtoms.Enter(sym, atom);
    return atom;
  }
  template <class C, class... Args>
  C* New(Args&&... args) {
    return arena.New<C>(std::forward<Args>(args)...);
  }
  Arena& arena;
  Atom::Table& atoms;
  AddressMap<M3::Symbol, Atom::T> symbolAtoms;
  const M3::RevelationView& view;
  int wordSize;  // the bits of the target's INTEGER
};

const Type::T* ProcessTypeSpec(Table& tbl, M3::TypeNode* node);

Atom::T UnitAtom(Table& tbl, const M3::TypeNode* node) { return tbl.A(node->unit->name.sym); }

// The model's object for a standard type.
const Type::T* Predefined(M3::Predef which) {
  switch (which) {
    case M3::Predef::Integer: return Type::integer;
    case M3::Predef::Cardinal: return Type::cardinal;
    case M3::Predef::Boolean: return Type::boolean;
    case M3::Predef::Char: return Type::char_;
    case M3::Predef::Real: return Type::real;
    case M3::Predef::LongReal: return Type::longreal;
    case M3::Predef::Extended: return Type::extended;
    case M3::Predef::Refany: return Type::refany;
    case M3::Predef::Address: return Type::address;
    case M3::Predef::Root: return Type::root;
    case M3::Predef::UntracedRoot: return Type::untracedRoot;
    case M3::Predef::Null: return Type::null;
    case M3::Predef::Text: return Type::text;
    case M3::Predef::Mutex: return Type::mutex;
    case M3::Predef::Longint: return Type::longint;
    case M3::Predef::Widechar: return Type::widechar;
  }
  Internal::Fail("the conversion met a standard type of unknown kind");
}

// Enters t, which this conversion made (or NIL), as node's type; a type
// first met where a declaration names it takes the declaration's position
// and name. Returns t.
template <class C>
C* AddToTable(Table& tbl, M3::TypeNode* node, C* t) {
  tbl.Put(node, t);
  if (t == nullptr) return t;
  if (t->pos.at == 0) t->pos = node->pos;
  if (t->name != nullptr) return t;
  const M3::Symbol* sym = node->props.Find<M3::Symbol>();
  if (sym != nullptr) t->name = tbl.New<Type::Qid>(Type::Qid{UnitAtom(tbl, node), tbl.A(sym)});
  return t;
}

// The type this conversion made for node, which it has converted; NIL when
// that is a predefined type or none.
Type::T* Made(const Table& tbl, const M3::TypeNode* node) {
  Type::T* t = nullptr;
  tbl.Get(node, t);
  return t;
}

const Type::T* ProcessM3Type(Table& tbl, M3::TypeNode* expr) {
  if (expr == nullptr) return nullptr;
  return ProcessTypeSpec(tbl, M3::ResolveType(expr));
}

const M3::ConstValue* ConstantOf(const M3::Expr* e, M3::ConstValue::Kind kind, const char* what) {
  if (e == nullptr || e->value == nullptr || e->value->kind != kind)
    Internal::Fail(std::string("the ") + what + " has no constant value");
  return e->value;
}

std::int64_t ConstOrd(const M3::Expr* e, const char* what) {
  return ConstantOf(e, M3::ConstValue::Kind::Ordinal, what)->ord;
}

// NIL when the part has no model type (LONGINT and WIDECHAR have none as
// ordinals: their subranges, sets and arrays over them); any other
// non-ordinal is a broken tree.
const Type::Ordinal* OrdinalPart(const Type::T* t, const char* what) {
  if (t == nullptr || isa<Type::Wide>(t)) return nullptr;
  const auto* ord = dyn_cast<Type::Ordinal>(t);
  if (ord == nullptr)
    Internal::Fail(std::string("the ") + what + " is not an ordinal type");
  return ord;
}

const Type::Reference* ReferencePart(const Type::T* t, const char* what) {
  if (t == nullptr) return nullptr;
  const auto* ref = dyn_cast<Type::Reference>(t);
  if (ref == nullptr)
    Internal::Fail(std::string("the ") + what + " is not a reference type");
  return ref;
}

// ------------------------------------------------------------ constants

// The type of the i-th element of an array or record constant.
const Type::T* ElementType(const Type::T* type, std::size_t i) {
  if (const auto* a = dyn_cast<Type::Array>(type)) return a->element;
  const auto* r = dyn_cast<Type::Record>(type);
  return r != nullptr && i < r->fields.size() ? r->fields[i]->type : nullptr;
}

// The number of values of an array's index type, or -1 when not known.
long IndexCount(const Type::T* arrayType) {
  const auto* a = dyn_cast<Type::Array>(arrayType);
  if (a == nullptr || a->index == nullptr) return -1;
  if (const auto* s = dyn_cast<Type::Subrange>(a->index)) {
    long n = 0;
    if (__builtin_sub_overflow(s->max->ord, s->min->ord, &n) || n == std::numeric_limits<long>::max()) return -1;
    return n + 1;
  }
  if (const auto* u = dyn_cast<Type::UserDefined>(a->index))
    return static_cast<long>(u->elements.size());
  return 256;  // CHAR
}

Value::T* ProcessConst(Table& tbl, const M3::ConstValue* v, const Type::T* type);

// An array constructor ending in ".." repeats its last element up to the
// index count. NIL when an element has no value of the model.
template <class V>
Value::T* ProcessElements(Table& tbl, const M3::ConstValue* v, const Type::T* type) {
  auto* result = tbl.New<V>();
  for (std::size_t i = 0; i < v->elements.size(); ++i) {
    Value::T* e = ProcessConst(tbl, v->elements[i], ElementType(type, i));
    if (e == nullptr) return nullptr;
    result->elements.push_back(e);
  }
  if (v->repeatLast && !result->elements.empty()) {
    long count = IndexCount(type);
    while (static_cast<long>(result->elements.size()) < count)
      result->elements.push_back(result->elements.back());
  }
  return result;
}

Value::T* ProcessConst(Table& tbl, const M3::ConstValue* v, const Type::T* type) {
  if (v == nullptr) return nullptr;
  using K = M3::ConstValue::Kind;
  switch (v->kind) {
    case K::Ordinal: return tbl.New<Value::Ordinal>(static_cast<std::int32_t>(v->ord));
    case K::Text: return tbl.New<Value::Txt>(M3::ConstEval::Text(v));
    case K::Real: return tbl.New<Value::Float>(static_cast<float>(v->real));
    case K::LongReal: return tbl.New<Value::LongFloat>(v->real);
    case K::Extended: return tbl.New<Value::Extended>(v->real);
    case K::Null: return tbl.New<Value::Null>();
    case K::Set: {
      auto* s = tbl.New<Value::Set>();
      s->members.assign(v->members.begin(), v->members.end());
      return s;
    }
    case K::Array: return ProcessElements<Value::Array>(tbl, v, type);
    case K::Record: return ProcessElements<Value::Record>(tbl, v, type);
    case K::Procedure: return nullptr;
  }
  Internal::Fail("the conversion met a constant of unknown kind");
}

// A field default; `type` is the field's converted type.
Value::T* ProcessExp(Table& tbl, const M3::Expr* e, const Type::T* type) {
  return ProcessConst(tbl, e->value, type);
}

// ------------------------------------------------- members of types

// A group gives its type, or only a default whose type the front end derived.
const Type::T* GroupType(Table& tbl, const M3::FieldGroup& group) {
  if (group.type != nullptr) return ProcessM3Type(tbl, group.type);
  return ProcessTypeSpec(tbl, group.derived);
}

std::vector<Type::Field*> ProcessFields(Table& tbl, const M3::List<M3::FieldGroup>& groups) {
  std::size_t n = 0;
  for (const M3::FieldGroup& g : groups) n += g.names.size();
  std::vector<Type::Field*> fields;
  fields.reserve(n);
  for (const M3::FieldGroup& g : groups) {
    for (const M3::Ident& id : g.names) {
      auto* f = tbl.New<Type::Field>();
      f->name = tbl.A(id.sym);
      f->type = GroupType(tbl, g);
      if (g.dflt != nullptr) f->default_ = ProcessExp(tbl, g.dflt, f->type);
      fields.push_back(f);
    }
  }
  return fields;
}

Type::Mode ModeOf(M3::Mode mode) {
  switch (mode) {
    case M3::Mode::Value: return Type::Mode::Value;
    case M3::Mode::Var: return Type::Mode::Var;
    case M3::Mode::Readonly: return Type::Mode::Readonly;
  }
  return Type::Mode::Value;
}

Type::Exception* ProcessException(Table& tbl, const M3::RaisesItem& item) {
  if (item.decl == nullptr)
    Internal::Fail("the exception " + std::string(item.name.item.sym->text) +
                         " has no declaration");
  auto* e = tbl.New<Type::Exception>();
  e->qid = tbl.New<Type::Qid>(Type::Qid{tbl.A(item.decl->unit->name.sym), tbl.A(item.name.item.sym)});
  e->arg = ProcessM3Type(tbl, item.decl->arg);
  return e;
}

// Formal types first, then the result, then the exceptions' argument types.
void ProcessSignature(Table& tbl, M3::ProcedureType* node, Type::Signature& sig) {
  std::size_t n = 0;
  for (const M3::FormalGroup& g : node->formals) n += g.names.size();
  sig.formals.reserve(n);
  for (const M3::FormalGroup& g : node->formals) {
    for (const M3::Ident& id : g.names) {
      auto* f = tbl.New<Type::Formal>();
      f->name = tbl.A(id.sym);
      f->pos = id.pos;
      f->type = GroupType(tbl, g);
      f->mode = ModeOf(g.mode);
      sig.formals.push_back(f);
    }
  }
  sig.result = ProcessM3Type(tbl, node->result);
  sig.unrepresentable = (node->result != nullptr && sig.result == nullptr) ||
                        std::any_of(sig.formals.begin(), sig.formals.end(),
                                    [](const Type::Formal* f) { return f->type == nullptr; });
  switch (node->raisesKind) {
    case M3::RaisesKind::None: sig.raises.emplace(); break;
    case M3::RaisesKind::Any: sig.raises.reset(); break;
    case M3::RaisesKind::List:
      sig.raises.emplace();
      sig.raises->reserve(node->raises.size());
      for (const M3::RaisesItem& item : node->raises)
        sig.raises->push_back(ProcessException(tbl, item));
      break;
  }
}

// Entered before its parts like a reference: the front end accepts a
// procedure type that takes or returns itself (P = PROCEDURE (p: P): P),
// and such a cycle must close on the object under construction.
Type::Procedure* ProcessProcedure(Table& tbl, M3::ProcedureType* node) {
  auto* p = tbl.New<Type::Procedure>();
  AddToTable(tbl, node, p);
  ProcessSignature(tbl, node, p->sig);
  return p;
}

// A method's signature is converted into the method itself, without a
// procedure object or a table entry for its node: the parser gives every
// method a procedure type node of its own, which only the type of a
// constant T.m names again, and that one converts to a procedure of its own
// with an equal signature.
std::vector<Type::Method*> ProcessMethods(Table& tbl, const M3::List<M3::Method>& list) {
  std::vector<Type::Method*> methods;
  methods.reserve(list.size());
  for (const M3::Method& m : list) {
    if (m.sig == nullptr) Internal::Fail("the method " + std::string(m.name.sym->text) + " has no signature");
    auto* method = tbl.New<Type::Method>();
    ProcessSignature(tbl, m.sig, method->sig);
    method->name = tbl.A(m.name.sym);
    method->pos = m.name.pos;
    methods.push_back(method);
  }
  return methods;
}

// ------------------------------------------------------------ type kinds

void SetBrand(Table& tbl, Type::Reference* r, const M3::Brand& brand) {
  r->branded = brand.present;
  if (brand.text != nullptr)
    r->brand =
        tbl.A(M3::ConstEval::Text(ConstantOf(brand.text, M3::ConstValue::Kind::Text, "brand")));
}

// Entered before its referent, so recursive declarations close on it.
Type::Ref* ProcessRef(Table& tbl, M3::RefType* node) {
  auto* r = tbl.New<Type::Ref>();
  r->traced = !node->untraced;
  SetBrand(tbl, r, node->brand);
  AddToTable(tbl, node, r);
  r->target = ProcessM3Type(tbl, node->target);
  return r;
}

Type::Object* ProcessObject(Table& tbl, M3::ObjectType* node, const M3::Brand& brand) {
  auto* o = tbl.New<Type::Object>();
  AddToTable(tbl, node, o);
  SetBrand(tbl, o, brand);
  o->super = ReferencePart(ProcessM3Type(tbl, node->super), "supertype");
  o->fields = ProcessFields(tbl, node->fields);
  o->methods = ProcessMethods(tbl, node->methods);
  return o;
}

// The interface of the revelation of node seen in view (full or partial)
// whose type is `revealed`, or NIL: the module names what that revelation
// shows (the methods a partial one adds), so it must import it.
Atom::T RevealingUnit(Table& tbl, const M3::OpaqueType* node, const M3::TypeNode* revealed,
                      bool full) {
  const std::unordered_set<const M3::Unit*>* visible = tbl.view.Visible();
  for (const M3::Revelation* r : node->revelations) {
    if (r->full != full || r->unit == nullptr) continue;
    if (visible != nullptr && !visible->contains(r->unit)) continue;
    if (M3::ResolveType(r->type) == revealed) return tbl.A(r->unit->name.sym);
  }
  return nullptr;
}

// A visible full revelation gives the concrete object itself, which then
// records the interface that reveals it (a predefined type, a constant,
// records none). The best partial revelation, when it is one, is recorded
// on the supertype it gives, unless that is predefined or already records
// one.
const Type::T* ProcessOpaque(Table& tbl, M3::OpaqueType* node) {
  if (M3::TypeNode* concrete = M3::FullRevelation(tbl.view, node)) {
    const Type::Reference* r = ReferencePart(ProcessTypeSpec(tbl, concrete), "revealed type");
    if (r == nullptr || Type::Predefined(r)) return r;
    auto* made = cast<Type::Reference>(Made(tbl, concrete));
    const Atom::T unit = RevealingUnit(tbl, node, concrete, true);
    made->revIntf = unit != nullptr ? unit : UnitAtom(tbl, concrete);
    return AddToTable(tbl, node, made);
  }
  auto* o = tbl.New<Type::Opaque>();
  M3::TypeNode* best = M3::OpaqueSuper(tbl.view, node);
  o->super = ReferencePart(ProcessTypeSpec(tbl, best), "supertype");
  if (o->super != nullptr && !Type::Predefined(o->super)) {
    auto* super = cast<Type::Reference>(Made(tbl, best));
    if (super->revIntf == nullptr) super->revIntf = RevealingUnit(tbl, node, best, false);
  }
  return AddToTable(tbl, node, o);
}

Type::T* ProcessArray(Table& tbl, M3::ArrayType* node) {
  if (node->index == nullptr) {
    auto* open = tbl.New<Type::OpenArray>();
    open->element = ProcessM3Type(tbl, node->element);
    auto* ref = tbl.New<Type::Ref>();
    ref->traced = true;
    ref->target = open;
    open->refArray = ref;
    const auto* inner = dyn_cast<Type::OpenArray>(open->element);
    open->openDimensions = inner == nullptr ? 1 : inner->openDimensions + 1;
    return open;
  }
  const Type::Ordinal* index = OrdinalPart(ProcessM3Type(tbl, node->index), "array index");
  if (index == nullptr) return nullptr;
  auto* a = tbl.New<Type::Array>();
  a->index = index;
  a->element = ProcessM3Type(tbl, node->element);
  return a;
}

// Whether the chain of subrange bases ends at INTEGER.
bool IntegerBased(const Type::Ordinal* t) {
  while (const auto* s = dyn_cast<Type::Subrange>(t)) {
    if (s == Type::integer) return true;
    t = s->base;
  }
  return false;
}

Type::T* ProcessSubrange(Table& tbl, M3::SubrangeType* node) {
  const Type::Ordinal* base = OrdinalPart(ProcessM3Type(tbl, node->base), "subrange base");
  if (base == nullptr) return nullptr;
  auto* s = tbl.New<Type::Subrange>();
  s->base = base;
  s->min = tbl.New<Value::Ordinal>(ConstOrd(node->lo, "subrange bound"));
  s->max = tbl.New<Value::Ordinal>(ConstOrd(node->hi, "subrange bound"));
  if (IntegerBased(base)) {
    s->fromFirst = s->min->ord == M3::ValueOps::MinInteger(tbl.wordSize);
    s->toLast = s->max->ord == M3::ValueOps::MaxInteger(tbl.wordSize);
  }
  return s;
}

Type::T* ProcessEnum(Table& tbl, M3::EnumType* node) {
  auto* e = tbl.New<Type::UserDefined>();
  e->elements.reserve(node->elements.size());
  for (const M3::Ident& id : node->elements) e->elements.push_back(tbl.A(id.sym));
  return e;
}

Type::T* ProcessSet(Table& tbl, M3::SetType* node) {
  const Type::Ordinal* range = OrdinalPart(ProcessM3Type(tbl, node->range), "set range");
  if (range == nullptr) return nullptr;
  auto* s = tbl.New<Type::Set>();
  s->range = range;
  return s;
}

Type::T* ProcessPacked(Table& tbl, M3::PackedType* node) {
  auto* p = tbl.New<Type::Packed>();
  p->size = ConstOrd(node->size, "packed size");
  p->base = ProcessM3Type(tbl, node->base);
  return p;
}

Type::T* ProcessRecord(Table& tbl, M3::RecordType* node) {
  auto* r = tbl.New<Type::Record>();
  r->fields = ProcessFields(tbl, node->fields);
  return r;
}

// The central type switch over every kind of node: the front end hands over
// resolved type nodes only, so a name or any other node is a broken tree.
// What the conversion makes goes into its table; a reference, object or
// procedure type goes in before its parts.
const Type::T* ConvertNode(Table& tbl, M3::TypeNode* node) {
  using K = M3::NodeKind;
  switch (node->kind) {
    case K::PredefType: return Predefined(cast<M3::PredefType>(node)->which);
    case K::RootType:
      return cast<M3::RootType>(node)->untraced ? Type::untracedRoot : Type::root;
    case K::PackedType:
      return AddToTable(tbl, node, ProcessPacked(tbl, cast<M3::PackedType>(node)));
    case K::ArrayType: return AddToTable(tbl, node, ProcessArray(tbl, cast<M3::ArrayType>(node)));
    case K::EnumType: return AddToTable(tbl, node, ProcessEnum(tbl, cast<M3::EnumType>(node)));
    case K::SetType: return AddToTable(tbl, node, ProcessSet(tbl, cast<M3::SetType>(node)));
    case K::SubrangeType:
      return AddToTable(tbl, node, ProcessSubrange(tbl, cast<M3::SubrangeType>(node)));
    case K::RecordType:
      return AddToTable(tbl, node, ProcessRecord(tbl, cast<M3::RecordType>(node)));
    case K::RefType: return ProcessRef(tbl, cast<M3::RefType>(node));
    case K::ObjectType: {
      auto* o = cast<M3::ObjectType>(node);
      return ProcessObject(tbl, o, o->brand);
    }
    case K::OpaqueType: return ProcessOpaque(tbl, cast<M3::OpaqueType>(node));
    case K::ProcedureType: return ProcessProcedure(tbl, cast<M3::ProcedureType>(node));
    case K::NamedType: Internal::Fail("the conversion met an unresolved type name");
    case K::Unit:
    case K::ConstDecl:
    case K::TypeDecl:
    case K::ExceptionDecl:
    case K::VarDecl:
    case K::ProcDecl:
    case K::LocalDecl:
    case K::Revelation:
    case K::NameExpr:
    case K::DotExpr:
    case K::IntLit:
    case K::RealLit:
    case K::CharLit:
    case K::TextLit:
    case K::UnaryExpr:
    case K::BinaryExpr:
    case K::CallExpr:
    case K::IndexExpr:
    case K::DerefExpr:
    case K::ConstructorExpr:
    case K::TypeExpr:
    case K::Block:
    case K::AssignStmt:
    case K::CallStmt:
    case K::EvalStmt:
    case K::IfStmt:
    case K::WhileStmt:
    case K::RepeatStmt:
    case K::LoopStmt:
    case K::ExitStmt:
    case K::ReturnStmt:
    case K::ForStmt:
    case K::CaseStmt:
    case K::TypecaseStmt:
    case K::TryExceptStmt:
    case K::TryFinallyStmt:
    case K::RaiseStmt:
    case K::WithStmt:
    case K::LockStmt:
      break;
  }
  Internal::Fail("the conversion met a node that is not a type");
}

// The standard types, met most often, skip the table.
const Type::T* ProcessTypeSpec(Table& tbl, M3::TypeNode* node) {
  if (node == nullptr) return nullptr;
  if (const auto* p = dyn_cast<M3::PredefType>(node)) return Predefined(p->which);
  Type::T* known = nullptr;
  if (tbl.Get(node, known)) return known;
  return ConvertNode(tbl, node);
}

}  // namespace

const Type::T* Convert(Arena& arena, M3::Context& ctx, const M3::RevelationView& view,
                       M3::TypeNode* expr) {
  // Without the names every type would convert as anonymous.
  if (!ctx.typesNamed)
    Internal::Fail("the conversion was given a context that TypeNames::Preprocess never named");
  Table tbl(arena, ctx.atoms, view, ctx.wordSize);
  return ProcessM3Type(tbl, expr);
}

}  // namespace AstToType
