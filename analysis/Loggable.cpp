#include "analysis/Loggable.h"

#include <cstdint>
#include <string>
#include <unordered_set>

#include "base/DurastubError.h"
#include "frontend/Diagnostics.h"

namespace Loggable {
namespace {

enum class Refusal { None, Procedure, Untraced, Wide, TooDeep, TooLarge, AnonymousBrand, NoText };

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
    case MarshalPlan::Refusal::Wide: return Refusal::Wide;
    case MarshalPlan::Refusal::NoModel: return Refusal::NoText;
    case MarshalPlan::Refusal::None:
    case MarshalPlan::Refusal::Broken: break;
  }
  if (plan->loops > kMaxLoopNesting) return Refusal::TooDeep;
  if (plan->statements > kMaxStatements) return Refusal::TooLarge;
  return Refusal::None;
}

// The anonymous types already walked: a type shared by fields (a, b: T)
// is walked once, and one met again spells nothing wrong, or the walk had ended.
using Walked = std::unordered_set<const Type::T*>;

Refusal Spelled(const Type::T* t, Walked& walked);

// A part of a text the module writes: a part with no model type has no text.
Refusal Part(const Type::T* t, Walked& walked) {
  return t == nullptr ? Refusal::NoText : Spelled(t, walked);
}

Refusal SigSpelled(const Type::Signature& sig, Walked& walked) {
  if (sig.unrepresentable) return Refusal::NoText;
  for (const Type::Formal* f : sig.formals)
    if (Refusal r = Part(f->type, walked); r != Refusal::None) return r;
  return sig.result == nullptr ? Refusal::None : Part(sig.result, walked);
}

Refusal Parts(const std::vector<Type::Field*>& fields, Walked& walked) {
  for (const Type::Field* f : fields)
    if (Refusal r = Part(f->type, walked); r != Refusal::None) return r;
  return Refusal::None;
}

// What keeps the module from writing the text of t: a branded type spelled
// out (each such text is a type of its own, so a procedure written with it
// cannot have the method's signature), or a part the model has no type for.
// A named type is written by its name.
Refusal Spelled(const Type::T* t, Walked& walked) {
  if (t->name != nullptr || !walked.insert(t).second) return Refusal::None;
  switch (t->kind) {
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Subrange:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended:
    case Type::Kind::Wide:
    case Type::Kind::Set:
    case Type::Kind::Reference:
    case Type::Kind::Opaque: return Refusal::None;
    case Type::Kind::Ref: {
      const auto* r = cast<Type::Ref>(t);
      return r->branded ? Refusal::AnonymousBrand : Part(r->target, walked);
    }
    case Type::Kind::Object: {
      const auto* o = cast<Type::Object>(t);
      if (o->branded) return Refusal::AnonymousBrand;
      if (o->super != nullptr)
        if (Refusal r = Spelled(o->super, walked); r != Refusal::None) return r;
      if (Refusal r = Parts(o->fields, walked); r != Refusal::None) return r;
      for (const Type::Method* m : o->methods)
        if (Refusal r = SigSpelled(m->sig, walked); r != Refusal::None) return r;
      return Refusal::None;
    }
    case Type::Kind::Array:
      if (cast<Type::Array>(t)->index == nullptr) return Refusal::NoText;
      return Part(cast<Type::Array>(t)->element, walked);
    case Type::Kind::OpenArray: return Part(cast<Type::Array>(t)->element, walked);
    case Type::Kind::Packed: return Part(cast<Type::Packed>(t)->base, walked);
    case Type::Kind::Record: return Parts(cast<Type::Record>(t)->fields, walked);
    case Type::Kind::Procedure: return SigSpelled(cast<Type::Procedure>(t)->sig, walked);
  }
  return Refusal::None;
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
    case Refusal::Wide:
      return "Can't have LONGINT or WIDECHAR in an argument of a stable object method: the log "
             "has no call for it.";
    case Refusal::NoText:
      return "Can't have a subrange, set or index type of LONGINT or WIDECHAR in the signature "
             "of a stable object method: durastub cannot write it.";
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
      if (r == Refusal::None && f->type != nullptr) r = Spelled(f->type, walked);
      if (r != Refusal::None)
        throw DurastubError::E(Message(r) + where + ", formal " + Atom::ToText(f->name),
                               {f->pos, M3::Quoted(Atom::ToText(f->name)) + " is declared here"});
    }
    if (m.sig.result == nullptr) continue;
    if (const Refusal r = Spelled(m.sig.result, walked); r != Refusal::None)
      throw DurastubError::E(Message(r) + where + ", result",
                             {m.sig.result->pos, "the result's type is written here"});
  }
}

}  // namespace Loggable
