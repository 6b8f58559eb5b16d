// The arena and the atoms of the types, descriptors and values the unit
// tests build by hand: they live as long as the test program.
#pragma once

#include <utility>

#include "base/Arena.h"
#include "base/Atom.h"

namespace TestHeap {

inline Arena& Get() {
  static Arena arena;
  return arena;
}

template <class C, class... Args>
C* New(Args&&... args) {
  return Get().New<C>(std::forward<Args>(args)...);
}

inline Atom::Table& Atoms() {
  static Atom::Table atoms;
  return atoms;
}

}  // namespace TestHeap
