// Which arguments of the update methods the generated code can log. The
// log holds values, so it refuses what a later run could not read back: a
// procedure, an ADDRESS or an untraced reference, also as a component of a
// record or array argument (the parts the argument's value is logged by);
// and arrays and sets nested deeper than the generated loops may nest.
// Results are not logged and may be of any type. Neither a formal nor the
// result may spell out a branded type (also inside a record, array, object
// or procedure type text): each occurrence of it is a type of its own, so
// the generated procedures could not have the method's signature.
#pragma once

#include "analysis/GenCodeMethods.h"

namespace Loggable {

// Raises DurastubError::E for the first argument, in method and formal
// order, that cannot be logged or written, then for a result that cannot
// be written; its second line names the method and the formal (or
// "result").
void CheckArguments(const ImportList::MethodList& methods);

}  // namespace Loggable
