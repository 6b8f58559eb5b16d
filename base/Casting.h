// Class tests over kind-tagged hierarchies (syntax tree, type model, values).
// A class C answers C::classof(p); a test for a class accepts its subclasses,
// because each classof checks a range of kinds. NIL never belongs to a class.
#pragma once

template <class To, class From>
inline bool isa(const From* p) {
  return p != nullptr && To::classof(p);
}

template <class To, class From>
inline To* dyn_cast(From* p) {
  return isa<To>(p) ? static_cast<To*>(p) : nullptr;
}

template <class To, class From>
inline const To* dyn_cast(const From* p) {
  return isa<To>(p) ? static_cast<const To*>(p) : nullptr;
}
