// Everything one compile owns: the files it read, its symbols, the syntax
// trees (in its arena) and the units. Two contexts share nothing but the
// program's constants (the standard type nodes), so any number of compiles
// may run one after the other, or at once, in one process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Arena.h"
#include "base/Atom.h"
#include "frontend/Ast.h"
#include "frontend/Scope.h"
#include "frontend/Source.h"
#include "frontend/Symbols.h"

namespace M3 {

class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Sources sources;
  SymbolTable symbols{Scope::PredeclaredNames()};
  Atom::Table atoms;  // the names of the run's type model
  // Declared after the symbols, so it dies first: the name tables in it give
  // their claims back to the symbols as they die.
  Arena arena;
  std::vector<Unit*> units;  // every interface read, imported ones included, in reading order
  std::vector<Unit*> modules;  // the modules listed, in order
  // Every file the compile read (interfaces, generic interfaces, the import
  // table) by the path it was opened with, in reading order; no built-ins.
  std::vector<std::string> files;
  // Set by TypeNames::Preprocess; the conversion to the type model refuses a
  // context whose declared names were never attached to their types.
  bool typesNamed = false;
  // The bits of INTEGER (32 or 64) on the target this compile is for: the
  // range of INTEGER and CARDINAL, of integer literals and of Word.
  int wordSize = 32;

  // The compiled interface (or instance) named `name`, or NIL.
  Unit* FindInterface(std::string_view name) const;
};

}  // namespace M3
