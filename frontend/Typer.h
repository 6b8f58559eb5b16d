// The rules of the operators, of the built-in functions' arguments and of
// selections, written once for the interface checker, the module checker
// and constant folding. Each caller classifies the operands in its own
// setting (a constant by its value and type, a module's expression by its
// type as the module's revelations show it); the rules here decide what an
// operator takes and yields, and word the error when the operands don't
// fit. A constant's value then comes from ValueOps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/Ast.h"
#include "frontend/Check.h"
#include "frontend/Scope.h"

namespace M3::Typer {

// How the two operands of a binary operator relate.
struct Pair {
  bool booleans = false;    // both BOOLEAN
  bool ordinals = false;    // ordinals of one base
  bool integers = false;    // ordinals of one base, INTEGER or LONGINT
  bool reals = false;       // reals of one precision
  bool sets = false;        // sets of one element type
  bool texts = false;       // both TEXT
  bool comparable = false;  // = and #: values of one type
  bool member = false;      // IN: an ordinal and a set of its type
  bool addresses = false;   // two addresses, in an UNSAFE module
  bool offset = false;      // an address and an integer, in an UNSAFE module
};

// What an operator yields for its operands.
enum class Yields : std::uint8_t {
  Error,       // the operands don't fit: Mismatch words why
  Boolean,     // NOT, AND, OR, the relations, IN
  Integer,     // + - * DIV MOD of integers, unary + -: the operands' base
  Real,        // of reals: their precision
  Set,         // of sets: the left operand's set type
  Text,        // &
  Address,     // an address moved by an integer
  Difference,  // the INTEGER distance of two addresses
};

// Whether op yields a BOOLEAN, whatever its operands: its type is known
// even after an error in them.
bool IsBoolean(Op op);

Yields Binary(Op op, const Pair& p);

// The relations that Binary looks at for op (set to true), so that a caller
// may work out only those.
Pair Asked(Op op);

// "'+' needs two integers, reals or sets of one type, found X and Y".
std::string Mismatch(Op op, TypeNode* x, TypeNode* y);

// The unary operators on an operand that is BOOLEAN, an integer, or a real
// (or none of them).
Yields Unary(Op op, bool boolean, bool integer, bool real);

// "NOT needs a BOOLEAN operand, found X".
std::string Mismatch(Op op, TypeNode* operand);

// ------------------------------------------------------ built-in functions

// "'ABS'", as messages name a built-in function.
std::string Named(Scope::Builtin fn);

// "'ORD' takes 1 argument, found 0" unless fn may take n arguments (empty
// then). NEW takes a type and any number of values after it.
std::string Arity(Scope::Builtin fn, std::size_t n);

// What an argument of a built-in function is (a value, or a type for
// FIRST, LAST, NUMBER and the second argument of VAL, FLOAT, FLOOR, ...).
struct Argument {
  bool ordinal = false;  // of an ordinal type
  bool integer = false;  // of INTEGER or LONGINT (a subrange of one included)
  bool real = false;     // of REAL, LONGREAL or EXTENDED
  bool array = false;    // of an array type
};

// What a built-in function needs of an argument, for messages.
enum class Needs : std::uint8_t {
  Nothing,      // the argument fits
  Ordinal,      // an ordinal value
  Integer,      // an integer value
  Number,       // an integer or a real value
  Real,         // a floating-point value
  OrdinalType,  // an ordinal type
  RealType,     // a floating-point type
  IntegerType,  // INTEGER or LONGINT
  BoundedType,  // FIRST, LAST: an ordinal, array or floating-point type
  CountedType,  // NUMBER: an ordinal or array type
};

// What the i-th argument (from 0) of fn needs that a lacks, or Nothing.
Needs Lacks(Scope::Builtin fn, std::size_t i, const Argument& a);

// "'ABS' needs a number, found TEXT"; found NIL: no type is told.
std::string Mismatch(Scope::Builtin fn, Needs needs, TypeNode* found);

// "'VAL' needs an ordinal type as its second argument, found a value": the
// i-th argument of fn (from 0), where fn takes a type (valueToo: a type or a
// value), is something else, found.
std::string NotAType(Scope::Builtin fn, std::size_t i, bool valueToo, const char* found);

// MIN and MAX take two ordinals of one base or two reals of one precision.
bool MinMaxFit(const Pair& p);
// "'MIN' needs two ordinals or two reals of one type, found X and Y".
std::string MinMaxMismatch(Scope::Builtin fn, TypeNode* x, TypeNode* y);

// The type of ORD(x) for x of the ordinal base `base`.
TypeNode* OrdType(TypeNode* base);

// ---------------------------------- selections, constructors and indexes

// T.x for the type T (unpacked): the value of the element x of BOOLEAN or
// of an enumeration; kNoElement when T has no element x, kNoEnumeration
// when T is neither.
constexpr int kNoElement = -1;
constexpr int kNoEnumeration = -2;
int Element(Check::MemberIndexes& members, TypeNode* t, const Symbol* name);

// A record's fields in order, each with its group.
struct Field {
  const Symbol* name;
  FieldGroup* group;
};
std::vector<Field> Fields(RecordType* r);

// A record constructor's values bound to the fields: for each value the
// position of its field, or kUnbound after an error in it; ok when there was
// no error.
constexpr std::size_t kUnbound = static_cast<std::size_t>(-1);
struct Binding {
  std::vector<std::size_t> field;
  bool ok = true;
};

// Binds k's values to fields by position, then by name (find answers a
// field's position or -1): a value by position after one by name, a field
// given twice, an unknown field, too many values, and a field left without
// a value that has no default go to error.
Binding BindRecord(const ConstructorExpr* k, const std::vector<Field>& fields,
                   const std::function<int(const Symbol*)>& find,
                   const std::function<void(Pos, const std::string&)>& error);

// The errors of selections, constructors and indexes, worded once.
std::string NotAnElement(const Symbol* name);
std::string NotAMethod(const Symbol* name, TypeNode* t);
std::string NotAField(const Symbol* name);
std::string NotSelectable(const Symbol* name, TypeNode* t);
std::string NotConstructible(TypeNode* t);
std::string NotIndexable(TypeNode* t);
std::string BadIndex(TypeNode* t);

// "value 11 is out of the range of a subrange 'C.Small'": an ordinal
// constant given to an ordinal type it is no value of.
std::string OutOfRange(std::int64_t value, TypeNode* t);

}  // namespace M3::Typer
