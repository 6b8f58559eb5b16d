// Procedures, variables and object types written in C++ for interfaces that
// a run has no module for (the library: Text, Wr, Stdio, ...). A Natives
// table names each by its interface and name; a Program consults it when a
// procedure of an interface has no Modula-3 body, when it initialises an
// interface variable, and when it makes the run-time type of an opaque type
// that no unit reveals. The table is a value: each run (or each test) builds
// or shares its own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "interp/Value.h"

namespace M3::Interp {

class Program;

// One call of a native procedure or method. `args` holds a location per
// formal in formal order, defaults filled in, self first for a method: a
// VALUE or READONLY formal's location is the interpreter's copy, a VAR
// formal's is the caller's variable itself (assign to it to write back; a
// native that writes a subrange keeps to its range, see CheckRange).
struct NativeCall {
  Program& program;
  std::span<Value* const> args;
  Pos pos;  // the call in the source, for messages

  Value& Arg(std::size_t i) const { return *args[i]; }
  Heap& heap() const;
};

// The procedure returns its result, or Value() for a proper procedure.
using NativeProc = std::function<Value(NativeCall&)>;

// Makes the value of an interface variable (Stdio.stdout) at the start of a run.
using NativeInit = std::function<Value(Program&)>;

// An opaque object type implemented in C++ (TextWr.T <: Wr.T): its
// run-time type is the best supertype the interfaces reveal, with these
// methods by name in place of the inherited ones, and each object made
// of it (by NEW or by the natives) gets a fresh state from `state`.
struct NativeType {
  std::map<std::string, NativeProc, std::less<>> methods;
  std::function<std::unique_ptr<NativeState>()> state;  // NIL: no state
};

class Natives {
 public:
  void Procedure(std::string_view interface, std::string_view name, NativeProc proc);
  void Variable(std::string_view interface, std::string_view name, NativeInit init);
  void ObjectType(std::string_view interface, std::string_view name, NativeType type);

  const NativeProc* FindProcedure(std::string_view interface, std::string_view name) const;
  const NativeInit* FindVariable(std::string_view interface, std::string_view name) const;
  const NativeType* FindObjectType(std::string_view interface, std::string_view name) const;

 private:
  static std::string Key(std::string_view interface, std::string_view name);
  std::map<std::string, NativeProc, std::less<>> procs_;
  std::map<std::string, NativeInit, std::less<>> vars_;
  std::map<std::string, std::unique_ptr<NativeType>, std::less<>> types_;
};

// Raises the Modula-3 exception interface.name with its argument (Value()
// for an exception without one), as RAISE does: handlers of the program
// see it. The exception must be declared in an interface of the run.
[[noreturn]] void RaiseException(NativeCall& call, std::string_view interface, std::string_view name,
                                 Value arg = Value());

// Ends the run with a checked run-time error at the call.
[[noreturn]] void RuntimeError(NativeCall& call, const std::string& message);

// Ends the program as Process.Exit does, with that exit status.
[[noreturn]] void ExitProgram(NativeCall& call, int status);

// A run-time error unless the ordinal fits the type (a subrange written
// through a VAR formal).
void CheckRange(NativeCall& call, const RType* type, std::int64_t value);

// The native state of an object, NIL when it has none of that class.
template <class State>
State* StateOf(const Value& object) {
  ObjectRep* o = object.AsObject();
  return o == nullptr ? nullptr : dynamic_cast<State*>(o->native.get());
}

}  // namespace M3::Interp
