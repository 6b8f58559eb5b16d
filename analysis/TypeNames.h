// Attaches each declared type name to the type node of its declaration.
#pragma once

#include "frontend/FrontEnd.h"

namespace TypeNames {

void Preprocess(M3::Context& ctx);

}  // namespace TypeNames
