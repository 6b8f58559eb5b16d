// What the checks of a module's statements and expressions share: the
// module, the revelations it sees, the procedure being checked, and what an
// expression denotes. Used by CheckModule.cpp and CheckExpr.cpp only.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>

#include "frontend/Check.h"
#include "frontend/Scope.h"

namespace M3::CheckModule {

struct Ctx {
  Ctx(Check::State& st, Unit* u) : s(st), unit(u) {}
  Check::State& s;
  Unit* unit;
  Check::Visible visible;    // the units whose revelations the module sees
  ProcDecl* proc = nullptr;  // the procedure whose body is checked; NIL: the module's body
  int loops = 0;             // loops around the statement, inside the procedure
  // T.m as a procedure, made once for each method and object type.
  std::unordered_map<const Method*, std::unordered_map<const TypeNode*, ProcedureType*>> methodProcs;
  // Name indexes of the long member lists (enumerations, records, objects):
  // the position in the list, fields of objects before their methods.
  Check::MemberIndexes members;
  // The open array types SUBARRAY yields, one per element type.
  std::unordered_map<const TypeNode*, ArrayType*> openArrays;

  void Error(Pos pos, const std::string& message) { s.diags.Error(pos, message); }
};

// What an expression denotes.
struct Meaning {
  enum class Kind : std::uint8_t { None, Value, Type, Interface, Exception, Builtin, Method };
  Kind kind = Kind::None;  // None: an error was reported, or nothing is known
  TypeNode* type = nullptr;  // Value: its type (NIL: unknown); Type: the type
  bool designator = false;
  bool writable = false;
  Unit* intf = nullptr;
  ExceptionDecl* exception = nullptr;
  Scope::Builtin builtin = Scope::Builtin::Abs;
  ProcedureType* method = nullptr;  // Method: o.m, the method's signature (the object is passed)
  ProcDecl* proc = nullptr;         // Value: the procedure constant named
};

// What e denotes; errors in it are reported.
Meaning Denote(Ctx& c, Expr* e);

// The type of e, which must be a value (an error otherwise); NIL when unknown.
TypeNode* Value(Ctx& c, Expr* e);

// A call as a statement: a proper procedure, or INC, DEC, DISPOSE.
void CallStatement(Ctx& c, CallExpr* call);

// The exception a name denotes, or NIL after an error.
ExceptionDecl* ExceptionNamed(Ctx& c, const QualId& name);

// Checks a variable declared in the module (once).
void Variable(Ctx& c, VarDecl* v);

// The type of a variable (declared, else its initial value's).
TypeNode* VariableType(const VarDecl* v);

// A field or method of an object type (through the revelations seen).
struct Member {
  FieldGroup* field = nullptr;
  Method* method = nullptr;
};
Member FindMember(Ctx& c, TypeNode* object, const Symbol* name);

// T.m as a procedure: m's signature with a first formal of type T.
ProcedureType* MethodProcedure(Ctx& c, TypeNode* object, Method* m);

// Whether two ordinal bases (or set element types) are one type: two
// enumerations {U, V} written apart are one. An unknown base is none.
bool SameBase(Ctx& c, TypeNode* a, TypeNode* b);

// Assignability as the module sees it (with the revelations it sees, and
// what an UNSAFE module may assign).
bool Assignable(Ctx& c, TypeNode* from, TypeNode* to);

// "X is not assignable to Y" unless the value of e, of type from, may be
// given to something of type to; false then. A literal or named ordinal
// constant must be a member of an ordinal target.
bool ExpectAssignable(Ctx& c, TypeNode* from, TypeNode* to, Expr* e);

}  // namespace M3::CheckModule
