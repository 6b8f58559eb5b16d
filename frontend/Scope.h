// Names: the predeclared scope that encloses every unit, each unit's own
// scope (its declarations, visible in the whole unit in any order) and the
// names its imports bring in. Imports are not transitive: X.n finds only
// what X itself declares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "frontend/Ast.h"
#include "frontend/Diagnostics.h"

namespace M3::Scope {

enum class Builtin : std::uint8_t {
  Abs, Adr, Adrsize, Bitsize, Bytesize, Ceiling, Dec, Dispose, First, Float, Floor, Inc,
  Istype, Last, Loophole, Max, Min, Narrow, New, Number, Ord, Round, Subarray, Trunc,
  Typecode, Val,
};

enum class Constant : std::uint8_t { False, True, Nil };

// What a name means where it is used.
struct Binding {
  enum class Kind : std::uint8_t { None, Decl, Interface, Type, Constant, Function };
  Kind kind = Kind::None;
  Constant constant = Constant::False;
  Builtin function = Builtin::Abs;
  Decl* decl = nullptr;        // Decl
  Unit* intf = nullptr;        // Interface
  PredefType* type = nullptr;  // Type: a predeclared type
  const Symbol* name = nullptr;  // the name looked up
};

namespace detail {
inline constexpr std::size_t kStandardTypes = static_cast<std::size_t>(Predef::Widechar) + 1;
extern PredefType standard[kStandardTypes];  // by Predef
// The meanings of the reserved texts, by Symbol::reserved - 1 (name NIL).
inline constexpr std::size_t kPredeclared = 43;
extern const std::array<Binding, kPredeclared> predeclared;
// Find past the unit's own declarations.
Binding FindBeyond(const Unit* unit, const Symbol* sym);
}  // namespace detail

// The node of a standard type; one per Predef, a constant of the program.
constexpr PredefType* Standard(Predef which) { return &detail::standard[static_cast<int>(which)]; }

// The predeclared names, to be reserved in every compile's symbol table.
std::span<const std::string_view> PredeclaredNames();

// The predeclared meaning of sym, a symbol of a table that reserves
// PredeclaredNames() (Kind::None when it has none).
inline Binding Predeclared(const Symbol* sym) {
  Binding b;
  if (sym->reserved != 0) b = detail::predeclared[sym->reserved - 1];
  b.name = sym;
  return b;
}

const char* BuiltinName(Builtin fn);

// Enters the unit's declarations into unit->scope; a name declared twice is
// an error at the second with a note at the first.
void Declare(Unit* unit, Diagnostics& diags);

// Binds an interface name (IMPORT X, X AS Y, a generic formal) in unit.
void BindInterface(Unit* unit, Ident name, Unit* intf, Diagnostics& diags);

// Binds the names of FROM X IMPORT a, b once X has been declared.
void BindFromImport(Unit* unit, const FromImport& from, Unit* intf, Diagnostics& diags);

// The meaning of an unqualified name in unit: its own declarations, the names
// its imports bring in, then the predeclared scope. Inline, since every use
// of a name comes here: most are the unit's own names or predeclared ones
// the unit leaves alone.
inline Binding Find(const Unit* unit, const Symbol* sym) {
  if (sym->reserved != 0 && !unit->rebindsPredeclared && unit->exportedUnits.empty())
    return Predeclared(sym);
  if (Decl* d = unit->scope.Find(sym)) {
    Binding b;
    b.kind = Binding::Kind::Decl;
    b.decl = d;
    b.name = sym;
    return b;
  }
  return detail::FindBeyond(unit, sym);
}

// A word for what a binding is, after "is " ("a constant", "a type", ...).
const char* Describe(const Binding& b);

// The errors of a qualified or imported name, worded once for every checker.
std::string NotImported(const Symbol* name);
std::string NotDeclared(const Symbol* name, const Symbol* intf);

}  // namespace M3::Scope
