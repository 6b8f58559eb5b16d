/*
 * Collects the names of the interfaces a module has to import, each once and in the order first
 * added. Two kinds of walk feed the same set: one takes a named type by its interface and
 * revelations and looks inside anonymous types only, the other follows the text the module writes,
 * with field defaults and enumeration elements. Marshalling plans add what lies inside named
 * types, which both type walks stop at. FromType starts a new set, AddReplayed and AddWritten
 * extend one they are given, and ToText joins the result. Since the first addition fixes a name's
 * place, reordering the walks reorders the list.
 */
#include "analysis/ImportList.h"

#include "base/Internal.h"

namespace ImportList {
namespace {

void ImportFromType(T& set, const Type::T* t);

void AddNameIntf(T& set, const Type::T* t) {
  if (t->name != nullptr && t->name->intf != Type::emptyAtom) Add(set, t->name->intf);
}

[[noreturn]] void NoRule(const char* what) {
  Internal::Fail(std::string("the import list has no rule for ") + what);
}

// Along the chain every revIntf is added except that of the last object
// before a NIL or opaque supertype, unless that object is t itself.
void ImportRevelations(T& set, const Type::Reference* t) {
  // Covers a reference that is not an object, and an object whose supertype is NIL or opaque; the
  // loop adds nothing for either. For a longer chain the loop adds t's interface a second time,
  // which the set ignores.
  if (t->revIntf != nullptr) Add(set, t->revIntf);
  const auto* c = dyn_cast<Type::Object>(t);
  if (c == nullptr) return;
  for (;;) {
    const Type::Reference* s = c->super;
    if (s == nullptr || isa<Type::Opaque>(s)) return;
    const auto* next = dyn_cast<Type::Object>(s);
    // NoRule does not return, so next is not NIL below.
    if (next == nullptr) NoRule("a supertype that is neither an object nor an opaque type");
    if (c->revIntf != nullptr) Add(set, c->revIntf);
    c = next;
  }
}

void ImportFromFields(T& set, const std::vector<Type::Field*>& fields) {
  for (const Type::Field* f : fields) ImportFromType(set, f->type);
}

void ImportFromSig(T& set, const Type::Signature& sig) {
  for (const Type::Formal* f : sig.formals) ImportFromType(set, f->type);
  ImportFromType(set, sig.result);
  // Absent raises means any exception may be raised, which leaves nothing to name; an empty list
  // means none and adds nothing either. An exception counts by its own interface, and its argument
  // type is not followed.
  if (!sig.raises) return;
  for (const Type::Exception* e : *sig.raises) Add(set, e->qid->intf);
}

// A named type counts by its interface; only anonymous types are looked into.
void ImportFromType(T& set, const Type::T* t) {
  if (t == nullptr) return;
  AddNameIntf(set, t);
  if (const auto* r = dyn_cast<Type::Reference>(t)) ImportRevelations(set, r);
  // Stopping at a name also ends the recursion for a type that refers to itself by name, as P =
  // PROCEDURE (p: P): P does.
  if (t->name != nullptr) return;
  switch (t->kind) {
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended:
    case Type::Kind::Wide: return;
    case Type::Kind::Subrange: return ImportFromType(set, cast<Type::Subrange>(t)->base);
    case Type::Kind::Object: {
      const auto* o = cast<Type::Object>(t);
      ImportFromFields(set, o->fields);
      for (const Type::Method* m : o->methods) ImportFromSig(set, m->sig);
      if (o->revIntf != nullptr) Add(set, o->revIntf);
      return;
    }
    case Type::Kind::Ref: return ImportFromType(set, cast<Type::Ref>(t)->target);
    case Type::Kind::Opaque: return ImportFromType(set, cast<Type::Opaque>(t)->super);
    case Type::Kind::Array:
    case Type::Kind::OpenArray: {
      const auto* a = cast<Type::Array>(t);
      // An open array has no index type; the NIL test at the top of ImportFromType absorbs it.
      ImportFromType(set, a->index);
      return ImportFromType(set, a->element);
    }
    case Type::Kind::Packed: return ImportFromType(set, cast<Type::Packed>(t)->base);
    case Type::Kind::Record: return ImportFromFields(set, cast<Type::Record>(t)->fields);
    case Type::Kind::Set: return ImportFromType(set, cast<Type::Set>(t)->range);
    case Type::Kind::Procedure: return ImportFromSig(set, cast<Type::Procedure>(t)->sig);
    case Type::Kind::Reference: NoRule("an anonymous plain reference type");
  }
}

// What a value's plan reaches through records, arrays and packed types,
// named or not: named references that cannot be REFANY, and fixed arrays'
// index types.
void ImportRefsFromPlan(T& set, const MarshalPlan::Node* plan) {
  // Needed because ImportFromType stops at names: for a formal of a named record I.R with a field
  // of type J.Ref, the signature gives only I, and the plan gives J unless J.Ref may be REFANY.
  MarshalPlan::ForEachValue(plan, [&](const MarshalPlan::Node* value) {
    if (value->kind == MarshalPlan::Kind::Array) ImportFromType(set, value->over);
    if (value->kind == MarshalPlan::Kind::Ref && !Type::MayBeRefAny(value->type) &&
        Type::NamedType(value->type))
      ImportFromType(set, value->type);
  });
}

// ---- the names the module's text writes

void NamesOfText(T& set, const Type::T* t);

void NamesOfSig(T& set, const Type::Signature& sig) {
  for (const Type::Formal* f : sig.formals) NamesOfText(set, f->type);
  NamesOfText(set, sig.result);
  if (!sig.raises) return;
  for (const Type::Exception* e : *sig.raises) Add(set, e->qid->intf);
}

// An enumeration element is written qualified by its type's name; a
// subrange's value by its base type.
void NamesOfOrdinal(T& set, const Type::T* type) {
  while (const auto* s = dyn_cast<Type::Subrange>(type)) {
    // A subrange that is its own base would keep the loop going for ever; its values are written
    // without a qualifier, so nothing is added. A subrange of an enumeration C.Color goes on to
    // Color and adds C.
    if (s->base == s) return;
    type = s->base;
  }
  if (type != nullptr) AddNameIntf(set, type);
}

// A structured constant prints its type before the braces, its elements
// with their own types.
void NamesOfValue(T& set, const Value::T* v, const Type::T* type) {
  // NIL stands for a field without a default and also for a default the model has no value for,
  // such as a procedure.
  if (v == nullptr) return;
  switch (v->kind) {
    case Value::Kind::Array: {
      NamesOfText(set, type);
      const auto* a = dyn_cast<Type::Array>(type);
      if (a == nullptr) return;
      for (const Value::T* e : cast<Value::Array>(v)->elements)
        NamesOfValue(set, e, a->element);
      return;
    }
    case Value::Kind::Record: {
      // The type's name alone is not enough, so the elements are visited even when the record type
      // is named: a default of type J.R whose first field is of enumeration type K.Color adds J
      // here and K from the element.
      NamesOfText(set, type);
      const auto* r = dyn_cast<Type::Record>(type);
      const auto& elements = cast<Value::Record>(v)->elements;
      if (r == nullptr) return;
      // Element i takes its type from field i, so the walk ends with the shorter of the two lists.
      for (std::size_t i = 0; i < elements.size() && i < r->fields.size(); ++i)
        NamesOfValue(set, elements[i], r->fields[i]->type);
      return;
    }
    case Value::Kind::Set: {
      NamesOfText(set, type);
      // The members are bare ordinals in the model but are written as values of the range type, so
      // an enumeration's interface is needed even if the set type itself is named.
      if (const auto* t = dyn_cast<Type::Set>(type)) NamesOfOrdinal(set, t->range);
      return;
    }
    case Value::Kind::Ordinal: return NamesOfOrdinal(set, type);
    case Value::Kind::Float:
    case Value::Kind::LongFloat:
    case Value::Kind::Extended:
    case Value::Kind::Txt:
    case Value::Kind::Null: return;
  }
}

void NamesOfFields(T& set, const std::vector<Type::Field*>& fields) {
  for (const Type::Field* f : fields) {
    NamesOfText(set, f->type);
    NamesOfValue(set, f->default_, f->type);
  }
}

// Follows the type text: a named type is written as its name, any other
// type as its structure.
void NamesOfText(T& set, const Type::T* t) {
  if (t == nullptr) return;
  // A name ends the walk here too, but unlike ImportFromType no revelation is added, since the
  // text shows only the name. An anonymous object, in turn, has its supertype and field defaults
  // followed, because they are written out.
  if (t->name != nullptr) return AddNameIntf(set, t);
  switch (t->kind) {
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended:
    case Type::Kind::Wide:
    case Type::Kind::Reference: return;
    case Type::Kind::Subrange: return NamesOfText(set, cast<Type::Subrange>(t)->base);
    case Type::Kind::Object: {
      const auto* o = cast<Type::Object>(t);
      NamesOfText(set, o->super);
      NamesOfFields(set, o->fields);
      for (const Type::Method* m : o->methods) NamesOfSig(set, m->sig);
      return;
    }
    case Type::Kind::Ref: return NamesOfText(set, cast<Type::Ref>(t)->target);
    case Type::Kind::Opaque: return NamesOfText(set, cast<Type::Opaque>(t)->super);
    case Type::Kind::Array:
    case Type::Kind::OpenArray: {
      const auto* a = cast<Type::Array>(t);
      NamesOfText(set, a->index);
      return NamesOfText(set, a->element);
    }
    case Type::Kind::Packed: return NamesOfText(set, cast<Type::Packed>(t)->base);
    case Type::Kind::Record: return NamesOfFields(set, cast<Type::Record>(t)->fields);
    case Type::Kind::Set: return NamesOfText(set, cast<Type::Set>(t)->range);
    case Type::Kind::Procedure: return NamesOfSig(set, cast<Type::Procedure>(t)->sig);
  }
}

// The types whose text the marshalling statements of a plan write: the loops
// name index and set member types, the read statements enumeration and set
// types and the copy of an open array.
void NamesMarshalled(T& set, const MarshalPlan::Node* plan, bool write) {
  MarshalPlan::ForEachValue(plan, [&](const MarshalPlan::Node* value) {
    switch (value->kind) {
      case MarshalPlan::Kind::Integer:
      case MarshalPlan::Kind::Cardinal:
      case MarshalPlan::Kind::Boolean:
      case MarshalPlan::Kind::Char:
      case MarshalPlan::Kind::Real:
      case MarshalPlan::Kind::Longreal:
      case MarshalPlan::Kind::Extended:
      case MarshalPlan::Kind::Ref:
      case MarshalPlan::Kind::Record:
      case MarshalPlan::Kind::Refused: return;
      case MarshalPlan::Kind::Enumeration:
      case MarshalPlan::Kind::CharCode:
      case MarshalPlan::Kind::OpenArray:
        if (!write) NamesOfText(set, value->type);
        return;
      case MarshalPlan::Kind::Array: NamesOfText(set, value->over); return;
      case MarshalPlan::Kind::Set:
        NamesOfText(set, value->over);
        if (!write) NamesOfText(set, value->type);
        return;
    }
  });
}

}  // namespace

// The false selects the read statements, so enumeration, set and open array types inside the plan
// are named as well as the loops' index and member types.
void AddReplayed(T& set, const Type::T* t, const MarshalPlan::Node* plan) {
  NamesOfText(set, t);
  NamesMarshalled(set, plan, false);
}

void AddWritten(T& set, const MethodList& methods) {
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  for (const MethodEntry& m : methods) {
    NamesOfSig(set, m.sig);
    for (const MarshalPlan::Node* plan : MarshalPlan::FormalPlans(m, store, scratch))
      NamesMarshalled(set, plan, true);
  }
  // A second pass, not a part of the first: names needed only for reading come after those of
  // every signature and write statement. Merging the loops would keep the same members but could
  // change their order.
  for (const MethodEntry& m : methods)
    for (const MarshalPlan::Node* plan : MarshalPlan::FormalPlans(m, store, scratch))
      NamesMarshalled(set, plan, false);
}

void T::Add(Atom::T name) {
  // Uniqueness goes by text, not by atom, so equal names from different atom tables count once.
  // Only the insertion that succeeds appends to order_, which keeps the two members in step.
  if (present_.insert(Atom::ToText(name)).second) order_.push_back(name);
}

// Takes the type's own name and revelations first, then each method's signature and plans, and
// last the revelations along the supertype chain. t must not be NIL.
T FromType(const Type::Object* t, const MethodList& methods) {
  T set;
  AddNameIntf(set, t);
  ImportRevelations(set, t);
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  for (const MethodEntry& m : methods) {
    ImportFromSig(set, m.sig);
    for (const MarshalPlan::Node* plan : MarshalPlan::FormalPlans(m, store, scratch))
      ImportRefsFromPlan(set, plan);
    // A predefined result names no interface; it is not planned for that.
    if (m.sig.result != nullptr && !Type::Predefined(m.sig.result))
      ImportRefsFromPlan(set, store.Of(m.sig.result));
  }
  // Picks up the revelation ImportRevelations leaves out. With C below B below A, A's supertype
  // opaque and revelations IC, IB and IA, the earlier call added IC and IB; this loop offers all
  // three and only IA can be new, so it lands behind the names from the methods.
  for (const Type::T* c = t; isa<Type::Object>(c); c = cast<Type::Object>(c)->super) {
    const auto* o = cast<Type::Object>(c);
    if (o->revIntf != nullptr) Add(set, o->revIntf);
  }
  return set;
}

void Add(T& set, Atom::T name) { set.Add(name); }

std::string ToText(const T& set) {
  std::string text;
  // Empty before the first name, so there is no leading comma: names A and B give "A, B", and an
  // empty set gives empty text.
  const char* separator = "";
  for (Atom::T a : set.Members()) {
    text += separator;
    text += Atom::ToText(a);
    separator = ", ";
  }
  return text;
}

}  // namespace ImportList
