// The interpreter's value model: what a Modula-3 variable holds while a
// program runs, the run-time description of its type, and the heap that owns
// every reference cell and object of one run. Natives and the round-trip
// harness read and build values through this header alone.
//
// A Value is a small tagged cell. Ordinals of every type (INTEGER,
// subranges, CHAR, BOOLEAN, enumerations) are Int with their ordinal number;
// reals are Real (a REAL rounded to float precision). Records, fixed and
// open arrays are an Aggregate and sets a SetRep that the value owns:
// copying a Value copies them, as assignment in the language does. TEXTs are
// immutable and shared (counted). REF cells and objects live in the run's
// Heap until it ends; a Value only points to them. Nothing here is global:
// every allocation is counted against its heap's memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Ast.h"

namespace M3::Interp {

struct RType;
class Heap;
struct Callable;

// ------------------------------------------------------------- run-time types

enum class TypeKind : std::uint8_t {
  Integer,   // INTEGER, CARDINAL, LONGINT and their subranges: `first`..`last`
  Enum,      // an enumeration or a subrange of one: `elements`, `first`..`last`
  Boolean,
  Char,      // CHAR, WIDECHAR and subranges of them
  Real,
  LongReal,
  Extended,
  Text,
  Set,       // `element`: the ordinal type of the members
  Record,    // `fields`
  Array,     // `index` (ordinal), `element`, `count`
  OpenArray, // `element`
  Ref,       // REF T: `element` is T; `brand`
  Refany,
  Address,
  Null,      // the type of NIL
  Object,    // ROOT, MUTEX and object types: `super`, `fields`, `methods`, `brand`
  Procedure, // `formals`, `result`
};

// A formal of a procedure type.
struct RFormal {
  std::string name;
  Mode mode = Mode::Value;
  const RType* type = nullptr;
  const Expr* dflt = nullptr;  // NIL: none
  Unit* unit = nullptr;        // where the default is written
};

struct RField {
  std::string name;
  const RType* type = nullptr;
  const Expr* dflt = nullptr;  // NIL: the type's default value
  Unit* unit = nullptr;
};

// A method slot of an object type: every method of the type and its
// supertypes, supertypes' first, with the procedure the type gives it after
// its defaults and overrides (a NIL `impl` when it has none).
struct RMethod {
  std::string name;
  const RType* sig = nullptr;        // the method's signature (without self)
  const RType* declaredIn = nullptr; // the object type that declares it
  const Callable* impl = nullptr;    // NIL: the method is NIL
};

struct NativeType;

struct RType {
  TypeKind kind = TypeKind::Integer;
  const TypeNode* node = nullptr;  // the front end's node (resolved, revealed); NIL for the built ones
  std::string name;                // "I.T" when declared with a name, else empty
  int typecode = 0;                // distinct per reference and object type of a run

  // Ordinals (and the members of sets, the indexes of arrays).
  std::int64_t first = 0;
  std::int64_t last = 0;
  bool longint = false;
  std::vector<std::string> elements;  // Enum: the names of the base enumeration

  const RType* element = nullptr;  // Set, Array, OpenArray, Ref
  const RType* index = nullptr;    // Array
  std::int64_t count = 0;          // Array

  std::vector<RField> fields;  // Record; Object: every field, supertypes' first
  std::size_t ownFields = 0;   // Object: the index of its first own field

  const RType* super = nullptr;  // Object: NIL for ROOT
  std::vector<RMethod> methods;  // Object
  bool branded = false;
  std::string brand;   // the brand text, empty when none was written
  bool traced = true;  // false for UNTRACED REF and UNTRACED ROOT
  const NativeType* native = nullptr;  // an object type whose methods and state are C++

  std::vector<RFormal> formals;  // Procedure
  const RType* result = nullptr; // Procedure: NIL for a proper procedure

  bool IsOrdinal() const {
    return kind == TypeKind::Integer || kind == TypeKind::Enum || kind == TypeKind::Boolean ||
           kind == TypeKind::Char;
  }
  bool IsReal() const { return kind == TypeKind::Real || kind == TypeKind::LongReal || kind == TypeKind::Extended; }
  // A type whose values are references (NIL among them).
  bool IsReference() const {
    return kind == TypeKind::Text || kind == TypeKind::Ref || kind == TypeKind::Refany ||
           kind == TypeKind::Address || kind == TypeKind::Null || kind == TypeKind::Object;
  }
  // The index of the method or field of that name, or -1.
  int MethodIndex(std::string_view method) const;
  int FieldIndex(std::string_view field) const;
  // Whether this is `other` or one of its subtypes (objects by their
  // supertype chain; every reference below REFANY; NULL below every
  // reference and procedure type).
  bool IsSubtypeOf(const RType* other) const;
};

// --------------------------------------------------------------------- heap

struct TextRep {
  Heap* heap;
  std::size_t refs = 1;
  std::string chars;
};

struct Aggregate {
  Heap* heap;
  const RType* type;  // Record, Array or OpenArray
  std::vector<class Value> elements;  // fields in order, or the elements
};

struct SetRep {
  Heap* heap;
  std::vector<bool> members;  // entry i for the i-th value of the element type
};

// The C++ state of an object of a native type (a writer's buffer, a file).
struct NativeState {
  virtual ~NativeState() = default;
};

// A value of a REF type: its dynamic type and its referent.
struct RefCell;
// An object: its dynamic type, its fields, its methods (the type's unless
// NEW bound some), the state of a native type.
struct ObjectRep;

// --------------------------------------------------------------------- values

class Value {
 public:
  enum class Tag : std::uint8_t {
    Undefined,  // not yet given a value (a fresh slot)
    Int,        // every ordinal
    Real,
    Text,
    Set,
    Agg,        // a record or an array
    Ref,
    Object,
    Proc,       // a procedure (NIL procedures are Nil)
    Nil,
  };

  Value() = default;
  ~Value() {
    if (Owns()) Release();
  }
  Value(const Value& v) : tag_(v.tag_), u_(v.u_) {
    if (Owns()) CopyFrom(v);
  }
  Value(Value&& v) noexcept : tag_(v.tag_), u_(v.u_) { v.tag_ = Tag::Undefined; }
  Value& operator=(const Value& v);
  Value& operator=(Value&& v) noexcept;

  static Value Int(std::int64_t i) {
    Value v;
    v.tag_ = Tag::Int;
    v.u_.i = i;
    return v;
  }
  static Value Bool(bool b) { return Int(b ? 1 : 0); }
  static Value Real(double r) {
    Value v;
    v.tag_ = Tag::Real;
    v.u_.r = r;
    return v;
  }
  static Value Nil() {
    Value v;
    v.tag_ = Tag::Nil;
    return v;
  }
  static Value Text(Heap& heap, std::string_view chars);
  static Value Proc(const Callable* c) {
    Value v;
    v.tag_ = c == nullptr ? Tag::Nil : Tag::Proc;
    v.u_.proc = c;
    return v;
  }
  static Value Ref(RefCell* r) {
    Value v;
    v.tag_ = r == nullptr ? Tag::Nil : Tag::Ref;
    v.u_.ref = r;
    return v;
  }
  static Value Object(ObjectRep* o) {
    Value v;
    v.tag_ = o == nullptr ? Tag::Nil : Tag::Object;
    v.u_.obj = o;
    return v;
  }
  // Takes ownership.
  static Value Agg(Aggregate* a) {
    Value v;
    v.tag_ = Tag::Agg;
    v.u_.agg = a;
    return v;
  }
  static Value Set(SetRep* s) {
    Value v;
    v.tag_ = Tag::Set;
    v.u_.set = s;
    return v;
  }

  Tag tag() const { return tag_; }
  bool IsNil() const { return tag_ == Tag::Nil; }
  std::int64_t AsInt() const { return u_.i; }
  bool AsBool() const { return u_.i != 0; }
  double AsReal() const { return u_.r; }
  // The characters of a TEXT (empty for NIL).
  std::string_view AsText() const {
    return tag_ == Tag::Text ? std::string_view(u_.text->chars) : std::string_view();
  }
  const TextRep* TextPtr() const { return tag_ == Tag::Text ? u_.text : nullptr; }
  Aggregate* AsAgg() const { return u_.agg; }
  SetRep* AsSet() const { return u_.set; }
  RefCell* AsRef() const { return tag_ == Tag::Ref ? u_.ref : nullptr; }
  ObjectRep* AsObject() const { return tag_ == Tag::Object ? u_.obj : nullptr; }
  const Callable* AsProc() const { return tag_ == Tag::Proc ? u_.proc : nullptr; }
  // The identity of a reference value (NIL: nullptr), for = on references.
  const void* Identity() const;

 private:
  // Whether the value holds a part of its own (copied with it) or a count.
  bool Owns() const { return tag_ == Tag::Text || tag_ == Tag::Set || tag_ == Tag::Agg; }
  void Release();
  void CopyFrom(const Value& v);

  Tag tag_ = Tag::Undefined;
  union U {
    std::int64_t i;
    double r;
    TextRep* text;
    Aggregate* agg;
    SetRep* set;
    RefCell* ref;
    ObjectRep* obj;
    const Callable* proc;
  } u_{0};
};

struct RefCell {
  const RType* type;  // a Ref type
  Value referent;
};

struct ObjectRep {
  const RType* type;  // an Object type
  std::vector<Value> fields;  // as type->fields
  // The methods, as type->methods; NIL unless NEW bound a method of this object.
  std::unique_ptr<std::vector<const Callable*>> ownMethods;
  std::unique_ptr<NativeState> native;
  const Callable* Method(std::size_t i) const;
};

// The run's memory: owns every REF cell and object until it is destroyed,
// and counts the bytes of every live value part against a budget. Going
// past the budget throws MemoryExhausted from the allocation.
class Heap {
 public:
  explicit Heap(std::size_t budget) : budget_(budget) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap();

  RefCell* NewRef(const RType* type);
  ObjectRep* NewObject(const RType* type);
  Aggregate* NewAggregate(const RType* type, std::size_t n);
  SetRep* NewSet(std::size_t members);
  TextRep* NewText(std::string_view chars);

  void Charge(std::size_t bytes);
  void Refund(std::size_t bytes) { live_ -= bytes; }
  std::size_t Live() const { return live_; }
  std::size_t Budget() const { return budget_; }

 private:
  std::size_t budget_;
  std::size_t live_ = 0;
  std::vector<std::unique_ptr<RefCell>> refs_;
  std::vector<std::unique_ptr<ObjectRep>> objects_;
};

// Thrown by Heap when an allocation would pass the budget.
struct MemoryExhausted {
  std::size_t budget;
};

// The default value of a type: the first value of an ordinal (0 when it is
// one), 0.0, NIL, the empty set, records and arrays of defaults. `sizes`
// gives the lengths of open dimensions, outermost first.
Value DefaultValue(Heap& heap, const RType* type, std::span<const std::int64_t> sizes = {});

// A copy of the whole graph under v: every REF cell and object reachable is
// copied once, so that sharing and cycles are kept. Procedures and natives'
// state are shared with the original (native state is not copied: the
// copy's is empty).
Value DeepCopy(Heap& heap, const Value& v);

// Whether the graphs under a and b are alike: equal scalars and texts, the
// same shape of sharing and cycles, equal dynamic types. When they differ
// and `difference` is not NIL, it describes the first difference met, with
// the path to it ("x.f[2]^: 3 vs 4").
bool DeepEqual(const Value& a, const Value& b, std::string* difference = nullptr);

// A readable rendering of a value for messages (texts quoted, references by
// their type, graphs to a small depth).
std::string Describe(const Value& v);

}  // namespace M3::Interp
