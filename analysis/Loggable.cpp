#include "analysis/Loggable.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "driver/DurastubError.h"
#include "frontend/Diagnostics.h"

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

// What logging a value of a type takes: the first refusal among its parts,
// the statements that write it (each loop's body once) and how deep its
// loops nest. Kept per type, so that a type used at many places, and a
// record whose fields share a type, are looked at once.
struct Summary {
  Refusal refusal = Refusal::None;
  std::int64_t statements = 1;
  int loops = 0;
};

class Summaries {
 public:
  // Looks where the value is logged: a reference is logged as itself, a
  // record, array or packed value by its components.
  Summary Of(const Type::T* t) {
    if (t == nullptr) return {};
    if (auto known = known_.find(t); known != known_.end()) return known->second;
    Summary s = Compute(t);
    known_.emplace(t, s);
    return s;
  }

 private:
  Summary Compute(const Type::T* t) {
    switch (t->kind) {
      case Type::Kind::Char:
      case Type::Kind::UserDefined:
      case Type::Kind::Subrange:
      case Type::Kind::Real:
      case Type::Kind::LongReal:
      case Type::Kind::Extended: return {};
      case Type::Kind::Set: return {Refusal::None, 1, 1};
      case Type::Kind::Reference:
      case Type::Kind::Object:
      case Type::Kind::Ref:
      case Type::Kind::Opaque:
        return {Type::Untraced(static_cast<const Type::Reference*>(t)) ? Refusal::Untraced
                                                                       : Refusal::None,
                1, 0};
      case Type::Kind::Array:
      case Type::Kind::OpenArray: {
        Summary s = Of(static_cast<const Type::Array*>(t)->element);
        ++s.loops;
        return s;
      }
      case Type::Kind::Packed: return Of(static_cast<const Type::Packed*>(t)->base);
      case Type::Kind::Record: {
        Summary s{Refusal::None, 0, 0};
        for (const Type::Field* f : static_cast<const Type::Record*>(t)->fields) {
          Summary field = Of(f->type);
          if (s.refusal == Refusal::None) s.refusal = field.refusal;
          s.statements = std::min(s.statements + field.statements, kMaxStatements + 1);
          s.loops = std::max(s.loops, field.loops);
        }
        return s;
      }
      case Type::Kind::Procedure: return {Refusal::Procedure, 1, 0};
    }
    return {};
  }

  std::unordered_map<const Type::T*, Summary> known_;
};

Refusal Check(Summaries& summaries, const Type::T* t) {
  const Summary s = summaries.Of(t);
  if (s.refusal != Refusal::None) return s.refusal;
  if (s.loops > kMaxLoopNesting) return Refusal::TooDeep;
  if (s.statements > kMaxStatements) return Refusal::TooLarge;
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
  Summaries summaries;
  Walked walked;
  for (const ImportList::MethodEntry& m : methods) {
    const std::string where = "\n  in method " + Atom::ToText(m.name);
    for (const Type::Formal* f : m.sig.formals) {
      Refusal r = Check(summaries, f->type);
      if (r == Refusal::None && SpellsBrand(f->type, walked)) r = Refusal::AnonymousBrand;
      if (r != Refusal::None)
        throw DurastubError::E(Message(r) + where + ", formal " + Atom::ToText(f->name),
                               {f->pos, M3::Quoted(Atom::ToText(f->name)) + " is declared here"});
    }
    if (SpellsBrand(m.sig.result, walked))
      throw DurastubError::E(Message(Refusal::AnonymousBrand) + where + ", result",
                             {m.sig.result->pos, "the result's type is written here"});
  }
}

}  // namespace Loggable
