/*
 * Enters the names a unit declares and imports into its tables, reports clashes, and resolves
 * names that are not the unit's own declarations. One constant table, kMeanings, yields both the
 * names to reserve and the bindings found by their reserved numbers, so the two agree by position.
 * Declare fills unit->scope, BindInterface unit->interfaces and BindFromImport unit->imported;
 * each of the last two tests the tables filled before it, so clashes are seen in full only in that
 * order.
 */
#include "frontend/Scope.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Prefetch.h"

namespace M3::Scope {

namespace detail {

// The standard type nodes: constants of the program, shared by every
// compile and never changed (the checker leaves them as they are).
constinit PredefType standard[kStandardTypes] = {
    PredefType(Predef::Integer),  PredefType(Predef::Cardinal), PredefType(Predef::Boolean),
    PredefType(Predef::Char),     PredefType(Predef::Real),     PredefType(Predef::LongReal),
    PredefType(Predef::Extended), PredefType(Predef::Refany),   PredefType(Predef::Address),
    PredefType(Predef::Root),     PredefType(Predef::UntracedRoot), PredefType(Predef::Null),
    PredefType(Predef::Text),     PredefType(Predef::Mutex),    PredefType(Predef::Longint),
    PredefType(Predef::Widechar),
};

}  // namespace detail

namespace {

// What each reserved text means; kNames[i] is the symbol with reserved i + 1.
struct Meaning {
  std::string_view name;  // a literal: data() ends in NUL
  // Decides which one of the three fields below carries the meaning; the others keep defaults that
  // mean nothing.
  Binding::Kind kind;
  Predef type = Predef::Integer;
  Constant constant = Constant::False;
  Builtin function = Builtin::Abs;
};

constexpr Meaning TypeName(std::string_view n, Predef p) { return {n, Binding::Kind::Type, p}; }
// Fields are filled by position, so the ones before the wanted one get their default values here
// and in Function.
constexpr Meaning ConstName(std::string_view n, Constant c) {
  return {n, Binding::Kind::Constant, Predef::Integer, c};
}
constexpr Meaning Function(std::string_view n, Builtin f) {
  return {n, Binding::Kind::Function, Predef::Integer, Constant::False, f};
}

// An entry's index ties its name to its binding: FALSE, at index 14, gets reserved 15 and is read
// back from predeclared[14]. A new entry also needs kPredeclared raised.
constexpr Meaning kMeanings[] = {
    TypeName("ADDRESS", Predef::Address),   TypeName("BOOLEAN", Predef::Boolean),
    TypeName("CARDINAL", Predef::Cardinal), TypeName("CHAR", Predef::Char),
    TypeName("EXTENDED", Predef::Extended), TypeName("INTEGER", Predef::Integer),
    TypeName("LONGREAL", Predef::LongReal), TypeName("MUTEX", Predef::Mutex),
    TypeName("NULL", Predef::Null),         TypeName("REAL", Predef::Real),
    TypeName("REFANY", Predef::Refany),     TypeName("TEXT", Predef::Text),
    TypeName("LONGINT", Predef::Longint),   TypeName("WIDECHAR", Predef::Widechar),
    ConstName("FALSE", Constant::False),    ConstName("TRUE", Constant::True),
    ConstName("NIL", Constant::Nil),
    Function("ABS", Builtin::Abs),          Function("ADR", Builtin::Adr),
    Function("ADRSIZE", Builtin::Adrsize),  Function("BITSIZE", Builtin::Bitsize),
    Function("BYTESIZE", Builtin::Bytesize), Function("CEILING", Builtin::Ceiling),
    Function("DEC", Builtin::Dec),          Function("DISPOSE", Builtin::Dispose),
    Function("FIRST", Builtin::First),      Function("FLOAT", Builtin::Float),
    Function("FLOOR", Builtin::Floor),      Function("INC", Builtin::Inc),
    Function("ISTYPE", Builtin::Istype),    Function("LAST", Builtin::Last),
    Function("LOOPHOLE", Builtin::Loophole), Function("MAX", Builtin::Max),
    Function("MIN", Builtin::Min),          Function("NARROW", Builtin::Narrow),
    Function("NEW", Builtin::New),          Function("NUMBER", Builtin::Number),
    Function("ORD", Builtin::Ord),          Function("ROUND", Builtin::Round),
    Function("SUBARRAY", Builtin::Subarray), Function("TRUNC", Builtin::Trunc),
    Function("TYPECODE", Builtin::Typecode), Function("VAL", Builtin::Val),
};

constexpr std::array<std::string_view, std::size(kMeanings)> Names() {
  std::array<std::string_view, std::size(kMeanings)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kMeanings[i].name;
  return names;
}
constexpr std::array<std::string_view, std::size(kMeanings)> kNames = Names();

constexpr std::array<Binding, detail::kPredeclared> Bindings() {
  std::array<Binding, detail::kPredeclared> bindings{};
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const Meaning& m = kMeanings[i];
    bindings[i].kind = m.kind;
    // Without the test a constant or function would carry INTEGER's node, the default of
    // Meaning::type, instead of NIL. Standard indexes by the Predef value, so detail::standard
    // must list its nodes in enum order.
    if (m.kind == Binding::Kind::Type) bindings[i].type = Standard(m.type);
    bindings[i].constant = m.constant;
    bindings[i].function = m.function;
  }
  return bindings;
}

// A name of the predeclared scope entered into one of the unit's own scopes:
// from then on its look-ups go through them.
void NoteRebound(Unit* unit, const Symbol* sym) {
  // Find answers reserved symbols straight from the predeclared table while this flag is false, so
  // a name entered without setting it would be ignored. One such name turns the shortcut off for
  // the whole unit.
  if (sym->reserved != 0) unit->rebindsPredeclared = true;
}

void Redeclared(Diagnostics& diags, Ident second, Pos first) {
  diags.Error(second.pos, Quoted(second.sym->text) + " declared twice");
  diags.Note(first, "first declared here");
}

}  // namespace

// With a 44th name and kPredeclared still 43, that name would get reserved 44 and Predeclared
// would read index 43, past the end.
static_assert(std::size(kMeanings) == detail::kPredeclared);
constinit const std::array<Binding, detail::kPredeclared> detail::predeclared = Bindings();

std::span<const std::string_view> PredeclaredNames() { return kNames; }

const char* BuiltinName(Builtin fn) {
  // The kind must be tested too: types and constants hold the default function Abs, so Abs would
  // otherwise come out as "ADDRESS".
  for (const Meaning& m : kMeanings)
    if (m.kind == Binding::Kind::Function && m.function == fn) return m.name.data();
  return "";
}

void Declare(Unit* unit, Diagnostics& diags) {
  const List<Decl*>& decls = unit->decls;
  std::size_t n = decls.size();
  unit->scope.Reserve(unit->scope.size() + n);
  // The declarations lie far apart in the arena, and each one's name waits
  // on its node: the node is asked for some steps ahead, its symbol fewer.
  constexpr std::size_t kNodeAhead = 32;
  // Declaration 40, for example, has its node asked for at step 8 and its symbol at step 24, when
  // the node has had 16 steps to arrive; it is entered at step 40.
  constexpr std::size_t kNameAhead = 16;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kNodeAhead < n) Prefetch::Read(&decls[i + kNodeAhead]->name);
    if (i + kNameAhead < n && decls[i + kNameAhead]->name.sym != nullptr)
      Prefetch::Read(decls[i + kNameAhead]->name.sym);
    Decl* d = decls[i];
    // A declaration without a name is not entered; NoteRebound would read through the NIL symbol.
    if (d->name.sym == nullptr) continue;
    NoteRebound(unit, d->name.sym);
    // A result other than NIL is the declaration that already holds the name; its position goes
    // into the note.
    if (Decl* first = unit->scope.Insert(d->name.sym, d)) Redeclared(diags, d->name, first->name.pos);
  }
}

void BindInterface(Unit* unit, Ident name, Unit* intf, Diagnostics& diags) {
  if (Unit* bound = unit->interfaces.Find(name.sym)) {
    // IMPORT X; IMPORT X is harmless; one name for two interfaces is not.
    if (bound != intf) Redeclared(diags, name, unit->pos);
    return;
  }
  // The declaration counts as the second and the import as the first. Binding goes on after the
  // error, but Find asks unit->scope first, so the declaration wins.
  if (Decl* d = unit->scope.Find(name.sym)) Redeclared(diags, d->name, name.pos);
  NoteRebound(unit, name.sym);
  unit->interfaces.Insert(name.sym, intf);
  // One entry per bound name: an interface imported as X and again as Y stands here twice.
  unit->importedUnits.push_back(intf);
}

std::string NotImported(const Symbol* name) {
  return Quoted(name->text) + " is not an imported interface";
}

std::string NotDeclared(const Symbol* name, const Symbol* intf) {
  return Quoted(name->text) + " is not declared in interface " + Quoted(intf->text);
}

void BindFromImport(Unit* unit, const FromImport& from, Unit* intf, Diagnostics& diags) {
  for (const Ident& name : from.names) {
    Decl* d = intf->scope.Find(name.sym);
    if (d == nullptr) {
      diags.Error(name.pos, NotDeclared(name.sym, from.intf.sym));
      continue;
    }
    // The unit's own declaration keeps the name, and the import is dropped after the error.
    if (Decl* own = unit->scope.Find(name.sym)) {
      Redeclared(diags, own->name, name.pos);
      continue;
    }
    Decl* bound = unit->imported.Find(name.sym);
    // The same declaration named twice passes, as in FROM X IMPORT a, a. A different declaration
    // under that name, or an interface bound to it, is an error and the earlier binding stays.
    if ((bound != nullptr && bound != d) || unit->interfaces.Find(name.sym) != nullptr) {
      Redeclared(diags, name, from.intf.pos);
      continue;
    }
    NoteRebound(unit, name.sym);
    unit->imported.Insert(name.sym, d);
  }
}

// Called by Find after unit->scope has missed; the first table that holds the name wins. Exported
// interfaces may declare a reserved name without setting this unit's rebindsPredeclared, which is
// why Find skips its shortcut when there are any.
Binding detail::FindBeyond(const Unit* unit, const Symbol* sym) {
  Binding b;
  b.name = sym;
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
  // A name found nowhere ends here too: with reserved 0 it comes back as Kind::None, with only the
  // name set.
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
  // Only Kind::Decl gets this far, and decl must then be set.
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
