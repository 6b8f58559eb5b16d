// Interned identifier texts, compared by identity. NIL (nullptr) is the
// absent atom; emptyAtom is the atom of the empty text.
#pragma once

#include <string>
#include <string_view>

namespace Atom {

using T = const std::string*;

T FromText(std::string_view text);
inline const std::string& ToText(T atom) { return *atom; }

}  // namespace Atom
