// Interned identifier texts, compared by identity. NIL (nullptr) is the
// absent atom. A run interns its texts in a Table of its own; the texts of
// the predefined names are the program's constant atoms, which every table
// hands out for those texts, so a run's atom and a predefined name compare
// as they should.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "base/OpenTable.h"

namespace Atom {

using T = const std::string*;

inline const std::string& ToText(T atom) { return *atom; }

// The constant atom of one of the predefined names (the empty text, the
// predefined types and BOOLEAN's elements); an internal error for any other.
T Constant(std::string_view text);

// The slots keep each atom's hash, so a look-up hashes the text once and
// compares texts only where the hashes agree. The constant atoms are entered
// at the first look-up, so they need no search of their own.
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  T FromText(std::string_view text);

 private:
  struct Slot {
    std::size_t hash = 0;
    T atom = nullptr;  // NIL: empty
    bool Empty() const { return atom == nullptr; }
    std::size_t Hash() const { return hash; }
  };
  void Enter(std::size_t hash, T atom);

  OpenTable<Slot> slots_{64};
  bool constants_ = false;  // entered yet
  // A deque never moves what it holds: an atom stays valid while the table grows.
  std::deque<std::string> texts_;
};

}  // namespace Atom
