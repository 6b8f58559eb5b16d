/*
 * Runs the compile step from option parsing to checked units, and answers questions about the
 * result. Compile loads the listed units into the context, binds their imports and checks
 * interfaces before modules, all in one call on a large stack. Lookup and walking then read
 * ctx.units, so they are of use only after it. Type and revelation queries mostly hand over to
 * Check and Scope; RevelationView supplies the set of units whose revelations count. Command-line
 * faults leave as UsageError, faults in source text go to Diagnostics.
 */
#include "frontend/FrontEnd.h"

#include <filesystem>
#include <iostream>

#include "frontend/Check.h"
#include "frontend/CheckModule.h"
#include "frontend/Diagnostics.h"
#include "frontend/LargeStack.h"
#include "frontend/Parser.h"
#include "frontend/Scope.h"
#include "frontend/Units.h"

namespace M3 {

Unit* Context::FindInterface(std::string_view name) const {
  // An interface listed by the path of its file is found by that path too.
  if (name.find('/') != std::string_view::npos || name.ends_with(".i3")) {
    // Only the last path component counts: "lib/Foo.i3" becomes "Foo", so paths that differ just
    // in directory find the same unit, the first of that name in ctx.units.
    std::size_t slash = name.rfind('/');
    name = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    if (name.ends_with(".i3")) name.remove_suffix(3);
  }
  for (Unit* u : units)
    if (u->name.sym != nullptr && u->name.sym->text == name) return u;
  return nullptr;
}

std::optional<int> WordSizeOf(std::string_view text) {
  if (text == "32") return 32;
  if (text == "64") return 64;
  return std::nullopt;
}

bool TakeSearchOption(const std::vector<std::string>& args, std::size_t& i, CompileOptions& options) {
  const std::string& a = args[i];
  const std::string_view name = std::string_view(a).substr(a.starts_with("--") ? 2 : 1);
  if (name == "WordSize" || name.starts_with("WordSize=")) {
    std::string value;
    // The test above lets a longer name through only with its "=", so "--WordSize=64" yields "64"
    // here, and "-WordSize=" yields an empty value that WordSizeOf refuses.
    if (name.size() > std::string_view("WordSize").size()) {
      value = std::string(name.substr(std::string_view("WordSize=").size()));
    } else {
      if (i + 1 == args.size()) throw UsageError{"option -WordSize needs a value"};
      value = args[++i];
    }
    const std::optional<int> bits = WordSizeOf(value);
    if (!bits) throw UsageError{"option -WordSize takes 32 or 64, not '" + value + "'"};
    options.wordSize = *bits;
    return true;
  }
  if (a != "-I" && a != "-T") return false;
  if (i + 1 == args.size()) throw UsageError{"option " + a + " needs a value"};
  // The reference a is bound to the option's own element, so it still names the option after i
  // moves on to the value.
  const std::string& value = args[++i];
  if (a == "-I") {
    options.includeDirs.push_back(value);
  } else {
    if (!options.importTable.empty()) throw UsageError{"option -T given twice"};
    options.importTable = value;
  }
  return true;
}

UnitFile UnitFileOf(std::string_view path) {
  // The strict size test refuses a bare suffix: ".i3" alone names no unit.
  auto has = [&](std::string_view suffix) { return path.size() > suffix.size() && path.ends_with(suffix); };
  if (has(".ig") || has(".mg")) return UnitFile::Generic;
  if (has(".i3") || has(".m3")) return UnitFile::Unit;
  throw UsageError{"'" + std::string(path) + "' is not a unit file (.i3, .ig, .m3, .mg)"};
}

bool ReadGenericUnit(Context& ctx, const std::string& file, Diagnostics& diags) {
  SourceText text;
  std::string why;
  if (!Units::ReadFile(file, text, why) || !ctx.sources.Fits(text.view().size())) {
    diags.Error(Pos{}, "cannot read " + Quoted(file));
    return false;
  }
  std::uint32_t source = ctx.sources.Add(file, std::move(text));
  Unit* u = ParseUnit(ctx, source, diags);
  if (u == nullptr) return false;
  // Any suffix but ".ig" counts as a module here, so the caller sorts out other files first, as
  // UnitFileOf does.
  const bool isInterface = file.ends_with(".ig");
  const UnitKind kind = isInterface ? UnitKind::GenericInterface : UnitKind::GenericModule;
  if (u->unitKind != kind) {
    diags.Error(u->name.pos, Quoted(file) + " must hold a generic " + (isInterface ? "interface" : "module"));
    return false;
  }
  const std::filesystem::path path(file);
  // The comparison is exact, case included: "lib/List.ig" must hold a unit named List.
  if (u->name.sym->text != path.stem().string()) {
    diags.Error(u->name.pos, "unit name " + Quoted(u->name.sym->text) + " does not match its file name " +
                                 Quoted(path.filename().string()));
    return false;
  }
  return true;
}

int Compile(Context& ctx, const CompileOptions& options) {
  Diagnostics diags(ctx.sources, options.errors != nullptr ? *options.errors : std::cerr);
  try {
    ctx.wordSize = options.wordSize;
    // RunOnLargeStack rethrows in the caller what the body threw, which is why TooManyErrors can
    // be caught outside the lambda. No step tests for errors of the one before, so one run can
    // report both reading and checking errors.
    RunOnLargeStack([&] {
      Units::Loader loader(ctx, diags);
      Units::Configure(loader, options);
      for (const std::string& element : options.interfaces) Units::ReadListed(loader, element);
      Units::BindFromImports(loader);
      Check::State state(ctx.arena, ctx.symbols, diags);
      state.wordSize = ctx.wordSize;
      Check::Units(state, ctx.units);
      CheckModule::Modules(state, ctx.modules);
    });
  } catch (const TooManyErrors&) {
    return -1;
  }
  return diags.ErrorCount() > 0 ? -1 : 0;
}

void ForEachUnit(Context& ctx, UnitVisitor& visitor, bool) {
  for (Unit* u : ctx.units) visitor.VisitUnit(u->unitKind, u->name.sym, u);
}

Unit* MapUnit(Unit* unit, UnitKind&) { return unit; }

Decl* LookUp(const Unit* unit, const Symbol* sym) {
  return unit->scope.Find(sym);
}

TypeNode* ResolveType(TypeNode* expr) { return Check::Resolved(expr); }

TypeNode* StandardType(Predef which) { return Scope::Standard(which); }

RevelationView::RevelationView(const Unit* unit) : all_(unit == nullptr) {
  if (all_) return;
  std::vector<const Unit*> work{unit};
  visible_.insert(unit);
  // A unit is pushed only when its insertion into visible_ is new, so import cycles end and shared
  // imports are walked once: if A imports B and C, and both import D, D is pushed a single time.
  while (!work.empty()) {
    const Unit* u = work.back();
    work.pop_back();
    for (const Unit* imported : u->importedUnits)
      if (visible_.insert(imported).second) work.push_back(imported);
  }
}

TypeNode* OpaqueSuper(const RevelationView& view, const OpaqueType* opaque) {
  return Check::BestSuper(opaque, view.Visible());
}

TypeNode* FullRevelation(const RevelationView& view, const OpaqueType* opaque) {
  return Check::Revealed(opaque, view.Visible());
}

}  // namespace M3
