// The interpreter: a Program owns everything of one run of Modula-3 units
// (the front end's context with the checked trees, the run-time types, the
// heap, the module variables, the budgets). It loads and checks units as
// m3check does, runs every module's body (imported before importing, the
// main module last), and lets C++ look up and call what the units declare.
// Several programs may live in one process one after another or side by
// side; none shares anything with another.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FrontEnd.h"
#include "interp/Native.h"
#include "interp/Value.h"

namespace M3::Interp {

// A call of a method taken from a type, `I.T.m(self, ...)`, as the hook
// sees it: the type T, the method, the arguments (self first) and whether
// T gives the method a procedure.
struct MethodCall {
  const RType* type;
  std::string_view method;
  std::span<Value* const> args;
  bool implemented;
  Pos pos;
};

// What the hook tells the interpreter to do with the call: Run it (a NIL
// method is then a run-time error), or Skip it and give the result type's
// default value instead.
enum class HookAction : std::uint8_t { Run, Skip };
using MethodHook = std::function<HookAction(const MethodCall&)>;

struct Options {
  std::vector<std::string> files;        // .i3, .m3, .ig, .mg, as m3check takes them
  std::vector<std::string> includeDirs;  // -I
  std::string importTable;               // -T, empty when none
  int wordSize = 32;                     // -WordSize: the bits of INTEGER, 32 or 64
  std::ostream* errors = nullptr;        // diagnostics; NIL: the standard error stream
  const Natives* natives = nullptr;      // NIL: none
  std::uint64_t maxSteps = std::uint64_t{1} << 30;  // statements, loop iterations and calls
  std::size_t maxMemory = std::size_t{1} << 30;     // bytes of live values
  int maxCallDepth = 100000;
  // The stack that calls and statements may take: a half of the large
  // stack runs get (512 MB), which leaves room for the deepest expression
  // the checker lets through.
  std::size_t maxStack = std::size_t{256} << 20;
  MethodHook methodHook;  // NIL: none
};

// How a run or a call from C++ ended. Its values belong to the program, as
// every Value does: they must die before it.
struct Outcome {
  enum class Status : std::uint8_t {
    Ok,
    Exited,        // Process.Exit: `exitStatus`
    RuntimeError,  // a checked run-time error: `message` at `location`
    Exception,     // an exception escaped: `exception` ("I.E"), `argument`
    Budget,        // the step, memory or depth budget was passed: `message`
  };
  Status status = Status::Ok;
  std::string location;  // "FILE:LINE:COL", empty when unknown
  std::string message;   // for RuntimeError, Exception and Budget, without the location
  std::string exception;
  Value argument;
  int exitStatus = 0;
  Value result;  // a call's result
  bool ok() const { return status == Status::Ok; }
  // "FILE:LINE:COL: runtime error: MESSAGE", as m3run prints it.
  std::string Report() const;
};

class Engine;  // the evaluator, private to the library

class Program {
 public:
  explicit Program(Options options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads and checks the units, printing diagnostics as m3check does; false
  // when they do not check (nothing may run then).
  bool Load();

  // Runs every module's body once, in dependency order, the main module (the
  // one exporting Main) last. Runs on a large stack.
  Outcome Run();

  // ---- for natives and the harness, after Load
  Context& context();
  Heap& heap();
  // The unit named so (interface or module), or NIL.
  Unit* FindUnit(std::string_view name) const;
  // The run-time type declared as unit.name, or NIL.
  const RType* FindType(std::string_view unit, std::string_view name);
  // The run-time type of a checked type node.
  const RType* TypeOf(const TypeNode* node);
  // The storage of the variable unit.name, or NIL.
  Value* FindVariable(std::string_view unit, std::string_view name);
  // The procedure unit.name as a value (NIL value when there is none).
  Value FindProcedure(std::string_view unit, std::string_view name);
  // NEW(type) with its field defaults (an object or a REF); `sizes` gives
  // the lengths of a REF to an open array.
  Value New(const RType* type, std::span<const std::int64_t> sizes = {});
  // Calls a procedure value, or the method `method` of an object, with a
  // location per formal (defaults are not filled in from C++: give every
  // argument). Runs on a large stack; errors come back in the outcome.
  Outcome Call(const Value& proc, std::span<Value* const> args);
  Outcome CallMethod(const Value& object, std::string_view method, std::span<Value* const> args);
  // The same for natives calling back into the program: errors and
  // exceptions propagate as if the native had raised them.
  Value Invoke(const Value& proc, std::span<Value* const> args, Pos pos);
  Value InvokeMethod(const Value& object, std::string_view method, std::span<Value* const> args, Pos pos);
  // Every run-time type made so far (for natives that name types, Pickle).
  const std::vector<std::unique_ptr<RType>>& Types() const;
  // The statements and calls run so far.
  std::uint64_t Steps() const;
  // "FILE:LINE:COL" of a position.
  std::string Where(Pos pos) const;
  // State the natives keep for the whole run (the atom table), by key;
  // empty until a native sets it, ended before the heap is.
  std::unique_ptr<NativeState>& NativeData(std::string_view key);

  Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace M3::Interp
