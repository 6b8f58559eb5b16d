#include "frontend/Units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/FileKind.h"
#include "frontend/Builtins.h"
#include "frontend/Check.h"
#include "frontend/Parser.h"
#include "frontend/Scope.h"

namespace M3::Units {
namespace {

namespace fs = std::filesystem;

// Import chains deeper than this are refused rather than risk the stack.
constexpr std::size_t kMaxImportDepth = 500;

std::string Trim(const std::string& line) {
  std::size_t b = line.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = line.find_last_not_of(" \t\r");
  return line.substr(b, e - b + 1);
}

std::string Join(const std::string& dir, const std::string& file) {
  return dir == "." ? file : (fs::path(dir) / file).string();
}

// Where the unit file `file` is found: the import table, else the first
// search directory that holds it; empty when none does.
std::string Locate(Loader& l, const std::string& file) {
  if (auto it = l.table.find(file); it != l.table.end()) return Join(it->second, file);
  for (const std::string& dir : l.dirs) {
    std::string path = Join(dir, file);
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
  }
  return "";
}

// "X not found (searched: ...)": the places Locate tried, in its order.
std::string NotFound(const Loader& l, const std::string& what, bool builtins) {
  std::string text = what + " not found (searched: ";
  if (!l.tablePath.empty()) text += "import table " + l.tablePath + ", ";
  for (const std::string& dir : l.dirs) text += dir + ", ";
  if (builtins) text += "built-in, ";
  text.resize(text.size() - 2);
  return text + ")";
}

// A unit that could not be read: its name resolves, its contents don't, and
// uses of it give no further messages.
Unit* Broken(Loader& l, const Symbol* name) {
  Unit* u = l.ctx.arena.New<Unit>();
  u->name.sym = name;
  u->mark = Check::kBroken;
  return u;
}

Unit* Placeholder(Loader& l, const Symbol* name) {
  Unit* u = Broken(l, name);
  l.units[name] = u;
  return u;
}

// Whether a text of `size` bytes still fits among the compile's positions;
// false after saying so at `at`.
bool Room(Loader& l, const std::string& path, std::size_t size, Pos at) {
  if (l.ctx.sources.Fits(size)) return true;
  l.diags.Error(at, "cannot read " + Quoted(path) + ": the files of one compile are limited to 4 GB together");
  return false;
}

// The source file of a path, registered; 0 after an error reported at `at`.
std::uint32_t Register(Loader& l, const std::string& path, Pos at) {
  SourceText text;
  std::string why;
  if (!ReadFile(path, text, why)) {
    l.diags.Error(at, "cannot read " + Quoted(path) + ": " + why);
    return 0;
  }
  if (!Room(l, path, text.view().size(), at)) return 0;
  l.ctx.files.push_back(path);
  return l.ctx.sources.Add(path, std::move(text));
}

Unit* Read(Loader& l, const Symbol* name, Pos at);

void Imports(Loader& l, Unit* u) {
  for (const ImportItem& item : u->imports) {
    if (item.intf.sym == nullptr) continue;
    Unit* x = Read(l, item.intf.sym, item.intf.pos);
    Scope::BindInterface(u, item.alias.sym != nullptr ? item.alias : item.intf, x, l.diags);
  }
  for (const FromImport& from : u->fromImports) {
    if (from.intf.sym == nullptr) continue;
    Unit* x = Read(l, from.intf.sym, from.intf.pos);
    u->importedUnits.push_back(x);
  }
}

// Every type and declaration of the copy of a generic belongs to the instance.
class Adopt : public NodeVisitor {
 public:
  explicit Adopt(Unit* owner) : owner_(owner) {}
  void Visit(Node* n, VisitMode mode) override {
    if (mode != VisitMode::Entry) return;
    if (auto* t = dyn_cast<TypeNode>(n)) t->unit = owner_;
    if (auto* d = dyn_cast<Decl>(n)) d->unit = owner_;
    if (auto* r = dyn_cast<Revelation>(n)) r->unit = owner_;
  }

 private:
  Unit* owner_;
};

// A fresh copy of the generic G (G.ig, or G.mg for a module), parsed for
// the instance; NIL after an error.
Unit* GenericCopy(Loader& l, Unit* instance) {
  if (instance->generic.sym == nullptr) return nullptr;  // a syntax error, reported
  bool module = instance->unitKind == UnitKind::ModuleInstance;
  const std::string g(instance->generic.sym->text);
  std::string file = g + (module ? ".mg" : ".ig");
  auto it = l.generics.find(file);
  if (it == l.generics.end()) {
    std::string path = Locate(l, file);
    std::uint32_t source = 0;
    if (path.empty())
      l.diags.Error(instance->generic.pos,
                    NotFound(l, std::string(module ? "generic module " : "generic interface ") + g, false));
    else
      source = Register(l, path, instance->generic.pos);
    it = l.generics.emplace(file, source).first;
  }
  if (it->second == 0) return nullptr;
  Unit* copy = ParseUnit(l.ctx, it->second, l.diags);
  if (copy == nullptr) {
    it->second = 0;  // its syntax errors are reported once
    return nullptr;
  }
  if (copy->unitKind != (module ? UnitKind::GenericModule : UnitKind::GenericInterface)) {
    l.diags.Error(copy->name.pos, Quoted(file) + (module ? " must hold a generic module" : " must hold a generic interface"));
    it->second = 0;
    return nullptr;
  }
  if (copy->name.sym != instance->generic.sym)
    l.diags.Error(copy->name.pos, "unit name " + Quoted(copy->name.sym->text) +
                                      " does not match its file name " + Quoted(file));
  return copy;
}

// INTERFACE I = G(A1, ..., An): I gets the declarations of a fresh copy of
// G, in which the k-th formal names the interface Ak.
bool Instantiate(Loader& l, Unit* u) {
  Unit* copy = GenericCopy(l, u);
  if (copy == nullptr) return false;
  std::size_t formals = copy->genericFormals.size(), actuals = u->genericActuals.size();
  if (formals != actuals) {
    l.diags.Error(u->generic.pos, std::string(u->unitKind == UnitKind::ModuleInstance ? "generic module " : "generic interface ") +
                                      Quoted(u->generic.sym->text) + " takes " +
                                      std::to_string(formals) + " interfaces, found " +
                                      std::to_string(actuals));
    return false;
  }
  u->imports = copy->imports;
  u->fromImports = copy->fromImports;
  u->decls = copy->decls;
  u->revelations = copy->revelations;
  u->body = copy->body;
  u->pragmas.insert(u->pragmas.end(), copy->pragmas.begin(), copy->pragmas.end());
  Adopt adopt(u);
  Walk(u, adopt);
  Scope::Declare(u, l.diags);
  for (std::size_t k = 0; k < formals; ++k) {
    Unit* a = Read(l, u->genericActuals[k].sym, u->genericActuals[k].pos);
    Scope::BindInterface(u, copy->genericFormals[k], a, l.diags);
  }
  return true;
}

// Parses a registered file as the unit `name` and reads what it imports.
Unit* Parse(Loader& l, const Symbol* name, std::uint32_t source, const std::string& file) {
  Unit* u = ParseUnit(l.ctx, source, l.diags);
  if (u == nullptr) return Placeholder(l, name);
  if (IsModule(u->unitKind)) {
    l.diags.Error(u->name.pos, Quoted(file) + " holds a module, not an interface");
    return Placeholder(l, name);
  }
  if (u->unitKind == UnitKind::GenericInterface) {
    l.diags.Error(u->name.pos, Quoted(file) + " holds a generic interface; it can only be instantiated");
    return Placeholder(l, name);
  }
  if (u->name.sym != name)
    l.diags.Error(u->name.pos, "unit name " + Quoted(u->name.sym->text) +
                                   " does not match its file name " + Quoted(file));
  u->name.sym = name;
  l.units[name] = u;
  l.ctx.units.push_back(u);
  u->mark = Check::kBusy;
  l.reading.push_back(u);
  if (u->unitKind == UnitKind::Instance) {
    if (!Instantiate(l, u)) u->mark = Check::kBroken;
  } else {
    Scope::Declare(u, l.diags);
  }
  Imports(l, u);
  l.reading.pop_back();
  if (u->mark == Check::kBusy) u->mark = Check::kUnchecked;
  return u;
}

Unit* ReadPath(Loader& l, const Symbol* name, const std::string& path, Pos at) {
  std::uint32_t source = Register(l, path, at);
  if (source == 0) return Placeholder(l, name);
  return Parse(l, name, source, std::string(name->text) + ".i3");
}

// Reports the cycle; the import that closes it binds a unit that was not
// read, so that the cycle gives no further messages.
Unit* Cycle(Loader& l, Unit* u, Pos at) {
  std::string path;
  std::size_t i = 0;
  while (i < l.reading.size() && l.reading[i] != u) ++i;
  for (; i < l.reading.size(); ++i) path += Quoted(l.reading[i]->name.sym->text) + " -> ";
  l.diags.Error(at, "import cycle: " + path + Quoted(u->name.sym->text));
  return Broken(l, u->name.sym);
}

Unit* Read(Loader& l, const Symbol* name, Pos at) {
  if (auto it = l.units.find(name); it != l.units.end()) {
    if (it->second->mark == Check::kBusy) return Cycle(l, it->second, at);
    return it->second;
  }
  if (l.reading.size() >= kMaxImportDepth) {
    l.diags.Error(at, "imports nested too deep");
    return Placeholder(l, name);
  }
  std::string file = std::string(name->text) + ".i3";
  std::string path = Locate(l, file);
  if (!path.empty()) return ReadPath(l, name, path, at);
  std::string_view builtin = Builtins::Source(name->text);
  if (builtin.empty()) {
    l.diags.Error(at, NotFound(l, "interface " + std::string(name->text), true));
    return Placeholder(l, name);
  }
  std::string shown = file + " (built-in)";
  if (!Room(l, shown, builtin.size(), at)) return Placeholder(l, name);
  return Parse(l, name, l.ctx.sources.Add(shown, builtin), file);
}

bool EndsWith(const std::string& text, const char* suffix) {
  std::string_view s(suffix);
  return text.size() > s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// A module's exports (its own name when it names none), read as imports
// are; a generic module alone has its formals bound to no interface, so
// that what it uses through them is not checked.
void Exports(Loader& l, Unit* u) {
  if (u->unitKind == UnitKind::GenericModule) {
    for (const Ident& formal : u->genericFormals)
      Scope::BindInterface(u, formal, Broken(l, formal.sym), l.diags);
    return;
  }
  if (u->exports.empty()) u->exports = List<Ident>::Copy(l.ctx.arena, &u->name, 1);
  for (const Ident& e : u->exports) {
    if (e.sym == nullptr) continue;
    Unit* x = Read(l, e.sym, e.pos);
    u->exportedUnits.push_back(x);
    u->importedUnits.push_back(x);
  }
}

// Reads a module (.m3) or generic module (.mg) and everything it imports
// and exports.
void ReadModule(Loader& l, const std::string& path) {
  std::uint32_t source = Register(l, path, Pos{});
  if (source == 0) return;
  Unit* u = ParseUnit(l.ctx, source, l.diags);
  if (u == nullptr) return;
  bool generic = EndsWith(path, ".mg");
  std::string file = fs::path(path).filename().string();
  if (generic ? u->unitKind != UnitKind::GenericModule
              : u->unitKind != UnitKind::Module && u->unitKind != UnitKind::ModuleInstance) {
    l.diags.Error(u->name.pos, Quoted(file) + (generic ? " must hold a generic module" : " must hold a module"));
    return;
  }
  std::string stem = fs::path(path).stem().string();
  if (u->name.sym->text != stem)
    l.diags.Error(u->name.pos, "unit name " + Quoted(u->name.sym->text) + " does not match its file name " +
                                   Quoted(file));
  l.ctx.modules.push_back(u);
  if (u->unitKind == UnitKind::ModuleInstance) {
    if (!Instantiate(l, u)) {
      u->mark = Check::kBroken;
      return;
    }
  } else {
    Scope::Declare(u, l.diags);
  }
  Imports(l, u);
  Exports(l, u);
}

void ReadTable(Loader& l, const std::string& path) {
  SourceText text;
  std::string why;
  if (!ReadFile(path, text, why)) {
    l.diags.Error(Pos{}, "cannot read import table " + Quoted(path) + ": " + why);
    return;
  }
  l.ctx.files.push_back(path);
  std::istringstream lines{std::string(text.view())};
  std::string line, dir;
  bool haveDir = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = Trim(line);
    if (line.empty()) continue;
    if (line[0] == '@') {
      dir = Trim(line.substr(1));
      haveDir = true;
    } else if (!haveDir) {
      l.diags.Error(Pos{}, "import table " + Quoted(path) + ", line " + std::to_string(number) +
                               ": " + Quoted(line) + " comes before any '@' directory line");
    } else {
      l.table[line] = dir.empty() ? "." : dir;
    }
  }
}

}  // namespace

bool ReadFile(const std::string& path, SourceText& text, std::string& why) {
  // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "it cannot be opened";
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    why = "reading failed";
  } else if (S_ISDIR(st.st_mode)) {
    why = "it is a directory";
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    why = std::string("it is ") + FileKind::Of(st.st_mode) + ", not a regular file";
    ok = false;
  } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    why = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB, the limit for one file";
    ok = false;
  }
  if (ok) {
    // The size when opened: a file that grows meanwhile is read that far.
    const auto size = static_cast<std::size_t>(st.st_size);
    SourceText read(size);
    std::size_t done = 0;
    while (ok && done < size) {
      const ssize_t n = ::read(fd, read.data() + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = "reading failed";
        ok = false;
      } else {
        done += static_cast<std::size_t>(n);
      }
    }
    if (ok) text = std::move(read);
  }
  close(fd);
  return ok;
}

void Configure(Loader& l, const CompileOptions& options) {
  l.dirs = options.includeDirs;
  l.dirs.push_back(".");
  l.tablePath = options.importTable;
  if (!options.importTable.empty()) ReadTable(l, options.importTable);
}

void ReadListed(Loader& l, const std::string& element) {
  if (EndsWith(element, ".m3") || EndsWith(element, ".mg")) {
    ReadModule(l, element);
    return;
  }
  bool isPath = element.find('/') != std::string::npos ||
                (element.size() > 3 && element.compare(element.size() - 3, 3, ".i3") == 0);
  if (!isPath) {
    Read(l, l.ctx.symbols.Intern(element), Pos{});
    return;
  }
  fs::path path(element);
  const Symbol* name = l.ctx.symbols.Intern(path.stem().string());
  if (l.units.count(name) != 0) return;
  ReadPath(l, name, element, Pos{});
}

void BindFromImports(Loader& l) {
  std::vector<Unit*> all = l.ctx.units;
  all.insert(all.end(), l.ctx.modules.begin(), l.ctx.modules.end());
  for (Unit* u : all) {
    for (const FromImport& from : u->fromImports) {
      auto it = l.units.find(from.intf.sym);
      Unit* x = it == l.units.end() ? nullptr : it->second;
      if (x != nullptr && x->mark != Check::kBroken) Scope::BindFromImport(u, from, x, l.diags);
    }
  }
}

}  // namespace M3::Units
