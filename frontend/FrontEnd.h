// What the tool asks of the Modula-3 front end: compiling the listed
// interfaces into a context, walking units and nodes, finding interfaces and
// declarations, resolving type expressions, the standard types, and the
// handling of opaque types and revelations.
#pragma once

#include <iosfwd>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Ast.h"
#include "frontend/Context.h"

namespace M3 {

// Options of the compile step, filled by the driver from the command line.
struct CompileOptions {
  std::vector<std::string> interfaces;  // "-i": unit names or paths to .i3 files; paths to .m3 and .mg modules
  std::vector<std::string> includeDirs; // "-I DIR", in order
  std::string importTable;              // "-T FILE", empty when absent
  std::ostream* errors = nullptr;       // where messages go; NIL: the standard error stream
  int wordSize = 32;                    // "-WordSize": the bits of INTEGER, 32 or 64
};

// The word size a "-WordSize" value names: 32 or 64, nothing else.
std::optional<int> WordSizeOf(std::string_view text);

// The command line of a program that reads units (m3check, m3run): a fault
// in it, for the program to print with its usage.
struct UsageError {
  std::string message;
};
// Takes args[i] into options when it is one of the search options these
// programs share: -I DIR, -T FILE (once), -WordSize BITS (also with two
// dashes and "=BITS"); i moves past its value. False when args[i] is none of
// them; UsageError for a missing or bad value.
bool TakeSearchOption(const std::vector<std::string>& args, std::size_t& i, CompileOptions& options);
// A unit file by its suffix: an interface or module (.i3, .m3), a generic
// one (.ig, .mg, read on its own), or not a unit (UsageError).
enum class UnitFile { Unit, Generic };
UnitFile UnitFileOf(std::string_view path);

// Reads and checks the listed interfaces and modules and all they import
// (and modules export) into ctx.
// Errors are reported on options.errors as they are found; the result is
// negative when there were any.
int Compile(Context& ctx, const CompileOptions& options);

class Diagnostics;
// A generic unit (.ig, .mg) named on its own: it cannot be checked without
// its actuals, so it is read for its syntax and its heading (the kind the
// suffix names, the unit name its file's); its instances check the rest.
// False after diagnostics.
bool ReadGenericUnit(Context& ctx, const std::string& file, Diagnostics& diags);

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

// The node of a standard type, the same at every call and in every context.
TypeNode* StandardType(Predef which);

// The revelations seen from one unit: its own and those of every interface
// it imports, directly or indirectly. A view from NIL sees every revelation.
class RevelationView {
 public:
  explicit RevelationView(const Unit* unit);
  // NIL when every revelation is seen.
  const std::unordered_set<const Unit*>* Visible() const { return all_ ? nullptr : &visible_; }

 private:
  bool all_;
  std::unordered_set<const Unit*> visible_;
};

// The best known supertype of an opaque type: the most specific of its
// declared bound and its partial revelations seen in view (resolved type node).
TypeNode* OpaqueSuper(const RevelationView& view, const OpaqueType* opaque);

// The concrete type of the full revelation seen in view (resolved), or NIL.
TypeNode* FullRevelation(const RevelationView& view, const OpaqueType* opaque);

}  // namespace M3
