// Small builders for hand-made type graphs in the type-model tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TypeHeap.h"
#include "type/Type.h"
#include "type/Value.h"

namespace Fixture {

// Atoms made here share one table, so tests can compare equal names by pointer.
inline Atom::T A(const char* text) { return TestHeap::Atoms().FromText(text); }

inline Type::Qid* Name(const char* intf, const char* item) {
  return TestHeap::New<Type::Qid>(Type::Qid{A(intf), A(item)});
}

// Sets the name on the object passed in and returns it with its static type kept, so a call can
// wrap a builder. A const predefined type does not compile here.
template <class C>
C* Named(C* t, const char* intf, const char* item) {
  t->name = Name(intf, item);
  return t;
}

inline Value::Ordinal* Ord(std::int32_t ord) { return TestHeap::New<Value::Ordinal>(ord); }

// Position in the list is the ordinal: Enum({"A", "B"}) gives A 0 and B 1. An empty list is
// accepted.
inline Type::UserDefined* Enum(std::initializer_list<const char*> elements) {
  auto* e = TestHeap::New<Type::UserDefined>();
  for (const char* element : elements) e->elements.push_back(A(element));
  return e;
}

// Bounds are not checked against the base, which lets tests build broken subranges on purpose.
inline Type::Subrange* Range(const Type::Ordinal* base, std::int32_t lo, std::int32_t hi) {
  auto* s = TestHeap::New<Type::Subrange>();
  s->base = base;
  s->min = Ord(lo);
  s->max = Ord(hi);
  // As the conversion marks them on the 32-bit target.
  s->fromFirst = base == Type::integer && lo == std::numeric_limits<std::int32_t>::min();
  // The marks need INTEGER itself as base: Range(Type::integer, 0, 2147483647) sets toLast but not
  // fromFirst, and the same bounds over CARDINAL set neither.
  s->toLast = base == Type::integer && hi == std::numeric_limits<std::int32_t>::max();
  return s;
}

inline Type::Array* ArrayOf(const Type::Ordinal* index, const Type::T* element) {
  auto* a = TestHeap::New<Type::Array>();
  a->index = index;
  a->element = element;
  return a;
}

// The index is left unset and stays null.
inline Type::OpenArray* OpenArrayOf(const Type::T* element) {
  auto* a = TestHeap::New<Type::OpenArray>();
  a->element = element;
  return a;
}

inline Type::Ref* RefTo(const Type::T* target, bool traced = true) {
  auto* r = TestHeap::New<Type::Ref>();
  r->traced = traced;
  r->target = target;
  return r;
}

inline Type::Set* SetOf(const Type::Ordinal* range) {
  auto* s = TestHeap::New<Type::Set>();
  s->range = range;
  return s;
}

inline Type::Field* Field(const char* name, const Type::T* type, Value::T* default_ = nullptr) {
  return TestHeap::New<Type::Field>(Type::Field{A(name), type, default_});
}

inline Type::Record* RecordOf(std::initializer_list<Type::Field*> fields) {
  auto* r = TestHeap::New<Type::Record>();
  r->fields = fields;
  return r;
}

// The default and the outOnly mark are left for the caller to set afterwards.
inline Type::Formal* Formal(Type::Mode mode, const char* name, const Type::T* type) {
  auto* f = TestHeap::New<Type::Formal>();
  f->mode = mode;
  f->name = A(name);
  f->type = type;
  return f;
}

inline Type::Exception* Exc(const char* intf, const char* item) {
  auto* e = TestHeap::New<Type::Exception>();
  e->qid = Name(intf, item);
  return e;
}

// An empty list declares that nothing is raised and prints no RAISES clause. It differs from
// std::nullopt, which stands for RAISES ANY.
inline std::vector<Type::Exception*> NoRaises() { return {}; }

inline Type::Signature Sig(std::vector<Type::Formal*> formals, const Type::T* result,
                           std::optional<std::vector<Type::Exception*>> raises) {
  Type::Signature sig;
  sig.formals = std::move(formals);
  sig.result = result;
  if (raises) sig.raises = std::move(*raises);  // absent: RAISES ANY, as made
  return sig;
}

inline Type::Procedure* Proc(std::vector<Type::Formal*> formals, const Type::T* result,
                             std::optional<std::vector<Type::Exception*>> raises) {
  auto* p = TestHeap::New<Type::Procedure>();
  p->sig = Sig(std::move(formals), result, std::move(raises));
  return p;
}

// The signature is copied, so one can serve several methods. The method's default is left for the
// caller to fill in.
inline Type::Method* MethodOf(const char* name, const Type::Signature& sig) {
  auto* m = TestHeap::New<Type::Method>();
  m->name = A(name);
  m->sig = sig;
  return m;
}

class TypeTest : public ::testing::Test {};

}  // namespace Fixture
