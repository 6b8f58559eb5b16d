#include "generate/GenCode.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <unordered_set>

#include "analysis/AstToType.h"
#include "analysis/ImportList.h"
#include "analysis/Loggable.h"
#include "base/Internal.h"
#include "base/OpenTable.h"
#include "base/DurastubError.h"
#include "emit/GenModuleCode.h"
#include "emit/GenTypeCode.h"
#include "emit/OutputFile.h"
#include "frontend/Check.h"
#include "frontend/Diagnostics.h"
#include "prettyprint/PrettyPrinter.h"

namespace GenCode {
namespace {

// Every generated module imports these, after the interfaces its types need.
constexpr std::string_view kFixedImports[] = {"StableError", "StableLog", "Rd"};
// The methods of a stable object that its implementation provides, and the
// fields of the representation's Public that the module reads (an override
// of one of those would name a field).
constexpr std::string_view kReservedNames[] = {
    "init", "dispose", "flushLog", "freeLog", "writeCheckpoint", "readCheckpoint", "replayLog",
    "lm",   "log",     "forceToDisk", "nm"};

constexpr int kWidth = 75;

std::string Text(Atom::T a) { return Atom::ToText(a); }

// ---------------------------------------------------------------- pragma

// Thrown by the scanner when the next characters are not the expected ones.
struct Mismatch {
  std::string_view expected;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }
  void Match(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) throw Mismatch{word};
    pos_ += word.size();
  }
  std::size_t Offset() const { return pos_; }
  std::string_view ScanName() {
    std::size_t start = pos_;
    while (!AtEnd() && IsIdentChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  static bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  }
  static bool IsIdentChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The place of the character at offset in a text that starts at `at`.
M3::Pos Advanced(M3::Pos at, std::size_t offset) {
  return at.at == 0 ? at : M3::Pos{at.at + static_cast<std::uint32_t>(offset)};
}

namespace ParsePragmaImpl {

void Add(MethodNames& names, std::string_view name, M3::Pos pos) {
  if (names.Contains(name))
    throw DurastubError::E("duplicate entry " + std::string(name) +
                               " in STABLE UPDATE METHODS pragma",
                           {pos, M3::Quoted(name) + " is listed a second time here"});
  names.Push(name, pos);
}

}  // namespace ParsePragmaImpl

// ---------------------------------------------------------- did you mean

// The optimal-alignment distance: insertions, deletions, substitutions and
// swaps of neighbours count one each.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The candidate closest to name, when it is close (within a third of the
// longer length) and no other is as close; nothing otherwise.
std::optional<std::string> Closest(std::string_view name, const std::vector<std::string>& candidates) {
  std::optional<std::string> found;
  std::size_t best = 0;
  bool tie = false;
  for (const std::string& c : candidates) {
    const std::size_t d = EditDistance(name, c);
    if (d == 0 || d > std::max(name.size(), c.size()) / 3) continue;
    if (found && d == best && *found != c) tie = true;
    if (!found || d < best) {
      found = c;
      best = d;
      tie = false;
    }
  }
  return tie ? std::nullopt : found;
}

// ---------------------------------------------------------- brand check

void BrandTest(const Type::Reference* r, bool& ok, std::ostream& err, const M3::Sources* sources) {
  if (!r->branded || r->brand != nullptr) return;
  DurastubError::Warning(err, "Branded type with no explicit brand -- " + GenTypeCode::ToText(r, true),
                         sources,
                         {r->pos, "branded without a brand text" +
                                      (r->name == nullptr ? std::string()
                                                          : "; give it one: BRANDED \"" +
                                                                Type::QidToText(r->name) + "\"")});
  ok = false;
}

bool CheckFields(const std::vector<Type::Field*>& fields, std::ostream& err,
                 const M3::Sources* sources) {
  bool ok = true;
  for (const Type::Field* f : fields) ok = CheckBrands(f->type, err, sources) && ok;
  return ok;
}

// Every part is checked even after a failure, so every offender is reported.
bool ComputeBrands(const Type::T* t, std::ostream& err, const M3::Sources* sources) {
  bool ok = true;
  switch (t->kind) {
    case Type::Kind::Ref: {
      auto* r = cast<Type::Ref>(t);
      BrandTest(r, ok, err, sources);
      return CheckBrands(r->target, err, sources) && ok;
    }
    case Type::Kind::Object: {
      auto* o = cast<Type::Object>(t);
      BrandTest(o, ok, err, sources);
      ok = CheckBrands(o->super, err, sources) && ok;
      ok = CheckFields(o->fields, err, sources) && ok;
      for (Type::Method* m : o->methods) ok = CheckSigBrands(m->sig, err, sources) && ok;
      return ok;
    }
    case Type::Kind::Opaque: {
      auto* o = cast<Type::Opaque>(t);
      BrandTest(o, ok, err, sources);
      return CheckBrands(o->super, err, sources) && ok;
    }
    case Type::Kind::Reference: BrandTest(cast<Type::Reference>(t), ok, err, sources); return ok;
    case Type::Kind::Array:
    case Type::Kind::OpenArray: return CheckBrands(cast<Type::Array>(t)->element, err, sources);
    case Type::Kind::Packed: return CheckBrands(cast<Type::Packed>(t)->base, err, sources);
    case Type::Kind::Record: return CheckFields(cast<Type::Record>(t)->fields, err, sources);
    case Type::Kind::Procedure: return CheckSigBrands(cast<Type::Procedure>(t)->sig, err, sources);
    case Type::Kind::Char:
    case Type::Kind::UserDefined:
    case Type::Kind::Subrange:
    case Type::Kind::Real:
    case Type::Kind::LongReal:
    case Type::Kind::Extended:
    case Type::Kind::Wide:
    case Type::Kind::Set: return true;
  }
  Internal::Fail("the brand check met a type of unknown kind");
}

// ------------------------------------------------------ module scope

// The names the module declares at its top, besides T from the interface
// it exports; the update method whose procedure a name is, or NIL.
constexpr std::string_view kDeclaredNames[] = {"Methods", "T", "ReplayLog", "Checkpoint"};

bool Declares(std::string_view name, const ImportList::MethodList& methods, Atom::T& method) {
  method = nullptr;
  for (std::string_view d : kDeclaredNames)
    if (d == name) return true;
  for (std::string_view prefix : {std::string_view("Log_"), std::string_view("Replay_")}) {
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = name.substr(prefix.size());
    for (const ImportList::MethodEntry& m : methods)
      if (Atom::ToText(m.name) == rest) {
        method = m.name;
        return true;
      }
  }
  return false;
}

// The generated procedures take self, log and the _arg variables of the
// method's formals; an interface of one of those names, written inside
// them, would be hidden: the object's in every body, the representation's
// in the surrogates and in Checkpoint(o), those of a formal's type in the
// replay procedure (its declarations and statements; the surrogate names
// no more of them).
bool FormalArg(std::string_view name, const ImportList::MethodEntry& m) {
  const std::string_view suffix = "_arg";
  if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
    return false;
  for (const Type::Formal* f : m.sig.formals)
    if (Atom::ToText(f->name) == name.substr(0, name.size() - suffix.size())) return true;
  return false;
}

// The heading of the interface named, when the compile has it; else T.
DurastubError::Note InterfaceNote(const Places& places, std::string_view intf) {
  if (places.context != nullptr)
    if (const M3::Unit* u = places.context->FindInterface(intf))
      return {u->name.pos, "interface " + std::string(intf) + " is declared here"};
  return {places.declaration, "in the module for the object type declared here"};
}

[[noreturn]] void Hidden(std::string_view intf, std::string_view what, const ImportList::MethodEntry* m,
                         const Places& places) {
  throw DurastubError::E("the module imports " + std::string(what) + " " + std::string(intf) +
                             ", which a name of the generated procedures hides" +
                             (m == nullptr ? "" : " (update method " + Text(m->name) + ")") +
                             "; rename the interface",
                         InterfaceNote(places, intf));
}

void LocalNames(const Type::Qid& object, const std::string& repName,
                const ImportList::MethodList& methods, const ImportList::T& others,
                const Places& places) {
  bool suspect = false;
  for (Atom::T i : others.Members()) {
    const std::string& t = Text(i);
    suspect = suspect || t == "self" || t == "log" ||
              (t.size() > 4 && t.compare(t.size() - 4, 4, "_arg") == 0);
  }
  const std::string intf = Text(object.intf);
  if (intf == "self" || intf == "log") Hidden(intf, "the object interface", nullptr, places);
  if (repName == "self" || repName == "o") Hidden(repName, "the representation module", nullptr, places);
  for (const ImportList::MethodEntry& m : methods) {
    if (FormalArg(intf, m)) Hidden(intf, "the object interface", &m, places);
    if (FormalArg(repName, m)) Hidden(repName, "the representation module", &m, places);
  }
  if (!suspect) return;
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  for (const ImportList::MethodEntry& m : methods) {
    ImportList::T written;
    const auto plans = MarshalPlan::FormalPlans(m, store, scratch);
    for (std::size_t i = 0; i < m.sig.formals.size(); ++i)
      ImportList::AddReplayed(written, m.sig.formals[i]->type, plans[i]);
    for (Atom::T i : written.Members()) {
      const std::string& t = Text(i);
      if (t == "self" || t == "log" || FormalArg(t, m)) Hidden(t, "the interface", &m, places);
    }
  }
}

// -------------------------------------------------------- method list

struct Selection {
  bool all = false;
  const MethodNames* names = nullptr;
  // Where each selected name was found, to reject a name declared twice.
  AddressMap<std::string, const Type::Object*> declaredIn;

  bool Selects(Atom::T name) const { return all || names->Contains(name); }
};

bool Reserved(Atom::T name) {
  for (std::string_view r : kReservedNames)
    if (r == Atom::ToText(name)) return true;
  return false;
}

namespace BuildMethodsImpl {

void Fill(ImportList::MethodList& list, int& index, Selection& sel, const Type::Object* o,
          const Type::Method* m) {
  const std::string name = M3::Quoted(Text(m->name));
  if (Reserved(m->name)) {
    const M3::Pos listed = sel.all ? M3::Pos{} : sel.names->PosOf(Text(m->name));
    throw DurastubError::E(Text(m->name) + " is a reserved method name in stable objects. " +
                               "Must not be an update method.",
                           listed.at != 0 ? DurastubError::Note{listed, name + " is listed here"}
                                          : DurastubError::Note{m->pos, name + " is declared here"});
  }
  // A formal of one of those types is logged as itself, and the log has no call for it.
  const bool wideFormal = std::any_of(m->sig.formals.begin(), m->sig.formals.end(),
                                      [](const Type::Formal* f) { return isa<Type::Wide>(f->type); });
  if (m->sig.unrepresentable || wideFormal)
    throw DurastubError::E("Can't have LONGINT or WIDECHAR as argument or result of the stable " +
                               std::string("object method ") + Text(m->name) + ".",
                           {m->pos, name + " is declared here"});
  if (const Type::Object* const* before = sel.declaredIn.Enter(m->name, o))
    throw DurastubError::E("method " + Text(m->name) + " is declared in both " +
                               GenTypeCode::ToText(*before, true) + " and " +
                               GenTypeCode::ToText(o, true) + "; it cannot be an update method",
                           {m->pos, name + " is declared again here"});
  list[index++] = ImportList::MethodEntry{m->name, m->sig};
}

// The list is allocated at the root, once its length is known, and filled
// on the way back down, so the root's side of the chain comes first.
ImportList::MethodList Search(const Type::T* t, int& counter, int& index, Selection& sel) {
  if (t == nullptr || t == Type::root)
    return ImportList::MethodList(static_cast<std::size_t>(counter < 0 ? -counter : counter));
  if (const auto* o = dyn_cast<Type::Object>(t)) {
    if (sel.all) counter -= static_cast<int>(o->methods.size());
    ImportList::MethodList list = Search(o->super, counter, index, sel);
    for (const Type::Method* m : o->methods)
      if (sel.Selects(m->name)) Fill(list, index, sel, o, m);
    return list;
  }
  if (const auto* o = dyn_cast<Type::Opaque>(t)) return Search(o->super, counter, index, sel);
  Internal::Fail("the supertype chain holds a type that is neither an object nor an opaque type");
}

}  // namespace BuildMethodsImpl

// ------------------------------------------------------ revelations

std::string QualIdText(const M3::QualId& q) {
  std::string text;
  if (q.intf.sym != nullptr) text = std::string(q.intf.sym->text) + ".";
  return text + std::string(q.item.sym->text);
}

// Whether a lies on b's side of the supertype chain: b itself or above it.
bool Above(M3::TypeNode* a, M3::TypeNode* b, const M3::Check::Visible* visible) {
  constexpr int kMaxSteps = 1 << 16;
  for (int steps = 0; b != nullptr && steps < kMaxSteps; ++steps) {
    if (a == b) return true;
    b = M3::Check::Super(b, visible, steps);
  }
  return false;
}

// The partial revelations of an opaque type must be ordered by subtyping;
// the best known supertype, and with it the methods the module logs, would
// otherwise depend on which one came first. Checked for the object type and
// the opaque types above it, with located errors on err.
void CheckRevelationOrder(M3::Context& ctx, const M3::RevelationView& view, M3::TypeNode* t,
                          std::ostream& err) {
  const M3::Check::Visible* visible = view.Visible();
  std::string unordered;  // the first opaque type whose revelations are not ordered
  M3::Diagnostics diags(ctx.sources, err);
  for (int steps = 0; t != nullptr && steps < (1 << 16); ++steps) {
    auto* o = dyn_cast<M3::OpaqueType>(t);
    if (o != nullptr) {
      std::vector<const M3::Revelation*> seen;
      for (const M3::Revelation* r : o->revelations) {
        if (r->full || (visible != nullptr && !visible->contains(r->unit))) continue;
        M3::TypeNode* type = M3::ResolveType(r->type);
        for (const M3::Revelation* before : seen) {
          M3::TypeNode* other = M3::ResolveType(before->type);
          if (Above(type, other, visible) || Above(other, type, visible)) continue;
          diags.Error(r->pos, "this partial revelation of " + M3::Quoted(QualIdText(r->name)) +
                                  " is not ordered by subtyping with an earlier one");
          diags.Note(before->pos, "the earlier partial revelation");
          if (unordered.empty()) unordered = QualIdText(r->name);
          break;
        }
        seen.push_back(r);
      }
    }
    if (!isa<M3::OpaqueType>(t) && !isa<M3::ObjectType>(t)) break;
    t = M3::Check::Super(t, visible, steps);
  }
  if (!unordered.empty())
    throw DurastubError::E("the partial revelations of " + unordered +
                           " are not ordered by subtyping");
}

}  // namespace

// Form: blanks "UPDATE" blanks "METHODS" blanks name blanks {"," blanks name blanks}.
void ParsePragma(std::string_view text, MethodNames& names, M3::Pos at) {
  Scanner s(text);
  const auto add = [&] {
    const M3::Pos pos = Advanced(at, s.Offset());
    ParsePragmaImpl::Add(names, s.ScanName(), pos);
  };
  try {
    s.SkipBlanks();
    s.Match("UPDATE");
    s.SkipBlanks();
    s.Match("METHODS");
    s.SkipBlanks();
    if (s.AtEnd())
      throw DurastubError::E("empty STABLE UPDATE METHODS pragma",
                             {Advanced(at, s.Offset()), "expected the names of update methods, or ANY"});
    add();
    s.SkipBlanks();
    while (!s.AtEnd()) {
      s.Match(",");
      s.SkipBlanks();
      add();
      s.SkipBlanks();
    }
  } catch (const Mismatch& m) {
    const std::string expected = m.expected == ","
                                     ? "expected ',' or the end of the pragma"
                                     : "expected " + M3::Quoted(m.expected);
    throw DurastubError::E("error in pragma: STABLE " + std::string(text),
                           {Advanced(at, s.Offset()),
                            expected + "; the form is <* STABLE UPDATE METHODS name, name *>"});
  }
}

void Do(M3::Context& ctx, const Type::Qid& object, const std::string& firstInterface,
        const std::string& implName, const std::string& repName, std::ostream& err,
        const Extras& extras) {
  const std::string& intf = Text(object.intf);
  const std::string& item = Text(object.item);
  M3::Unit* unit = ctx.FindInterface(intf);
  if (unit == nullptr) throw DurastubError::E("Can not find interface " + intf);
  MethodNames names;
  for (const M3::Pragma& p : unit->pragmas) {
    if (p.firstWord != "STABLE") continue;
    // The text is a view into the file the pragma was read from.
    const M3::SourceFile& file = ctx.sources.FileOf(p.pos);
    const M3::Pos at{file.base + static_cast<std::uint32_t>(p.rest.data() - file.text.data())};
    ParsePragma(p.rest, names, at);
  }
  if (names.Empty())
    throw DurastubError::E("can not find STABLE UPDATE METHODS pragma",
                           {unit->name.pos, "interface " + intf +
                                                " has no <* STABLE UPDATE METHODS ... *> pragma"});
  const M3::Symbol* sym = ctx.symbols.Intern(item);
  M3::Unit* first = ctx.FindInterface(firstInterface);
  if (first == nullptr) throw DurastubError::E("Can not find interface " + firstInterface);
  M3::Decl* decl = M3::LookUp(unit, sym);
  if (decl == nullptr)
    throw DurastubError::E(intf + "." + item + " not defined.",
                           {unit->name.pos, "interface " + intf + " declares no " +
                                                M3::Quoted(item) + "; the object type must be " +
                                                intf + "." + item});
  auto* typeDecl = dyn_cast<M3::TypeDecl>(decl);
  if (typeDecl == nullptr)
    throw DurastubError::E(item + " is not a type in" + " interface " + intf,
                           {decl->name.pos, M3::Quoted(item) + " is declared here, not as a type"});
  // The model of T lives as long as this call: the module is written by then.
  Arena types;
  const M3::RevelationView view(first);
  CheckRevelationOrder(ctx, view, M3::ResolveType(typeDecl->type), err);
  Extras run = extras;
  run.places = Places{&ctx.sources, decl->name.pos, &ctx};
  TypeDo(AstToType::Convert(types, ctx, view, typeDecl->type), object, implName, repName, names,
         err, run);
}

void TypeDo(const Type::T* type, const Type::Qid& object, const std::string& implName,
            const std::string& repName, const MethodNames& names, std::ostream& err,
            const Extras& extras) {
  const Places& places = extras.places;
  while (auto* o = dyn_cast<Type::Opaque>(type)) type = o->super;
  if (!CheckStableType(type))
    throw DurastubError::E(Text(object.intf) + "." + Text(object.item) +
                               " can not be made stable (not an object type or has" +
                               " procedure parameters in update methods)",
                           {places.declaration, M3::Quoted(Text(object.item)) +
                                                    " is declared here, not as an object type"});
  if (!CheckBrands(type, err, places.sources))
    DurastubError::Warning(err, "you should use explicitly branded type");
  GenStableImpl(object, cast<Type::Object>(type), implName, repName, names, err, extras);
}

// The module imports `others` and the representation module's interface,
// exports the interface named after it, and declares Methods, T, ReplayLog,
// Checkpoint and the Log_ and Replay_ procedures: one name for two of these
// does not compile.
void CheckNames(const Type::Qid& object, const std::string& implName, const std::string& repName,
                const ImportList::MethodList& methods, const ImportList::T& others,
                const Places& places) {
  if (repName == implName)
    throw DurastubError::E("the implementation module " + implName +
                               " has the name of an interface it imports",
                           {places.declaration, "in the module for the object type declared here"});
  for (Atom::T i : others.Members()) {
    if (Text(i) == implName)
      throw DurastubError::E("the implementation module " + implName +
                                 " has the name of an interface it imports",
                             InterfaceNote(places, implName));
    if (Text(i) == repName)
      throw DurastubError::E("the representation module " + repName +
                                 " has the name of another interface the module imports",
                             InterfaceNote(places, repName));
  }
  // Rd too: the replay procedures' log is an Rd.T of the runtime's reader.
  for (std::string_view fixed : kFixedImports)
    if (fixed == Text(object.intf))
      throw DurastubError::E("the object interface " + Text(object.intf) +
                                 " has the name of a runtime interface the module imports",
                             InterfaceNote(places, Text(object.intf)));
  LocalNames(object, repName, methods, others, places);
  std::vector<std::string_view> imported;
  for (Atom::T i : others.Members()) imported.push_back(Atom::ToText(i));
  imported.push_back(repName);
  for (std::string_view i : imported) {
    Atom::T method = nullptr;
    if (!Declares(i, methods, method)) continue;
    throw DurastubError::E("the module declares " + std::string(i) +
                               (method == nullptr ? "" : " for update method " + Text(method)) +
                               " and imports an interface of that name; rename the interface",
                           InterfaceNote(places, i));
  }
}

// A type with no model (NIL) cannot be made stable either.
bool CheckStableType(const Type::T* type) { return isa<Type::Object>(type); }

// The memo is set before the parts are visited: a type met again during its
// own check passes there, and its result still joins its first caller's.
bool CheckBrands(const Type::T* type, std::ostream& err, const M3::Sources* sources) {
  // A predefined type has no brand to miss, and is a constant.
  if (type == nullptr || Type::Predefined(type)) return true;
  if (type->brandsChecked) return type->brandsOK;
  const Type::T& memo = Type::Memo(type);
  memo.brandsChecked = true;
  memo.brandsOK = ComputeBrands(type, err, sources);
  return memo.brandsOK;
}

bool CheckSigBrands(const Type::Signature& sig, std::ostream& err, const M3::Sources* sources) {
  bool ok = true;
  for (const Type::Formal* f : sig.formals) ok = CheckBrands(f->type, err, sources) && ok;
  return CheckBrands(sig.result, err, sources) && ok;
}

namespace {

// The first listed name, in source order, that no method of the chain has.
DurastubError::Note NotDeclared(const Type::Object* type, const MethodNames& names,
                                const ImportList::MethodList& list, int filled) {
  std::unordered_set<std::string_view> found;
  for (int i = 0; i < filled; ++i) found.insert(Atom::ToText(list[static_cast<std::size_t>(i)].name));
  std::vector<std::string> methods;
  for (const Type::T* t = type; t != nullptr && t != Type::root;) {
    if (const auto* o = dyn_cast<Type::Object>(t)) {
      for (const Type::Method* m : o->methods) methods.push_back(Text(m->name));
      t = o->super;
    } else if (const auto* p = dyn_cast<Type::Opaque>(t)) {
      t = p->super;
    } else {
      break;
    }
  }
  const std::string owner = GenTypeCode::ToText(type, true);
  for (const MethodNames::Entry& e : names.Entries()) {
    if (found.contains(e.name)) continue;
    if (e.name.empty())
      return {e.pos, "an empty name is listed here (a comma with no method name after it)"};
    std::string text = M3::Quoted(e.name) + " is not a method of " + owner;
    if (std::optional<std::string> close = Closest(e.name, methods))
      text += "; did you mean " + M3::Quoted(*close) + "?";
    return {e.pos, text};
  }
  return {};
}

}  // namespace

ImportList::MethodList BuildMethods(const Type::Object* type, const MethodNames& names) {
  Selection sel;
  sel.names = &names;
  int counter = static_cast<int>(names.Size());
  if (names.Contains(std::string_view("ANY"))) {
    if (names.Size() > 1)
      throw DurastubError::E("STABLE UPDATE METHODS ANY used with other methods",
                             {names.PosOf("ANY"), "ANY selects every method; list no others with it"});
    sel.all = true;
    counter = 0;
  }
  int index = 0;
  ImportList::MethodList list = BuildMethodsImpl::Search(type, counter, index, sel);
  if (index != (counter < 0 ? -counter : counter))
    throw DurastubError::E("method listed in STABLE UPDATE METHODS pragma not declared",
                           NotDeclared(type, names, list, index));
  return list;
}

// The method and import lists come first, so their errors touch no file;
// the module replaces the old file only once it is written whole. The log
// format is compared before that, and recorded only after it.
void GenStableImpl(const Type::Qid& object, const Type::Object* type, const std::string& implName,
                   const std::string& repName, const MethodNames& names, std::ostream& err,
                   const Extras& extras) {
  const auto& [logFormat, output, places] = extras;
  ImportList::MethodList methods = BuildMethods(type, names);
  MarshalPlan::T plans;
  plans.Attach(methods);
  Loggable::CheckArguments(methods);
  LogFormat::T format;
  bool record = false;
  if (logFormat.describe != nullptr || !logFormat.file.empty()) {
    format = LogFormat::Derive(object, methods);
    if (logFormat.describe != nullptr) {
      *logFormat.describe << LogFormat::Describe(format) << std::flush;
      return;
    }
    record = LogFormat::Check(format, logFormat.file, logFormat.accept, err, places.sources,
                              type->pos);
  }
  ImportList::T others = ImportList::FromType(type, methods);
  Atom::Table fixed;  // the import list compares names by text
  for (std::string_view a : kFixedImports) ImportList::Add(others, fixed.FromText(a));
  ImportList::Add(others, object.intf);
  const std::size_t repAt = others.Members().size();
  ImportList::AddWritten(others, methods);
  CheckNames(object, implName, repName, methods, others, places);
  // The representation module's interface comes after the object's.
  ImportList::T imports;
  const Atom::T rep = fixed.FromText(repName);
  const std::vector<Atom::T>& members = others.Members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i == repAt) ImportList::Add(imports, rep);
    ImportList::Add(imports, members[i]);
  }
  if (repAt == members.size()) ImportList::Add(imports, rep);
  const std::string path = output.modulePath.empty() ? implName + ".m3" : output.modulePath;
  OutputFile::Transaction own;
  OutputFile::Transaction& run = output.transaction != nullptr ? *output.transaction : own;
  OutputFile::T& file = run.Add(path, OutputFile::Transaction::Order::Last);
  PrettyPrinter::T pp(file, kWidth);
  GenModuleCode::Module(pp, object, implName, repName, methods, imports);
  pp.Close();
  if (record) LogFormat::Record(format, logFormat.file, &run);
  if (output.transaction == nullptr) own.Commit();
}

}  // namespace GenCode
