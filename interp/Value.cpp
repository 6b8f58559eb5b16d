/*
 * Implements how interpreter values are copied, released, allocated, defaulted, compared and
 * printed. Copying or destroying a Value passes through CopyFrom and Release, which keep text
 * counts right and report bytes back to the heap that made each part. The Heap's New functions
 * charge the budget before they allocate, so the sizes charged there and the sizes refunded in
 * Release must stay in step. Deep copy and deep comparison both walk the graph with an explicit
 * work list and remember the nodes already met, so cycles end and long chains do not deepen the
 * stack. Describe supplies the value texts that a failed comparison reports.
 */
#include "interp/Value.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "base/Internal.h"

namespace M3::Interp {

// ------------------------------------------------------------------ RType

int RType::MethodIndex(std::string_view method) const {
  // Searches from the end because supertypes' slots come first: when a subtype declares a name
  // again, its own slot wins. With slots init, put, init the name init gives 2, not 0. The test
  // before the decrement lets the unsigned index stop at 0 and copes with an empty list.
  for (std::size_t i = methods.size(); i-- > 0;)
    if (methods[i].name == method) return static_cast<int>(i);
  return -1;
}

int RType::FieldIndex(std::string_view field) const {
  // Backwards for the same reason as MethodIndex: a field that hides a supertype's field of the
  // same name is the one found.
  for (std::size_t i = fields.size(); i-- > 0;)
    if (fields[i].name == field) return static_cast<int>(i);
  return -1;
}

// Types are compared by address, so two separately built RTypes with equal contents are different
// types here. After the identity test the answer depends first on the kind of `other`, the
// candidate supertype.
bool RType::IsSubtypeOf(const RType* other) const {
  if (other == this) return true;
  switch (other->kind) {
    case TypeKind::Refany: return IsReference() && traced && kind != TypeKind::Address;
    // Untraced references belong under ADDRESS and traced ones under REFANY; NULL is accepted here
    // whatever its traced flag says.
    case TypeKind::Address: return IsReference() && (!traced || kind == TypeKind::Null);
    case TypeKind::Object:
      if (kind == TypeKind::Null) return true;
      // A type that is not an object has no supertype, so the walk ends after one step and answers
      // false.
      for (const RType* t = this; t != nullptr; t = t->super)
        if (t == other) return true;
      return false;
    case TypeKind::Ref:
    case TypeKind::Text:
    case TypeKind::Procedure: return kind == TypeKind::Null;
    // Ordinals, reals and structured types match only themselves, through the identity test above.
    // A subrange is therefore not a subtype of its base type here.
    case TypeKind::Integer:
    case TypeKind::Enum:
    case TypeKind::Boolean:
    case TypeKind::Char:
    case TypeKind::Real:
    case TypeKind::LongReal:
    case TypeKind::Extended:
    case TypeKind::Set:
    case TypeKind::Record:
    case TypeKind::Array:
    case TypeKind::OpenArray:
    case TypeKind::Null: return false;
  }
  return false;
}

// ------------------------------------------------------------------ values

Value Value::Text(Heap& heap, std::string_view chars) {
  Value v;
  v.tag_ = Tag::Text;
  v.u_.text = heap.NewText(chars);
  return v;
}

// Two texts with equal characters but separate TextReps have different identities. NIL gives
// nullptr, and so does any value that is not a reference or procedure.
const void* Value::Identity() const {
  switch (tag_) {
    case Tag::Text: return u_.text;
    case Tag::Ref: return u_.ref;
    case Tag::Object: return u_.obj;
    case Tag::Proc: return u_.proc;
    case Tag::Undefined:
    case Tag::Int:
    case Tag::Real:
    case Tag::Set:
    case Tag::Agg:
    case Tag::Nil: return nullptr;
  }
  return nullptr;
}

// Gives back what the value owns. Each refund must use the same formula as the matching charge, or
// the live count drifts. The heap is reached through the part itself, so a value owning a text,
// set or aggregate must not outlive its heap.
void Value::Release() {
  switch (tag_) {
    case Tag::Text:
      if (--u_.text->refs == 0) {
        u_.text->heap->Refund(sizeof(TextRep) + u_.text->chars.size());
        delete u_.text;
      }
      break;
    case Tag::Agg:
      // Refunds only this level: deleting the aggregate destroys its elements, and each of those
      // refunds its own parts.
      u_.agg->heap->Refund(sizeof(Aggregate) + u_.agg->elements.size() * sizeof(Value));
      delete u_.agg;
      break;
    case Tag::Set:
      u_.set->heap->Refund(sizeof(SetRep) + u_.set->members.size() / 8);
      delete u_.set;
      break;
    case Tag::Undefined:
    case Tag::Int:
    case Tag::Real:
    case Tag::Ref:
    case Tag::Object:
    case Tag::Proc:
    case Tag::Nil: break;
  }
  // Leaves the value owning nothing, so a later destructor run does not release the part twice.
  tag_ = Tag::Undefined;
}

void Value::CopyFrom(const Value& v) {
  tag_ = v.tag_;
  u_ = v.u_;
  switch (tag_) {
    // The pointer copied above now has one more holder; texts are shared, so no bytes are charged.
    case Tag::Text: ++u_.text->refs; break;
    case Tag::Agg: {
      const Aggregate* a = v.u_.agg;
      // The copy is made in the source's heap, not in one the caller picks. It starts with no
      // elements, so the element bytes are charged separately below; together they equal what
      // Release refunds.
      Aggregate* copy = a->heap->NewAggregate(a->type, 0);
      tag_ = Tag::Agg;
      u_.agg = copy;
      copy->heap->Charge(a->elements.size() * sizeof(Value));
      // Copies each element through Value's copy constructor, so nested records, arrays and sets
      // are duplicated and charged in turn.
      copy->elements = a->elements;
      break;
    }
    case Tag::Set: {
      const SetRep* s = v.u_.set;
      SetRep* copy = s->heap->NewSet(s->members.size());
      copy->members = s->members;
      u_.set = copy;
      break;
    }
    case Tag::Undefined:
    case Tag::Int:
    case Tag::Real:
    case Tag::Ref:
    case Tag::Object:
    case Tag::Proc:
    case Tag::Nil: break;
  }
}

Value& Value::operator=(const Value& v) {
  if (this == &v) return *this;
  // An aggregate of the same shape is copied in place: locations into it
  // (VAR formals, WITH names) stay valid.
  if (tag_ == Tag::Agg && v.tag_ == Tag::Agg && u_.agg->elements.size() == v.u_.agg->elements.size()) {
    if (u_.agg != v.u_.agg)
      for (std::size_t i = 0; i < u_.agg->elements.size(); ++i) u_.agg->elements[i] = v.u_.agg->elements[i];
    return *this;
  }
  // Sets of equal size also reuse their storage, and the charge stays correct because the size
  // does not change.
  if (tag_ == Tag::Set && v.tag_ == Tag::Set && u_.set->members.size() == v.u_.set->members.size()) {
    u_.set->members = v.u_.set->members;
    return *this;
  }
  // The copy is finished before the old contents are released. This keeps the source alive when it
  // lies inside the target, as when an array is replaced by one of its own elements, and leaves
  // the target unchanged if the budget runs out.
  Value copy(v);
  *this = std::move(copy);
  return *this;
}

Value& Value::operator=(Value&& v) noexcept {
  if (this == &v) return *this;
  // Keeps the target's aggregate in place, as copy assignment does, so locations into it survive a
  // move too. The source keeps its own aggregate, whose elements have been moved from.
  if (tag_ == Tag::Agg && v.tag_ == Tag::Agg && u_.agg->elements.size() == v.u_.agg->elements.size()) {
    for (std::size_t i = 0; i < u_.agg->elements.size(); ++i)
      u_.agg->elements[i] = std::move(v.u_.agg->elements[i]);
    return *this;
  }
  Release();
  tag_ = v.tag_;
  u_ = v.u_;
  // The source gives up ownership here; otherwise both values would release the same part.
  v.tag_ = Tag::Undefined;
  return *this;
}

const Callable* ObjectRep::Method(std::size_t i) const {
  // When present, ownMethods replaces the type's whole table, so it needs an entry for every slot,
  // not just for the methods bound by NEW. The result is null for a NIL method.
  if (ownMethods != nullptr) return (*ownMethods)[i];
  return type->methods[i].impl;
}

// -------------------------------------------------------------------- heap

Heap::~Heap() {
  // Referents first: a cycle of cells must not be walked while it is freed.
  for (auto& r : refs_) r->referent = Value();
  // Objects can take part in cycles as well, but a Value only points to cells and objects, so
  // clearing fields frees just their texts, sets and aggregates.
  for (auto& o : objects_) o->fields.clear();
}

void Heap::Charge(std::size_t bytes) {
  // Comparing with the remaining room avoids the overflow that live_ + bytes could cause, and
  // relies on live_ never exceeding budget_. With a budget of 100 and 90 live, 10 more bytes pass
  // and 11 throw, leaving the count unchanged.
  if (bytes > budget_ - live_) throw MemoryExhausted{budget_};
  live_ += bytes;
}

RefCell* Heap::NewRef(const RType* type) {
  // The extra pointer size accounts for the slot in refs_. The cell is held by unique_ptr, so its
  // address stays valid when that vector grows.
  Charge(sizeof(RefCell) + sizeof(void*));
  refs_.push_back(std::make_unique<RefCell>(RefCell{type, Value()}));
  return refs_.back().get();
}

// Fields start Undefined, not at their types' defaults, and the object uses its type's methods
// until ownMethods is set.
ObjectRep* Heap::NewObject(const RType* type) {
  Charge(sizeof(ObjectRep) + sizeof(void*) + type->fields.size() * sizeof(Value));
  auto o = std::make_unique<ObjectRep>();
  o->type = type;
  o->fields.resize(type->fields.size());
  objects_.push_back(std::move(o));
  return objects_.back().get();
}

// The result is a raw pointer that the caller must hand to Value::Agg, which takes ownership. Its
// n elements start Undefined.
Aggregate* Heap::NewAggregate(const RType* type, std::size_t n) {
  Charge(sizeof(Aggregate) + n * sizeof(Value));
  auto* a = new Aggregate{this, type, {}};
  a->elements.resize(n);
  return a;
}

SetRep* Heap::NewSet(std::size_t members) {
  // Counts one bit per member, rounded down: 256 members add 32 bytes and 7 add none. Release
  // repeats this same division.
  Charge(sizeof(SetRep) + members / 8);
  auto* s = new SetRep{this, {}};
  s->members.resize(members);
  return s;
}

TextRep* Heap::NewText(std::string_view chars) {
  Charge(sizeof(TextRep) + chars.size());
  // The initial count of 1 stands for the Value that will hold the text.
  return new TextRep{this, 1, std::string(chars)};
}

// ------------------------------------------------------------ default values

Value DefaultValue(Heap& heap, const RType* t, std::span<const std::int64_t> sizes) {
  switch (t->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
    case TypeKind::Boolean:
    // Picks 0 when the range contains it, otherwise the lower bound: -3..3 gives 0, 5..10 gives 5
    // and -10..-5 gives -10.
    case TypeKind::Char: return Value::Int(t->first <= 0 && t->last >= 0 ? 0 : t->first);
    case TypeKind::Real:
    case TypeKind::LongReal:
    case TypeKind::Extended: return Value::Real(0);
    case TypeKind::Text:
    case TypeKind::Ref:
    case TypeKind::Refany:
    case TypeKind::Address:
    case TypeKind::Null:
    case TypeKind::Object:
    case TypeKind::Procedure: return Value::Nil();
    case TypeKind::Set: {
      // One entry per value of the element type, so 5..10 needs 6. An empty range such as 0..-1
      // gives 0 and an empty set.
      std::int64_t n = t->element->last - t->element->first + 1;
      return Value::Set(heap.NewSet(n > 0 ? static_cast<std::size_t>(n) : 0));
    }
    case TypeKind::Record: {
      Value v = Value::Agg(heap.NewAggregate(t, t->fields.size()));
      // Uses each field's type default and ignores a default expression written in the
      // declaration. The sizes are not passed on to fields.
      for (std::size_t i = 0; i < t->fields.size(); ++i)
        v.AsAgg()->elements[i] = DefaultValue(heap, t->fields[i].type);
      return v;
    }
    case TypeKind::Array: {
      Value v = Value::Agg(heap.NewAggregate(t, static_cast<std::size_t>(t->count)));
      // A fixed array uses up none of the sizes; they pass unchanged to its elements.
      for (auto& e : v.AsAgg()->elements) e = DefaultValue(heap, t->element, sizes);
      return v;
    }
    case TypeKind::OpenArray: {
      // Each open dimension takes the first size and hands on the rest: sizes 2, 3 build two rows
      // of three. A dimension with no size left has length 0.
      std::int64_t n = sizes.empty() ? 0 : sizes.front();
      Value v = Value::Agg(heap.NewAggregate(t, static_cast<std::size_t>(n)));
      std::span<const std::int64_t> rest = sizes.empty() ? sizes : sizes.subspan(1);
      for (auto& e : v.AsAgg()->elements) e = DefaultValue(heap, t->element, rest);
      return v;
    }
  }
  return Value();
}

// ------------------------------------------------------------- deep copy

namespace {

class Copier {
 public:
  explicit Copier(Heap& heap) : heap_(heap) {}

  // Recursion goes only through aggregates, whose nesting follows their types. References return a
  // new, still unfilled node at once and leave its contents to the work list.
  Value Copy(const Value& v) {
    switch (v.tag()) {
      // Texts are not remembered like cells: a text shared by two fields becomes two texts in the
      // target heap.
      case Value::Tag::Text: return Value::Text(heap_, v.AsText());
      case Value::Tag::Agg: {
        const Aggregate* a = v.AsAgg();
        Value r = Value::Agg(heap_.NewAggregate(a->type, a->elements.size()));
        for (std::size_t i = 0; i < a->elements.size(); ++i) r.AsAgg()->elements[i] = Copy(a->elements[i]);
        return r;
      }
      case Value::Tag::Set: {
        Value r = Value::Set(heap_.NewSet(v.AsSet()->members.size()));
        r.AsSet()->members = v.AsSet()->members;
        return r;
      }
      case Value::Tag::Ref: {
        // The map entry is filled before the referent is copied. A cell that points to itself thus
        // finds its own copy when its job runs, instead of being copied without end.
        RefCell*& copy = refs_[v.AsRef()];
        if (copy == nullptr) {
          copy = heap_.NewRef(v.AsRef()->type);
          work_.push_back([this, from = v.AsRef(), to = copy] { to->referent = Copy(from->referent); });
        }
        return Value::Ref(copy);
      }
      case Value::Tag::Object: {
        ObjectRep*& copy = objects_[v.AsObject()];
        if (copy == nullptr) {
          const ObjectRep* from = v.AsObject();
          copy = heap_.NewObject(from->type);
          // Bindings made by NEW belong to the object, so the table is duplicated while the
          // procedures in it stay shared.
          if (from->ownMethods != nullptr)
            copy->ownMethods = std::make_unique<std::vector<const Callable*>>(*from->ownMethods);
          work_.push_back([this, from, to = copy] {
            for (std::size_t i = 0; i < from->fields.size(); ++i) to->fields[i] = Copy(from->fields[i]);
          });
        }
        return Value::Object(copy);
      }
      case Value::Tag::Undefined:
      case Value::Tag::Int:
      case Value::Tag::Real:
      case Value::Tag::Proc:
      case Value::Tag::Nil: return v;
    }
    return v;
  }

  // The referents are copied from a work list, not by recursion: a long
  // list copies in constant stack.
  Value Run(const Value& v) {
    Value r = Copy(v);
    while (!work_.empty()) {
      // The job is moved out and removed before it runs because it may push new jobs, which can
      // reallocate work_.
      auto job = std::move(work_.back());
      work_.pop_back();
      job();
    }
    return r;
  }

 private:
  Heap& heap_;
  std::unordered_map<const RefCell*, RefCell*> refs_;
  std::unordered_map<const ObjectRep*, ObjectRep*> objects_;
  std::vector<std::function<void()>> work_;
};

std::string TypeName(const RType* t) {
  if (t == nullptr) return "?";
  return t->name.empty() ? "an anonymous type" : t->name;
}

class Comparer {
 public:
  bool Run(const Value& a, const Value& b, std::string* diff) {
    // Items point into the two graphs rather than copying values, so neither graph may change
    // during the comparison.
    work_.push_back({&a, &b, ""});
    while (!work_.empty()) {
      Item it = std::move(work_.back());
      work_.pop_back();
      if (!Same(*it.a, *it.b, it.path, diff)) return false;
    }
    return true;
  }

 private:
  struct Item {
    const Value* a;
    const Value* b;
    std::string path;
  };

  // The result is false in every case, so callers can return it directly or put it after ||. The
  // values are rendered only when a text is wanted.
  bool Differ(const std::string& path, const Value& a, const Value& b, const std::string& why, std::string* diff) {
    if (diff != nullptr)
      *diff = (path.empty() ? std::string("value") : path) + ": " + Describe(a) + " vs " + Describe(b) +
              (why.empty() ? "" : " (" + why + ")");
    return false;
  }

  // Pairs the node of a with that of b; false when either is paired with
  // another already (a different shape of sharing).
  bool Pair(const void* x, const void* y, bool* seen) {
    auto fx = fwd_.find(x);
    auto by = bwd_.find(y);
    if (fx != fwd_.end() || by != bwd_.end()) {
      *seen = true;
      // A node met before passes only with its earlier partner. If a points twice to p while b
      // points to q1 and then q2, p is paired with q1 and the second meeting fails.
      return fx != fwd_.end() && by != bwd_.end() && fx->second == y && by->second == x;
    }
    *seen = false;
    fwd_[x] = y;
    bwd_[y] = x;
    return true;
  }

  // Pairs two heap nodes of the graphs; false (with the difference) when
  // their sharing or their types differ. *seen: the pair was met before.
  bool Node(const Value& a, const Value& b, const void* x, const void* y, const RType* tx, const RType* ty,
            const std::string& path, std::string* diff, bool* seen) {
    if (!Pair(x, y, seen)) return Differ(path, a, b, "different sharing", diff);
    // A pair met before had its types checked the first time.
    if (*seen || tx == ty) return true;
    return Differ(path, a, b, "types " + TypeName(tx) + " and " + TypeName(ty), diff);
  }

  bool Same(const Value& a, const Value& b, const std::string& path, std::string* diff) {
    if (a.tag() != b.tag()) return Differ(path, a, b, "", diff);
    switch (a.tag()) {
      case Value::Tag::Undefined:
      case Value::Tag::Nil: return true;
      case Value::Tag::Int: return a.AsInt() == b.AsInt() || Differ(path, a, b, "", diff);
      case Value::Tag::Real:
        // NaN is unequal to itself under ==, so two NaNs are accepted explicitly; without this a
        // deep copy holding one would differ from its source.
        return a.AsReal() == b.AsReal() || (std::isnan(a.AsReal()) && std::isnan(b.AsReal())) ||
               Differ(path, a, b, "", diff);
      case Value::Tag::Text: return a.AsText() == b.AsText() || Differ(path, a, b, "", diff);
      case Value::Tag::Set: return a.AsSet()->members == b.AsSet()->members || Differ(path, a, b, "", diff);
      case Value::Tag::Proc: return a.AsProc() == b.AsProc() || Differ(path, a, b, "different procedures", diff);
      case Value::Tag::Agg: {
        const Aggregate* x = a.AsAgg();
        const Aggregate* y = b.AsAgg();
        // Only the lengths and elements of aggregates are compared, not their types; the type of
        // the first one serves to name fields in the path.
        if (x->elements.size() != y->elements.size()) return Differ(path, a, b, "different lengths", diff);
        bool record = x->type != nullptr && x->type->kind == TypeKind::Record;
        // Pushed in reverse, since the work list is popped from its end: elements are then
        // compared from the first on, and the earliest difference is the one reported.
        for (std::size_t i = x->elements.size(); i-- > 0;) {
          std::string sub = record && i < x->type->fields.size() ? path + "." + x->type->fields[i].name
                                                                 : path + "[" + std::to_string(i) + "]";
          work_.push_back({&x->elements[i], &y->elements[i], std::move(sub)});
        }
        return true;
      }
      case Value::Tag::Ref: {
        const RefCell* x = a.AsRef();
        const RefCell* y = b.AsRef();
        bool seen = false;
        if (!Node(a, b, x, y, x->type, y->type, path, diff, &seen)) return false;
        // Its contents are already compared or waiting on the work list; stopping here ends
        // cycles.
        if (seen) return true;
        work_.push_back({&x->referent, &y->referent, path + "^"});
        return true;
      }
      case Value::Tag::Object: {
        const ObjectRep* x = a.AsObject();
        const ObjectRep* y = b.AsObject();
        bool seen = false;
        if (!Node(a, b, x, y, x->type, y->type, path, diff, &seen)) return false;
        if (seen) return true;
        // Node has established that both types are the same, so the slots correspond. Method
        // resolves bindings made by NEW, so an object bound to the very procedure its type
        // supplies still counts as equal.
        for (std::size_t i = 0; i < x->type->methods.size(); ++i)
          if (x->Method(i) != y->Method(i))
            return Differ(path, a, b, "method " + x->type->methods[i].name + " differs", diff);
        for (std::size_t i = x->fields.size(); i-- > 0;)
          work_.push_back({&x->fields[i], &y->fields[i], path + "." + x->type->fields[i].name});
        return true;
      }
    }
    return true;
  }

  // The two directions of the pairing, kept for the whole run: one map alone would miss two nodes
  // of one graph matched to a single node of the other.
  std::unordered_map<const void*, const void*> fwd_;
  std::unordered_map<const void*, const void*> bwd_;
  std::vector<Item> work_;
};

void Render(std::ostringstream& out, const Value& v, int depth) {
  switch (v.tag()) {
    case Value::Tag::Undefined: out << "(no value)"; return;
    // An Int carries no type, so booleans, characters and enumeration values appear as their
    // ordinal numbers.
    case Value::Tag::Int: out << v.AsInt(); return;
    case Value::Tag::Real: out << v.AsReal(); return;
    case Value::Tag::Nil: out << "NIL"; return;
    case Value::Tag::Proc: out << "(procedure)"; return;
    case Value::Tag::Text: {
      out << '"';
      for (char c : v.AsText()) {
        // Quotes, backslashes and control characters are escaped, the latter in octal without
        // padding: a tab becomes \11. The unsigned cast keeps bytes above 127 out of the control
        // range where char is signed, and std::dec is restored because std::oct would affect later
        // numbers.
        if (c == '"' || c == '\\') out << '\\' << c;
        else if (c == '\n') out << "\\n";
        else if (static_cast<unsigned char>(c) < 32) out << "\\" << std::oct << static_cast<int>(c) << std::dec;
        else out << c;
      }
      out << '"';
      return;
    }
    case Value::Tag::Set: {
      out << '{';
      bool first = true;
      const auto& m = v.AsSet()->members;
      // Prints entry positions, which count from the first value of the element type.
      for (std::size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
          out << (first ? "" : ", ") << i;
          first = false;
        }
      out << '}';
      return;
    }
    case Value::Tag::Agg: {
      const Aggregate* a = v.AsAgg();
      if (depth > 3) {
        out << "{...}";
        return;
      }
      bool record = a->type != nullptr && a->type->kind == TypeKind::Record;
      out << '{';
      for (std::size_t i = 0; i < a->elements.size(); ++i) {
        if (i > 0) out << ", ";
        // Shows at most eight elements, followed by the total, not the number left out: 20
        // elements end in "... 20 elements".
        if (i >= 8) {
          out << "... " << a->elements.size() << " elements";
          break;
        }
        if (record && i < a->type->fields.size()) out << a->type->fields[i].name << " := ";
        Render(out, a->elements[i], depth + 1);
      }
      out << '}';
      return;
    }
    case Value::Tag::Ref:
      out << "REF " << TypeName(v.AsRef()->type);
      // The depth limit is what ends a cycle: a cell pointing to itself is printed five times, at
      // depths 0 to 4, the last without its referent. Objects show only their type.
      if (depth <= 3) {
        out << " -> ";
        Render(out, v.AsRef()->referent, depth + 1);
      }
      return;
    case Value::Tag::Object: out << "object " << TypeName(v.AsObject()->type); return;
  }
}

}  // namespace

// The record of copied nodes lasts for one call, so two values sharing a cell keep that sharing
// only when they are copied together under one root.
Value DeepCopy(Heap& heap, const Value& v) { return Copier(heap).Run(v); }

bool DeepEqual(const Value& a, const Value& b, std::string* difference) {
  return Comparer().Run(a, b, difference);
}

std::string Describe(const Value& v) {
  std::ostringstream out;
  Render(out, v, 0);
  return out.str();
}

}  // namespace M3::Interp
