// Constant expressions: evaluates an expression of the tree, fills its
// `value` and `type`, and reports what is not a legal constant. INTEGER is
// the 32-bit one of the target; arithmetic is done in 64 bits and every
// result outside its type's range is an error, never undefined behaviour.
#pragma once

#include "frontend/Ast.h"
#include "frontend/Check.h"

namespace M3::ConstEval {

// The value of e, a constant expression written in unit; NIL after an
// error (reported). Evaluated once; later calls answer the same value.
const ConstValue* Value(Check::State& s, Expr* e, Unit* unit);

// Whether the constant e (already evaluated) may be given to something of
// type `target`; reports the mismatch at e when not.
bool Assignable(Check::State& s, TypeNode* target, Expr* e);

// The characters of a TEXT value.
std::string Text(const ConstValue* v);

// Whether two TEXT values hold the same characters.
bool SameText(const ConstValue* x, const ConstValue* y);

// Whether two constants of one type hold the same value, however written:
// aggregates compare element by element, and an array written with `..`
// repeats its last element, so Vec{7, ..} is Vec{7, 7, 7}.
bool Same(const ConstValue* x, const ConstValue* y);

}  // namespace M3::ConstEval
