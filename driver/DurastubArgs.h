// The tool's command-line options and the four inputs of a run derived from them.
#pragma once

#include <string>

#include "type/Type.h"

namespace DurastubArgs {

// Start-up: registers the tool and its options with the option registry.
void Init();

// Throws DurastubError::E for a help request and for bad or missing options.
void Get(Type::Qid& object, std::string& firstInterface, std::string& implName,
         std::string& repName);

}  // namespace DurastubArgs
