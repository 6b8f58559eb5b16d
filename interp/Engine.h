// The evaluator behind Program: run-time types made from the checked tree,
// frames of procedure activations, statements and expressions. Private to
// the interpreter library (natives use Interp.h, Native.h and Value.h).
#pragma once

#include <cstdint>
#include <deque>
#include <forward_list>
#include <functional>
#include <span>
#include <iosfwd>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Compiler.h"
#include "base/OpenTable.h"
#include "frontend/Check.h"
#include "frontend/Context.h"
#include "frontend/Diagnostics.h"
#include "frontend/Scope.h"
#include "frontend/ValueOps.h"
#include "interp/Interp.h"

namespace M3::Interp {

struct ProcInfo;
struct Frame;

// The width at which integer arithmetic of type t wraps: LONGINT's, or
// INTEGER's as the run's word size makes it (its range tells).
inline int IntBits(const RType* t) {
  if (t != nullptr && (t->longint || t->last > ValueOps::kMaxInteger || t->first < ValueOps::kMinInteger))
    return ValueOps::kLongintBits;
  return ValueOps::kIntegerBits;
}

// A procedure value: a procedure with a body and, for a nested one, the
// frame it sees; or a native.
struct Callable {
  const ProcInfo* info = nullptr;
  Frame* env = nullptr;
  const NativeProc* native = nullptr;
  std::string name;  // for messages
};

// What the interpreter knows of a procedure with a body (or a module's body).
struct ProcInfo {
  ProcDecl* decl = nullptr;  // NIL: a module's body
  Unit* unit = nullptr;
  Block* body = nullptr;
  int depth = 0;                  // 0: top level; a nested procedure is one deeper than its parent
  const ProcInfo* parent = nullptr;
  int slots = 0;
  std::vector<LocalDecl*> formals;  // in order
  std::vector<std::size_t> formalSlots;
  Callable top;                     // the value of a top-level procedure
};

// Where a local name lives: the slot of a frame of the procedure at `depth`.
struct Slot {
  const ProcInfo* owner;
  int index;
};

struct Frame {
  const ProcInfo* proc;
  Frame* up;  // the frame of the enclosing procedure (static link)
  std::vector<Value> values;
  std::vector<Value*> locs;
  // Lists, not deques: they keep their elements in place, and most frames
  // need none (a deque allocates when it is made).
  std::forward_list<Value> temps;        // values of non-designators given a location
  std::forward_list<Callable> closures;  // nested procedures made values here
  Value result;
};

// Control flow out of a statement.
enum class Flow : std::uint8_t { Normal, Exit, Return };

// A Modula-3 exception on its way to a handler.
struct M3Exception {
  const ExceptionDecl* decl;
  Value arg;
  Pos pos;
};

// A checked run-time error or a passed budget.
struct RuntimeFault {
  Pos pos;
  std::string message;
  bool budget = false;
};

// Process.Exit.
struct ProgramExit {
  int status;
};

class Engine {
 public:
  explicit Engine(Options options);
  ~Engine();

  bool Load();
  Outcome Run();

  Options options;
  Context ctx;
  std::ostringstream quiet;  // the messages of the interpreter's own constant evaluations
  Diagnostics quietDiags{ctx.sources, quiet, 1 << 30};
  std::unique_ptr<Check::State> state;
  Heap heap;
  std::uint64_t steps = 0;
  const char* stackBase = nullptr;  // where the outermost run or call began
  int depth = 0;
  Frame* frame = nullptr;  // the running frame

  // Run-time types.
  const RType* TypeOf(const TypeNode* node);
  std::vector<std::unique_ptr<RType>> types;
  const RType* text = nullptr;
  const RType* null = nullptr;

  // Look-ups.
  Unit* FindUnit(std::string_view name) const;
  Value* Global(const VarDecl* v);
  const Callable* ProcValue(ProcDecl* p);
  Outcome Catch(const std::function<Value()>& body);
  std::string Where(Pos pos) const;
  Value CallValue(const Value& proc, std::span<Value* const> args, Pos pos);
  Value CallMethodNamed(const Value& object, std::string_view method, std::span<Value* const> args, Pos pos);
  Value NewOf(const RType* t, std::span<const std::int64_t> sizes, Pos pos);
  [[noreturn]] void Fail(Pos pos, const std::string& message);
  const ExceptionDecl* ExceptionByName(std::string_view intf, std::string_view name);
  std::string ExceptionName(const ExceptionDecl* e);  // I.E

  // Types.cpp
  std::unordered_map<const TypeNode*, const RType*> typeCache;
  AddressMap<TypeNode, const RType*> fastTypes;  // the finished entries of typeCache
  const RType* MakeType(const TypeNode* node);
  // Where a name expression's variable lives: a slot of a procedure's frame, or a global.
  struct Place {
    const ProcInfo* owner = nullptr;
    int index = 0;
    Value* global = nullptr;
  };
  AddressMap<Expr, Place> places;
  std::deque<Callable> natives;  // the Callables of native procedures and methods
  const RType* OpaqueOf(const OpaqueType* o);
  void FillOpaque(RType* r, const OpaqueType* o, const RType* base);
  std::unordered_set<const RType*> building;  // object types whose making has not ended
  struct PendingOpaque {
    RType* type;
    const OpaqueType* opaque;
    const RType* base;
  };
  std::vector<PendingOpaque> pendingOpaque;  // opaque types below one of them
  void SetBrand(RType* r, const Brand& brand, Unit* unit);
  const RType* Canonical(const RType* r);
  const Callable* MethodProc(const Expr* e, Unit* unit);

  // Eval.cpp
  Value Eval(Expr* e);
  Value* Loc(Expr* e);
  // Not inlined into ExecList: the frames of a recursion stay small.
  DURASTUB_NOINLINE Flow Exec(Stmt* s);
  Flow ExecList(const StmtList& list);
  template <class Before, class After>
  Flow Repeat(Pos pos, const StmtList& body, Before before, After after);
  Value Call(CallExpr* c);
  DURASTUB_NOINLINE Value CallMethod(CallExpr* c, DotExpr* d);
  Value Binary(BinaryExpr* b);
  Value Constructor(ConstructorExpr* k);
  Value Builtin(CallExpr* c, Scope::Builtin fn);
  Value Invoke(const Callable* c, std::span<Value* const> args, Pos pos);
  Value Constant(const ConstValue* v, TypeNode* type);
  Value ConstOf(Expr* e, Unit* unit);
  void Store(Value* loc, Value v, const RType* target, Pos pos);
  void CheckValue(const Value& v, const RType* target, Pos pos);
  const RType* DynamicType(const Value& v);
  Value* Temp(Value v);
  // SUBARRAY(a, from, count) as a place: the array and the slice's bounds.
  struct Slice {
    Aggregate* array;
    std::size_t from;
    std::size_t count;
  };
  bool SliceOf(Expr* e, Slice* slice);
  void WriteSlice(const Slice& slice, const Value& v, Pos pos);
  Value Initial(const RType* t, std::span<const std::int64_t> sizes = {});
  Value FieldInitial(const RField& f);
  Value* SlotOf(const Decl* d);
  const ProcInfo* Info(ProcDecl* p);
  ProcDecl* Implementation(ProcDecl* p);
  TypeNode* DenotedType(Expr* e);
  const ExceptionDecl* ExceptionOf(const QualId& q, Unit* unit);
  void InitBlock(Block* b);
  void Step(Pos pos);
  Unit* CurrentUnit() const;
  Value BindAndCall(const Callable* c, const RType* sig, CallExpr* call, std::size_t skip, Value* self,
                    bool hooked, const RType* hookType, std::string_view method);
  void RunModule(Unit* u);
  void Prepare(ProcInfo* info, Block* b);

  std::unordered_map<const ProcDecl*, std::unique_ptr<ProcInfo>> procs;
  std::unordered_map<const Unit*, std::unique_ptr<ProcInfo>> bodies;
  std::unordered_map<const Decl*, Slot> slots;
  std::unordered_map<const VarDecl*, std::unique_ptr<Value>> globals;
  std::unordered_map<const ProcDecl*, ProcDecl*> impls;
  std::unordered_map<const ConstValue*, Value> texts;  // one TEXT per constant: = compares references
  std::unordered_map<const Expr*, int> members;         // field and method positions by selection
  std::vector<Unit*> order;
  std::unordered_map<const ProcDecl*, const Callable*> nativeProcs;
  std::unordered_map<const Expr*, Value> literals;  // one TEXT per literal
  std::unordered_map<const ProcDecl*, const ProcInfo*> nestedParents;
  Program* program = nullptr;  // the modules in the order their bodies run
  // Program::NativeData; last, so that it ends before the heap.
  std::map<std::string, std::unique_ptr<NativeState>, std::less<>> nativeData;
};

}  // namespace M3::Interp
