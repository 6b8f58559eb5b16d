#include "analysis/Loggable.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "driver/DurastubError.h"

namespace Loggable {
namespace {

enum class Refusal { None, Procedure, Untraced, TooDeep, TooLarge, AnonymousBrand };

// The generated loops nest as deep as the argument's arrays and sets. Named
// types nest without the parser's bound, and the module's text grows with
// the square of the nesting.
constexpr int kMaxLoopNesting = 2000;

// A record's fields are written one after the other, so records whose
// fields share a type take statements exponential in their nesting: 30
// levels of two fields would write a module of hundreds of gigabytes.
constexpr std::int64_t kMaxStatements = 1000000;

// The plan's refusal, then the limits of what the module can hold. A type
// the model cannot hold is left to the emitter's internal error.
Refusal Check(const MarshalPlan::Node* plan) {
  switch (plan->refusal) {
    case MarshalPlan::Refusal::Procedure: return Refusal::Procedure;
    case MarshalPlan::Refusal::Untraced: return Refusal::Untraced;
    case MarshalPlan::Refusal::None:
    case MarshalPlan::Refusal::Broken: break;
  }
  if (plan->loops > kMaxLoopNesting) return Refusal::TooDeep;
  if (plan->statements > kMaxStatements) return Refusal::TooLarge;
  return Refusal::None;
}

// The anonymous types already walked: a type shared by fields (a, b: T)
// is walked once, and one met again spells no brand, or the walk had ended.
using Walked = std::unordered_set<const Type::T*>;

bool SpellsBrand(const Type::T* t, Walked& walked);

bool SigSpellsBrand(const Type::Signature& sig, Walked& walked) {
  for (const Type::Formal* f : sig.formals)
    if (SpellsBrand(f->type, walked)) return true;
  return SpellsBrand(sig.result, walked);
}

// Whether the text of t in the module spells out a branded type: each such
// text is a type of its own, so a procedure written with it cannot have the
// method's signature. A named type is written by its name.
bool SpellsBrand(const Type::T* t, Walked& walked) {
  if (t == nullptr || t->name != nullptr || !walked.insert(t).second) return false;
  switch (t->kind) {
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Subrange:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended:
    case Type::Kind::Set:
    case Type::Kind::Reference:
    case Type::Kind::Opaque: return false;
    case Type::Kind::Ref: {
      const auto* r = static_cast<const Type::Ref*>(t);
      return r->branded || SpellsBrand(r->target, walked);
    }
    case Type::Kind::Object: {
      const auto* o = static_cast<const Type::Object*>(t);
      if (o->branded || SpellsBrand(o->super, walked)) return true;
      for (const Type::Field* f : o->fields)
        if (SpellsBrand(f->type, walked)) return true;
      for (const Type::Method* m : o->methods)
        if (SigSpellsBrand(m->sig, walked)) return true;
      return false;
    }
    case Type::Kind::Array:
    case Type::Kind::OpenArray: return SpellsBrand(static_cast<const Type::Array*>(t)->element, walked);
    case Type::Kind::Packed: return SpellsBrand(static_cast<const Type::Packed*>(t)->base, walked);
    case Type::Kind::Record:
      for (const Type::Field* f : static_cast<const Type::Record*>(t)->fields)
        if (SpellsBrand(f->type, walked)) return true;
      return false;
    case Type::Kind::Procedure: return SigSpellsBrand(static_cast<const Type::Procedure*>(t)->sig, walked);
  }
  return false;
}

std::string Message(Refusal r) {
  switch (r) {
    case Refusal::None: break;
    case Refusal::Procedure:
      return "Can't have a procedure as argument or result of a stable object method.";
    case Refusal::Untraced:
      return "Can't have an ADDRESS or untraced reference as argument of a stable object "
             "method: it means nothing to a later run.";
    case Refusal::TooDeep:
      return "Can't log an argument whose arrays and sets nest more than " +
             std::to_string(kMaxLoopNesting) + " levels deep.";
    case Refusal::TooLarge:
      return "Can't log an argument that takes more than " + std::to_string(kMaxStatements) +
             " statements to write.";
    case Refusal::AnonymousBrand:
      return "Can't have an anonymous branded type in the signature of a stable object method: "
             "the generated module cannot name it. Declare the type with a name.";
  }
  DurastubError::Fatal("internal error: Loggable has no message for an argument it accepts");
}

}  // namespace

void CheckArguments(const ImportList::MethodList& methods) {
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  Walked walked;
  for (const ImportList::MethodEntry& m : methods) {
    const std::string where = "\n  in method " + Atom::ToText(m.name);
    const auto plans = MarshalPlan::FormalPlans(m, store, scratch);
    for (std::size_t i = 0; i < m.sig.formals.size(); ++i) {
      const Type::Formal* f = m.sig.formals[i];
      Refusal r = Check(plans[i]);
      if (r == Refusal::None && SpellsBrand(f->type, walked)) r = Refusal::AnonymousBrand;
      if (r != Refusal::None)
        throw DurastubError::E(Message(r) + where + ", formal " + Atom::ToText(f->name));
    }
    if (SpellsBrand(m.sig.result, walked))
      throw DurastubError::E(Message(Refusal::AnonymousBrand) + where + ", result");
  }
}

}  // namespace Loggable
