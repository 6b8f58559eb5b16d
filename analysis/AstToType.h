// Conversion of the front end's type expressions into the type model.
#pragma once

#include "type/Type.h"
#include "frontend/Ast.h"

namespace AstToType {

// Converts a type expression and everything reachable from it; one
// conversion table per call.
Type::T* Convert(M3::TypeNode* expr);

}  // namespace AstToType
