// Conversion of the front end's type expressions into the type model.
#pragma once

#include "type/Type.h"
#include "base/Arena.h"
#include "frontend/Ast.h"
#include "frontend/FrontEnd.h"

namespace AstToType {

// Converts a type expression and everything reachable from it, with the
// revelations seen in view; what it makes belongs to arena, its names are
// atoms of ctx's table. One conversion table per call. The context must have
// been through TypeNames::Preprocess; INTEGER has ctx.wordSize bits (32 or
// 64) on the target.
const Type::T* Convert(Arena& arena, M3::Context& ctx, const M3::RevelationView& view,
                       M3::TypeNode* expr);

}  // namespace AstToType
