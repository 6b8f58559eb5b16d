// Recursive-descent parser for interfaces and modules, generic ones and their
// instances.
#pragma once

#include <cstdint>

#include "base/Arena.h"
#include "frontend/Ast.h"
#include "frontend/Diagnostics.h"

namespace M3 {

// Parses the registered source file into a Unit (nodes in arena). Syntax
// errors go to diags; the result is NIL when no unit could be built. The
// nesting of types and expressions is bounded (kMaxNesting); deeper input is
// a located error, never a stack overflow.
constexpr int kMaxNesting = 2000;
Unit* ParseUnit(Arena& arena, std::uint32_t file, Diagnostics& diags);

}  // namespace M3
