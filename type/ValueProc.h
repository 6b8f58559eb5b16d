// Printing of constant values as Modula-3 constants.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "type/Type.h"
#include "type/Value.h"

namespace ValueProc {

// The Modula-3 text of the constant v taken as a value of type (type may be
// NIL except for array, record and set values). A value it has no rule for is an
// internal error.
std::string ToText(const Value::T* v, const Type::T* type);

// An INTEGER as Modula-3 text: the smallest has no decimal literal of its
// own, so it is written as an expression.
std::string IntegerText(std::int64_t n);

// chars as a Modula-3 text literal: quoted, with escapes for the quote, the
// backslash and every non-printing character.
std::string TextLiteral(std::string_view chars);

}  // namespace ValueProc
