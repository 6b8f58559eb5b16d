// The relations between types that the checks of statements and
// expressions rest on: identity (structural, with brands and opaque types
// distinct), subtyping, covering of procedure signatures and
// assignability. Revelations are seen from a set of units; NIL sees them all.
// Types are resolved nodes; NIL stands for a type already in error and is
// related to everything, so that one error gives one message.
#pragma once

#include "frontend/Check.h"

namespace M3::TypeRelations {

// The type t stands for where `visible` is seen: an opaque type with a
// visible full revelation is the revealed type, BITS n FOR T is T.
TypeNode* Concrete(TypeNode* t, const Check::Visible* visible);

// Whether a and b denote the same type.
bool Identical(Check::State& s, TypeNode* a, TypeNode* b, const Check::Visible* visible);

// Whether a <: b.
bool Subtype(Check::State& s, TypeNode* a, TypeNode* b, const Check::Visible* visible);

// Whether a value of type from may be assigned to a variable of type to
// (narrowing of references and arrays included).
bool Assignable(Check::State& s, TypeNode* from, TypeNode* to, const Check::Visible* visible);

// Why signature p does not cover signature q (same number of formals, same
// modes, identical types, identical result, RAISES contained in q's); empty
// when it does. The first `skip` formals of both are left out.
std::string Covers(Check::State& s, ProcedureType* p, ProcedureType* q, const Check::Visible* visible,
                   std::size_t skip);

// One formal of a signature, groups spread out.
struct Formal {
  const Ident* name;
  const FormalGroup* group;
};
std::vector<Formal> Formals(ProcedureType* p);

// The type of a formal or field group: declared, else its default's.
TypeNode* GroupType(const FieldGroup& g);

}  // namespace M3::TypeRelations
