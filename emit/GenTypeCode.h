// Types and procedure headers as they are written into the generated module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "type/Type.h"
#include "prettyprint/PrettyPrinter.h"

namespace GenTypeCode {

std::string ToText(const Type::T* t, bool byName = true);

// ToText(t, true), computed once per type: emission writes the same few
// types many times.
std::string_view CodeText(const Type::T* t);

// Writes "PROCEDURE name(self: T; formals)" with result and raises parts and
// optional breaks; writes neither "=" nor a line end. prefixes, when given,
// has one entry per formal.
void ProcHeader(PrettyPrinter::T& pp, std::string_view name, const Type::Signature& sig,
                std::string_view suffix, const std::vector<std::string>* prefixes);

}  // namespace GenTypeCode
