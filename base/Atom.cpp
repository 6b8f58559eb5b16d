#include "base/Atom.h"

#include <string>
#include <unordered_set>

namespace Atom {
namespace {

// Node-based, so an element's address stays valid while the table grows.
// Function-local, so atoms may be made during other modules' start-up.
std::unordered_set<std::string>& Table() {
  static std::unordered_set<std::string> table;
  return table;
}

}  // namespace

T FromText(std::string_view text) { return &*Table().emplace(text).first; }

}  // namespace Atom
