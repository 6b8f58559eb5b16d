// Class tests over kind-tagged hierarchies (syntax tree, type model, values).
// A class C answers C::classof(p); a test for a class accepts its subclasses,
// because each classof checks a range of kinds. NIL never belongs to a class.
#pragma once

#include "base/Internal.h"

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

// A conversion the code knows to hold (after a switch over kinds or a test):
// a node of another kind, or NIL, is a fault of the tool. It is checked in
// every build: after a switch the compiler knows the kind, and the check
// costs nothing measurable (bench/README.md, "Checked casts").
template <class To, class From>
inline To* cast(From* p) {
  if (!isa<To>(p)) Internal::Fail("cast<> met a node of another kind");
  return static_cast<To*>(p);
}

template <class To, class From>
inline const To* cast(const From* p) {
  if (!isa<To>(p)) Internal::Fail("cast<> met a node of another kind");
  return static_cast<const To*>(p);
}
