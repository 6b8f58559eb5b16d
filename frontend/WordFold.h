// The operations of the Word interface (Plus, And, Shift, Extract, ...) on
// constants, so that constant expressions may call them: each takes and
// gives INTEGER values read as unsigned words of the target's size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace M3::WordFold {

// Whether Word declares an operation of that name; n is then its number of
// arguments.
bool IsOperation(std::string_view name, std::size_t* n);

// The result of operation `name` on args (INTEGER values of a word of
// `bits` bits, 32 or 64); comparisons give 0 or 1. False, with the reason
// in *error, for what the operation refuses when the program runs (a
// division by zero, a shift or field past the word).
bool Apply(std::string_view name, std::span<const std::int64_t> args, int bits, std::int64_t* result,
           std::string* error);

}  // namespace M3::WordFold
