// The generator's model of Modula-3 types. Types are compared by identity;
// the graph may be cyclic and is owned by the arena of the conversion that
// made it; the predefined types are constants of the program.
// Classes carry a kind tag; isa/dyn_cast accept subclasses.
//
// Fields by class (NIL marks absent):
//   T           name (NIL: anonymous), brandsChecked, brandsOK (brand check memo),
//               codeText (memo of the text that emission writes), pos (where the
//               conversion found it written; none in the predefined types)
//   UserDefined elements: element atoms in declaration order
//   Subrange    base (INTEGER is its own base), min, max: ordinal bounds
//   Reference   traced, branded, brand (NIL: no brand text), revIntf (set when
//               reached through a visible full revelation)
//   Object      super (NIL: none declared), fields, methods (own ones only)
//   Ref         target
//   Opaque      super: the best known supertype
//   Array       index (NIL exactly for OpenArray), element
//   OpenArray   refArray (REF ARRAY OF ... of this array), openDimensions
//   Packed      size, base
//   Record      fields
//   Set         range
//   Procedure   sig
//   Wide        (LONGINT and WIDECHAR: kept to be written by name; the log
//               has no call for them)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Atom.h"
#include "type/Value.h"
#include "base/Arena.h"
#include "base/Casting.h"
#include "frontend/Source.h"

namespace Type {

enum class Kind : std::uint8_t {
  Char,
  UserDefined,
  Subrange,
  Real,
  LongReal,
  Extended,
  Wide,
  Reference,
  Object,
  Ref,
  Opaque,
  Array,
  OpenArray,
  Packed,
  Record,
  Set,
  Procedure,
};

struct Qid {
  Atom::T intf;  // emptyAtom for predefined names
  Atom::T item;
};

struct T {
  const Kind kind;
  const Qid* name = nullptr;
  // Memos of the stages that read the model, which they fill in through
  // Memo(t): the brand check's verdict, and the text by name as the module
  // spells it once emission first asks for it (GenTypeCode::CodeText; types
  // do not change by then). A predefined type is a constant object shared by
  // every run, so its memos stay as they start.
  mutable bool brandsChecked = false;
  mutable bool brandsOK = true;
  mutable std::optional<std::string> codeText;
  M3::Pos pos;  // for the analysis' messages

 protected:
  explicit T(Kind k) : kind(k) {}
};

struct Field;
struct Method;
struct Formal;
struct Exception;

enum class Mode : std::uint8_t { Value, Var, Readonly };

struct Signature {
  std::vector<Formal*> formals;                  // empty for no parameters
  const T* result = nullptr;                     // NIL: proper procedure
  std::optional<std::vector<Exception*>> raises;  // absent: RAISES ANY
  // A formal or the result has a type the model has no class for (a
  // subrange, set or index type of LONGINT or WIDECHAR); its type then reads
  // NIL, so such a method cannot be generated.
  bool unrepresentable = false;
};

#define DURASTUB_RANGE(First, Last) \
  static bool classof(const T* t) { return t->kind >= Kind::First && t->kind <= Kind::Last; }

struct Ordinal : T {
  DURASTUB_RANGE(Char, Subrange)
 protected:
  using T::T;
};

struct Enumeration : Ordinal {
  DURASTUB_RANGE(Char, UserDefined)
 protected:
  using Ordinal::Ordinal;
};

struct Char : Enumeration {
  Char() : Enumeration(Kind::Char) {}
  DURASTUB_RANGE(Char, Char)
};

struct UserDefined : Enumeration {
  std::vector<Atom::T> elements;
  UserDefined() : Enumeration(Kind::UserDefined) {}
  DURASTUB_RANGE(UserDefined, UserDefined)
};

struct Subrange : Ordinal {
  const Ordinal* base = nullptr;
  Value::Ordinal* min = nullptr;
  Value::Ordinal* max = nullptr;
  // Whether min is FIRST(INTEGER) and max LAST(INTEGER) of the run's
  // target: the bounds are written so, true under either word size.
  bool fromFirst = false;
  bool toLast = false;
  Subrange() : Ordinal(Kind::Subrange) {}
  DURASTUB_RANGE(Subrange, Subrange)
};

struct Real : T {
  Real() : T(Kind::Real) {}
  DURASTUB_RANGE(Real, Real)
};

struct LongReal : T {
  LongReal() : T(Kind::LongReal) {}
  DURASTUB_RANGE(LongReal, LongReal)
};

struct Extended : T {
  Extended() : T(Kind::Extended) {}
  DURASTUB_RANGE(Extended, Extended)
};

struct Wide : T {
  Wide() : T(Kind::Wide) {}
  DURASTUB_RANGE(Wide, Wide)
};

struct Reference : T {
  bool traced = false;
  bool branded = false;
  Atom::T brand = nullptr;
  Atom::T revIntf = nullptr;
  Reference() : T(Kind::Reference) {}
  DURASTUB_RANGE(Reference, Opaque)
 protected:
  explicit Reference(Kind k) : T(k) {}
};

struct Object : Reference {
  const Reference* super = nullptr;
  std::vector<Field*> fields;
  std::vector<Method*> methods;
  Object() : Reference(Kind::Object) {}
  DURASTUB_RANGE(Object, Object)
};

struct Ref : Reference {
  const T* target = nullptr;
  Ref() : Reference(Kind::Ref) {}
  DURASTUB_RANGE(Ref, Ref)
};

struct Opaque : Reference {
  const Reference* super = nullptr;
  Opaque() : Reference(Kind::Opaque) {}
  DURASTUB_RANGE(Opaque, Opaque)
};

struct Array : T {
  const Ordinal* index = nullptr;
  const T* element = nullptr;
  Array() : T(Kind::Array) {}
  DURASTUB_RANGE(Array, OpenArray)
 protected:
  explicit Array(Kind k) : T(k) {}
};

struct OpenArray : Array {
  Ref* refArray = nullptr;
  int openDimensions = 1;
  OpenArray() : Array(Kind::OpenArray) {}
  DURASTUB_RANGE(OpenArray, OpenArray)
};

struct Packed : T {
  std::int32_t size = 0;
  const T* base = nullptr;
  Packed() : T(Kind::Packed) {}
  DURASTUB_RANGE(Packed, Packed)
};

struct Record : T {
  std::vector<Field*> fields;
  Record() : T(Kind::Record) {}
  DURASTUB_RANGE(Record, Record)
};

struct Set : T {
  const Ordinal* range = nullptr;
  Set() : T(Kind::Set) {}
  DURASTUB_RANGE(Set, Set)
};

struct Procedure : T {
  Signature sig;
  Procedure() : T(Kind::Procedure) {}
  DURASTUB_RANGE(Procedure, Procedure)
};

#undef DURASTUB_RANGE

struct Field {
  Atom::T name = nullptr;
  const T* type = nullptr;
  Value::T* default_ = nullptr;  // NIL: none declared
};

enum class MethodDefaultKind : std::uint8_t { Proc, ObjectMethod };

struct MethodDefault {
  const MethodDefaultKind kind;

 protected:
  explicit MethodDefault(MethodDefaultKind k) : kind(k) {}
};

// A default given as a procedure name.
struct MethodDefault1 : MethodDefault {
  Qid* qid = nullptr;
  MethodDefault1() : MethodDefault(MethodDefaultKind::Proc) {}
  static bool classof(const MethodDefault* d) { return d->kind == MethodDefaultKind::Proc; }
};

// A default given as obType.method.
struct MethodDefault2 : MethodDefault {
  const Object* obType = nullptr;
  Atom::T method = nullptr;
  MethodDefault2() : MethodDefault(MethodDefaultKind::ObjectMethod) {}
  static bool classof(const MethodDefault* d) {
    return d->kind == MethodDefaultKind::ObjectMethod;
  }
};

struct Method {
  Atom::T name = nullptr;
  M3::Pos pos;  // of the name in its declaration
  Signature sig;
  MethodDefault* default_ = nullptr;  // the conversion never records one
};

struct Formal {
  Mode mode = Mode::Value;
  bool outOnly = false;
  Atom::T name = nullptr;
  M3::Pos pos;  // of the name in its declaration
  const T* type = nullptr;
  Value::T* default_ = nullptr;  // the conversion never records one
};

struct Exception {
  Qid* qid = nullptr;
  const T* arg = nullptr;  // NIL: takes no argument
};

// The atom of the empty text, the interface of the predefined names.
extern const Atom::T emptyAtom;

// The predefined types: one constant object each for the process.
extern const Subrange* const integer;
extern const Subrange* const cardinal;
extern const UserDefined* const boolean;
extern const Char* const char_;
extern const Real* const real;
extern const LongReal* const longreal;
extern const Extended* const extended;
extern const Wide* const longint;
extern const Wide* const widechar;
extern const Reference* const refany;
extern const Reference* const address;
extern const Object* const root;
extern const Object* const untracedRoot;
extern const Reference* const null;
extern const Opaque* const text;
extern const Opaque* const mutex;

// One of the predefined types (its name has the empty interface).
bool Predefined(const T* t);

// t, for writing its memo fields; an internal error for a predefined type,
// a constant object whose memos are never written.
const T& Memo(const T* t);

bool NamedType(const T* t);
bool MayBeRefAny(const T* t);

// ADDRESS, an UNTRACED REF, or an object or opaque type whose supertype
// chain ends at UNTRACED ROOT (an object without a declared supertype is
// below ROOT).
bool Untraced(const Reference* r);

// The Modula-3 text of a type: its name when byName and named, else spelled out.
std::string ToText(const T* t, bool byName);

// A printer of type text. Type's own ToText and the generated module's
// (GenTypeCode, which defines its style there) share the walk over the model;
// a style names its printer in internal errors and spells the two parts in
// which printers of Modula-3 type text may differ.
struct TextStyle {
  std::string_view printer;
  // What follows "PROCEDURE" in a procedure type.
  std::string (*signature)(const Signature& sig);
  // The part between "METHODS" and "END" of an object type.
  std::string (*methods)(const std::vector<Method*>& methods);
};
std::string ToText(const T* t, bool byName, const TextStyle& style);

// The model's spelling of the two parts: the full signature, and each method
// with its signature and default, as a Modula-3 declaration needs them.
std::string SignatureText(const Signature& sig);
std::string MethodsText(const std::vector<Method*>& methods);

// The text of a signature's result type, in parentheses when it ends in a
// procedure signature: a RAISES clause behind it would belong to that one.
std::string ResultText(const T* result, const TextStyle& style);

// "Intf.Item", or the item alone for a predefined name.
std::string QidToText(const Qid* q);

// "" for a value parameter, "VAR " or "READONLY ".
std::string_view ModeText(Mode m);

}  // namespace Type
