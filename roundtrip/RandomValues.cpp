/*
 * Builds random values by recursing over the structure of a run-time type. Graph starts each value
 * afresh and hands the type to Make, which fills scalars, sets, texts and aggregates itself and
 * passes the reference kinds to Reference. Reference answers NIL, a cell made earlier in the same
 * graph, or a new cell from Referent, whose contents come from Make again. The list of cells made
 * and the remaining budget are shared by the whole recursion, so Graph resets both first.
 */
#include "roundtrip/RandomValues.h"

#include <limits>
#include <string>

#include "frontend/Scope.h"

namespace RoundTrip {

using M3::Interp::RType;
using M3::Interp::TypeKind;
using M3::Interp::Value;

namespace {

// Whether a graph of the type can be built and logged: no procedures,
// addresses, untraced references or objects with C++ state inside.
bool Loggable(const RType* t, std::vector<const RType*>& seen) {
  // A type already on the path counts as loggable, which ends the recursion for types that refer
  // to themselves; its other parts still decide the verdict of the outer call.
  for (const RType* s : seen)
    if (s == t) return true;
  seen.push_back(t);
  bool ok = true;
  switch (t->kind) {
    case TypeKind::Procedure:
    case TypeKind::Address: ok = false; break;
    case TypeKind::Ref: ok = t->traced && t->typecode > 0 && Loggable(t->element, seen); break;
    case TypeKind::Object:
      ok = t->traced && t->native == nullptr;
      for (const auto& f : t->fields) ok = ok && Loggable(f.type, seen);
      break;
    case TypeKind::Record:
      for (const auto& f : t->fields) ok = ok && Loggable(f.type, seen);
      break;
    case TypeKind::Set:
    case TypeKind::Array:
    case TypeKind::OpenArray: ok = Loggable(t->element, seen); break;
    // Nothing further to examine in these. A REFANY passes because Reference picks its referent
    // from loggable types only.
    case TypeKind::Integer:
    case TypeKind::Enum:
    case TypeKind::Boolean:
    case TypeKind::Char:
    case TypeKind::Real:
    case TypeKind::LongReal:
    case TypeKind::Extended:
    case TypeKind::Text:
    case TypeKind::Refany:
    case TypeKind::Null: break;
  }
  // Only the current path stays in seen, so a type reached again through a sibling field is
  // examined again.
  seen.pop_back();
  return ok;
}

bool Loggable(const RType* t) {
  std::vector<const RType*> seen;
  return Loggable(t, seen);
}

}  // namespace

Value RandomValues::Graph(const RType* type) {
  made_.clear();
  // Most graphs are small; some are empty of cells, some long.
  const int sizes[] = {0, 3, 8, 8, 30, 200};
  // The budget counts cells from Referent, not records, arrays or texts. With 0, a declared REF or
  // object type yields NIL at once.
  budget_ = sizes[Below(std::size(sizes))];
  return Make(type, 0);
}

// Draws from first to last inclusive, favouring the ends, zero and first + 1. For 5..9 the span is
// 4: case 2 finds no zero in range and falls through to 6, and the default adds 0 to 4 to first.
// The arithmetic is unsigned because the span of a wide range overflows a signed integer.
std::int64_t RandomValues::Ordinal(std::int64_t first, std::int64_t last) {
  const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  switch (Below(6)) {
    case 0: return first;
    case 1: return last;
    case 2:
      if (first <= 0 && last >= 0) return 0;
      [[fallthrough]];
    case 3:
      if (span >= 1) return static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + 1);
      return first;
    default:
      // For the full 64-bit range span + 1 would wrap to 0, so the raw draw is used.
      if (span == std::numeric_limits<std::uint64_t>::max())
        return static_cast<std::int64_t>(rng_());
      return static_cast<std::int64_t>(static_cast<std::uint64_t>(first) + Below(span + 1));
  }
}

Value RandomValues::Make(const RType* t, int depth) {
  M3::Interp::Heap& heap = program_.heap();
  switch (t->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
    case TypeKind::Boolean:
    case TypeKind::Char: return Value::Int(Ordinal(t->first, t->last));
    case TypeKind::Real:
    case TypeKind::LongReal:
    case TypeKind::Extended: {
      const double picks[] = {0.0, 1.0, -2.5, 1e30, -1e-30, 3.0e38, 0.1};
      // One draw in three is a whole number from -500000 to 499999 scaled by a power of two from
      // -20 to 19.
      double x = Below(3) == 0 ? std::ldexp(static_cast<double>(rng_() % 1000000) - 500000.0, static_cast<int>(Below(40)) - 20)
                               : picks[Below(std::size(picks))];
      if (t->kind == TypeKind::Real) x = static_cast<float>(x);
      return Value::Real(x);
    }
    case TypeKind::Set: {
      const std::uint64_t n = static_cast<std::uint64_t>(t->element->last - t->element->first) + 1;
      M3::Interp::SetRep* s = heap.NewSet(static_cast<std::size_t>(n));
      const int mode = static_cast<int>(Below(3));  // empty, full, random
      for (std::uint64_t i = 0; i < n; ++i) s->members[i] = mode == 1 || (mode == 2 && Chance(50));
      return Value::Set(s);
    }
    case TypeKind::Record: {
      Value v = Value::Agg(heap.NewAggregate(t, t->fields.size()));
      for (std::size_t i = 0; i < t->fields.size(); ++i) v.AsAgg()->elements[i] = Make(t->fields[i].type, depth + 1);
      return v;
    }
    case TypeKind::Array: {
      Value v = Value::Agg(heap.NewAggregate(t, static_cast<std::size_t>(t->count)));
      for (auto& e : v.AsAgg()->elements) e = Make(t->element, depth + 1);
      return v;
    }
    case TypeKind::OpenArray: {
      // The open dimensions of a value are rectangular: one length for each.
      std::vector<std::int64_t> shape;
      const std::int64_t lengths[] = {0, 1, 2, 3, 5};
      // All lengths are drawn before any element is made, so lengths 2 and 3 give two rows of
      // three each.
      for (const RType* e = t; e->kind == TypeKind::OpenArray; e = e->element)
        shape.push_back(lengths[Below(std::size(lengths))]);
      return Open(t, shape, 0, depth);
    }
    case TypeKind::Text: {
      if (Chance(15)) return Value::Nil();
      const char* picks[] = {"", "a", "line\nbreak", "nul\0byte", "\xff\x01 high", "quote\" and \\"};
      const std::size_t k = Below(std::size(picks) + 1);
      // The index one past the picks selects random bytes. Pick 3 needs its length of 8 spelled
      // out, since conversion from a C string would stop at the NUL.
      if (k < std::size(picks)) {
        std::string s = k == 3 ? std::string("nul\0byte", 8) : std::string(picks[k]);
        return Value::Text(heap, s);
      }
      std::string s;
      for (std::uint64_t i = Below(300); i > 0; --i) s += static_cast<char>(Below(256));
      return Value::Text(heap, s);
    }
    case TypeKind::Ref:
    case TypeKind::Refany:
    case TypeKind::Object:
    case TypeKind::Null:
    case TypeKind::Address:
    case TypeKind::Procedure: return Reference(t, depth);
  }
  return Value::Nil();
}

Value RandomValues::Open(const RType* t, const std::vector<std::int64_t>& shape, std::size_t level, int depth) {
  const auto n = static_cast<std::size_t>(shape[level]);
  Value v = Value::Agg(program_.heap().NewAggregate(t, n));
  for (auto& e : v.AsAgg()->elements)
    e = level + 1 < shape.size() ? Open(t->element, shape, level + 1, depth + 1) : Make(t->element, depth + 1);
  return v;
}

const std::vector<const RType*>& RandomValues::Referable() {
  if (!referableKnown_) {
    referableKnown_ = true;
    // Computed at the first request and kept, so types added to the program later would not be
    // offered.
    for (const auto& t : program_.Types())
      if ((t->kind == TypeKind::Ref || t->kind == TypeKind::Object) && t->typecode > 0 && Loggable(t.get()))
        referable_.push_back(t.get());
  }
  return referable_;
}

Value RandomValues::Reference(const RType* t, int depth) {
  if (t->kind == TypeKind::Null || t->kind == TypeKind::Address || t->kind == TypeKind::Procedure) return Value::Nil();
  // This precedes the budget test, so a REFANY can hold a text even when no cells are left.
  if (t->kind == TypeKind::Refany && Chance(30)) return Make(program_.TypeOf(M3::Scope::Standard(M3::Predef::Text)), depth);
  // Sharing and cycles: a cell of the graph that fits.
  if (!made_.empty() && Chance(25)) {
    const Value& v = made_[Below(made_.size())];
    const RType* d = v.AsRef() != nullptr ? v.AsRef()->type : v.AsObject()->type;
    // A cell that does not fit is not redrawn; control goes on to NIL or a new cell.
    if (d->IsSubtypeOf(t)) return v;
  }
  // Depth bounds the native recursion. A chain of REFs to records uses two levels per cell, so its
  // 200th cell is at depth 398.
  if (budget_ <= 0 || depth > 400 || Chance(15)) return Value::Nil();
  const RType* dynamic = t;
  if (t->kind == TypeKind::Refany) {
    const auto& candidates = Referable();
    if (candidates.empty()) return Value::Nil();
    dynamic = candidates[Below(candidates.size())];
  }
  if (!Loggable(dynamic)) return Value::Nil();
  --budget_;
  return Referent(dynamic, depth);
}

Value RandomValues::Referent(const RType* d, int depth) {
  M3::Interp::Heap& heap = program_.heap();
  if (d->kind == TypeKind::Object) {
    M3::Interp::ObjectRep* o = heap.NewObject(d);
    Value v = Value::Object(o);
    // Registered before its fields are filled, so that a field can refer back to the object and
    // close a cycle.
    made_.push_back(v);
    for (std::size_t i = 0; i < d->fields.size(); ++i) o->fields[i] = Make(d->fields[i].type, depth + 1);
    return v;
  }
  M3::Interp::RefCell* r = heap.NewRef(d);
  Value v = Value::Ref(r);
  made_.push_back(v);
  r->referent = Make(d->element, depth + 1);
  return v;
}

}  // namespace RoundTrip
