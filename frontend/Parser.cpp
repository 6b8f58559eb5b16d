#include "frontend/Parser.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "base/Compiler.h"
#include "base/Internal.h"
#include "frontend/Lexer.h"

namespace M3 {
namespace {

// Unwinds to the declaration being parsed; the error has been reported.
struct SyntaxError {};
// Ends the parse of the unit: the input cannot be read on, or nests too deep.
struct GiveUp {};

// Binary operators by precedence, lowest first; NOT and the unary signs
// are prefixes at the levels kNotLevel and kSignLevel.
constexpr int kNotLevel = 3;
constexpr int kSignLevel = 7;

struct BinaryOp {
  std::uint8_t level = 0;  // 0: not a binary operator
  Op op = Op::Or;
};

constexpr BinaryOp BinaryOperatorOf(Tok kind) {
  switch (kind) {
    case Tok::Or: return {1, Op::Or};
    case Tok::And: return {2, Op::And};
    case Tok::Equal: return {4, Op::Eq};
    case Tok::Hash: return {4, Op::Ne};
    case Tok::Less: return {4, Op::Lt};
    case Tok::LessEq: return {4, Op::Le};
    case Tok::Greater: return {4, Op::Gt};
    case Tok::GreaterEq: return {4, Op::Ge};
    case Tok::In: return {4, Op::In};
    case Tok::Plus: return {5, Op::Add};
    case Tok::Minus: return {5, Op::Sub};
    case Tok::Amp: return {5, Op::Concat};
    case Tok::Star: return {6, Op::Mul};
    case Tok::Slash: return {6, Op::Slash};
    case Tok::Div: return {6, Op::Div};
    case Tok::Mod: return {6, Op::Mod};
    default: return {};
  }
}

// Looked up after every operand: one load instead of the switch.
constexpr std::size_t kTokKinds = static_cast<std::size_t>(Tok::LastKeyword) + 1;
constexpr std::array<BinaryOp, kTokKinds> kBinaryOps = [] {
  std::array<BinaryOp, kTokKinds> ops{};
  for (std::size_t k = 0; k < kTokKinds; ++k) ops[k] = BinaryOperatorOf(static_cast<Tok>(k));
  return ops;
}();

BinaryOp BinaryOperator(Tok kind) { return kBinaryOps[static_cast<std::size_t>(kind)]; }

// Tokens that begin a type constructor (a type that is not a plain name).
bool StartsTypeConstructor(Tok kind) {
  switch (kind) {
    case Tok::Array:
    case Tok::Bits:
    case Tok::Branded:
    case Tok::LBrace:
    case Tok::Object:
    case Tok::Procedure:
    case Tok::Record:
    case Tok::Ref:
    case Tok::Root:
    case Tok::Set:
    case Tok::LBracket:
    case Tok::Untraced:
      return true;
    default:
      return false;
  }
}

// Where recovery after a syntax error stops (END only at the unit's end).
bool IsSyncToken(Tok kind) {
  switch (kind) {
    case Tok::Semi:
    case Tok::Const:
    case Tok::Type:
    case Tok::Var:
    case Tok::Procedure:
    case Tok::Exception:
    case Tok::Reveal:
    case Tok::End:
    case Tok::Eof:
      return true;
    default:
      return false;
  }
}

constexpr std::size_t kMaxShownName = 40;

// How a token kind is named in "expected X, found Y": operators quoted,
// keywords and token classes as they are.
std::string KindName(Tok kind) {
  return IsOperator(kind) ? Quoted(Spelling(kind)) : std::string(Spelling(kind));
}

// The elements of the lists being read, one stack per element type. The
// list being read is a run at the top of its type's stack; a list nested in
// it (a record inside a record's field) stacks above it and is complete
// before the outer list goes on, so the runs never mix. The room grows out
// of line, so that the parse functions that push stay small.
template <class T>
struct ListStack {
  std::unique_ptr<T[]> items;  // [0, used) holds elements, [used, room) is free
  std::size_t used = 0;
  std::size_t room = 0;
  std::size_t top = 0;  // where the innermost list being read begins

  void Push(const T& value) {
    if (used == room) Grow();
    items[used++] = value;
  }
  DURASTUB_NOINLINE void Grow() {
    std::size_t more = room == 0 ? 16 : 2 * room;
    auto bigger = std::make_unique_for_overwrite<T[]>(more);
    std::copy_n(items.get(), used, bigger.get());
    items = std::move(bigger);
    room = more;
  }
};

template <class... T>
struct ListStacks {
  std::tuple<ListStack<T>...> stacks;
  template <class U>
  ListStack<U>& Of() {
    return std::get<ListStack<U>>(stacks);
  }
};

using ParserStacks = ListStacks<Ident, QualId, ImportItem, FromImport, Decl*, Revelation*, Stmt*, IfArm,
                                CaseLabel, CaseArm, TypeNode*, TypecaseArm, Handler, WithBinding,
                                FieldGroup, Method, Override, FormalGroup, RaisesItem, Expr*, Actual,
                                ConsElt>;

// One list being read: its elements gather on the stack and are copied into
// the arena once, when it is complete, so that no list grows in the arena
// and nothing is allocated per list but its array. Elements are pushed
// whole, after any list inside them is complete, since a nested list may
// move the stack.
template <class T>
class Gather {
 public:
  Gather(ParserStacks& stacks, Arena& arena)
      : stack_(stacks.Of<T>()), arena_(arena), mark_(stack_.used), outer_(stack_.top) {
    stack_.top = mark_;
  }
  ~Gather() {
    Truncate();
    stack_.top = outer_;
  }
  Gather(const Gather&) = delete;
  Gather& operator=(const Gather&) = delete;

  void push_back(const T& value) {
    if (stack_.top != mark_) Internal::Fail("parser: an outer list grows while an inner one is read");
    stack_.Push(value);
  }
  // A new element, filled in place. A nested list may move the stack, so
  // the element is reached again by its index after every nested parse.
  std::size_t Add() {
    push_back(T{});
    return size() - 1;
  }
  T& operator[](std::size_t i) { return stack_.items[mark_ + i]; }

  const T* begin() const { return stack_.items.get() + mark_; }
  const T* end() const { return stack_.items.get() + stack_.used; }
  std::size_t size() const { return stack_.used - mark_; }
  bool empty() const { return size() == 0; }
  const T& back() const { return stack_.items[stack_.used - 1]; }

  // The list read so far, in the arena; the gathering starts again empty.
  List<T> Done() {
    List<T> list = List<T>::Copy(arena_, begin(), size());
    Truncate();
    return list;
  }

 private:
  void Truncate() { stack_.used = mark_; }

  ListStack<T>& stack_;
  Arena& arena_;
  std::size_t mark_;
  std::size_t outer_;
};

class Parser {
 public:
  Parser(Context& ctx, std::uint32_t file, Diagnostics& diags)
      : arena_(ctx.arena), base_(ctx.sources.File(file).base), diags_(diags), unit_(ctx.arena.New<Unit>()),
        lexer_(ctx.sources, ctx.symbols, file, diags, &unit_->pragmas, ctx.wordSize) {
    unit_->file = file;
  }

  Unit* Run();

 private:
  // The depth of the tree being built, in types and expressions; each
  // Depth counts one level, and Deeper() one more for every node that a
  // loop wraps around the previous one (a + b + c, a.b.c, ARRAY A, B).
  class Depth {
   public:
    explicit Depth(Parser& p) : p_(p), outer_(p.depth_) { Deeper(); }
    ~Depth() { p_.depth_ = outer_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    void Deeper() {
      if (++p_.depth_ > kMaxNesting) p_.TooDeep();
    }

   private:
    Parser& p_;
    int outer_;
  };

  // ---- tokens
  DURASTUB_ALWAYS_INLINE void Next();
  DURASTUB_NOINLINE void TakePeek();
  DURASTUB_COLD [[noreturn]] void Stopped();
  const Token& Peek();
  DURASTUB_ALWAYS_INLINE bool Got(Tok kind);
  DURASTUB_ALWAYS_INLINE void Expect(Tok kind);
  DURASTUB_COLD [[noreturn]] void Missing(Tok kind);
  DURASTUB_ALWAYS_INLINE Ident ExpectIdent();
  Pos Here() const { return {base_ + cur_.offset}; }
  DURASTUB_NOINLINE std::string Describe(const Token& t) const;
  DURASTUB_COLD [[noreturn]] void Fail(std::string_view expected);
  DURASTUB_COLD [[noreturn]] void TooDeep();
  template <class F>
  void Guarded(F parse);
  DURASTUB_NOINLINE void Recover();
  bool AtUnitEnd();

  template <class T>
  T* NewType(Pos pos) {
    T* t = arena_.New<T>();
    t->pos = pos;
    t->unit = unit_;
    return t;
  }
  template <class T>
  T* NewNode(Pos pos) {
    T* n = arena_.New<T>();
    n->pos = pos;
    return n;
  }
  template <class T>
  Gather<T> Gathering() {
    return Gather<T>(stacks_, arena_);
  }
  template <class D>
  D* NewDecl(Ident name) {
    D* d = NewNode<D>(name.pos);
    d->name = name;
    d->unit = unit_;
    return d;
  }

  // ---- units and declarations
  void ParseUnitText();
  void ParseModule(UnitKind kind);
  void ParseInstance();
  void ParseEnd();
  void ParseImports();
  void ParseImport();
  void ParseFromImport();
  void ParseDecls();
  template <class F>
  void ParseSection(F parseOne);
  void ParseConstDecl();
  void ParseTypeDecl();
  void ParseExceptionDecl();
  void ParseVarDecl();
  void ParseProcDecl();
  bool External(Pos at) const;
  DURASTUB_COLD void NoBody(const Ident& name);
  void ParseRevelation();
  List<Ident> ParseIdList();
  DURASTUB_NOINLINE List<Ident> ParseMoreIds(Ident first);
  void ParseIds(Gather<Ident>& ids);
  DURASTUB_ALWAYS_INLINE QualId ParseQualId();
  DURASTUB_ALWAYS_INLINE void ParseQualId(QualId& q);

  // ---- blocks and statements (modules)
  Block* ParseBlock();
  void ParseEndName(const Ident& name);
  void ParseStmts(StmtList& list);
  bool RecoverStmt(int depth);
  void Open() {
    Next();
    ++open_;
  }
  void Close(Tok kind) {
    Expect(kind);
    --open_;
  }
  Stmt* ParseStmt();
  Stmt* ParseSimpleStmt();
  Stmt* ParseIf();
  Stmt* ParseFor();
  Stmt* ParseCase();
  Stmt* ParseTypecase();
  Stmt* ParseTry();
  Stmt* ParseWith();
  void ParseBody(StmtList& list);
  LocalDecl* NewLocal(Ident name, LocalDecl::Origin origin);
  LocalDecl* ParseBoundName(LocalDecl::Origin origin);
  class Into;

  // ---- types
  TypeNode* ParseType();
  DURASTUB_NOINLINE TypeNode* ParseConstructedType(Depth& depth);
  DURASTUB_NOINLINE TypeNode* ParseSubtypes(TypeNode* t, Depth& depth);
  DURASTUB_ALWAYS_INLINE TypeNode* ParseTypeName();
  TypeNode* ParseUntraced();
  TypeNode* ParseBranded(Pos pos, bool untraced);
  ArrayType* ParseArrayType();
  PackedType* ParsePackedType();
  EnumType* ParseEnumType();
  SubrangeType* ParseSubrangeType();
  SetType* ParseSetType();
  RefType* ParseRefType(Pos pos, bool untraced, Brand brand);
  RecordType* ParseRecordType();
  ObjectType* ParseObjectType(TypeNode* super, Pos pos, Brand brand);
  Brand ParseBrand();
  template <class Group>
  void ParseFieldGroup(Gather<Group>& groups, std::size_t i);
  List<FieldGroup> ParseFields();
  List<Method> ParseMethods();
  List<Override> ParseOverrides();
  ProcedureType* ParseSignature(Pos pos);
  List<FormalGroup> ParseFormals();
  void ParseRaises(ProcedureType* sig);

  // ---- expressions
  Expr* ParseExpr() { return ParseBinary(1); }
  Expr* ParseBinary(int level);
  // An operand without prefix or selector is read inside ParseBinary.
  DURASTUB_ALWAYS_INLINE Expr* ParseOperand(int level);
  DURASTUB_NOINLINE Expr* ParseUnary(Op op, int level);
  DURASTUB_ALWAYS_INLINE Expr* ParsePostfix();
  DURASTUB_NOINLINE Expr* ParseSelectors(Expr* e, Pos pos, Depth& depth);
  DURASTUB_ALWAYS_INLINE Expr* ParsePrimary();
  Expr* ParseTypeInExpr();
  ConstructorExpr* ParseConstructor(TypeNode* type, Pos pos);
  static bool AsQualId(const Expr* e, QualId& name);
  void ParseActuals(CallExpr* call);
  Expr* ParseLiteral();

  Arena& arena_;
  std::uint32_t base_;  // the position of the file's first byte
  Diagnostics& diags_;
  Unit* unit_;
  ParserStacks stacks_;
  // Where declarations go: the unit's lists, or those of the block being read.
  Gather<Decl*>* decls_ = nullptr;
  Gather<Revelation*>* revelations_ = nullptr;
  Gather<ImportItem>* imports_ = nullptr;
  Gather<FromImport>* fromImports_ = nullptr;
  bool module_ = false;  // reading a module: declarations end at BEGIN, procedures have bodies
  int open_ = 0;         // statements begun whose END (or UNTIL) has not been read
  Lexer lexer_;
  Token cur_;
  Token peek_;
  bool hasPeek_ = false;
  int depth_ = 0;
};

// ------------------------------------------------------------------ tokens

// Inlined at every token: the rare paths are calls.
void Parser::Next() {
  if (hasPeek_) return TakePeek();
  lexer_.Next(cur_);
  if (cur_.kind == Tok::Stop) Stopped();
}

void Parser::TakePeek() {
  cur_ = peek_;
  hasPeek_ = false;
  if (cur_.kind == Tok::Stop) Stopped();
}

void Parser::Stopped() { throw GiveUp{}; }

// A text literal's decoded value lives in the lexer until its next token,
// so only identifiers are ever looked ahead of (Id ":=").
const Token& Parser::Peek() {
  if (!hasPeek_) {
    lexer_.Next(peek_);
    hasPeek_ = true;
  }
  return peek_;
}

bool Parser::Got(Tok kind) {
  if (cur_.kind != kind) return false;
  Next();
  return true;
}

std::string Parser::Describe(const Token& t) const {
  if (t.kind != Tok::Ident) return KindName(t.kind);
  std::string_view name = t.sym->text;
  if (name.size() <= kMaxShownName) return Quoted(name);
  return Quoted(std::string(name.substr(0, kMaxShownName)) + "...");
}

void Parser::Fail(std::string_view expected) {
  diags_.Error(Here(), "expected " + std::string(expected) + ", found " + Describe(cur_));
  throw SyntaxError{};
}

void Parser::TooDeep() {
  diags_.Error(Here(), "nesting too deep");
  throw GiveUp{};
}

// Reports "expected X" unless the token is X; the caller's recovery then
// skips on from here, so every error moves the parse forward.
void Parser::Expect(Tok kind) {
  if (cur_.kind != kind) Missing(kind);
  Next();
}

void Parser::Missing(Tok kind) { Fail(KindName(kind)); }

Ident Parser::ExpectIdent() {
  if (cur_.kind != Tok::Ident) Fail("identifier");
  Ident id{cur_.sym, Here()};
  Next();
  return id;
}

// Parses one declaration (or import); after an error skips to the next
// ";" (consumed) or declaration keyword.
template <class F>
void Parser::Guarded(F parse) {
  try {
    parse();
  } catch (SyntaxError&) {
    Recover();
  }
}

void Parser::Recover() {
  while ((!IsSyncToken(cur_.kind) && !(module_ && cur_.kind == Tok::Begin)) ||
         (cur_.kind == Tok::End && !AtUnitEnd()))
    Next();
  if (cur_.kind == Tok::Semi) Next();
}

// The END of a record or object is skipped by recovery; only "END Name"
// with the unit's name ends the unit.
bool Parser::AtUnitEnd() {
  return cur_.kind == Tok::End && Peek().kind == Tok::Ident && Peek().sym == unit_->name.sym;
}

// ------------------------------------------------------------------- units

// After an error that ends the parse, the unit keeps the declarations
// completed before it, so that they can still be checked; without a name
// there is no unit at all.
Unit* Parser::Run() {
  auto decls = Gathering<Decl*>();
  auto revelations = Gathering<Revelation*>();
  auto imports = Gathering<ImportItem>();
  auto fromImports = Gathering<FromImport>();
  decls_ = &decls;
  revelations_ = &revelations;
  imports_ = &imports;
  fromImports_ = &fromImports;
  try {
    Next();
    ParseUnitText();
  } catch (GiveUp&) {
  } catch (SyntaxError&) {
  }
  unit_->decls = decls.Done();
  unit_->revelations = revelations.Done();
  unit_->imports = imports.Done();
  unit_->fromImports = fromImports.Done();
  return unit_->name.sym == nullptr ? nullptr : unit_;
}

// Unit      = [UNSAFE] Interface | GenericInterface | Instance .
// Interface = INTERFACE Id ";" {Import} {Decl} END Id "." .
// GenericInterface = GENERIC INTERFACE Id "(" [IdList] ")" ";" {Import} {Decl} END Id "." .
void Parser::ParseUnitText() {
  unit_->pos = Here();
  if (Got(Tok::Generic)) {
    if (Got(Tok::Module)) {
      ParseModule(UnitKind::GenericModule);
      return;
    }
    unit_->unitKind = UnitKind::GenericInterface;
    Expect(Tok::Interface);
    unit_->name = ExpectIdent();
    Expect(Tok::LParen);
    if (cur_.kind != Tok::RParen) unit_->genericFormals = ParseIdList();
    Expect(Tok::RParen);
  } else {
    unit_->unsafe = Got(Tok::Unsafe);
    if (Got(Tok::Module)) {
      ParseModule(UnitKind::Module);
      return;
    }
    if (cur_.kind != Tok::Interface) Fail("INTERFACE or MODULE");
    Next();
    unit_->name = ExpectIdent();
    if (cur_.kind == Tok::Equal) {
      ParseInstance();
      return;
    }
  }
  Expect(Tok::Semi);
  ParseImports();
  ParseDecls();
  ParseEnd();
}

// Module     = [UNSAFE] MODULE Id [EXPORTS IdList] ";" {Import} Block Id "." .
// GenModule  = GENERIC MODULE Id "(" [IdList] ")" ";" {Import} Block Id "." .
// ModInstance = [UNSAFE] MODULE Id [EXPORTS IdList] "=" Id "(" [IdList] ")" END Id "." .
// MODULE (and GENERIC) have been read.
void Parser::ParseModule(UnitKind kind) {
  unit_->unitKind = kind;
  module_ = true;
  unit_->name = ExpectIdent();
  if (kind == UnitKind::GenericModule) {
    Expect(Tok::LParen);
    if (cur_.kind != Tok::RParen) unit_->genericFormals = ParseIdList();
    Expect(Tok::RParen);
  } else if (Got(Tok::Exports)) {
    unit_->exports = ParseIdList();
  }
  if (kind == UnitKind::Module && cur_.kind == Tok::Equal) {
    unit_->unitKind = UnitKind::ModuleInstance;
    ParseInstance();
    return;
  }
  Expect(Tok::Semi);
  ParseImports();
  ParseDecls();
  unit_->body = NewNode<Block>(Here());
  Expect(Tok::Begin);
  ParseStmts(unit_->body->body);
  ParseEnd();
}

// Instance = [UNSAFE] INTERFACE Id "=" Id "(" [IdList] ")" END Id "." .
void Parser::ParseInstance() {
  if (unit_->unitKind != UnitKind::ModuleInstance) unit_->unitKind = UnitKind::Instance;
  Expect(Tok::Equal);
  unit_->generic = ExpectIdent();
  Expect(Tok::LParen);
  if (cur_.kind != Tok::RParen) unit_->genericActuals = ParseIdList();
  Expect(Tok::RParen);
  ParseEnd();
}

// END Id "." ; only pragmas may follow.
void Parser::ParseEnd() {
  Expect(Tok::End);
  if (cur_.kind == Tok::Ident && cur_.sym == unit_->name.sym) {
    Next();
  } else {
    diags_.Error(Here(), "unit name " + Quoted(unit_->name.sym->text) + " expected after END, found " + Describe(cur_));
    if (cur_.kind == Tok::Ident) Next();
  }
  Expect(Tok::Dot);
  if (cur_.kind != Tok::Eof) Fail("end of file");
}

// Import = IMPORT ImportItem {"," ImportItem} ";" | FROM Id IMPORT IdList ";" .
void Parser::ParseImports() {
  for (;;) {
    if (cur_.kind == Tok::Import)
      Guarded([&] { ParseImport(); });
    else if (cur_.kind == Tok::From)
      Guarded([&] { ParseFromImport(); });
    else
      return;
  }
}

// IMPORT ImportItem {"," ImportItem} ";"   with   ImportItem = Id [AS Id] .
void Parser::ParseImport() {
  Expect(Tok::Import);
  do {
    ImportItem item;
    item.intf = ExpectIdent();
    if (Got(Tok::As)) item.alias = ExpectIdent();
    imports_->push_back(item);
  } while (Got(Tok::Comma));
  Expect(Tok::Semi);
}

// FROM Id IMPORT IdList ";"
void Parser::ParseFromImport() {
  Expect(Tok::From);
  FromImport from;
  from.intf = ExpectIdent();
  Expect(Tok::Import);
  from.names = ParseIdList();
  Expect(Tok::Semi);
  fromImports_->push_back(from);
}

// Decl = CONST {ConstDecl ";"} | TYPE {TypeDecl ";"} | EXCEPTION {ExceptionDecl ";"}
//      | VAR {VarDecl ";"} | PROCEDURE Id Signature ";" | REVEAL {Revelation ";"} .
void Parser::ParseDecls() {
  for (;;) {
    switch (cur_.kind) {
      case Tok::Const: ParseSection([&] { ParseConstDecl(); }); break;
      case Tok::Type: ParseSection([&] { ParseTypeDecl(); }); break;
      case Tok::Exception: ParseSection([&] { ParseExceptionDecl(); }); break;
      case Tok::Var: ParseSection([&] { ParseVarDecl(); }); break;
      case Tok::Reveal: ParseSection([&] { ParseRevelation(); }); break;
      case Tok::Procedure: Guarded([&] { ParseProcDecl(); }); break;
      case Tok::End:
      case Tok::Eof:
        return;
      case Tok::Begin:
        if (module_) return;
        Guarded([&] { Fail("declaration"); });
        break;
      default:
        Guarded([&] { Fail("declaration"); });
        break;
    }
  }
}

// Keyword {Item ";"}: the items of a CONST, TYPE, EXCEPTION, VAR or REVEAL
// section. An item enters the unit only once it is complete, so a unit
// with syntax errors holds no half-built declaration.
template <class F>
void Parser::ParseSection(F parseOne) {
  Next();
  while (cur_.kind == Tok::Ident) {
    Guarded([&] {
      parseOne();
      Expect(Tok::Semi);
    });
  }
}

// ConstDecl = Id [":" Type] "=" ConstExpr .
void Parser::ParseConstDecl() {
  auto* d = NewDecl<ConstDecl>(ExpectIdent());
  if (Got(Tok::Colon)) d->type = ParseType();
  Expect(Tok::Equal);
  d->value = ParseExpr();
  decls_->push_back(d);
}

// TypeDecl = Id "=" Type | Id "<:" Type .
void Parser::ParseTypeDecl() {
  auto* d = NewDecl<TypeDecl>(ExpectIdent());
  if (Got(Tok::Subtype)) {
    auto* opaque = NewType<OpaqueType>(d->pos);
    opaque->decl = d;
    d->opaque = true;
    opaque->bound = ParseType();
    d->type = opaque;
  } else {
    Expect(Tok::Equal);
    d->type = ParseType();
    if (auto* c = dyn_cast<ConstructedType>(d->type)) c->declared = d;
  }
  decls_->push_back(d);
}

// ExceptionDecl = Id ["(" Type ")"] .
void Parser::ParseExceptionDecl() {
  auto* d = NewDecl<ExceptionDecl>(ExpectIdent());
  if (Got(Tok::LParen)) {
    d->arg = ParseType();
    Expect(Tok::RParen);
  }
  decls_->push_back(d);
}

// VarDecl = IdList (":" Type | ":=" Expr | ":" Type ":=" Expr) .
void Parser::ParseVarDecl() {
  auto names = Gathering<Ident>();
  ParseIds(names);
  TypeNode* type = nullptr;
  Expr* init = nullptr;
  if (Got(Tok::Colon)) {
    type = ParseType();
    if (Got(Tok::Assign)) init = ParseExpr();
  } else if (Got(Tok::Assign)) {
    init = ParseExpr();
  } else {
    Fail("':' or ':='");
  }
  for (const Ident& name : names) {
    auto* d = NewDecl<VarDecl>(name);
    d->type = type;
    d->init = init;
    decls_->push_back(d);
  }
}

// PROCEDURE Id Signature ";"   in modules   PROCEDURE Id Signature ["=" Block Id] ";"
void Parser::ParseProcDecl() {
  Pos at = Here();
  Expect(Tok::Procedure);
  auto* d = NewDecl<ProcDecl>(ExpectIdent());
  d->sig = ParseSignature(Here());
  if (module_ && Got(Tok::Equal)) {
    d->body = ParseBlock();
    ParseEndName(d->name);
  } else if (module_ && !External(at)) {
    NoBody(d->name);
  }
  // Entered before the ";" is consumed, as in the sections: reading past it
  // may stop the lexer.
  decls_->push_back(d);
  Expect(Tok::Semi);
}

void Parser::NoBody(const Ident& name) {
  diags_.Error(Here(), "procedure " + Quoted(name.sym->text) + " needs a body in a module, found " + Describe(cur_));
}

// Whether an <*EXTERNAL*> pragma stands just before the declaration at
// `at`: such a procedure has its body elsewhere.
bool Parser::External(Pos at) const {
  std::uint32_t after = decls_->empty() ? 0 : decls_->back()->pos.at;
  for (auto p = unit_->pragmas.rbegin(); p != unit_->pragmas.rend(); ++p) {
    if (p->pos.at >= at.at) continue;
    return p->pos.at > after && p->firstWord == "EXTERNAL";
  }
  return false;
}

// Revelation = QualId "=" Type | QualId "<:" Type .
void Parser::ParseRevelation() {
  auto* r = NewNode<Revelation>(Here());
  r->unit = unit_;
  r->name = ParseQualId();
  if (Got(Tok::Equal))
    r->full = true;
  else if (!Got(Tok::Subtype))
    Fail("'=' or '<:'");
  r->type = ParseType();
  revelations_->push_back(r);
}

// IdList = Id {"," Id} .
// Most lists hold one name (a field, a formal): those skip the stack, and
// the code that gathers longer ones.
List<Ident> Parser::ParseIdList() {
  Ident first = ExpectIdent();
  if (cur_.kind != Tok::Comma) return List<Ident>::Copy(arena_, &first, 1);
  return ParseMoreIds(first);
}

List<Ident> Parser::ParseMoreIds(Ident first) {
  auto ids = Gathering<Ident>();
  ids.push_back(first);
  while (Got(Tok::Comma)) ids.push_back(ExpectIdent());
  return ids.Done();
}

void Parser::ParseIds(Gather<Ident>& ids) {
  do ids.push_back(ExpectIdent());
  while (Got(Tok::Comma));
}

// QualId = Id ["." Id] .
QualId Parser::ParseQualId() {
  QualId q;
  ParseQualId(q);
  return q;
}

// Into a node's field: a type name, the most numerous node, needs no copy.
// The first name is kept until the second is known: moving it in the node
// would read back what was just stored.
void Parser::ParseQualId(QualId& q) {
  Ident first = ExpectIdent();
  if (Got(Tok::Dot)) {
    q.intf = first;
    q.item = ExpectIdent();
  } else {
    q.item = first;
  }
}

// ------------------------------------------------------- blocks (modules)

// Points the parser's declaration lists at a block's for as long as it is read.
class Parser::Into {
 public:
  Into(Parser& p, Gather<Decl*>& decls, Gather<Revelation*>& revelations)
      : p_(p), decls_(p.decls_), revelations_(p.revelations_) {
    p.decls_ = &decls;
    p.revelations_ = &revelations;
  }
  ~Into() {
    p_.decls_ = decls_;
    p_.revelations_ = revelations_;
  }
  Into(const Into&) = delete;
  Into& operator=(const Into&) = delete;

 private:
  Parser& p_;
  Gather<Decl*>* decls_;
  Gather<Revelation*>* revelations_;
};

// Block = {Declaration} BEGIN Stmts END .
Block* Parser::ParseBlock() {
  Depth depth(*this);
  auto* b = NewNode<Block>(Here());
  {
    auto decls = Gathering<Decl*>();
    auto revelations = Gathering<Revelation*>();
    Into into(*this, decls, revelations);
    ParseDecls();
    b->decls = decls.Done();
    b->revelations = revelations.Done();
  }
  if (cur_.kind != Tok::Begin) Fail("BEGIN");
  Open();
  ParseBody(b->body);
  return b;
}

// The name after a procedure body's END.
void Parser::ParseEndName(const Ident& name) {
  if (cur_.kind == Tok::Ident && cur_.sym == name.sym) {
    Next();
    return;
  }
  diags_.Error(Here(), "procedure name " + Quoted(name.sym->text) + " expected after END, found " +
                           Describe(cur_));
  if (cur_.kind == Tok::Ident) Next();
}

// Stmts "END"
void Parser::ParseBody(StmtList& list) {
  ParseStmts(list);
  Close(Tok::End);
}

bool EndsStmts(Tok kind) {
  switch (kind) {
    case Tok::End:
    case Tok::Else:
    case Tok::Elsif:
    case Tok::Until:
    case Tok::Except:
    case Tok::Finally:
    case Tok::Bar:
    case Tok::Eof:
      return true;
    default:
      return false;
  }
}

// Stmts = [Stmt {";" Stmt} [";"]] .  A statement with a syntax error is
// skipped up to its ";" or to what ends the list. When the parse gives up,
// the list keeps the statements read, as the unit keeps its declarations.
void Parser::ParseStmts(StmtList& list) {
  auto stmts = Gathering<Stmt*>();
  try {
    while (!EndsStmts(cur_.kind)) {
      int open = open_;
      try {
        stmts.push_back(ParseStmt());
      } catch (SyntaxError&) {
        int depth = open_ - open;
        open_ = open;
        if (RecoverStmt(depth)) continue;
        break;
      }
      if (!Got(Tok::Semi)) break;
    }
  } catch (GiveUp&) {
    list = stmts.Done();
    throw;
  }
  list = stmts.Done();
}

// Skips to the ";" that ends the broken statement (consumed: true) or to a
// token that ends the statement list (false), passing over nested
// constructs whole; `depth` constructs of the statement are open.
bool Parser::RecoverStmt(int depth) {
  for (;; Next()) {
    switch (cur_.kind) {
      case Tok::Eof: return false;
      case Tok::Semi:
        if (depth > 0) break;
        Next();
        return true;
      case Tok::End:
      case Tok::Until:
        if (depth == 0) return false;
        --depth;
        break;
      case Tok::Else:
      case Tok::Elsif:
      case Tok::Except:
      case Tok::Finally:
      case Tok::Bar:
        if (depth == 0) return false;
        break;
      case Tok::Begin:
      case Tok::If:
      case Tok::While:
      case Tok::For:
      case Tok::Loop:
      case Tok::Repeat:
      case Tok::Case:
      case Tok::Typecase:
      case Tok::Try:
      case Tok::With:
      case Tok::Lock:
      case Tok::Record:
      case Tok::Object:
        ++depth;
        break;
      default: break;
    }
  }
}

// Stmt = AssignSt | Block | CallSt | CaseSt | ExitSt | EvalSt | ForSt | IfSt | LockSt
//      | LoopSt | RaiseSt | RepeatSt | ReturnSt | TCaseSt | TryXptSt | TryFinSt
//      | WhileSt | WithSt .
Stmt* Parser::ParseStmt() {
  Depth depth(*this);
  Pos pos = Here();
  switch (cur_.kind) {
    case Tok::Const:
    case Tok::Type:
    case Tok::Var:
    case Tok::Procedure:
    case Tok::Exception:
    case Tok::Reveal:
    case Tok::Begin: return ParseBlock();
    case Tok::If: return ParseIf();
    case Tok::For: return ParseFor();
    case Tok::Case: return ParseCase();
    case Tok::Typecase: return ParseTypecase();
    case Tok::Try: return ParseTry();
    case Tok::With: return ParseWith();
    case Tok::While: {
      auto* st = NewNode<WhileStmt>(pos);
      Open();
      st->cond = ParseExpr();
      Expect(Tok::Do);
      ParseBody(st->body);
      return st;
    }
    case Tok::Repeat: {
      auto* st = NewNode<RepeatStmt>(pos);
      Open();
      ParseStmts(st->body);
      Close(Tok::Until);
      st->cond = ParseExpr();
      return st;
    }
    case Tok::Loop: {
      auto* st = NewNode<LoopStmt>(pos);
      Open();
      ParseBody(st->body);
      return st;
    }
    case Tok::Lock: {
      auto* st = NewNode<LockStmt>(pos);
      Open();
      st->mutex = ParseExpr();
      Expect(Tok::Do);
      ParseBody(st->body);
      return st;
    }
    case Tok::Exit: Next(); return NewNode<ExitStmt>(pos);
    case Tok::Return: {
      auto* st = NewNode<ReturnStmt>(pos);
      Next();
      if (cur_.kind != Tok::Semi && !EndsStmts(cur_.kind)) st->value = ParseExpr();
      return st;
    }
    case Tok::Eval: {
      auto* st = NewNode<EvalStmt>(pos);
      Next();
      st->value = ParseExpr();
      return st;
    }
    case Tok::Raise: {
      auto* st = NewNode<RaiseStmt>(pos);
      Next();
      st->name = ParseQualId();
      if (Got(Tok::LParen)) {
        st->arg = ParseExpr();
        Expect(Tok::RParen);
      }
      return st;
    }
    default: return ParseSimpleStmt();
  }
}

// AssignSt = Expr ":=" Expr .   CallSt = Expr "(" [Actual {"," Actual}] ")" .
Stmt* Parser::ParseSimpleStmt() {
  Pos pos = Here();
  if (cur_.kind != Tok::Ident && cur_.kind != Tok::LParen) Fail("statement");
  Expr* e = ParseExpr();
  if (Got(Tok::Assign)) {
    auto* st = NewNode<AssignStmt>(pos);
    st->lhs = e;
    st->rhs = ParseExpr();
    return st;
  }
  auto* call = dyn_cast<CallExpr>(e);
  if (call == nullptr) Fail("':=' or a procedure call");
  auto* st = NewNode<CallStmt>(pos);
  st->call = call;
  return st;
}

// IfSt = IF Expr THEN Stmts {ELSIF Expr THEN Stmts} [ELSE Stmts] END .
Stmt* Parser::ParseIf() {
  auto* st = NewNode<IfStmt>(Here());
  Open();
  auto arms = Gathering<IfArm>();
  do {
    IfArm arm;
    arm.cond = ParseExpr();
    Expect(Tok::Then);
    ParseStmts(arm.body);
    arms.push_back(arm);
  } while (Got(Tok::Elsif));
  st->arms = arms.Done();
  if (Got(Tok::Else)) ParseStmts(st->orElse);
  Close(Tok::End);
  return st;
}

LocalDecl* Parser::NewLocal(Ident name, LocalDecl::Origin origin) {
  auto* d = NewDecl<LocalDecl>(name);
  d->origin = origin;
  return d;
}

// "(" Id ")" after the types of a TYPECASE arm or the exceptions of a handler.
LocalDecl* Parser::ParseBoundName(LocalDecl::Origin origin) {
  if (!Got(Tok::LParen)) return nullptr;
  LocalDecl* d = NewLocal(ExpectIdent(), origin);
  Expect(Tok::RParen);
  return d;
}

// ForSt = FOR Id ":=" Expr TO Expr [BY Expr] DO Stmts END .
Stmt* Parser::ParseFor() {
  auto* st = NewNode<ForStmt>(Here());
  Open();
  st->var = NewLocal(ExpectIdent(), LocalDecl::Origin::For);
  Expect(Tok::Assign);
  st->from = ParseExpr();
  Expect(Tok::To);
  st->to = ParseExpr();
  if (Got(Tok::By)) st->by = ParseExpr();
  Expect(Tok::Do);
  ParseBody(st->body);
  return st;
}

// CaseSt = CASE Expr OF [Case] {"|" Case} [ELSE Stmts] END .
// Case = Labels {"," Labels} "=>" Stmts .   Labels = ConstExpr [".." ConstExpr] .
Stmt* Parser::ParseCase() {
  auto* st = NewNode<CaseStmt>(Here());
  Open();
  st->selector = ParseExpr();
  Expect(Tok::Of);
  bool bar = Got(Tok::Bar);
  auto arms = Gathering<CaseArm>();
  while (bar || (cur_.kind != Tok::Else && cur_.kind != Tok::End)) {
    CaseArm arm;
    arm.pos = Here();
    auto labels = Gathering<CaseLabel>();
    do {
      CaseLabel label;
      label.lo = ParseExpr();
      if (Got(Tok::DotDot)) label.hi = ParseExpr();
      labels.push_back(label);
    } while (Got(Tok::Comma));
    arm.labels = labels.Done();
    Expect(Tok::Arrow);
    ParseStmts(arm.body);
    arms.push_back(arm);
    bar = Got(Tok::Bar);
    if (!bar) break;
  }
  st->arms = arms.Done();
  if ((st->hasElse = Got(Tok::Else))) ParseStmts(st->orElse);
  Close(Tok::End);
  return st;
}

// TCaseSt = TYPECASE Expr OF [TCase] {"|" TCase} [ELSE Stmts] END .
// TCase = Type {"," Type} ["(" Id ")"] "=>" Stmts .
Stmt* Parser::ParseTypecase() {
  auto* st = NewNode<TypecaseStmt>(Here());
  Open();
  st->selector = ParseExpr();
  Expect(Tok::Of);
  bool bar = Got(Tok::Bar);
  auto arms = Gathering<TypecaseArm>();
  while (bar || (cur_.kind != Tok::Else && cur_.kind != Tok::End)) {
    TypecaseArm arm;
    arm.pos = Here();
    auto types = Gathering<TypeNode*>();
    do types.push_back(ParseType());
    while (Got(Tok::Comma));
    arm.types = types.Done();
    arm.var = ParseBoundName(LocalDecl::Origin::Typecase);
    Expect(Tok::Arrow);
    ParseStmts(arm.body);
    arms.push_back(arm);
    bar = Got(Tok::Bar);
    if (!bar) break;
  }
  st->arms = arms.Done();
  if ((st->hasElse = Got(Tok::Else))) ParseStmts(st->orElse);
  Close(Tok::End);
  return st;
}

// TryXptSt = TRY Stmts EXCEPT [Handler] {"|" Handler} [ELSE Stmts] END .
// TryFinSt = TRY Stmts FINALLY Stmts END .
// Handler = QualId {"," QualId} ["(" Id ")"] "=>" Stmts .
Stmt* Parser::ParseTry() {
  Pos pos = Here();
  Open();
  StmtList body;
  ParseStmts(body);
  if (Got(Tok::Finally)) {
    auto* st = NewNode<TryFinallyStmt>(pos);
    st->body = body;
    ParseBody(st->finally);
    return st;
  }
  if (cur_.kind != Tok::Except) Fail("EXCEPT or FINALLY");
  Next();
  auto* st = NewNode<TryExceptStmt>(pos);
  st->body = body;
  bool bar = Got(Tok::Bar);
  auto handlers = Gathering<Handler>();
  while (bar || cur_.kind == Tok::Ident) {
    Handler h;
    h.pos = Here();
    auto names = Gathering<QualId>();
    do names.push_back(ParseQualId());
    while (Got(Tok::Comma));
    h.names = names.Done();
    h.var = ParseBoundName(LocalDecl::Origin::Handler);
    Expect(Tok::Arrow);
    ParseStmts(h.body);
    handlers.push_back(h);
    bar = Got(Tok::Bar);
    if (!bar) break;
  }
  st->handlers = handlers.Done();
  if ((st->hasElse = Got(Tok::Else))) ParseStmts(st->orElse);
  Close(Tok::End);
  return st;
}

// WithSt = WITH Binding {"," Binding} DO Stmts END .   Binding = Id "=" Expr .
Stmt* Parser::ParseWith() {
  auto* st = NewNode<WithStmt>(Here());
  Open();
  auto bindings = Gathering<WithBinding>();
  do {
    WithBinding b;
    b.var = NewLocal(ExpectIdent(), LocalDecl::Origin::With);
    Expect(Tok::Equal);
    b.value = ParseExpr();
    bindings.push_back(b);
  } while (Got(Tok::Comma));
  st->bindings = bindings.Done();
  Expect(Tok::Do);
  ParseBody(st->body);
  return st;
}

// ------------------------------------------------------------------- types

// Type = TypeName | ArrayType | PackedType | EnumType | ObjectType | ProcedureType
//      | RecordType | RefType | SetType | SubrangeType | "(" Type ")" .
// A type name or an object type may be the supertype of an object type
// that follows it: T OBJECT ... END, OBJECT ... END OBJECT ... END.
TypeNode* Parser::ParseType() {
  Depth depth(*this);
  // Most types are names: the constructors are read out of line.
  if (cur_.kind != Tok::Ident) return ParseConstructedType(depth);
  TypeNode* t = ParseTypeName();
  if (cur_.kind != Tok::Object && cur_.kind != Tok::Branded) return t;
  return ParseSubtypes(t, depth);
}

TypeNode* Parser::ParseConstructedType(Depth& depth) {
  Pos pos = Here();
  TypeNode* t = nullptr;
  switch (cur_.kind) {
    case Tok::LParen:
      Next();
      t = ParseType();
      Expect(Tok::RParen);
      return t;
    case Tok::Ident:
    case Tok::Root: t = ParseTypeName(); break;
    case Tok::Untraced: t = ParseUntraced(); break;
    case Tok::Branded: t = ParseBranded(pos, false); break;
    case Tok::Ref: t = ParseRefType(pos, false, Brand{}); break;
    case Tok::Object: t = ParseObjectType(nullptr, pos, Brand{}); break;
    case Tok::Array: return ParseArrayType();
    case Tok::Bits: return ParsePackedType();
    case Tok::LBrace: return ParseEnumType();
    case Tok::Procedure: Next(); return ParseSignature(pos);
    case Tok::Record: return ParseRecordType();
    case Tok::Set: return ParseSetType();
    case Tok::LBracket: return ParseSubrangeType();
    default: Fail("type");
  }
  return ParseSubtypes(t, depth);
}

// Object types whose supertype is t, each one level deeper.
TypeNode* Parser::ParseSubtypes(TypeNode* t, Depth& depth) {
  while ((cur_.kind == Tok::Object || cur_.kind == Tok::Branded) &&
         (isa<NamedType>(t) || isa<RootType>(t) || isa<ObjectType>(t))) {
    depth.Deeper();
    Pos objPos = Here();
    t = ParseObjectType(t, objPos, ParseBrand());
  }
  return t;
}

// TypeName = QualId | ROOT | UNTRACED ROOT .
TypeNode* Parser::ParseTypeName() {
  Pos pos = Here();
  if (Got(Tok::Root)) return NewType<RootType>(pos);
  auto* t = NewType<NamedType>(pos);
  ParseQualId(t->name);
  return t;
}

// UNTRACED ROOT | UNTRACED [Brand] REF Type
TypeNode* Parser::ParseUntraced() {
  Pos pos = Here();
  Expect(Tok::Untraced);
  if (Got(Tok::Root)) {
    auto* root = NewType<RootType>(pos);
    root->untraced = true;
    return root;
  }
  if (cur_.kind == Tok::Branded) return ParseBranded(pos, true);
  return ParseRefType(pos, true, Brand{});
}

// Brand (REF Type | OBJECT ...), the brand of a reference or object type.
TypeNode* Parser::ParseBranded(Pos pos, bool untraced) {
  Brand brand = ParseBrand();
  if (cur_.kind == Tok::Ref) return ParseRefType(pos, untraced, brand);
  if (cur_.kind == Tok::Object && !untraced) return ParseObjectType(nullptr, pos, brand);
  Fail(untraced ? "REF" : "REF or OBJECT");
}

// Brand = BRANDED [ConstExpr] .   (empty when BRANDED is absent)
Brand Parser::ParseBrand() {
  Brand b;
  b.pos = Here();
  if (!Got(Tok::Branded)) return b;
  b.present = true;
  if (cur_.kind != Tok::Ref && cur_.kind != Tok::Object) b.text = ParseExpr();
  return b;
}

// ArrayType = ARRAY [Type {"," Type}] OF Type .  One node per dimension.
ArrayType* Parser::ParseArrayType() {
  Depth depth(*this);
  auto* outer = NewType<ArrayType>(Here());
  Expect(Tok::Array);
  ArrayType* inner = outer;
  if (cur_.kind != Tok::Of) {
    inner->index = ParseType();
    while (Got(Tok::Comma)) {
      depth.Deeper();
      auto* dim = NewType<ArrayType>(Here());
      dim->index = ParseType();
      inner->element = dim;
      inner = dim;
    }
  }
  Expect(Tok::Of);
  inner->element = ParseType();
  return outer;
}

// PackedType = BITS ConstExpr FOR Type .
PackedType* Parser::ParsePackedType() {
  auto* t = NewType<PackedType>(Here());
  Expect(Tok::Bits);
  t->size = ParseExpr();
  Expect(Tok::For);
  t->base = ParseType();
  return t;
}

// EnumType = "{" [IdList] "}" .
EnumType* Parser::ParseEnumType() {
  auto* t = NewType<EnumType>(Here());
  Expect(Tok::LBrace);
  if (cur_.kind != Tok::RBrace) t->elements = ParseIdList();
  Expect(Tok::RBrace);
  return t;
}

// SubrangeType = "[" ConstExpr ".." ConstExpr "]" .
SubrangeType* Parser::ParseSubrangeType() {
  auto* t = NewType<SubrangeType>(Here());
  Expect(Tok::LBracket);
  t->lo = ParseExpr();
  Expect(Tok::DotDot);
  t->hi = ParseExpr();
  Expect(Tok::RBracket);
  return t;
}

// SetType = SET OF Type .
SetType* Parser::ParseSetType() {
  auto* t = NewType<SetType>(Here());
  Expect(Tok::Set);
  Expect(Tok::Of);
  t->range = ParseType();
  return t;
}

// RefType = [UNTRACED] [Brand] REF Type .  (UNTRACED and Brand already read)
RefType* Parser::ParseRefType(Pos pos, bool untraced, Brand brand) {
  auto* t = NewType<RefType>(pos);
  t->untraced = untraced;
  t->brand = brand;
  Expect(Tok::Ref);
  t->target = ParseType();
  return t;
}

// RecordType = RECORD Fields END .
RecordType* Parser::ParseRecordType() {
  auto* t = NewType<RecordType>(Here());
  Expect(Tok::Record);
  t->fields = ParseFields();
  Expect(Tok::End);
  return t;
}

// ObjectType = [TypeName | ObjectType] [Brand] OBJECT Fields
//              [METHODS Methods] [OVERRIDES Overrides] END .
// The supertype and the brand have been read; pos is the first of BRANDED
// or OBJECT.
ObjectType* Parser::ParseObjectType(TypeNode* super, Pos pos, Brand brand) {
  auto* t = NewType<ObjectType>(pos);
  t->super = super;
  t->brand = brand;
  Expect(Tok::Object);
  t->fields = ParseFields();
  if (Got(Tok::Methods)) t->methods = ParseMethods();
  if (Got(Tok::Overrides)) t->overrides = ParseOverrides();
  Expect(Tok::End);
  return t;
}

// Field = IdList (":" Type | ":=" ConstExpr | ":" Type ":=" ConstExpr) .
// Formals share the form after their mode.
// The group is element i of groups, whose positions it sets.
template <class Group>
void Parser::ParseFieldGroup(Gather<Group>& groups, std::size_t i) {
  Depth depth(*this);
  groups[i].pos = Here();
  List<Ident> names = ParseIdList();
  groups[i].names = names;
  if (Got(Tok::Colon)) {
    TypeNode* type = ParseType();
    groups[i].type = type;
    if (!Got(Tok::Assign)) return;
  } else if (!Got(Tok::Assign)) {
    Fail("':' or ':='");
  }
  Expr* dflt = ParseExpr();
  groups[i].dflt = dflt;
}

// Fields = [Field {";" Field} [";"]] .
List<FieldGroup> Parser::ParseFields() {
  auto fields = Gathering<FieldGroup>();
  while (cur_.kind == Tok::Ident) {
    ParseFieldGroup(fields, fields.Add());
    if (!Got(Tok::Semi)) break;
  }
  return fields.Done();
}

// Methods = [Method {";" Method} [";"]] .   Method = Id Signature [":=" ConstExpr] .
List<Method> Parser::ParseMethods() {
  auto methods = Gathering<Method>();
  while (cur_.kind == Tok::Ident) {
    std::size_t i = methods.Add();
    methods[i].name = ExpectIdent();
    ProcedureType* sig = ParseSignature(Here());
    methods[i].sig = sig;
    if (Got(Tok::Assign)) {
      Expr* dflt = ParseExpr();
      methods[i].dflt = dflt;
    }
    if (!Got(Tok::Semi)) break;
  }
  return methods.Done();
}

// Overrides = [Override {";" Override} [";"]] .   Override = Id ":=" ConstExpr .
List<Override> Parser::ParseOverrides() {
  auto overrides = Gathering<Override>();
  while (cur_.kind == Tok::Ident) {
    Override o;
    o.name = ExpectIdent();
    Expect(Tok::Assign);
    o.value = ParseExpr();
    overrides.push_back(o);
    if (!Got(Tok::Semi)) break;
  }
  return overrides.Done();
}

// Signature = "(" Formals ")" [":" Type] [RAISES Raises] .
ProcedureType* Parser::ParseSignature(Pos pos) {
  auto* sig = NewType<ProcedureType>(pos);
  Expect(Tok::LParen);
  sig->formals = ParseFormals();
  Expect(Tok::RParen);
  if (Got(Tok::Colon)) sig->result = ParseType();
  if (Got(Tok::Raises)) ParseRaises(sig);
  return sig;
}

// Formals = [Formal {";" Formal} [";"]] .
// Formal  = [VALUE | VAR | READONLY] IdList (":" Type | ":=" ConstExpr | ":" Type ":=" ConstExpr) .
List<FormalGroup> Parser::ParseFormals() {
  auto formals = Gathering<FormalGroup>();
  for (;;) {
    Mode mode = Mode::Value;
    Pos pos = Here();
    if (Got(Tok::Var))
      mode = Mode::Var;
    else if (Got(Tok::Readonly))
      mode = Mode::Readonly;
    else if (!Got(Tok::Value) && cur_.kind != Tok::Ident)
      break;
    std::size_t i = formals.Add();
    ParseFieldGroup(formals, i);
    formals[i].mode = mode;
    formals[i].pos = pos;
    if (!Got(Tok::Semi)) break;
  }
  return formals.Done();
}

// Raises = "{" [QualId {"," QualId}] "}" | ANY .
void Parser::ParseRaises(ProcedureType* sig) {
  if (Got(Tok::Any)) {
    sig->raisesKind = RaisesKind::Any;
    return;
  }
  sig->raisesKind = RaisesKind::List;
  Expect(Tok::LBrace);
  if (cur_.kind != Tok::RBrace) {
    auto raises = Gathering<RaisesItem>();
    do raises.push_back({ParseQualId(), nullptr});
    while (Got(Tok::Comma));
    sig->raises = raises.Done();
  }
  Expect(Tok::RBrace);
}

// ------------------------------------------------------------- expressions

// Expr = E1 {OR E1} .   E1 = E2 {AND E2} .   E2 = {NOT} E3 .
// E3 = E4 {("=" | "#" | "<" | "<=" | ">" | ">=" | IN) E4} .
// E4 = E5 {("+" | "-" | "&") E5} .   E5 = E6 {("*" | "/" | DIV | MOD) E6} .
// E6 = {"+" | "-"} E7 .
// One function climbs the levels: an operand, then the binary operators
// of the given level or higher, each taking a right operand one level up.
Expr* Parser::ParseBinary(int level) {
  Depth depth(*this);
  Expr* lhs = ParseOperand(level);
  for (;;) {
    // level >= 1, so a token that is no operator (level 0) ends the loop too.
    BinaryOp b = BinaryOperator(cur_.kind);
    if (b.level < level) return lhs;
    depth.Deeper();
    auto* e = NewNode<BinaryExpr>(Here());
    e->op = b.op;
    Next();
    e->lhs = lhs;
    e->rhs = ParseBinary(b.level + 1);
    lhs = e;
  }
}

// The prefixes NOT (E2) and "+", "-" (E6) where the level allows them.
Expr* Parser::ParseOperand(int level) {
  switch (cur_.kind) {
    case Tok::Not:
      if (level <= kNotLevel) return ParseUnary(Op::Not, kNotLevel);
      break;
    case Tok::Plus:
      if (level <= kSignLevel) return ParseUnary(Op::Plus, kSignLevel);
      break;
    case Tok::Minus:
      if (level <= kSignLevel) return ParseUnary(Op::Minus, kSignLevel);
      break;
    default: break;
  }
  return ParsePostfix();
}

Expr* Parser::ParseUnary(Op op, int level) {
  auto* u = NewNode<UnaryExpr>(Here());
  u->op = op;
  Next();
  u->operand = ParseBinary(level);
  return u;
}

// E7 = E8 {Selector} .
// Most operands have no selector: the loop over them is out of line.
Expr* Parser::ParsePostfix() {
  Depth depth(*this);
  Pos pos = Here();
  Expr* e = ParsePrimary();
  switch (cur_.kind) {
    case Tok::Caret:
    case Tok::Dot:
    case Tok::LBracket:
    case Tok::LParen:
    case Tok::LBrace: return ParseSelectors(e, pos, depth);
    default: return e;
  }
}

// Selector = "^" | "." Id | "[" Expr {"," Expr} "]" | "(" [Actual {"," Actual}] ")" .
// A name or qualified name followed by "{" is the type of a constructor.
// Each selector is one level deeper than the operand it applies to.
Expr* Parser::ParseSelectors(Expr* e, Pos pos, Depth& depth) {
  for (;; depth.Deeper()) {
    switch (cur_.kind) {
      case Tok::Caret: {
        auto* d = NewNode<DerefExpr>(pos);
        d->base = e;
        Next();
        e = d;
        break;
      }
      case Tok::Dot: {
        auto* d = NewNode<DotExpr>(pos);
        d->base = e;
        Next();
        d->field = ExpectIdent();
        e = d;
        break;
      }
      case Tok::LBracket: {
        auto* x = NewNode<IndexExpr>(pos);
        x->base = e;
        Next();
        auto indexes = Gathering<Expr*>();
        do indexes.push_back(ParseExpr());
        while (Got(Tok::Comma));
        x->indexes = indexes.Done();
        Expect(Tok::RBracket);
        e = x;
        break;
      }
      case Tok::LParen: {
        auto* call = NewNode<CallExpr>(pos);
        call->fn = e;
        ParseActuals(call);
        e = call;
        break;
      }
      case Tok::LBrace: {
        QualId name;
        if (!AsQualId(e, name)) return e;
        auto* t = NewType<NamedType>(pos);
        t->name = name;
        e = ParseConstructor(t, pos);
        break;
      }
      default:
        return e;
    }
  }
}

// Whether e is a name or a qualified name, as the type of a constructor.
bool Parser::AsQualId(const Expr* e, QualId& name) {
  if (const auto* n = dyn_cast<NameExpr>(e)) {
    name = QualId{Ident{}, n->name};
    return true;
  }
  const auto* dot = dyn_cast<DotExpr>(e);
  const auto* intf = dot != nullptr ? dyn_cast<NameExpr>(dot->base) : nullptr;
  if (intf == nullptr) return false;
  name = QualId{intf->name, dot->field};
  return true;
}

// "(" [Actual {"," Actual}] ")"   with   Actual = Type | [Id ":="] Expr .
// A type that is not a plain name arrives as a TypeExpr from ParsePrimary.
void Parser::ParseActuals(CallExpr* call) {
  Expect(Tok::LParen);
  if (cur_.kind != Tok::RParen) {
    auto args = Gathering<Actual>();
    do {
      Actual a;
      if (cur_.kind == Tok::Ident && Peek().kind == Tok::Assign) {
        a.name = ExpectIdent();
        Next();
      }
      a.value = ParseExpr();
      args.push_back(a);
    } while (Got(Tok::Comma));
    call->args = args.Done();
  }
  Expect(Tok::RParen);
}

// E8 = Id | Number | CharLiteral | TextLiteral | Constructor | "(" Expr ")" .
Expr* Parser::ParsePrimary() {
  Pos pos = Here();
  switch (cur_.kind) {
    case Tok::Ident: {
      auto* n = NewNode<NameExpr>(pos);
      n->name = ExpectIdent();
      return n;
    }
    case Tok::LParen: {
      Next();
      Expr* e = ParseExpr();
      Expect(Tok::RParen);
      return e;
    }
    case Tok::Int:
    case Tok::Real:
    case Tok::Char:
    case Tok::Text:
      return ParseLiteral();
    default:
      if (StartsTypeConstructor(cur_.kind)) return ParseTypeInExpr();
      Fail("expression");
  }
}

Expr* Parser::ParseLiteral() {
  Pos pos = Here();
  Expr* e = nullptr;
  switch (cur_.kind) {
    case Tok::Int: {
      auto* lit = NewNode<IntLit>(pos);
      lit->val = cur_.intVal;
      lit->wide = cur_.wide;
      e = lit;
      break;
    }
    case Tok::Real: {
      auto* lit = NewNode<RealLit>(pos);
      lit->val = cur_.realVal;
      lit->realKind = cur_.realKind;
      e = lit;
      break;
    }
    case Tok::Char: {
      auto* lit = NewNode<CharLit>(pos);
      lit->val = static_cast<unsigned char>(cur_.intVal);
      lit->wide = cur_.wide;
      e = lit;
      break;
    }
    default: {
      auto* lit = NewNode<TextLit>(pos);
      lit->val = std::string_view(arena_.Copy(cur_.text.data(), cur_.text.size()), cur_.text.size());
      e = lit;
      break;
    }
  }
  Next();
  return e;
}

// Constructor = Type "{" ... "}" with a type constructor, or a type in an
// actual (FIRST(ARRAY ...), BITSIZE(REF T)); the checker rejects a type
// where a value must stand.
Expr* Parser::ParseTypeInExpr() {
  Pos pos = Here();
  TypeNode* t = ParseType();
  if (cur_.kind == Tok::LBrace) return ParseConstructor(t, pos);
  auto* e = NewNode<TypeExpr>(pos);
  e->denoted = t;
  return e;
}

// Constructor = Type "{" [SetElt {"," SetElt} | RecordElt {"," RecordElt}
//               | Expr {"," Expr} ["," ".."]] "}" .
// SetElt = Expr [".." Expr] .   RecordElt = [Id ":="] Expr .
ConstructorExpr* Parser::ParseConstructor(TypeNode* type, Pos pos) {
  auto* c = NewNode<ConstructorExpr>(pos);
  c->consType = type;
  Expect(Tok::LBrace);
  auto elts = Gathering<ConsElt>();
  while (cur_.kind != Tok::RBrace) {
    ConsElt elt;
    if (cur_.kind == Tok::Ident && Peek().kind == Tok::Assign) {
      elt.name = ExpectIdent();
      Next();
    }
    elt.value = ParseExpr();
    if (Got(Tok::DotDot)) elt.upper = ParseExpr();
    elts.push_back(elt);
    if (!Got(Tok::Comma)) break;
    if (Got(Tok::DotDot)) {
      c->dots = true;
      break;
    }
  }
  c->elts = elts.Done();
  Expect(Tok::RBrace);
  return c;
}

}  // namespace

Unit* ParseUnit(Context& ctx, std::uint32_t file, Diagnostics& diags) {
  return Parser(ctx, file, diags).Run();
}

}  // namespace M3
