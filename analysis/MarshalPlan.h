// How each argument of an update method is logged and read back, worked out
// once from the type model: the kinds of the StableLog calls, the bounds a
// value is read back within, the loops over arrays and sets, and the types
// whose text the statements need. The emitter writes the statements by
// walking it, the log format is it written down, the import list adds the
// interfaces it names, and the loggability checks refuse what it refuses.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

#include "type/Type.h"

namespace ImportList {
struct MethodEntry;
}

namespace MarshalPlan {

// Integer, CharCode and Enumeration values are all logged as an integer (the
// ORD for the latter two) and read back only within lo..hi. The other scalar
// kinds are one StableLog call of their own each; a Ref goes through the
// runtime and is narrowed to its type when read back. Refused is a value the
// log cannot hold (see Refusal).
enum class Kind : std::uint8_t {
  Integer,
  Cardinal,
  Boolean,
  Char,
  Real,
  Longreal,
  Extended,
  Ref,
  Enumeration,
  CharCode,
  Array,
  OpenArray,
  Record,
  Set,
  Refused,
};

// Why a value cannot be logged; the first one among its parts. Wide is
// LONGINT or WIDECHAR, which StableLog has no call for; NoModel a part the
// model has no type for (a subrange, set or index type of those). Broken is
// a type the model cannot hold (a subrange without an ordinal base, an open
// array short of its dimensions): the conversion never makes one, so only
// the emitter's own callers meet it.
enum class Refusal : std::uint8_t { None, Procedure, Untraced, Wide, NoModel, Broken };

// How one value is logged. Fields by kind (others unused):
//   Integer           lo, hi: the bounds; bounded: the read statement checks
//                     them (a subrange; INTEGER itself reads without bounds);
//                     fromFirst, toLast: a bound is an end of INTEGER
//   Enumeration       type: the enumeration the ORD is read back as; lo, hi
//   CharCode          type: CHAR; lo, hi: the character codes read back
//   Ref               type: the reference type
//   Array             type: the index type; parts: the index, the element
//   OpenArray         type: the REF ARRAY the copy is read into;
//                     dimensions; parts: the element
//   Record            names: the field names; parts: their plans
//   Set               type: the set type; over: its member type; parts: the member
// statements and loops say what writing the value takes: its statements
// (each loop's body once) and how deep its loops nest.
struct Node {
  Kind kind = Kind::Refused;
  Refusal refusal = Refusal::None;
  bool bounded = false;
  bool fromFirst = false;
  bool toLast = false;
  int dimensions = 0;
  int loops = 0;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::int64_t statements = 1;
  const Type::T* type = nullptr;
  const Type::Ordinal* over = nullptr;  // Array: the index; Set: the member type
  std::vector<const Node*> parts;
  std::vector<Atom::T> names;
};

// Calls visit on plan and then on every value it holds (an array's and an
// open array's elements, a record's fields), depth first, in the order the
// module writes them; an array's index and a set's member are no values.
template <class Visit>
void ForEachValue(const Node* plan, Visit&& visit) {
  visit(plan);
  switch (plan->kind) {
    case Kind::Array: return ForEachValue(plan->parts[1], visit);
    case Kind::OpenArray: return ForEachValue(plan->parts[0], visit);
    case Kind::Record:
      for (const Node* field : plan->parts) ForEachValue(field, visit);
      return;
    case Kind::Integer:
    case Kind::Cardinal:
    case Kind::Boolean:
    case Kind::Char:
    case Kind::Real:
    case Kind::Longreal:
    case Kind::Extended:
    case Kind::Ref:
    case Kind::Enumeration:
    case Kind::CharCode:
    case Kind::Set:
    case Kind::Refused: return;
  }
}

// The plans of one run's types, each type planned once: a type used at many
// places, and a record whose fields share a type, cost one plan.
class T {
 public:
  T() = default;
  T(const T&) = delete;
  T& operator=(const T&) = delete;

  const Node* Of(const Type::T* type);

  // The plans of each update method's formals, attached to its entry.
  void Attach(std::vector<ImportList::MethodEntry>& methods);

 private:
  const Node* Compute(const Type::T* type);
  const Node* Subrange(const Type::Subrange* type, const Type::Ordinal* base, std::int64_t lo,
                       std::int64_t hi);
  Node& Add(Kind kind);
  const Node* Broken();

  std::deque<Node> nodes_;
  std::deque<std::vector<const Node*>> attached_;
  std::unordered_map<const Type::T*, const Node*> known_;
};

// The plans of m's formals: those analysis attached, or else made in store.
std::span<const Node* const> FormalPlans(const ImportList::MethodEntry& m, T& store,
                                         std::vector<const Node*>& scratch);

}  // namespace MarshalPlan
