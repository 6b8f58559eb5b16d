#include "analysis/MarshalPlan.h"

#include <algorithm>
#include <limits>

#include "analysis/GenCodeMethods.h"

namespace MarshalPlan {
namespace {

constexpr std::int64_t kIntegerMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntegerMax = std::numeric_limits<std::int32_t>::max();

// Statement counts stop growing here: the loggability check refuses far
// below it, and the sums of records whose fields share a type stay finite.
constexpr std::int64_t kStatementCap = std::numeric_limits<std::int32_t>::max();

}  // namespace

Node& T::Add(Kind kind) {
  Node& n = nodes_.emplace_back();
  n.kind = kind;
  return n;
}

const Node* T::Of(const Type::T* type) {
  if (auto known = known_.find(type); known != known_.end()) return known->second;
  const Node* n = Compute(type);
  known_.emplace(type, n);
  return n;
}

// A subrange follows its base chain with its own bounds: the bounds read
// back are the subrange's, the kind is the base's. The ORD is logged for an
// enumeration base (CHAR included), the integer for an integer one.
const Node* T::Subrange(const Type::Subrange* type, const Type::Ordinal* base, std::int64_t lo,
                        std::int64_t hi) {
  if (base == Type::integer || base == type) {
    Node& n = Add(Kind::Integer);
    n.bounded = true;
    n.lo = lo;
    n.hi = hi;
    n.fromFirst = type->fromFirst;
    n.toLast = type->toLast;
    return &n;
  }
  if (const auto* e = dyn_cast<Type::Enumeration>(base)) {
    Node& n = Add(isa<Type::Char>(e) ? Kind::CharCode : Kind::Enumeration);
    n.type = e;
    n.lo = lo;
    n.hi = hi;
    return &n;
  }
  // The bounds, and whether they are ends of INTEGER, are the outer type's.
  if (const auto* s = dyn_cast<Type::Subrange>(base)) return Subrange(type, s->base, lo, hi);
  return Broken();
}

const Node* T::Broken() {
  Node& n = Add(Kind::Refused);
  n.refusal = Refusal::Broken;
  return &n;
}

const Node* T::Compute(const Type::T* type) {
  if (type == nullptr) {
    Node& n = Add(Kind::Refused);
    n.refusal = Refusal::NoModel;
    return &n;
  }
  switch (type->kind) {
    case Type::Kind::Char: return &Add(Kind::Char);
    case Type::Kind::UserDefined: {
      const auto* u = cast<Type::UserDefined>(type);
      if (u == Type::boolean) return &Add(Kind::Boolean);
      Node& n = Add(Kind::Enumeration);
      n.type = u;
      n.hi = static_cast<std::int64_t>(u->elements.size()) - 1;
      return &n;
    }
    case Type::Kind::Subrange: {
      const auto* s = cast<Type::Subrange>(type);
      if (s == Type::integer) {
        Node& n = Add(Kind::Integer);
        n.lo = kIntegerMin;
        n.hi = kIntegerMax;
        return &n;
      }
      if (s == Type::cardinal) return &Add(Kind::Cardinal);
      if (s->min == nullptr || s->max == nullptr) return Broken();
      return Subrange(s, s->base, s->min->ord, s->max->ord);
    }
    case Type::Kind::Real: return &Add(Kind::Real);
    case Type::Kind::LongReal: return &Add(Kind::Longreal);
    case Type::Kind::Extended: return &Add(Kind::Extended);
    case Type::Kind::Wide: {
      Node& n = Add(Kind::Refused);
      n.refusal = Refusal::Wide;
      return &n;
    }
    case Type::Kind::Reference:
    case Type::Kind::Object:
    case Type::Kind::Ref:
    case Type::Kind::Opaque: {
      Node& n = Add(Kind::Ref);
      n.type = type;
      // REFANY, which the log reads references back as, cannot hold an untraced one.
      if (Type::Untraced(cast<Type::Reference>(type))) n.refusal = Refusal::Untraced;
      return &n;
    }
    case Type::Kind::Array: {
      const auto* a = cast<Type::Array>(type);
      const Node* index = Of(a->index);
      const Node* element = Of(a->element);
      Node& n = Add(Kind::Array);
      n.type = a->index;
      n.over = a->index;
      n.parts = {index, element};
      n.refusal = element->refusal;
      n.statements = element->statements;
      n.loops = element->loops + 1;
      return &n;
    }
    case Type::Kind::OpenArray: {
      const auto* a = cast<Type::OpenArray>(type);
      // The summary is the one of the next dimension's array; the element
      // the loops reach lies openDimensions levels down, where the next
      // dimension's plan has found it already (a chain of open arrays is
      // planned in time linear in its length).
      const Node* next = Of(a->element);
      const Node* element = nullptr;
      if (a->openDimensions == 1) {
        element = next;
      } else if (next->kind == Kind::OpenArray && next->dimensions == a->openDimensions - 1) {
        element = next->parts[0];
      } else {
        const Type::T* e = a;
        bool broken = a->openDimensions < 1;
        for (int j = 0; j < a->openDimensions && !broken; ++j) {
          const auto* inner = dyn_cast<Type::Array>(e);
          broken = inner == nullptr;
          if (!broken) e = inner->element;
        }
        element = broken ? Broken() : Of(e);
      }
      Node& n = Add(Kind::OpenArray);
      n.type = a->refArray;
      n.dimensions = a->openDimensions;
      n.parts = {element};
      n.refusal = next->refusal;
      n.statements = next->statements;
      n.loops = next->loops + 1;
      return &n;
    }
    case Type::Kind::Packed: return Of(cast<Type::Packed>(type)->base);
    case Type::Kind::Record: {
      const auto& fields = cast<Type::Record>(type)->fields;
      std::vector<const Node*> parts;
      parts.reserve(fields.size());
      for (const Type::Field* f : fields) parts.push_back(Of(f->type));
      Node& n = Add(Kind::Record);
      n.statements = 0;
      n.names.reserve(fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i) {
        const Node* field = parts[i];
        n.names.push_back(fields[i]->name);
        if (n.refusal == Refusal::None) n.refusal = field->refusal;
        n.statements = std::min(n.statements + field->statements, kStatementCap);
        n.loops = std::max(n.loops, field->loops);
      }
      n.parts = std::move(parts);
      return &n;
    }
    case Type::Kind::Set: {
      const auto* s = cast<Type::Set>(type);
      const Node* member = Of(s->range);
      Node& n = Add(Kind::Set);
      n.type = s;
      n.over = s->range;
      n.parts = {member};
      n.loops = 1;
      return &n;
    }
    case Type::Kind::Procedure: {
      Node& n = Add(Kind::Refused);
      n.refusal = Refusal::Procedure;
      return &n;
    }
  }
  return Broken();
}

void T::Attach(std::vector<ImportList::MethodEntry>& methods) {
  std::size_t total = 0;
  for (const ImportList::MethodEntry& m : methods) total += m.sig.formals.size();
  // Reserved whole, so that the spans into it stay valid.
  std::vector<const Node*>& plans = attached_.emplace_back();
  plans.reserve(total);
  for (ImportList::MethodEntry& m : methods) {
    const std::size_t start = plans.size();
    for (const Type::Formal* f : m.sig.formals) plans.push_back(Of(f->type));
    m.plan = std::span<const Node* const>(plans.data() + start, m.sig.formals.size());
  }
}

std::span<const Node* const> FormalPlans(const ImportList::MethodEntry& m, T& store,
                                         std::vector<const Node*>& scratch) {
  if (m.plan.size() == m.sig.formals.size()) return m.plan;
  scratch.clear();
  for (const Type::Formal* f : m.sig.formals) scratch.push_back(store.Of(f->type));
  return scratch;
}

}  // namespace MarshalPlan
