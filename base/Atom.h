// Interned identifier texts, compared by identity. NIL (nullptr) is the
// absent atom. A run interns its texts in a Table of its own; the texts of
// the predefined names are the program's constant atoms, which every table
// hands out for those texts, so a run's atom and a predefined name compare
// as they should.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace Atom {

using T = const std::string*;

inline const std::string& ToText(T atom) { return *atom; }

// The constant atom of one of the predefined names (the empty text, the
// predefined types and BOOLEAN's elements); an internal error for any other.
T Constant(std::string_view text);

class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  T FromText(std::string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Node-based, so an element's address stays valid while the table grows.
  std::unordered_set<std::string, Hash, std::equal_to<>> texts_;
};

}  // namespace Atom
