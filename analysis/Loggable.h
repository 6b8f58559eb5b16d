// Which arguments of the update methods the generated code can log. The
// log holds values, so it refuses what a later run could not read back: a
// procedure, an ADDRESS or an untraced reference, also as a component of a
// record or array argument (the parts the argument's value is logged by);
// and arrays and sets nested deeper than the generated loops may nest.
// Results are not logged and may be of any type.
#pragma once

#include "analysis/ImportList.h"

namespace Loggable {

// Raises DurastubError::E for the first argument, in method and formal
// order, that cannot be logged; its second line names the method and the
// formal.
void CheckArguments(const ImportList::MethodList& methods);

}  // namespace Loggable
