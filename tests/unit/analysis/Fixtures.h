// Hand-built pieces of the type model for the analysis tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "base/Atom.h"
#include "generate/GenCode.h"
#include "type/Type.h"
#include "tests/support/TypeHeap.h"

namespace Fixtures {

inline Atom::T A(const std::string& text) { return TestHeap::Atoms().FromText(text); }

inline Type::Qid* Name(const std::string& intf, const std::string& item) {
  return TestHeap::New<Type::Qid>(Type::Qid{A(intf), A(item)});
}

template <class C>
C* Named(C* t, const std::string& intf, const std::string& item) {
  t->name = Name(intf, item);
  return t;
}

inline Type::Signature Sig(std::initializer_list<const Type::T*> formalTypes,
                           const Type::T* result = nullptr) {
  Type::Signature sig;
  int i = 0;
  for (const Type::T* t : formalTypes) {
    auto* f = TestHeap::New<Type::Formal>();
    f->name = A("p" + std::to_string(i++));
    f->type = t;
    sig.formals.push_back(f);
  }
  sig.result = result;
  sig.raises.emplace();
  return sig;
}

inline Type::Method* Meth(const std::string& name, Type::Signature sig = Sig({})) {
  auto* m = TestHeap::New<Type::Method>();
  m->name = A(name);
  m->sig = std::move(sig);
  return m;
}

inline Type::Object* Obj(const Type::Reference* super, std::vector<Type::Method*> methods = {}) {
  auto* o = TestHeap::New<Type::Object>();
  o->super = super;
  o->methods = std::move(methods);
  return o;
}

inline Type::Field* Fld(const std::string& name, const Type::T* type) {
  auto* f = TestHeap::New<Type::Field>();
  f->name = A(name);
  f->type = type;
  return f;
}

inline Type::Record* Rec(std::vector<Type::Field*> fields) {
  auto* r = TestHeap::New<Type::Record>();
  r->fields = std::move(fields);
  return r;
}

inline Type::Ref* RefTo(const Type::T* target, bool branded = false, const char* brand = nullptr) {
  auto* r = TestHeap::New<Type::Ref>();
  r->traced = true;
  r->target = target;
  r->branded = branded;
  if (brand != nullptr) r->brand = A(brand);
  return r;
}

inline GenCode::MethodNames Names(std::initializer_list<const char*> names) {
  GenCode::MethodNames result;
  for (const char* n : names) result.Push(A(n));
  return result;
}

}  // namespace Fixtures
