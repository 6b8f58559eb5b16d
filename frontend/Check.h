// The checker: resolves the names of every declaration, type and revelation,
// derives the types of fields given only a default, evaluates constants
// (through ConstEval) and reports what is illegal. A declaration is checked
// when it is first needed, so declarations may come in any order; a
// declaration met again while it is being checked is an illegal recursion.
// The parts of REF, OBJECT and PROCEDURE types wait until the declaration in
// progress is done, which is what makes recursion through them legal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Arena.h"
#include "base/OpenTable.h"
#include "frontend/Ast.h"
#include "frontend/Diagnostics.h"
#include "frontend/Scope.h"
#include "frontend/ValueOps.h"

namespace M3::Check {

// Values of Node::mark.
constexpr std::uint8_t kUnchecked = 0;
constexpr std::uint8_t kBusy = 1;
constexpr std::uint8_t kDone = 2;
constexpr std::uint8_t kBroken = 3;  // a unit that could not be read or parsed

// How deep checks may nest (declarations, types and expressions together)
// before the input is refused; bounds the stack (Compile runs on a large one).
constexpr int kMaxDepth = 30000;

// The scopes of the blocks of a module being checked, innermost first:
// names there hide the module's own.
struct LocalScope {
  const DeclTable* names = nullptr;
  const LocalScope* up = nullptr;
};

// Names to their positions in a long list of members (an enumeration's
// elements, a record's fields, an object's methods).
class NameIndex {
 public:
  // The position entered for sym, or -1.
  int Find(const Symbol* sym) const {
    if (sym == nullptr) return -1;
    const int* position = positions_.Find(sym);
    return position != nullptr ? *position : -1;
  }
  // Enters sym at position unless it is entered already (a name given
  // twice keeps its first position) or absent (NIL).
  void Enter(const Symbol* sym, int position) {
    if (sym != nullptr) positions_.Enter(sym, position);
  }

 private:
  AddressMap<Symbol, int> positions_;
};

// Member lists longer than this are searched through an index.
inline constexpr std::size_t kLinearMembers = 16;
// The indexes of long member lists, by the node that holds the list.
using MemberIndexes = std::unordered_map<const Node*, NameIndex>;

// number(i) for the first of the n names nameAt(i) that is name, or -1. A
// long list is indexed in indexes under owner at its first search, so that
// many searches stay linear.
template <class NameAt, class Number>
int MemberNumber(MemberIndexes& indexes, const Node* owner, std::size_t n, NameAt nameAt, Number number,
                 const Symbol* name) {
  if (n <= kLinearMembers) {
    for (std::size_t i = 0; i < n; ++i)
      if (nameAt(i) == name) return number(i);
    return -1;
  }
  auto [it, fresh] = indexes.try_emplace(owner);
  if (fresh)
    for (std::size_t i = 0; i < n; ++i) it->second.Enter(nameAt(i), number(i));
  return it->second.Find(name);
}

// The position of name among the n names nameAt(i), or -1.
template <class NameAt>
int MemberPosition(MemberIndexes& indexes, const Node* owner, std::size_t n, NameAt nameAt, const Symbol* name) {
  return MemberNumber(indexes, owner, n, nameAt, [](std::size_t i) { return static_cast<int>(i); }, name);
}

struct State;

// Whether an object type or one above it has a method. The answer is kept
// for each object type on the way, so that overrides down a long chain of n
// object types, which ask for the same method at every level, cost O(n).
class MethodChains {
 public:
  // True when a type on the chain declares the method or the chain reaches
  // an opaque type.
  bool Has(State& s, ObjectType* o, const Symbol* name);

 private:
  struct Known {
    const ObjectType* obj = nullptr;  // NIL: empty
    const Symbol* name = nullptr;
    bool has = false;
    bool Empty() const { return obj == nullptr; }
    std::size_t Hash() const { return Of(obj, name); }
    static std::size_t Of(const ObjectType* o, const Symbol* n) { return SpreadAddress(o) * 31 + SpreadAddress(n); }
  };
  Known& Look(const ObjectType* o, const Symbol* n) {
    return known_.Probe(Known::Of(o, n), [o, n](const Known& k) { return k.obj == o && k.name == n; });
  }

  OpenTable<Known> known_;
  std::vector<ObjectType*> walked_;
};

// An object type met by the checker, and which of its last checks (a
// supertype that is an object type, overrides that name methods) wait for
// the revelations (see Objects).
struct MetObject {
  enum class Waits : std::uint8_t {
    Nothing,    // both were made when the type was met, and passed
    Supertype,  // the overrides passed; the supertype, `super`, is opaque
    All,
  };
  ObjectType* type = nullptr;
  TypeNode* super = nullptr;  // for Supertype
  Waits waits = Waits::All;
};

struct State {
  State(Arena& a, SymbolTable& sy, Diagnostics& d) : arena(a), symbols(sy), diags(d) {}
  Arena& arena;
  SymbolTable& symbols;
  Diagnostics& diags;
  int depth = 0;
  bool tooDeep = false;
  std::vector<TypeNode*> pending;    // REF, OBJECT and PROCEDURE types whose parts wait
  std::vector<MetObject> objects;  // object types met since the last Objects
  MethodChains chains;  // for the checks made when an object type is met
  std::unordered_map<const TypeNode*, Revelation*> fullRevelations;
  // The ordinal values 0 .. kSharedOrdinals - 1, made once (see ConstEval).
  static constexpr std::size_t kSharedOrdinals = 1024;
  std::vector<const ConstValue*> ordinals = std::vector<const ConstValue*>(kSharedOrdinals);
  const ConstValue* nil = nullptr;  // the value of NIL, made once too
  std::vector<Ident> memberStack;  // the member names of the types being checked
  // Name -> position indexes of large enumerations, records and objects.
  MemberIndexes members;
  std::unordered_set<const Symbol*> undeclared;  // names already reported as undeclared
  const Unit* localsUnit = nullptr;  // the module whose blocks `locals` are
  const LocalScope* locals = nullptr;
  int wordSize = 32;  // the bits of the target's INTEGER
};

// The meaning of an unqualified name written in unit: the local scopes of
// the block being checked first when unit is that module.
Scope::Binding FindInBlocks(const State& s, const Unit* unit, const Symbol* sym);
inline Scope::Binding Find(const State& s, const Unit* unit, const Symbol* sym) {
  if (unit == s.localsUnit) return FindInBlocks(s, unit, sym);
  return Scope::Find(unit, sym);
}

// Counts one level of nesting; ok() is false (and one error reported) when
// the input nests too deep.
class Nest {
 public:
  Nest(State& s, Pos pos) : s_(s), ok_(++s.depth <= kMaxDepth) {
    if (!ok_) TooDeep(s, pos);
  }
  ~Nest() { --s_.depth; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;
  bool ok() const { return ok_; }

 private:
  // Reports the first nesting too deep of the run.
  static void TooDeep(State& s, Pos pos);
  State& s_;
  bool ok_;
};

// Checks every declaration and revelation of the units.
void Units(State& s, const std::vector<Unit*>& units);

// Checks a revelation: its target is an opaque type, it gives a reference
// type, a full one is branded and given once.
void Reveal(State& s, Revelation* r);

// Checks the supertypes and overridden names of the object types met since
// the last call; their messages come after those of the revelations.
void Objects(State& s);

// Checks the parts of REF, OBJECT and PROCEDURE types left waiting.
void DrainPending(State& s);
inline void Drain(State& s) {
  if (!s.pending.empty()) DrainPending(s);
}

// The node a type expression denotes, without checking: a name's target,
// the standard node of ROOT, a constructor itself.
inline TypeNode* Resolved(TypeNode* t) {
  if (auto* n = dyn_cast<NamedType>(t)) return n->resolved;
  if (auto* r = dyn_cast<RootType>(t)) return Scope::Standard(r->untraced ? Predef::UntracedRoot : Predef::Root);
  return t;
}

// Checks a type expression (once) and returns the node it denotes; NIL
// after an error. Inline: most calls meet a type checked already.
TypeNode* CheckType(State& s, TypeNode* t);
inline TypeNode* Type(State& s, TypeNode* t) {
  if (t == nullptr) return nullptr;
  // The standard nodes are shared by every compile and have nothing to check.
  if (t->mark == kUnchecked && !isa<PredefType>(t)) return CheckType(s, t);
  return Resolved(t);
}

// Checks a declaration (once). False when it is met again while being
// checked: the error is reported at `use`.
bool CheckDeclaration(State& s, Decl* d, Pos use);
inline bool Declaration(State& s, Decl* d, Pos use) {
  return d->mark == kDone || CheckDeclaration(s, d, use);
}

// The type of a constant declaration (declared, else its value's).
TypeNode* ConstType(ConstDecl* d);

// Whether the expression names a type (a name, qualified name or type
// constructor); then *type is the type (NIL after an error). No message
// when it names none.
bool NamesType(State& s, Expr* e, Unit* unit, TypeNode** type);
// The same for a name already looked up, met at pos.
bool BindsType(State& s, const Scope::Binding& b, Pos pos, TypeNode** type);

// ---------------------------------------------------------------- types

// The INTEGER of the run's target.
inline std::int64_t MinInteger(const State& s) { return ValueOps::MinInteger(s.wordSize); }
inline std::int64_t MaxInteger(const State& s) { return ValueOps::MaxInteger(s.wordSize); }

// A name in quotes, as messages show it.
using M3::Quoted;
inline std::string Quoted(const Symbol* sym) { return Quoted(sym->text); }

// Reports an undeclared name the first time only: its later uses are the
// same mistake (often a declaration that did not parse).
void Undeclared(State& s, Pos pos, const Symbol* name);

// Whether t is the node of the standard type `which`.
inline bool IsPredef(const TypeNode* t, Predef which) {
  const auto* p = dyn_cast<PredefType>(t);
  return p != nullptr && p->which == which;
}

// BOOLEAN is the enumeration {FALSE, TRUE}: the value of its element
// named sym (0 or 1), or -1 when sym names none.
inline int BooleanElement(const Symbol* sym) {
  Scope::Binding b = Scope::Predeclared(sym);
  if (b.kind != Scope::Binding::Kind::Constant || b.constant == Scope::Constant::Nil) return -1;
  return b.constant == Scope::Constant::True ? 1 : 0;
}

// BITS n FOR T is T for everything but its size.
TypeNode* Unpacked(TypeNode* t);

struct Range {
  TypeNode* base = nullptr;  // INTEGER, LONGINT, CHAR, WIDECHAR, BOOLEAN or an enumeration
  std::int64_t first = 0;
  std::int64_t last = 0;
};
namespace detail {
// Per Predef, the values of a standard ordinal type (base NIL: not ordinal),
// on a 32-bit target (row 0) and a 64-bit one (row 1).
using PredefRanges = std::array<Range, Scope::detail::kStandardTypes>;
extern const std::array<PredefRanges, 2> predefRanges;
inline const PredefRanges& PredefRangesOf(const State& s) { return predefRanges[s.wordSize == 64 ? 1 : 0]; }
bool OrdinalConstructed(State& s, TypeNode* t, Range* range);
}  // namespace detail

// Whether t (resolved) is an ordinal type, and its values. Inline for the
// standard types, which most constant expressions have.
inline bool Ordinal(State& s, TypeNode* t, Range* range) {
  if (const auto* p = dyn_cast<PredefType>(t)) {
    const Range& r = detail::PredefRangesOf(s)[static_cast<int>(p->which)];
    if (r.base == nullptr) return false;
    if (range != nullptr) *range = r;
    return true;
  }
  return detail::OrdinalConstructed(s, t, range);
}

// The size in bits of a value of t on the run's target; false with an
// error at `where` when it has none (an open array).
bool BitSize(State& s, TypeNode* t, Pos where, std::int64_t* bits);

bool IsReference(TypeNode* t);
bool IsOpenArray(TypeNode* t);

// Revelations seen from a unit: NIL means all of them.
using Visible = std::unordered_set<const Unit*>;

// The best known supertype of an opaque type and the concrete type of its
// full revelation (NIL when none is visible).
TypeNode* BestSuper(const OpaqueType* o, const Visible* visible);
TypeNode* Revealed(const OpaqueType* o, const Visible* visible);

// One step up the supertype chain (NIL at the top), seeing the revelations
// of `visible`.
TypeNode* Super(TypeNode* t, const Visible* visible, int steps);

// Whether t is an object type (ROOT, MUTEX or an opaque type below one
// included).
bool IsObjectType(TypeNode* t);
// Whether the object type t or a supertype declares the method, which is
// then `found`; also true, with `found` NIL, when the chain passes an
// opaque type whose methods are not known yet.
bool HasMethod(State& s, TypeNode* t, const Symbol* name, Method** found);

// A short description of a type for messages ("INTEGER", "an enumeration").
std::string Describe(TypeNode* t);
// The name "I.T" a declaration gives a constructed type; empty when none does.
std::string DeclaredName(const TypeNode* t);
// The description with the type's declared name, for messages that set two
// types side by side ("an enumeration 'J.Color'").
std::string DescribeNamed(TypeNode* t);

// "type X, not Y" for two types that differ; two that describe alike
// (two REF types) are told apart as distinct types.
std::string Mismatch(TypeNode* have, TypeNode* want);

}  // namespace M3::Check
