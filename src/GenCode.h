// Stability analysis and the generation driver.
#pragma once

#include <string>

#include "ImportList.h"
#include "Type.h"
#include "frontend/FrontEnd.h"

namespace GenCode {

// Start-up: the fixed imports and the reserved method names.
void Init();

// Finds the object interface and its STABLE pragmas, converts T, checks it
// and writes the implementation module.
void Do(M3::Context& ctx, const Type::Qid& object, const std::string& firstInterface,
        const std::string& implName, const std::string& repName);

}  // namespace GenCode
