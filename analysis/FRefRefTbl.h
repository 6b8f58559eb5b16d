// The conversion table: syntax-tree nodes to converted types, keyed by node
// identity so that a node met again yields the very object made for it.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "type/Type.h"
#include "frontend/Ast.h"

namespace FRefRefTbl {

using Key = const M3::Node*;

bool KeyEqual(Key a, Key b);
std::size_t KeyHash(Key key);

class Default {
 public:
  explicit Default(std::size_t sizeHint = 0);
  // Finds key; on success sets value (which may be NIL).
  bool Get(Key key, Type::T*& value) const;
  // Enters key with value, replacing an earlier entry; TRUE if there was one.
  bool Put(Key key, Type::T* value);

 private:
  struct Hash {
    std::size_t operator()(Key key) const { return KeyHash(key); }
  };
  struct Equal {
    bool operator()(Key a, Key b) const { return KeyEqual(a, b); }
  };
  std::unordered_map<Key, Type::T*, Hash, Equal> map_;
};

}  // namespace FRefRefTbl
