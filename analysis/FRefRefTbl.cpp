#include "analysis/FRefRefTbl.h"

#include <cstdint>

namespace FRefRefTbl {

bool KeyEqual(Key a, Key b) { return a == b; }

std::size_t KeyHash(Key key) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(key)); }

Default::Default(std::size_t sizeHint) : map_(sizeHint) {}

bool Default::Get(Key key, Type::T*& value) const {
  auto it = map_.find(key);
  if (it == map_.end()) return false;
  value = it->second;
  return true;
}

bool Default::Put(Key key, Type::T* value) {
  auto [it, inserted] = map_.insert_or_assign(key, value);
  return !inserted;
}

}  // namespace FRefRefTbl
