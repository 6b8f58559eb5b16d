// Run-time types from the checked tree: each type node, resolved and with
// every revelation seen, gets one RType; reference and object types that
// the language counts as one type (structurally identical, unbranded) share
// theirs, so that dynamic type tests agree with the checker.
#include <cfloat>
#include <limits>

#include "base/Internal.h"
#include "frontend/ConstEval.h"
#include "frontend/TypeRelations.h"
#include "interp/Engine.h"

namespace M3::Interp {

// The node a type stands for at run time: names resolved, BITS FOR
// dropped, opaque types revealed (or their best supertype when no unit
// reveals them: a native type).
static TypeNode* RunTimeNode(TypeNode* t, const OpaqueType** opaque) {
  for (int i = 0; t != nullptr && i < 10000; ++i) {
    t = Check::Unpacked(Check::Resolved(t));
    auto* o = dyn_cast<OpaqueType>(t);
    if (o == nullptr) return t;
    if (opaque != nullptr && *opaque == nullptr) *opaque = o;
    TypeNode* full = Check::Revealed(o, nullptr);
    if (full != nullptr) {
      t = full;
      continue;
    }
    return t;  // unrevealed: made from its best supertype
  }
  return t;
}

void Engine::SetBrand(RType* r, const Brand& brand, Unit* unit) {
  r->branded = brand.present;
  if (brand.text == nullptr) return;
  const ConstValue* b = ConstEval::Value(*state, brand.text, unit);
  if (b != nullptr && b->kind == ConstValue::Kind::Text) r->brand = ConstEval::Text(b);
}

const RType* Engine::TypeOf(const TypeNode* node) {
  if (const RType* const* known = fastTypes.Find(node)) return *known;
  const RType* r = MakeType(node);
  fastTypes.Enter(node, r);
  return r;
}

const RType* Engine::MakeType(const TypeNode* cnode) {
  auto* node = const_cast<TypeNode*>(cnode);
  if (node == nullptr) Internal::Fail("interpreter: a type of the checked tree is missing");
  auto& byNode = typeCache;
  if (auto it = byNode.find(node); it != byNode.end()) return it->second;
  const OpaqueType* opaque = nullptr;
  TypeNode* t = RunTimeNode(node, &opaque);
  if (t != node) {
    const RType* r = TypeOf(t);
    byNode[node] = r;
    return r;
  }
  if (auto* o = dyn_cast<OpaqueType>(t)) return OpaqueOf(o);
  auto owned = std::make_unique<RType>();
  RType* r = owned.get();
  types.push_back(std::move(owned));
  byNode[node] = r;
  r->node = t;
  r->name = Check::DeclaredName(t);
  r->typecode = static_cast<int>(types.size());
  Check::Range range;
  switch (t->kind) {
    case NodeKind::PredefType: {
      Predef p = cast<PredefType>(t)->which;
      r->name = PredefText(p);
      switch (p) {
        case Predef::Integer:
        case Predef::Cardinal:
        case Predef::Longint:
        case Predef::Boolean:
        case Predef::Char:
        case Predef::Widechar:
          Check::Ordinal(*state, t, &range);
          r->kind = p == Predef::Boolean ? TypeKind::Boolean
                    : p == Predef::Char || p == Predef::Widechar ? TypeKind::Char
                                                                 : TypeKind::Integer;
          r->first = range.first;
          r->last = range.last;
          r->longint = p == Predef::Longint;
          break;
        case Predef::Real: r->kind = TypeKind::Real; break;
        case Predef::LongReal: r->kind = TypeKind::LongReal; break;
        case Predef::Extended: r->kind = TypeKind::Extended; break;
        case Predef::Refany: r->kind = TypeKind::Refany; break;
        case Predef::Address: r->kind = TypeKind::Address; r->traced = false; break;
        case Predef::Null: r->kind = TypeKind::Null; break;
        case Predef::Text: r->kind = TypeKind::Text; break;
        case Predef::Root: r->kind = TypeKind::Object; break;
        case Predef::UntracedRoot: r->kind = TypeKind::Object; r->traced = false; break;
        case Predef::Mutex:
          r->kind = TypeKind::Object;
          r->super = TypeOf(Scope::Standard(Predef::Root));
          break;
      }
      return r;
    }
    case NodeKind::EnumType: {
      auto* e = cast<EnumType>(t);
      r->kind = TypeKind::Enum;
      r->first = 0;
      r->last = static_cast<std::int64_t>(e->elements.size()) - 1;
      for (const Ident& id : e->elements) r->elements.emplace_back(id.sym != nullptr ? id.sym->text : "");
      return r;
    }
    case NodeKind::SubrangeType: {
      Check::Ordinal(*state, t, &range);
      const RType* base = TypeOf(range.base);
      r->kind = base->kind;
      r->elements = base->elements;
      r->longint = base->longint;
      r->first = range.first;
      r->last = range.last;
      return r;
    }
    case NodeKind::SetType:
      r->kind = TypeKind::Set;
      r->element = TypeOf(Check::Resolved(cast<SetType>(t)->range));
      return r;
    case NodeKind::RecordType:
      r->kind = TypeKind::Record;
      for (FieldGroup& g : cast<RecordType>(t)->fields)
        for (const Ident& id : g.names)
          r->fields.push_back({std::string(id.sym != nullptr ? id.sym->text : ""),
                               TypeOf(TypeRelations::GroupType(g)), g.dflt, t->unit});
      return r;
    case NodeKind::ArrayType: {
      auto* a = cast<ArrayType>(t);
      r->element = TypeOf(Check::Resolved(a->element));
      if (a->index == nullptr) {
        r->kind = TypeKind::OpenArray;
      } else {
        r->kind = TypeKind::Array;
        r->index = TypeOf(Check::Resolved(a->index));
        r->count = r->index->last >= r->index->first ? r->index->last - r->index->first + 1 : 0;
      }
      return r;
    }
    case NodeKind::RefType: {
      auto* ref = cast<RefType>(t);
      r->kind = TypeKind::Ref;
      r->traced = !ref->untraced;
      SetBrand(r, ref->brand, t->unit);
      if (const RType* same = Canonical(r)) {
        byNode[node] = same;
        types.pop_back();
        return same;
      }
      r->element = TypeOf(Check::Resolved(ref->target));
      return r;
    }
    case NodeKind::ObjectType: {
      auto* o = cast<ObjectType>(t);
      r->kind = TypeKind::Object;
      SetBrand(r, o->brand, t->unit);
      if (const RType* same = Canonical(r)) {
        byNode[node] = same;
        types.pop_back();
        return same;
      }
      building.insert(r);
      r->super = TypeOf(o->super != nullptr ? Check::Resolved(o->super) : Scope::Standard(Predef::Root));
      r->traced = r->super->traced;
      r->fields = r->super->fields;
      r->ownFields = r->fields.size();
      r->methods = r->super->methods;
      for (FieldGroup& g : o->fields)
        for (const Ident& id : g.names)
          r->fields.push_back({std::string(id.sym != nullptr ? id.sym->text : ""),
                               TypeOf(TypeRelations::GroupType(g)), g.dflt, t->unit});
      for (Method& m : o->methods)
        r->methods.push_back({std::string(m.name.sym != nullptr ? m.name.sym->text : ""), TypeOf(m.sig), r,
                              MethodProc(m.dflt, t->unit)});
      for (Override& ov : o->overrides) {
        if (ov.name.sym == nullptr) continue;
        int i = r->MethodIndex(ov.name.sym->text);
        if (i >= 0) r->methods[static_cast<std::size_t>(i)].impl = MethodProc(ov.value, t->unit);
      }
      building.erase(r);
      for (std::size_t i = 0; i < pendingOpaque.size();) {
        if (pendingOpaque[i].base != r) {
          ++i;
          continue;
        }
        PendingOpaque p = pendingOpaque[i];
        pendingOpaque.erase(pendingOpaque.begin() + static_cast<std::ptrdiff_t>(i));
        FillOpaque(p.type, p.opaque, r);
      }
      return r;
    }
    case NodeKind::ProcedureType: {
      auto* p = cast<ProcedureType>(t);
      r->kind = TypeKind::Procedure;
      for (const TypeRelations::Formal& f : TypeRelations::Formals(p))
        r->formals.push_back({std::string(f.name->sym != nullptr ? f.name->sym->text : ""), f.group->mode,
                              TypeOf(TypeRelations::GroupType(*f.group)), f.group->dflt, t->unit});
      if (p->result != nullptr) r->result = TypeOf(Check::Resolved(p->result));
      return r;
    }
    case NodeKind::OpaqueType:
    case NodeKind::NamedType:
    case NodeKind::PackedType:
    case NodeKind::RootType: break;
    default: break;
  }
  Internal::Fail("interpreter: no run-time type for a " + Check::Describe(t));
}

// The run-time type of an opaque type no unit reveals (a library type
// the natives implement): a type of its own below its best supertype, with
// the methods of its native implementation in place of the inherited ones.
const RType* Engine::OpaqueOf(const OpaqueType* o) {
  // Entered before its supertype is made: the supertype's methods often
  // name the opaque type (init(): T), and that inner look-up must find
  // this one type rather than make a second.
  auto owned = std::make_unique<RType>();
  RType* r = owned.get();
  types.push_back(std::move(owned));
  typeCache[o] = r;
  r->typecode = static_cast<int>(types.size());
  const RType* base = TypeOf(Check::BestSuper(o, nullptr));
  if (building.contains(base)) {
    // Reached from inside the supertype's own making: copied when it is done.
    pendingOpaque.push_back({r, o, base});
    return r;
  }
  FillOpaque(r, o, base);
  return r;
}

// r becomes a copy of the finished supertype base, as the type of o.
void Engine::FillOpaque(RType* r, const OpaqueType* o, const RType* base) {
  int typecode = r->typecode;
  *r = *base;
  r->node = o;
  r->typecode = typecode;
  r->native = nullptr;
  r->branded = false;
  r->brand.clear();
  if (o->decl != nullptr && o->decl->name.sym != nullptr && o->decl->unit != nullptr &&
      o->decl->unit->name.sym != nullptr)
    r->name = std::string(o->decl->unit->name.sym->text) + "." + std::string(o->decl->name.sym->text);
  if (base->kind != TypeKind::Object) return;
  r->super = base;
  r->ownFields = r->fields.size();
  const NativeType* native = nullptr;
  if (options.natives != nullptr && o->decl != nullptr && o->decl->unit != nullptr)
    native = options.natives->FindObjectType(o->decl->unit->name.sym->text, o->decl->name.sym->text);
  r->native = native;
  if (native == nullptr) return;
  for (RMethod& m : r->methods) {
    auto it = native->methods.find(m.name);
    if (it == native->methods.end()) continue;
    natives.push_back(Callable{nullptr, nullptr, &it->second, r->name + "." + m.name});
    m.impl = &natives.back();
  }
}

// An earlier type the language counts as the same as r (a REF or object
// type identical to it and not branded); NIL when none.
const RType* Engine::Canonical(const RType* r) {
  if (r->branded) return nullptr;
  for (const auto& other : types) {
    if (other.get() == r || other->kind != r->kind || other->branded || other->node == nullptr) continue;
    if (TypeRelations::Identical(*state, const_cast<TypeNode*>(other->node), const_cast<TypeNode*>(r->node), nullptr))
      return other.get();
  }
  return nullptr;
}

}  // namespace M3::Interp
