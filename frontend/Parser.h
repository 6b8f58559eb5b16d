// Recursive-descent parser for interfaces and modules, generic ones and their
// instances.
#pragma once

#include <cstdint>

#include "frontend/Ast.h"
#include "frontend/Context.h"
#include "frontend/Diagnostics.h"

namespace M3 {

// Parses the file of ctx's sources into a Unit (nodes in ctx's arena). Syntax
// errors go to diags; the result is NIL when no unit could be built. The
// nesting of types, expressions and statements is bounded (kMaxNesting);
// deeper input is a located error, never a stack overflow.
constexpr int kMaxNesting = 2000;
Unit* ParseUnit(Context& ctx, std::uint32_t file, Diagnostics& diags);

}  // namespace M3
