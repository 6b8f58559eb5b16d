// Constant values that occur in type declarations: subrange bounds and the
// defaults of fields and formals. Immutable once created; owned by the
// arena of the types they belong to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Casting.h"

namespace Value {

enum class Kind : std::uint8_t { Ordinal, Float, LongFloat, Extended, Array, Record, Set, Txt, Null };

struct T {
  const Kind kind;

 protected:
  explicit T(Kind k) : kind(k) {}
};

#define DURASTUB_VALUE_CLASS(Name)                                          \
  static bool classof(const T* v) { return v->kind == Kind::Name; }

// The ordinal number of an ordinal constant: an integer as itself, a
// character as its code, an enumeration element as its position from 0.
struct Ordinal : T {
  std::int64_t ord;  // an INTEGER of the run's word size (32 or 64 bits)
  explicit Ordinal(std::int64_t o) : T(Kind::Ordinal), ord(o) {}
  DURASTUB_VALUE_CLASS(Ordinal)
};

struct Float : T {
  float val;
  explicit Float(float v) : T(Kind::Float), val(v) {}
  DURASTUB_VALUE_CLASS(Float)
};

struct LongFloat : T {
  double val;
  explicit LongFloat(double v) : T(Kind::LongFloat), val(v) {}
  DURASTUB_VALUE_CLASS(LongFloat)
};

// EXTENDED has the representation of LONGREAL on the target.
struct Extended : T {
  double val;
  explicit Extended(double v) : T(Kind::Extended), val(v) {}
  DURASTUB_VALUE_CLASS(Extended)
};

struct Array : T {
  std::vector<T*> elements;  // in index order
  Array() : T(Kind::Array) {}
  DURASTUB_VALUE_CLASS(Array)
};

struct Record : T {
  std::vector<T*> elements;  // in the order of the record type's fields
  Record() : T(Kind::Record) {}
  DURASTUB_VALUE_CLASS(Record)
};

struct Set : T {
  std::vector<bool> members;  // entry i: the i-th value of the range is in the set
  Set() : T(Kind::Set) {}
  DURASTUB_VALUE_CLASS(Set)
};

struct Txt : T {
  std::string val;  // the characters, without quotes
  explicit Txt(std::string v) : T(Kind::Txt), val(std::move(v)) {}
  DURASTUB_VALUE_CLASS(Txt)
};

struct Null : T {
  Null() : T(Kind::Null) {}
  DURASTUB_VALUE_CLASS(Null)
};

#undef DURASTUB_VALUE_CLASS

}  // namespace Value
