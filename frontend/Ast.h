// The syntax tree of Modula-3 interfaces and modules. The parser builds it; the checker
// fills in the fields marked "checker" (resolved names, derived types,
// constant values); the tool reads it through FrontEnd.h.
//
// Ownership: every node lives in the arena of the compilation context for
// the whole run and is pointed to with raw pointers. Kinds are ordered so
// that each abstract class covers a contiguous range (see classof).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Arena.h"
#include "base/Casting.h"
#include "frontend/Source.h"
#include "frontend/Symbols.h"

namespace M3 {

// The lists inside nodes: an array in the arena that owns the node, made
// once when the list is complete (Arena::Copy), so that a node owns no
// memory and needs no destructor. Elements may be changed, the length not.
template <class T>
class List {
  static_assert(std::is_trivially_destructible_v<T>, "list elements live in the arena");

 public:
  List() = default;
  List(T* data, std::size_t size) : data_(data), size_(size) {}
  // A copy of [first, first + n) in the arena.
  static List Copy(Arena& arena, const T* first, std::size_t n) { return {arena.Copy(first, n), n}; }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};


struct Ident {
  const Symbol* sym = nullptr;  // NIL: absent
  Pos pos;
};

// A possibly qualified name as written: intf.sym is NIL when unqualified.
struct QualId {
  Ident intf;
  Ident item;
};

// A property list on type nodes: values are found again by their class.
// The entries live in the arena, so the list owns nothing.
class PropertyList {
 public:
  template <class C>
  void Add(Arena& arena, const C* value) {
    Entry** last = &first_;
    while (*last != nullptr) last = &(*last)->next;
    *last = arena.New<Entry>(Entry{Tag<C>(), value, nullptr});
  }
  template <class C>
  const C* Find() const {
    for (const Entry* e = first_; e != nullptr; e = e->next)
      if (e->cls == Tag<C>()) return static_cast<const C*>(e->value);
    return nullptr;
  }

 private:
  struct Entry {
    const void* cls;
    const void* value;
    Entry* next;
  };
  template <class C>
  static const void* Tag() {
    static const char tag = 0;
    return &tag;
  }
  Entry* first_ = nullptr;
};

enum class NodeKind : std::uint8_t {
  Unit,
  // declarations
  ConstDecl,
  TypeDecl,
  ExceptionDecl,
  VarDecl,
  ProcDecl,
  LocalDecl,  // a name a statement or a procedure's formals bind
  Revelation,
  // type expressions
  NamedType,  // a reference to a type by name, not a constructor
  PredefType,
  RootType,
  ArrayType,
  PackedType,
  EnumType,
  ObjectType,
  ProcedureType,
  RecordType,
  RefType,
  SetType,
  SubrangeType,
  OpaqueType,
  // expressions
  NameExpr,
  DotExpr,
  IntLit,
  RealLit,
  CharLit,
  TextLit,
  UnaryExpr,
  BinaryExpr,
  CallExpr,
  IndexExpr,
  DerefExpr,
  ConstructorExpr,
  TypeExpr,
  // statements
  Block,
  AssignStmt,
  CallStmt,
  EvalStmt,
  IfStmt,
  WhileStmt,
  RepeatStmt,
  LoopStmt,
  ExitStmt,
  ReturnStmt,
  ForStmt,
  CaseStmt,
  TypecaseStmt,
  TryExceptStmt,
  TryFinallyStmt,
  RaiseStmt,
  WithStmt,
  LockStmt,
};

struct Node {
  const NodeKind kind;
  std::uint8_t mark = 0;  // checker: progress of the check of this node
  Pos pos;

 protected:
  constexpr explicit Node(NodeKind k) : kind(k) {}
};

struct Unit;
struct Expr;
struct TypeNode;
struct ExceptionDecl;
struct ProcedureType;

// ---------------------------------------------------------------- constants

// The value of a constant expression, computed by the checker. Ordinal
// constants of every type (integers, characters, enumeration elements,
// BOOLEAN) are Ordinal with their ordinal number. The fields that no two
// kinds use share their room: the kind given at construction says which
// one holds a value.
struct ConstValue {
  enum class Kind : std::uint8_t {
    Ordinal,    // `ord`
    Text,       // `chars`, or `head` and `tail`; `length`
    Real,       // `real`, as are the next two
    LongReal,
    Extended,
    Null,
    Procedure,  // a procedure name; `decl` names it
    Set,        // `members`: entry i for the i-th value of the range
    Array,      // `elements`; `repeatLast` for a trailing ".."
    Record,     // `elements` in field order
  };
  explicit ConstValue(Kind k = Kind::Ordinal) : kind(k) {
    if (k == Kind::Text) std::construct_at(&chars);
    if (k == Kind::Set) std::construct_at(&members);
    if (k == Kind::Array || k == Kind::Record) std::construct_at(&elements);
  }

  Kind kind;
  bool repeatLast = false;  // see Kind::Array
  // A TEXT: the characters of a literal, or, when made by '&', its two
  // operands, so that a chain of constants each extending the last stays
  // linear in memory. ConstEval::Text spells either form.
  std::uint32_t length = 0;
  union {
    std::int64_t ord = 0;
    double real;  // REAL values are stored rounded to float precision
    const Node* decl;
    std::string_view chars;  // arena memory: a value costs no finalizer
    std::span<bool> members;  // arena memory
    std::span<const ConstValue* const> elements;  // arena memory
  };
  const ConstValue* head = nullptr;
  const ConstValue* tail = nullptr;
};
static_assert(std::is_trivially_destructible_v<ConstValue>, "a constant costs the arena no finalizer");
static_assert(sizeof(ConstValue) <= 40, "constants are among the most numerous objects of a compile");

// ------------------------------------------------------------- type nodes

enum class Predef : std::uint8_t {
  Integer,
  Cardinal,
  Boolean,
  Char,
  Real,
  LongReal,
  Extended,
  Refany,
  Address,
  Root,
  UntracedRoot,
  Null,
  Text,
  Mutex,
  Longint,
  Widechar,
};

struct TypeDecl;

struct TypeNode : Node {
  Unit* unit = nullptr;  // the unit whose source holds the node
  PropertyList props;
  static bool classof(const Node* n) {
    return n->kind >= NodeKind::NamedType && n->kind <= NodeKind::OpaqueType;
  }

 protected:
  using Node::Node;
};

struct NamedType : TypeNode {
  QualId name;
  TypeNode* resolved = nullptr;  // checker: the type node it denotes
  NamedType() : TypeNode(NodeKind::NamedType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::NamedType; }
};

// The node of a standard type; one per Predef for the whole run.
struct PredefType : TypeNode {
  Predef which;
  constexpr explicit PredefType(Predef w) : TypeNode(NodeKind::PredefType), which(w) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::PredefType; }
};

// A type that is written out rather than named; a declaration may name it.
// Names and the standard nodes are kept apart, as they are the most
// numerous nodes and are never named so.
struct ConstructedType : TypeNode {
  const TypeDecl* declared = nullptr;  // the declaration that names this constructor, if any
  static bool classof(const Node* n) {
    return n->kind >= NodeKind::RootType && n->kind <= NodeKind::OpaqueType;
  }

 protected:
  using TypeNode::TypeNode;
};

// ROOT or UNTRACED ROOT as written; resolves to the standard node.
struct RootType : ConstructedType {
  bool untraced = false;
  RootType() : ConstructedType(NodeKind::RootType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RootType; }
};

// One dimension: ARRAY A, B OF E is parsed as ARRAY A OF ARRAY B OF E.
struct ArrayType : ConstructedType {
  TypeNode* index = nullptr;  // NIL: open dimension
  TypeNode* element = nullptr;
  ArrayType() : ConstructedType(NodeKind::ArrayType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ArrayType; }
};

struct PackedType : ConstructedType {
  Expr* size = nullptr;
  TypeNode* base = nullptr;
  PackedType() : ConstructedType(NodeKind::PackedType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::PackedType; }
};

struct EnumType : ConstructedType {
  List<Ident> elements;
  EnumType() : ConstructedType(NodeKind::EnumType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::EnumType; }
};

struct SubrangeType : ConstructedType {
  Expr* lo = nullptr;
  Expr* hi = nullptr;
  TypeNode* base = nullptr;  // checker: the ordinal type node of the bounds
  SubrangeType() : ConstructedType(NodeKind::SubrangeType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::SubrangeType; }
};

struct SetType : ConstructedType {
  TypeNode* range = nullptr;
  SetType() : ConstructedType(NodeKind::SetType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::SetType; }
};

// BRANDED [ConstExpr]
struct Brand {
  Expr* text = nullptr;  // NIL: no brand text
  Pos pos;
  bool present = false;
};

struct RefType : ConstructedType {
  bool untraced = false;
  Brand brand;
  TypeNode* target = nullptr;
  RefType() : ConstructedType(NodeKind::RefType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RefType; }
};

// Fields of records and objects; also formals, which add a mode. The
// position comes last, so that a formal's mode takes the room after it.
struct FieldGroup {
  List<Ident> names;
  TypeNode* type = nullptr;     // NIL: only a default is given
  Expr* dflt = nullptr;         // NIL: no default
  TypeNode* derived = nullptr;  // checker: the group's type (declared or of the default)
  Pos pos;
};

struct RecordType : ConstructedType {
  List<FieldGroup> fields;
  RecordType() : ConstructedType(NodeKind::RecordType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RecordType; }
};

struct Method {
  Ident name;
  ProcedureType* sig = nullptr;
  Expr* dflt = nullptr;
};

struct Override {
  Ident name;
  Expr* value = nullptr;
};

struct ObjectType : ConstructedType {
  TypeNode* super = nullptr;  // NIL: below ROOT
  Brand brand;
  List<FieldGroup> fields;
  List<Method> methods;
  List<Override> overrides;
  ObjectType() : ConstructedType(NodeKind::ObjectType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ObjectType; }
};

enum class Mode : std::uint8_t { Value, Var, Readonly };

struct FormalGroup : FieldGroup {
  Mode mode = Mode::Value;
};
static_assert(sizeof(FormalGroup) == sizeof(FieldGroup), "a formal's mode sits in a field group's padding");

enum class RaisesKind : std::uint8_t { None, Any, List };

struct RaisesItem {
  QualId name;
  ExceptionDecl* decl = nullptr;  // checker
};

struct ProcedureType : ConstructedType {
  List<FormalGroup> formals;
  TypeNode* result = nullptr;  // NIL: proper procedure
  RaisesKind raisesKind = RaisesKind::None;
  List<RaisesItem> raises;
  ProcedureType() : ConstructedType(NodeKind::ProcedureType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ProcedureType; }
};

struct TypeDecl;
struct Revelation;

// TYPE T <: bound declares the opaque type node; its revelations are found
// by the checker and answered through FrontEnd.h.
struct OpaqueType : ConstructedType {
  TypeNode* bound = nullptr;
  TypeDecl* decl = nullptr;
  std::vector<Revelation*> revelations;  // checker: every revelation of it, in reading order
  OpaqueType() : ConstructedType(NodeKind::OpaqueType) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::OpaqueType; }
};

// ------------------------------------------------------------ declarations

struct Decl : Node {
  Ident name;
  Unit* unit = nullptr;
  static bool classof(const Node* n) {
    return n->kind >= NodeKind::ConstDecl && n->kind <= NodeKind::LocalDecl;
  }

 protected:
  using Node::Node;
};

struct ConstDecl : Decl {
  TypeNode* type = nullptr;  // NIL when not written
  Expr* value = nullptr;
  ConstDecl() : Decl(NodeKind::ConstDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ConstDecl; }
};

// TYPE T = type, or TYPE T <: bound (then `type` is an OpaqueType node).
struct TypeDecl : Decl {
  TypeNode* type = nullptr;
  bool opaque = false;
  TypeDecl() : Decl(NodeKind::TypeDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TypeDecl; }
};

struct ExceptionDecl : Decl {
  TypeNode* arg = nullptr;  // NIL: no argument
  ExceptionDecl() : Decl(NodeKind::ExceptionDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ExceptionDecl; }
};

// One per identifier; the identifiers of one VarDecl line share type and init.
struct VarDecl : Decl {
  TypeNode* type = nullptr;
  Expr* init = nullptr;
  VarDecl() : Decl(NodeKind::VarDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::VarDecl; }
};

struct Block;

// In a module a procedure has a body: PROCEDURE P(...) = Block P.
struct ProcDecl : Decl {
  ProcedureType* sig = nullptr;
  Block* body = nullptr;  // NIL: no body (an interface's procedure)
  ProcDecl() : Decl(NodeKind::ProcDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ProcDecl; }
};

// A formal of a procedure with a body, or the name bound by FOR, WITH, a
// TYPECASE arm or an exception handler. The checker gives its type.
struct LocalDecl : Decl {
  enum class Origin : std::uint8_t { Formal, For, With, Typecase, Handler };
  TypeNode* type = nullptr;      // checker
  Origin origin = Origin::With;
  Mode mode = Mode::Value;       // formals
  bool writable = false;         // checker: may be assigned
  LocalDecl() : Decl(NodeKind::LocalDecl) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::LocalDecl; }
};

struct Revelation : Node {
  QualId name;
  bool full = false;  // "=" rather than "<:"
  TypeNode* type = nullptr;
  Unit* unit = nullptr;
  OpaqueType* target = nullptr;  // checker: the opaque type revealed
  Revelation() : Node(NodeKind::Revelation) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::Revelation; }
};

// ------------------------------------------------------------- expressions

struct Expr : Node {
  TypeNode* type = nullptr;          // checker: the expression's type
  const ConstValue* value = nullptr;  // checker: the constant value, if constant
  static bool classof(const Node* n) {
    return n->kind >= NodeKind::NameExpr && n->kind <= NodeKind::TypeExpr;
  }

 protected:
  using Node::Node;
};

struct NameExpr : Expr {
  Ident name;
  const Node* decl = nullptr;  // checker: the declaration or enum element's type
  NameExpr() : Expr(NodeKind::NameExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::NameExpr; }
};

// What base.field selects, found by the module checker.
enum class Selects : std::uint8_t {
  Unknown,
  Interface,  // I.x: `decl` is x
  Element,    // T.e of an enumeration
  Method,     // T.m, a procedure with the object first; o.m, a method to call
  Field,      // r.f or o.f (through a reference when `deref`)
};

// base.field: a qualified name, an enumeration element, or a record field.
struct DotExpr : Expr {
  Expr* base = nullptr;
  Ident field;
  Selects selection = Selects::Unknown;  // module checker
  const Node* decl = nullptr;                // module checker: the interface's declaration
  DotExpr() : Expr(NodeKind::DotExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::DotExpr; }
};

struct IntLit : Expr {
  std::int64_t val = 0;
  bool wide = false;  // LONGINT
  IntLit() : Expr(NodeKind::IntLit) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::IntLit; }
};

enum class RealKind : std::uint8_t { Real, LongReal, Extended };

struct RealLit : Expr {
  double val = 0;
  RealKind realKind = RealKind::Real;
  RealLit() : Expr(NodeKind::RealLit) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RealLit; }
};

struct CharLit : Expr {
  unsigned char val = 0;
  bool wide = false;  // WIDECHAR
  CharLit() : Expr(NodeKind::CharLit) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::CharLit; }
};

struct TextLit : Expr {
  std::string_view val;  // escapes already decoded; the characters are in the arena
  TextLit() : Expr(NodeKind::TextLit) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TextLit; }
};

enum class Op : std::uint8_t {
  Or, And, Not,
  Eq, Ne, Lt, Le, Gt, Ge, In,
  Add, Sub, Concat,
  Mul, Slash, Div, Mod,
  Plus, Minus,  // unary
};

// The operator as it is spelled in the source, for messages.
const char* OpText(Op op);
// A standard type's name as the source spells it.
const char* PredefText(Predef p);

struct UnaryExpr : Expr {
  Op op = Op::Not;
  Expr* operand = nullptr;
  UnaryExpr() : Expr(NodeKind::UnaryExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::UnaryExpr; }
};

struct BinaryExpr : Expr {
  Op op = Op::Add;
  Expr* lhs = nullptr;
  Expr* rhs = nullptr;
  BinaryExpr() : Expr(NodeKind::BinaryExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::BinaryExpr; }
};

// Actual = Type | [Id ":="] Expr; a type stands as a TypeExpr.
struct Actual {
  Ident name;  // absent unless "name := value"
  Expr* value = nullptr;
};

struct CallExpr : Expr {
  Expr* fn = nullptr;
  List<Actual> args;
  CallExpr() : Expr(NodeKind::CallExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::CallExpr; }
};

struct IndexExpr : Expr {
  Expr* base = nullptr;
  List<Expr*> indexes;
  IndexExpr() : Expr(NodeKind::IndexExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::IndexExpr; }
};

struct DerefExpr : Expr {
  Expr* base = nullptr;
  DerefExpr() : Expr(NodeKind::DerefExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::DerefExpr; }
};

// SetElt = Expr [".." Expr]; RecordElt = [Id ":="] Expr.
struct ConsElt {
  Ident name;
  Expr* value = nullptr;
  Expr* upper = nullptr;  // the b of a..b
};

struct ConstructorExpr : Expr {
  TypeNode* consType = nullptr;
  List<ConsElt> elts;
  bool dots = false;  // trailing ", .."
  ConstructorExpr() : Expr(NodeKind::ConstructorExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ConstructorExpr; }
};

// A type in an expression position (an actual of FIRST, VAL, BITSIZE, ...).
struct TypeExpr : Expr {
  TypeNode* denoted = nullptr;
  TypeExpr() : Expr(NodeKind::TypeExpr) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TypeExpr; }
};

// ------------------------------------------------------------------- units

enum class UnitKind : std::uint8_t {
  Interface,
  GenericInterface,
  Instance,
  Module,
  GenericModule,
  ModuleInstance,
};

// Whether the unit is a module (generic, instance or plain).
inline bool IsModule(UnitKind k) { return k >= UnitKind::Module; }

struct Pragma {
  Pos pos;
  std::string_view firstWord;  // e.g. "STABLE"
  std::string_view rest;       // the text after the first word, without "*>"
};

struct ImportItem {
  Ident intf;
  Ident alias;  // IMPORT X AS Y; absent otherwise
};

struct FromImport {
  Ident intf;
  List<Ident> names;
};

// Names to nodes. The first live table to enter a name keeps its entry in
// the symbol itself (Symbol::boundIn, boundTo): names declared side by side
// are used side by side and their symbols lie in that order, where a hash of
// their addresses would scatter them. A name another live table holds goes
// into this table's own slots. A table gives its claims back when it dies,
// so that no later table (a statement's scope on the stack, a table of the
// next compile at the same address) finds them; its symbols outlive it (the
// context's symbol table outlives its arena).
template <class T>
class NameTable {
 public:
  NameTable() = default;
  NameTable(const NameTable&) = delete;
  NameTable& operator=(const NameTable&) = delete;
  ~NameTable() {
    for (const Symbol* sym : claimed_) {
      sym->boundIn = nullptr;
      sym->boundTo = nullptr;
    }
  }

  // The node named sym, or NIL. A missing name (NIL, after a syntax error)
  // names nothing and is never entered.
  T* Find(const Symbol* sym) const {
    if (sym == nullptr) return nullptr;
    if (sym->boundIn == this) return static_cast<T*>(sym->boundTo);
    return others_.Find(sym);
  }
  // Enters node as sym unless the name is taken; returns the node that
  // holds it already, or NIL.
  T* Insert(const Symbol* sym, T* node) {
    if (sym == nullptr) return nullptr;
    if (sym->boundIn == this) return static_cast<T*>(sym->boundTo);
    // Entered while another table held the name, which may have died since.
    if (T* there = others_.Find(sym)) return there;
    if (sym->boundIn != nullptr) return others_.Insert(sym, node);
    sym->boundIn = this;
    sym->boundTo = node;
    claimed_.push_back(sym);
    return nullptr;
  }
  std::size_t size() const { return claimed_.size() + others_.size(); }
  // Makes room for n names at once.
  void Reserve(std::size_t n) { claimed_.reserve(n); }

 private:
  // Open addressing over one array, for the names claimed elsewhere.
  class Slots {
   public:
    T* Find(const Symbol* sym) const {
      if (slots_ == nullptr) return nullptr;
      for (std::size_t i = Hash(sym);; i = (i + 1) & mask_) {
        if (slots_[i].sym == sym) return slots_[i].node;
        if (slots_[i].sym == nullptr) return nullptr;
      }
    }
    T* Insert(const Symbol* sym, T* node) {
      // Room first, so that one probe finds the name or its place.
      if ((count_ + 1) * 2 > Capacity()) Rehash(slots_ == nullptr ? 16 : Capacity() * 2);
      for (std::size_t i = Hash(sym);; i = (i + 1) & mask_) {
        if (slots_[i].sym == sym) return slots_[i].node;
        if (slots_[i].sym == nullptr) {
          slots_[i] = {sym, node};
          ++count_;
          return nullptr;
        }
      }
    }
    std::size_t size() const { return count_; }

   private:
    struct Slot {
      const Symbol* sym;  // NIL: empty
      T* node;
    };

    std::size_t Capacity() const { return slots_ == nullptr ? 0 : mask_ + 1; }
    std::size_t Hash(const Symbol* sym) const {
      auto bits = reinterpret_cast<std::uintptr_t>(sym) >> 4;
      return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull >> 20) & mask_;
    }
    void Rehash(std::size_t size) {
      std::size_t oldSize = Capacity();
      std::unique_ptr<Slot[]> old = std::make_unique<Slot[]>(size);  // all empty
      old.swap(slots_);
      mask_ = size - 1;
      count_ = 0;
      for (std::size_t i = 0; i < oldSize; ++i)
        if (old[i].sym != nullptr) Insert(old[i].sym, old[i].node);
    }

    std::unique_ptr<Slot[]> slots_;  // mask_ + 1 of them, a power of two
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
  };

  std::vector<const Symbol*> claimed_;  // the symbols that name this table
  Slots others_;
};


// -------------------------------------------------------------- statements

struct Stmt : Node {
  static bool classof(const Node* n) {
    return n->kind >= NodeKind::Block && n->kind <= NodeKind::LockStmt;
  }

 protected:
  using Node::Node;
};

using StmtList = List<Stmt*>;
using DeclTable = NameTable<Decl>;

// {Declaration} BEGIN Stmts END: a procedure's body, or a statement.
struct Block : Stmt {
  List<Decl*> decls;
  List<Revelation*> revelations;
  StmtList body;
  DeclTable scope;  // checker: the block's own declarations
  Block() : Stmt(NodeKind::Block) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::Block; }
};

struct AssignStmt : Stmt {
  Expr* lhs = nullptr;
  Expr* rhs = nullptr;
  AssignStmt() : Stmt(NodeKind::AssignStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::AssignStmt; }
};

struct CallStmt : Stmt {
  CallExpr* call = nullptr;
  CallStmt() : Stmt(NodeKind::CallStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::CallStmt; }
};

struct EvalStmt : Stmt {
  Expr* value = nullptr;
  EvalStmt() : Stmt(NodeKind::EvalStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::EvalStmt; }
};

struct IfArm {
  Expr* cond = nullptr;
  StmtList body;
};

struct IfStmt : Stmt {
  List<IfArm> arms;  // IF and every ELSIF
  StmtList orElse;
  IfStmt() : Stmt(NodeKind::IfStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::IfStmt; }
};

struct WhileStmt : Stmt {
  Expr* cond = nullptr;
  StmtList body;
  WhileStmt() : Stmt(NodeKind::WhileStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::WhileStmt; }
};

struct RepeatStmt : Stmt {
  StmtList body;
  Expr* cond = nullptr;
  RepeatStmt() : Stmt(NodeKind::RepeatStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RepeatStmt; }
};

struct LoopStmt : Stmt {
  StmtList body;
  LoopStmt() : Stmt(NodeKind::LoopStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::LoopStmt; }
};

struct ExitStmt : Stmt {
  ExitStmt() : Stmt(NodeKind::ExitStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ExitStmt; }
};

struct ReturnStmt : Stmt {
  Expr* value = nullptr;  // NIL: RETURN alone
  ReturnStmt() : Stmt(NodeKind::ReturnStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ReturnStmt; }
};

struct ForStmt : Stmt {
  LocalDecl* var = nullptr;
  Expr* from = nullptr;
  Expr* to = nullptr;
  Expr* by = nullptr;  // NIL: 1
  StmtList body;
  ForStmt() : Stmt(NodeKind::ForStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::ForStmt; }
};

struct CaseLabel {
  Expr* lo = nullptr;
  Expr* hi = nullptr;  // NIL: a single label
};

struct CaseArm {
  Pos pos;
  List<CaseLabel> labels;
  StmtList body;
};

struct CaseStmt : Stmt {
  Expr* selector = nullptr;
  List<CaseArm> arms;
  bool hasElse = false;
  StmtList orElse;
  CaseStmt() : Stmt(NodeKind::CaseStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::CaseStmt; }
};

struct TypecaseArm {
  Pos pos;
  List<TypeNode*> types;
  LocalDecl* var = nullptr;  // NIL: no "(id)"
  StmtList body;
};

struct TypecaseStmt : Stmt {
  Expr* selector = nullptr;
  List<TypecaseArm> arms;
  bool hasElse = false;
  StmtList orElse;
  TypecaseStmt() : Stmt(NodeKind::TypecaseStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TypecaseStmt; }
};

struct Handler {
  Pos pos;
  List<QualId> names;
  LocalDecl* var = nullptr;  // NIL: no "(id)"
  StmtList body;
};

struct TryExceptStmt : Stmt {
  StmtList body;
  List<Handler> handlers;
  bool hasElse = false;
  StmtList orElse;
  TryExceptStmt() : Stmt(NodeKind::TryExceptStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TryExceptStmt; }
};

struct TryFinallyStmt : Stmt {
  StmtList body;
  StmtList finally;
  TryFinallyStmt() : Stmt(NodeKind::TryFinallyStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::TryFinallyStmt; }
};

struct RaiseStmt : Stmt {
  QualId name;
  Expr* arg = nullptr;
  RaiseStmt() : Stmt(NodeKind::RaiseStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::RaiseStmt; }
};

struct WithBinding {
  LocalDecl* var = nullptr;
  Expr* value = nullptr;
};

struct WithStmt : Stmt {
  List<WithBinding> bindings;
  StmtList body;
  WithStmt() : Stmt(NodeKind::WithStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::WithStmt; }
};

struct LockStmt : Stmt {
  Expr* mutex = nullptr;
  StmtList body;
  LockStmt() : Stmt(NodeKind::LockStmt) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::LockStmt; }
};

struct Unit : Node {
  UnitKind unitKind = UnitKind::Interface;
  bool unsafe = false;
  bool rebindsPredeclared = false;  // checker: declares or imports a predeclared name
  Ident name;
  List<Ident> exports;  // MODULE M EXPORTS I, J; for MODULE M alone, M
  List<Ident> genericFormals;  // GENERIC INTERFACE G(F1, F2)
  Ident generic;                      // INTERFACE I = G(A1, A2)
  List<Ident> genericActuals;
  List<ImportItem> imports;
  List<FromImport> fromImports;
  List<Decl*> decls;
  List<Revelation*> revelations;
  std::vector<Pragma> pragmas;  // in source order, as the lexer finds them
  std::uint32_t file = 0;
  DeclTable scope;  // checker: own declarations
  // checker: the names imports bring in. `interfaces`: IMPORT X, IMPORT X AS Y
  // and the formals of a generic, by the name used; `imported`: FROM X IMPORT a.
  NameTable<Unit> interfaces;
  NameTable<Decl> imported;
  std::vector<Unit*> importedUnits;  // checker: every interface imported directly
  std::vector<Unit*> exportedUnits;  // checker: the interfaces a module exports
  Block* body = nullptr;      // a module's main body (its declarations are the unit's)
  Unit() : Node(NodeKind::Unit) {}
  static bool classof(const Node* n) { return n->kind == NodeKind::Unit; }
};

// ------------------------------------------------------------------- walks

enum class VisitMode : std::uint8_t { Entry, Exit };

class NodeVisitor {
 public:
  virtual ~NodeVisitor() = default;
  virtual void Visit(Node* node, VisitMode mode) = 0;
};

// Visits every node reachable from root by ownership (not through resolved
// links), each on entry and on exit, children in source order.
void Walk(Node* root, NodeVisitor& visitor);

}  // namespace M3
