// The sections of the generated implementation module.
#pragma once

#include <string>
#include <string_view>

#include "analysis/ImportList.h"
#include "type/Type.h"
#include "prettyprint/PrettyPrinter.h"

namespace GenModuleCode {

// Declares the routines that print a generated module piece by piece, each writing to the
// PrettyPrinter its caller passes by reference. Module is the entry point for the whole text; the
// method list, imports and names come in as const references or string views, so a section can
// neither change them nor keep them alive for its caller.
void PutLine(PrettyPrinter::T& pp, std::string_view text);

void Header(PrettyPrinter::T& pp, std::string_view implName, const ImportList::MethodList& methods,
            const ImportList::T& imports);
void EnumerateMethods(PrettyPrinter::T& pp, const ImportList::MethodList& methods);
void Revealation(PrettyPrinter::T& pp, std::string_view repName,
                 const ImportList::MethodList& methods);

void Surrogates(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
                const ImportList::MethodList& methods);
// Works on one method and its signature, where Surrogates takes the whole list.
void SurrBody(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
              Atom::T method, const Type::Signature& sig);
// Receives only the printer, so text that depends on the type or its methods cannot be passed in
// here.
void SurrErrors(PrettyPrinter::T& pp);
void SuperCall(PrettyPrinter::T& pp, const Type::Qid& qid, Atom::T method,
               const Type::Signature& sig, std::string_view suffix, bool inSurrogate);

// Gets the methods without the qid, which ReplayStubs does receive.
void Dispatcher(PrettyPrinter::T& pp, const ImportList::MethodList& methods);
void ReplayStubs(PrettyPrinter::T& pp, const Type::Qid& qid, const ImportList::MethodList& methods);
void Checkpoint(PrettyPrinter::T& pp, std::string_view repName);

// The whole module: the sections above in order, then the empty module body.
void Module(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view implName,
            std::string_view repName, const ImportList::MethodList& methods,
            const ImportList::T& imports);

// write: TRUE for write mode (surrogates), FALSE for read mode (replay).
void MarshalTypedVal(PrettyPrinter::T& pp, std::string_view value, const Type::T* type, bool write,
                     int depth);

}  // namespace GenModuleCode
