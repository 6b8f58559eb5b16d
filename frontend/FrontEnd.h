// What the tool asks of the Modula-3 front end: compiling the listed
// interfaces into a context, walking units and nodes, finding interfaces and
// declarations, resolving type expressions, the standard types, and the
// handling of opaque types and revelations.
#pragma once

#include <iosfwd>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "base/Arena.h"
#include "frontend/Ast.h"

namespace M3 {

// Everything one run has compiled. Owns the syntax trees (in its arena).
class Context {
 public:
  // The lists of the syntax tree (declared first: it must outlive the arena).
  std::pmr::monotonic_buffer_resource lists;
  Arena arena;
  std::vector<Unit*> units;  // every interface read, imported ones included, in reading order
  std::vector<Unit*> modules;  // the modules listed, in order
  // Every file the compile read (interfaces, generic interfaces, the import
  // table) by the path it was opened with, in reading order; no built-ins.
  std::vector<std::string> files;

  // The compiled interface (or instance) named `name`, or NIL.
  Unit* FindInterface(std::string_view name) const;
};

// Options of the compile step, filled by the driver from the command line.
struct CompileOptions {
  std::vector<std::string> interfaces;  // "-i": unit names or paths to .i3 files; paths to .m3 and .mg modules
  std::vector<std::string> includeDirs; // "-I DIR", in order
  std::string importTable;              // "-T FILE", empty when absent
  std::ostream* errors = nullptr;       // where messages go; NIL: the standard error stream
};

// Reads and checks the listed interfaces and modules and all they import
// (and modules export) into ctx.
// Errors are reported on options.errors as they are found; the result is
// negative when there were any.
int Compile(Context& ctx, const CompileOptions& options);

class UnitVisitor {
 public:
  virtual ~UnitVisitor() = default;
  virtual void VisitUnit(UnitKind kind, const Symbol* name, Unit* unit) = 0;
};

// Applies the visitor to every unit of the context.
void ForEachUnit(Context& ctx, UnitVisitor& visitor, bool option);

// The unit whose syntax tree is to be walked for a unit handed to a
// UnitVisitor (kind may be updated).
Unit* MapUnit(Unit* unit, UnitKind& kind);

// The declaration named sym among the unit's own declarations, or NIL.
Decl* LookUp(const Unit* unit, const Symbol* sym);

// The type node a type expression denotes: a NamedType's target, ROOT's
// standard node, a constructor itself. The same node for every use.
TypeNode* ResolveType(TypeNode* expr);

// The node of a standard type, the same at every call.
TypeNode* StandardType(Predef which);

// Selects the unit from which revelations are seen (reset FALSE before a
// look-up, TRUE after it). Visible: the unit's own revelations and those of
// every interface it imports, directly or indirectly.
void SelectUnit(Unit* unit, bool reset);

// The best known supertype of an opaque type: the most specific of its
// declared bound and its visible partial revelations (resolved type node).
TypeNode* OpaqueSuper(const OpaqueType* opaque);

// The concrete type of the visible full revelation (resolved), or NIL.
TypeNode* FullRevelation(const OpaqueType* opaque);

}  // namespace M3
