// The update-method list that GenCode::BuildMethods builds and every
// emitting section reads. It keeps the ImportList namespace, the name it
// goes by in the rest of the tool, but lives here beside its builder.
#pragma once

#include <span>
#include <vector>

#include "analysis/MarshalPlan.h"
#include "type/Type.h"

namespace ImportList {

struct MethodEntry {
  Atom::T name = nullptr;
  Type::Signature sig;
  // How each formal is logged, once analysis has planned it (MarshalPlan::T::Attach).
  std::span<const MarshalPlan::Node* const> plan = {};
};

// In supertype-chain order: methods of the type nearest the root first.
using MethodList = std::vector<MethodEntry>;

}  // namespace ImportList
