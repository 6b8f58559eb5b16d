// The checker of implementation modules: the module's declarations and
// revelations (seeing the interfaces it exports as its own scope), the
// procedure bodies and the main body with their nested blocks, every
// statement and expression, the signatures of exported procedures and the
// procedures given to methods and overrides. Interfaces are checked first
// (Check::Units); a module is checked with the revelations of the
// interfaces it imports and exports, directly or not, and its own.
#pragma once

#include <vector>

#include "frontend/Check.h"

namespace M3::CheckModule {

void Modules(Check::State& s, const std::vector<Unit*>& modules);

}  // namespace M3::CheckModule
