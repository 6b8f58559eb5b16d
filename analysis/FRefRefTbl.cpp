/*
 * Maps syntax-tree nodes to converted types by address: Get and Put probe from the same spread
 * hash, and landing on an empty slot means the node is absent.
 */
#include "analysis/FRefRefTbl.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace FRefRefTbl {

bool KeyEqual(Key a, Key b) { return a == b; }

std::size_t KeyHash(Key key) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(key)); }

namespace {

std::size_t Spread(Key key) { return SpreadAddress(reinterpret_cast<const void*>(KeyHash(key))); }

}  // namespace

std::size_t Default::Slot::Hash() const { return Spread(key); }

// A hint of 100 gives bit_ceil(201) = 256 slots, so the hinted entries fill less than half.
Default::Default(std::size_t sizeHint) : slots_(std::max<std::size_t>(64, std::bit_ceil(sizeHint * 2 + 1))) {}

bool Default::Get(Key key, Type::T*& value) const {
  const Slot& s = slots_.Probe(Spread(key), [key](const Slot& o) { return KeyEqual(o.key, key); });
  if (s.Empty()) return false;
  value = s.value;
  return true;
}

bool Default::Put(Key key, Type::T* value) {
  Slot& s = slots_.Probe(Spread(key), [key](const Slot& o) { return KeyEqual(o.key, key); });
  // The conversion puts a reference's node twice, before its parts and after them.
  if (!s.Empty()) {
    s.value = value;
    return true;
  }
  slots_.Enter(s, {key, value});
  return false;
}

}  // namespace FRefRefTbl
