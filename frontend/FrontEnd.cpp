#include "frontend/FrontEnd.h"

#include <exception>
#include <functional>
#include <iostream>

#include "frontend/Check.h"
#include "frontend/CheckModule.h"
#include "frontend/LargeStack.h"
#include "frontend/Scope.h"
#include "frontend/Units.h"

namespace M3 {
namespace {

// The unit from which revelations are seen, and the interfaces it sees,
// computed once per selection on first use.
struct Selection {
  const Unit* unit = nullptr;
  const Unit* computedFor = nullptr;
  Check::Visible visible;
};

Selection& Selected() {
  static Selection selection;
  return selection;
}

// NIL (every revelation) when no unit is selected.
const Check::Visible* Visible() {
  Selection& sel = Selected();
  if (sel.unit == nullptr) return nullptr;
  if (sel.computedFor != sel.unit) {
    sel.visible.clear();
    std::vector<const Unit*> work{sel.unit};
    sel.visible.insert(sel.unit);
    while (!work.empty()) {
      const Unit* u = work.back();
      work.pop_back();
      for (const Unit* imported : u->importedUnits)
        if (sel.visible.insert(imported).second) work.push_back(imported);
    }
    sel.computedFor = sel.unit;
  }
  return &sel.visible;
}

// Points the default memory resource at the context's list memory for the
// compile step, so that every list of the trees it builds is allocated in bulk.
class ListMemory {
 public:
  explicit ListMemory(std::pmr::memory_resource& lists)
      : previous_(std::pmr::set_default_resource(&lists)) {}
  ~ListMemory() { std::pmr::set_default_resource(previous_); }
  ListMemory(const ListMemory&) = delete;
  ListMemory& operator=(const ListMemory&) = delete;

 private:
  std::pmr::memory_resource* previous_;
};

}  // namespace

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

int Compile(Context& ctx, const CompileOptions& options) {
  Selected() = Selection{};
  Diagnostics diags(options.errors != nullptr ? *options.errors : std::cerr);
  try {
    ListMemory memory(ctx.lists);
    RunOnLargeStack([&] {
      Units::Loader loader(ctx, diags);
      Units::Configure(loader, options);
      for (const std::string& element : options.interfaces) Units::ReadListed(loader, element);
      Units::BindFromImports(loader);
      Check::State state(ctx.arena, diags);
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

void SelectUnit(Unit* unit, bool reset) { Selected().unit = reset ? nullptr : unit; }

TypeNode* OpaqueSuper(const OpaqueType* opaque) { return Check::BestSuper(opaque, Visible()); }

TypeNode* FullRevelation(const OpaqueType* opaque) { return Check::Revealed(opaque, Visible()); }

}  // namespace M3
