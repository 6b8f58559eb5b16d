// The conversion table: syntax-tree nodes to converted types, keyed by node
// identity so that a node met again yields the very object made for it.
#pragma once

#include <cstddef>

#include "base/OpenTable.h"
#include "type/Type.h"
#include "frontend/Ast.h"

namespace FRefRefTbl {

using Key = const M3::Node*;

bool KeyEqual(Key a, Key b);
std::size_t KeyHash(Key key);

// A conversion enters one node per type it makes and looks nodes up far
// more often: open addressing, so that entries allocate nothing.
class Default {
 public:
  explicit Default(std::size_t sizeHint = 0);
  // Finds key; on success sets value (which may be NIL).
  bool Get(Key key, Type::T*& value) const;
  // Enters key with value, replacing an earlier entry; TRUE if there was one.
  bool Put(Key key, Type::T* value);

 private:
  struct Slot {
    Key key = nullptr;  // NIL: empty
    Type::T* value = nullptr;
    bool Empty() const { return key == nullptr; }
    std::size_t Hash() const;
  };
  OpenTable<Slot> slots_;
};

}  // namespace FRefRefTbl
