#include "analysis/Loggable.h"

#include <string>

#include "driver/DurastubError.h"

namespace Loggable {
namespace {

enum class Refusal { None, Procedure, Untraced, TooDeep };

// The generated loops nest as deep as the argument's arrays and sets. Named
// types nest without the parser's bound, and the module's text grows with
// the square of the nesting.
constexpr int kMaxLoopNesting = 2000;

// An object type is untraced when its chain ends at UNTRACED ROOT; an
// object without a declared supertype is below ROOT.
bool Untraced(const Type::Reference* r) {
  while (r != nullptr) {
    if (r == Type::address || r == Type::untracedRoot) return true;
    if (r == Type::root || r == Type::refany || r == Type::null) return false;
    if (const auto* o = dyn_cast<Type::Object>(r))
      r = o->super;
    else if (const auto* o = dyn_cast<Type::Opaque>(r))
      r = o->super;
    else
      return !r->traced;
  }
  return false;
}

// Looks where the argument's value is logged: a reference is logged as
// itself, a record, array or packed value by its components; `loops` is the
// number of loops the value is logged in.
Refusal Check(const Type::T* t, int loops) {
  if (t == nullptr) return Refusal::None;
  switch (t->kind) {
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Subrange:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended: return Refusal::None;
    case Type::Kind::Set: return loops < kMaxLoopNesting ? Refusal::None : Refusal::TooDeep;
    case Type::Kind::Reference:
    case Type::Kind::Object:
    case Type::Kind::Ref:
    case Type::Kind::Opaque:
      return Untraced(static_cast<const Type::Reference*>(t)) ? Refusal::Untraced : Refusal::None;
    case Type::Kind::Array:
    case Type::Kind::OpenArray:
      if (loops == kMaxLoopNesting) return Refusal::TooDeep;
      return Check(static_cast<const Type::Array*>(t)->element, loops + 1);
    case Type::Kind::Packed: return Check(static_cast<const Type::Packed*>(t)->base, loops);
    case Type::Kind::Record:
      for (const Type::Field* f : static_cast<const Type::Record*>(t)->fields)
        if (Refusal r = Check(f->type, loops); r != Refusal::None) return r;
      return Refusal::None;
    case Type::Kind::Procedure: return Refusal::Procedure;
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
  }
  DurastubError::Fatal("internal error: Loggable has no message for an argument it accepts");
}

}  // namespace

void CheckArguments(const ImportList::MethodList& methods) {
  for (const ImportList::MethodEntry& m : methods)
    for (const Type::Formal* f : m.sig.formals)
      if (Refusal r = Check(f->type, 0); r != Refusal::None)
        throw DurastubError::E(Message(r) + "\n  in method " + Atom::ToText(m.name) +
                               ", formal " + Atom::ToText(f->name));
}

}  // namespace Loggable
