#include "frontend/Scope.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace M3::Scope {
namespace {

// The predeclared names, looked up for every name no unit declares: open
// addressing over a small array that stays in the cache.
struct PredeclaredTable {
  static constexpr std::size_t kSlots = 128;  // a power of two, over twice the names
  std::array<Binding, kSlots> names{};
  PredefType* types[static_cast<int>(Predef::Widechar) + 1];

  static std::size_t Slot(const Symbol* sym) {
    auto bits = reinterpret_cast<std::uintptr_t>(sym) >> 4;
    return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 32) & (kSlots - 1);
  }
  // The slot that holds sym, or the empty slot where it would go.
  std::size_t Probe(const Symbol* sym) const {
    std::size_t i = Slot(sym);
    while (names[i].name != nullptr && names[i].name != sym) i = (i + 1) & (kSlots - 1);
    return i;
  }

  PredeclaredTable() {
    for (int i = 0; i <= static_cast<int>(Predef::Widechar); ++i)
      types[i] = new PredefType(static_cast<Predef>(i));  // process lifetime
    struct TypeName {
      const char* name;
      Predef which;
    };
    static constexpr TypeName kTypes[] = {
        {"ADDRESS", Predef::Address},   {"BOOLEAN", Predef::Boolean}, {"CARDINAL", Predef::Cardinal},
        {"CHAR", Predef::Char},         {"EXTENDED", Predef::Extended}, {"INTEGER", Predef::Integer},
        {"LONGREAL", Predef::LongReal}, {"MUTEX", Predef::Mutex},     {"NULL", Predef::Null},
        {"REAL", Predef::Real},         {"REFANY", Predef::Refany},   {"TEXT", Predef::Text},
        {"LONGINT", Predef::Longint},   {"WIDECHAR", Predef::Widechar},
    };
    for (const TypeName& t : kTypes) {
      Binding& b = Enter(t.name);
      b.kind = Binding::Kind::Type;
      b.type = types[static_cast<int>(t.which)];
    }
    struct ConstName {
      const char* name;
      Constant which;
    };
    static constexpr ConstName kConstants[] = {
        {"FALSE", Constant::False}, {"TRUE", Constant::True}, {"NIL", Constant::Nil}};
    for (const ConstName& c : kConstants) {
      Binding& b = Enter(c.name);
      b.kind = Binding::Kind::Constant;
      b.constant = c.which;
    }
    for (int i = 0; i <= static_cast<int>(Builtin::Val); ++i) {
      Builtin fn = static_cast<Builtin>(i);
      Binding& b = Enter(BuiltinName(fn));
      b.kind = Binding::Kind::Function;
      b.function = fn;
    }
  }

  Binding& Enter(const char* name) {
    const Symbol* sym = Intern(name);
    Binding& b = names[Probe(sym)];
    b.name = sym;
    return b;
  }
};

const PredeclaredTable& Table() {
  static const PredeclaredTable table;
  return table;
}

void Redeclared(Diagnostics& diags, Ident second, Pos first) {
  diags.Error(second.pos, "'" + second.sym->text + "' declared twice");
  diags.Note(first, "first declared here");
}

}  // namespace

PredefType* Standard(Predef which) { return Table().types[static_cast<int>(which)]; }

Binding Predeclared(const Symbol* sym) {
  const Binding& found = Table().names[Table().Probe(sym)];
  if (found.name != nullptr) return found;
  Binding none;
  none.name = sym;
  return none;
}

const char* BuiltinName(Builtin fn) {
  switch (fn) {
    case Builtin::Abs: return "ABS";
    case Builtin::Adr: return "ADR";
    case Builtin::Adrsize: return "ADRSIZE";
    case Builtin::Bitsize: return "BITSIZE";
    case Builtin::Bytesize: return "BYTESIZE";
    case Builtin::Ceiling: return "CEILING";
    case Builtin::Dec: return "DEC";
    case Builtin::Dispose: return "DISPOSE";
    case Builtin::First: return "FIRST";
    case Builtin::Float: return "FLOAT";
    case Builtin::Floor: return "FLOOR";
    case Builtin::Inc: return "INC";
    case Builtin::Istype: return "ISTYPE";
    case Builtin::Last: return "LAST";
    case Builtin::Loophole: return "LOOPHOLE";
    case Builtin::Max: return "MAX";
    case Builtin::Min: return "MIN";
    case Builtin::Narrow: return "NARROW";
    case Builtin::New: return "NEW";
    case Builtin::Number: return "NUMBER";
    case Builtin::Ord: return "ORD";
    case Builtin::Round: return "ROUND";
    case Builtin::Subarray: return "SUBARRAY";
    case Builtin::Trunc: return "TRUNC";
    case Builtin::Typecode: return "TYPECODE";
    case Builtin::Val: return "VAL";
  }
  return "";
}

void Declare(Unit* unit, Diagnostics& diags) {
  unit->scope.Reserve(unit->scope.size() + unit->decls.size());
  for (Decl* d : unit->decls) {
    if (d->name.sym == nullptr) continue;
    if (Decl* first = unit->scope.Insert(d->name.sym, d)) Redeclared(diags, d->name, first->name.pos);
  }
}

void BindInterface(Unit* unit, Ident name, Unit* intf, Diagnostics& diags) {
  if (Unit* bound = unit->interfaces.Find(name.sym)) {
    // IMPORT X; IMPORT X is harmless; one name for two interfaces is not.
    if (bound != intf) Redeclared(diags, name, unit->pos);
    return;
  }
  if (Decl* d = unit->scope.Find(name.sym)) Redeclared(diags, d->name, name.pos);
  unit->interfaces.Insert(name.sym, intf);
  unit->importedUnits.push_back(intf);
}

void BindFromImport(Unit* unit, const FromImport& from, Unit* intf, Diagnostics& diags) {
  for (const Ident& name : from.names) {
    Decl* d = intf->scope.Find(name.sym);
    if (d == nullptr) {
      diags.Error(name.pos, "'" + name.sym->text + "' is not declared in interface '" +
                                from.intf.sym->text + "'");
      continue;
    }
    if (Decl* own = unit->scope.Find(name.sym)) {
      Redeclared(diags, own->name, name.pos);
      continue;
    }
    Decl* bound = unit->imported.Find(name.sym);
    if ((bound != nullptr && bound != d) || unit->interfaces.Find(name.sym) != nullptr) {
      Redeclared(diags, name, from.intf.pos);
      continue;
    }
    unit->imported.Insert(name.sym, d);
  }
}

Binding Find(const Unit* unit, const Symbol* sym) {
  Binding b;
  b.name = sym;
  if (Decl* d = unit->scope.Find(sym)) {
    b.kind = Binding::Kind::Decl;
    b.decl = d;
    return b;
  }
  // A module sees the declarations of the interfaces it exports as its own.
  for (const Unit* exported : unit->exportedUnits) {
    if (Decl* d = exported->scope.Find(sym)) {
      b.kind = Binding::Kind::Decl;
      b.decl = d;
      return b;
    }
  }
  if (Decl* d = unit->imported.Find(sym)) {
    b.kind = Binding::Kind::Decl;
    b.decl = d;
    return b;
  }
  if (Unit* intf = unit->interfaces.Find(sym)) {
    b.kind = Binding::Kind::Interface;
    b.intf = intf;
    return b;
  }
  return Predeclared(sym);
}

const char* Describe(const Binding& b) {
  switch (b.kind) {
    case Binding::Kind::None: return "undeclared";
    case Binding::Kind::Interface: return "an interface";
    case Binding::Kind::Type: return "a type";
    case Binding::Kind::Constant: return "a constant";
    case Binding::Kind::Function: return "a built-in function";
    case Binding::Kind::Decl: break;
  }
  switch (b.decl->kind) {
    case NodeKind::ConstDecl: return "a constant";
    case NodeKind::TypeDecl: return "a type";
    case NodeKind::ExceptionDecl: return "an exception";
    case NodeKind::VarDecl: return "a variable";
    case NodeKind::ProcDecl: return "a procedure";
    case NodeKind::LocalDecl: return "a variable";
    default: return "a declaration";
  }
}

}  // namespace M3::Scope
