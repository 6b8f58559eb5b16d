#include "frontend/FrontEnd.h"

#include <iostream>

#include "frontend/Check.h"
#include "frontend/CheckModule.h"
#include "frontend/LargeStack.h"
#include "frontend/Scope.h"
#include "frontend/Units.h"

namespace M3 {

Unit* Context::FindInterface(std::string_view name) const {
  // An interface listed by the path of its file is found by that path too.
  if (name.find('/') != std::string_view::npos || name.ends_with(".i3")) {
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

int Compile(Context& ctx, const CompileOptions& options) {
  Diagnostics diags(ctx.sources, options.errors != nullptr ? *options.errors : std::cerr);
  try {
    ctx.wordSize = options.wordSize;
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
