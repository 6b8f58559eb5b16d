// The program's spine: start-up, the run, the one place where user-level
// errors are caught and reported.
#pragma once

#include "frontend/FrontEnd.h"

namespace Main {

// The work procedure: 0 when the module was generated, 1 after a reported error.
int DoRun(M3::Context& ctx);

}  // namespace Main
