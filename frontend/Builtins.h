// The library interfaces the front end knows without a file: small versions
// with the main public declarations, used only when the search path holds no
// file for them.
#pragma once

#include <string_view>

namespace M3::Builtins {

// The source text of the built-in interface `name` (e.g. "Text"), or an
// empty view when there is none.
std::string_view Source(std::string_view name);

}  // namespace M3::Builtins
