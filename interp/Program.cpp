// Loading (as m3check does), the order of the module bodies, and the
// Program interface over the engine.
#include <filesystem>
#include <iostream>

#include "base/Internal.h"
#include "frontend/LargeStack.h"
#include "frontend/ModuleContext.h"
#include "frontend/Parser.h"
#include "frontend/Units.h"
#include "interp/Engine.h"

namespace M3::Interp {

namespace {

// The comparison is strict, so a name that is nothing but the suffix does not count: ".ig" has
// size 3, 3 > 3 is false, and Load treats it as an ordinary file.
bool HasSuffix(std::string_view s, std::string_view suffix) { return s.size() > suffix.size() && s.ends_with(suffix); }
}  // namespace

// The heap limit is read from the member options, because o has already been moved from; this
// needs options to be declared before heap in Engine.
Engine::Engine(Options o) : options(std::move(o)), heap(options.maxMemory) {}
Engine::~Engine() {
  // Values die before the heap's cells: module variables and constants hold texts and aggregates.
  globals.clear();
  texts.clear();
  literals.clear();
}

// Works in stages, each needing the one before: generic units are read into ctx, the other files
// are compiled against them, and only then are the checker state, impls and order filled. Run
// depends on order, so it needs a true result from here.
bool Engine::Load() {
  std::ostream& errors = options.errors != nullptr ? *options.errors : std::cerr;
  CompileOptions co;
  co.includeDirs = options.includeDirs;
  co.importTable = options.importTable;
  co.wordSize = options.wordSize;
  ctx.wordSize = options.wordSize;  // generic units are read before the compile
  co.errors = &errors;
  std::vector<std::string> generics;
  for (const std::string& f : options.files) {
    if (HasSuffix(f, ".ig") || HasSuffix(f, ".mg")) generics.push_back(f);
    else co.interfaces.push_back(f);
  }
  bool ok = true;
  Diagnostics diags(ctx.sources, errors);
  try {
    RunOnLargeStack([&] {
      // The call stands left of &&, so a generic that fails does not keep the rest from being read
      // and reported.
      for (const std::string& g : generics) ok = ReadGenericUnit(ctx, g, diags) && ok;
    });
  } catch (const TooManyErrors&) {
    return false;
  }
  // A negative result means failure. With only generic units given there is nothing to compile,
  // and this step is passed over.
  if (!co.interfaces.empty() && Compile(ctx, co) < 0) ok = false;
  if (!ok || diags.ErrorCount() > 0) return false;
  // Must exist before the first ordinal, brand or identity question in MakeType, which
  // dereferences state.
  state = std::make_unique<Check::State>(ctx.arena, ctx.symbols, quietDiags);
  state->wordSize = ctx.wordSize;
  text = TypeOf(Scope::Standard(Predef::Text));
  null = TypeOf(Scope::Standard(Predef::Null));
  // Procedures of interfaces to the bodies of the modules that export them.
  for (Unit* m : ctx.modules)
    for (Decl* d : m->decls) {
      auto* p = dyn_cast<ProcDecl>(d);
      // Declarations without a body are passed over, so impls leads only to procedures that can be
      // executed.
      if (p == nullptr || p->body == nullptr) continue;
      for (Unit* e : m->exportedUnits)
        if (auto* ip = dyn_cast<ProcDecl>(e->scope.Find(p->name.sym))) impls[ip] = p;
    }
  // The module bodies, imported before importing, the one exporting Main last.
  std::unordered_map<const Unit*, std::vector<Unit*>> exporters;
  // The reverse of exportedUnits: from an interface to its modules, which visit needs because
  // imports name interfaces while only modules have bodies to run.
  for (Unit* m : ctx.modules)
    for (Unit* e : m->exportedUnits) exporters[e].push_back(m);
  std::unordered_set<const Unit*> seen;
  std::function<void(Unit*)> visit = [&](Unit* u) {
    if (!seen.insert(u).second) return;
    for (Unit* i : u->importedUnits) {
      visit(i);
      for (Unit* m : exporters[i]) visit(m);
    }
    if (IsModule(u->unitKind)) order.push_back(u);
  };
  Unit* main = nullptr;
  for (Unit* m : ctx.modules)
    for (Unit* e : m->exportedUnits)
      if (e->name.sym != nullptr && e->name.sym->text == "Main") main = m;
  RunOnLargeStack([&] {
    // Holding main back lets modules it does not import, even indirectly, enter order ahead of it.
    for (Unit* m : ctx.modules)
      if (m != main) visit(m);
    if (main != nullptr) visit(main);
  });
  return true;
}

// Runs a module body like a procedure without parameters: a ProcInfo describes it, a Frame holds
// its slots, and the module's variables get their initial values in declaration order before the
// first statement.
void Engine::RunModule(Unit* u) {
  auto info = std::make_unique<ProcInfo>();
  ProcInfo* i = info.get();
  // bodies takes ownership, so the ProcInfo outlives this call; i stays valid because moving a
  // unique_ptr does not move its object.
  bodies[u] = std::move(info);
  i->unit = u;
  i->body = u->body;
  i->top.info = i;
  i->top.name = "module " + std::string(u->name.sym->text);
  // The module's top-level procedures are found by Info; its blocks' names are slots.
  if (u->body != nullptr) Prepare(i, u->body);
  Frame f{i, nullptr, {}, {}, {}, {}, {}};
  // Sized only after Prepare has seen the body. locs points into values, so values must not be
  // resized once the loop below has run.
  f.values.resize(static_cast<std::size_t>(i->slots));
  f.locs.resize(f.values.size());
  for (std::size_t k = 0; k < f.values.size(); ++k) f.locs[k] = &f.values[k];
  Frame* saved = frame;
  frame = &f;
  // f is local, so frame must stop pointing at it on every way out, including a fault or exception
  // thrown by an initial value or a statement.
  struct Restore {
    Engine& e;
    Frame* saved;
    ~Restore() { e.frame = saved; }
  } restore{*this, saved};
  for (Decl* d : u->decls)
    if (auto* v = dyn_cast<VarDecl>(d)) {
      Value* loc = Global(v);
      if (v->init != nullptr) {
        // Held in x until CheckValue accepts it; a value that fails the check never reaches the
        // variable.
        Value x = Eval(v->init);
        CheckValue(x, TypeOf(CheckModule::VariableType(v)), v->init->pos);
        *loc = std::move(x);
      }
    }
  if (u->body != nullptr) ExecList(u->body->body);
}

std::string Engine::Where(Pos pos) const {
  // A zero position means none is known; the empty string makes Outcome::Report leave out its
  // prefix.
  if (pos.at == 0) return "";
  LineCol lc = ctx.sources.Locate(pos);
  return ctx.sources.FileOf(pos).path + ":" + std::to_string(lc.line) + ":" + std::to_string(lc.column);
}

// The border between the interpreter's C++ exceptions and its callers: runs body and turns a
// fault, an unhandled M3 exception, an exhausted budget or a program exit into an Outcome. Calls
// may nest, as when a native uses Program::Call during Run.
Outcome Engine::Catch(const std::function<Value()>& body) {
  Outcome out;
  Frame* savedFrame = frame;
  int savedDepth = depth;
  try {
    RunOnLargeStack([&] {
      char base = 0;
      const char* outer = stackBase;
      // Only the outermost Catch sets the base, and a nested one keeps it. Reset puts back the
      // earlier value, so no pointer to base survives its scope.
      if (outer == nullptr) stackBase = &base;
      struct Reset {
        Engine& e;
        const char* outer;
        ~Reset() { e.stackBase = outer; }
      } reset{*this, outer};
      out.result = body();
    });
  } catch (const RuntimeFault& f) {
    // One exception type serves both cases; the budget flag tells an exceeded limit from an error
    // of the program.
    out.status = f.budget ? Outcome::Status::Budget : Outcome::Status::RuntimeError;
    out.location = Where(f.pos);
    out.message = f.message;
  } catch (M3Exception& x) {
    out.status = Outcome::Status::Exception;
    out.location = Where(x.pos);
    out.exception = ExceptionName(x.decl);
    out.argument = x.arg;
    out.message = "unhandled exception " + out.exception +
                  (x.arg.tag() == Value::Tag::Undefined ? "" : "(" + Describe(x.arg) + ")");
  } catch (const MemoryExhausted& m) {
    out.status = Outcome::Status::Budget;
    out.message = "the memory budget of " + std::to_string(m.budget) + " bytes is exhausted";
  } catch (const ProgramExit& e) {
    out.status = Outcome::Status::Exited;
    out.exitStatus = e.status;
  }
  // Whatever was thrown may have left calls unfinished, so both are put back to their values on
  // entry and an enclosing run can go on.
  frame = savedFrame;
  depth = savedDepth;
  return out;
}

// Every interface variable is set before any module body starts, so the bodies can read them
// whatever their place in order.
Outcome Engine::Run() {
  return Catch([&] {
    // Interface variables: natives first, then their initial values.
    for (Unit* u : ctx.units)
      for (Decl* d : u->decls)
        if (auto* v = dyn_cast<VarDecl>(d)) {
          Value* loc = Global(v);
          // A native initialiser takes precedence over the initial value in the source, which is
          // then not evaluated.
          const NativeInit* init = options.natives != nullptr && u->name.sym != nullptr
                                       ? options.natives->FindVariable(u->name.sym->text, v->name.sym->text)
                                       : nullptr;
          if (init != nullptr) {
            *loc = (*init)(*program);
          } else if (v->init != nullptr) {
            // Eval needs a current frame that names the unit. This one has no slots, as an
            // interface has no body.
            ProcInfo where;
            where.unit = u;
            Frame top{&where, nullptr, {}, {}, {}, {}, {}};
            Frame* saved = frame;
            frame = &top;
            Value x = Eval(v->init);
            // No guard object is needed: if Eval throws, the surrounding Catch restores frame.
            frame = saved;
            *loc = std::move(x);
          }
        }
    for (Unit* m : order) RunModule(m);
    return Value();
  });
}

// ctx.units is searched first, so when a module shares its name with a unit there, the module is
// not returned, and the Find functions of Program do not see its private declarations.
Unit* Engine::FindUnit(std::string_view name) const {
  for (Unit* u : ctx.units)
    if (u->name.sym != nullptr && u->name.sym->text == name) return u;
  for (Unit* u : ctx.modules)
    if (u->name.sym != nullptr && u->name.sym->text == name) return u;
  return nullptr;
}

// Calls a procedure value from native or outside code. Faults and exceptions pass through to the
// caller; Program::Call adds the Catch.
Value Engine::CallValue(const Value& proc, std::span<Value* const> args, Pos pos) {
  if (proc.IsNil()) Fail(pos, "call of a NIL procedure");
  Frame top{nullptr, nullptr, {}, {}, {}, {}, {}};
  Frame* saved = frame;
  // Outside a running program there is no frame, so an empty one stands in for the duration of the
  // call.
  if (frame == nullptr) frame = &top;
  struct Restore {
    Engine& e;
    Frame* saved;
    ~Restore() { e.frame = saved; }
  } restore{*this, saved};
  return Invoke(proc.AsProc(), args, pos);
}

// Looks the method up by name in the object's run-time type, so overrides apply. args must already
// start with the receiver, which is not added here.
Value Engine::CallMethodNamed(const Value& object, std::string_view method, std::span<Value* const> args, Pos pos) {
  ObjectRep* o = object.AsObject();
  if (o == nullptr) Fail(pos, "method " + std::string(method) + " called on NIL");
  int i = o->type->MethodIndex(method);
  if (i < 0) Fail(pos, "no method " + std::string(method) + " in " + o->type->name);
  // A method may be declared without an implementation, so finding its index is not enough.
  const Callable* c = o->Method(static_cast<std::size_t>(i));
  if (c == nullptr) Fail(pos, "method " + std::string(method) + " of " + o->type->name + " is NIL");
  return CallValue(Value::Proc(c), args, pos);
}

// ---------------------------------------------------------------- Program

std::string Outcome::Report() const {
  // With location "A.m3:4:7" and message "x" the result is "A.m3:4:7: runtime error: x"; without a
  // location the text starts at "runtime error".
  std::string where = location.empty() ? "" : location + ": ";
  return where + "runtime error: " + message;
}

// The engine keeps a plain pointer back, which Run hands to native initialisers.
Program::Program(Options options) : engine_(std::make_unique<Engine>(std::move(options))) { engine_->program = this; }
Program::~Program() = default;

bool Program::Load() { return engine_->Load(); }
Outcome Program::Run() { return engine_->Run(); }
Context& Program::context() { return engine_->ctx; }
Heap& Program::heap() { return engine_->heap; }
Unit* Program::FindUnit(std::string_view name) const { return engine_->FindUnit(name); }

const RType* Program::FindType(std::string_view unit, std::string_view name) {
  Unit* u = FindUnit(unit);
  if (u == nullptr) return nullptr;
  for (Decl* d : u->decls)
    if (auto* t = dyn_cast<TypeDecl>(d); t != nullptr && t->name.sym != nullptr && t->name.sym->text == name)
      return engine_->TypeOf(Check::Resolved(t->type));
  return nullptr;
}

const RType* Program::TypeOf(const TypeNode* node) { return engine_->TypeOf(node); }

Value* Program::FindVariable(std::string_view unit, std::string_view name) {
  Unit* u = FindUnit(unit);
  if (u == nullptr) return nullptr;
  for (Decl* d : u->decls)
    if (auto* v = dyn_cast<VarDecl>(d); v != nullptr && v->name.sym != nullptr && v->name.sym->text == name)
      return engine_->Global(v);
  return nullptr;
}

// An unknown unit or name gives NIL, which Call then reports as a runtime error.
Value Program::FindProcedure(std::string_view unit, std::string_view name) {
  Unit* u = FindUnit(unit);
  if (u == nullptr) return Value::Nil();
  for (Decl* d : u->decls)
    if (auto* p = dyn_cast<ProcDecl>(d); p != nullptr && p->name.sym != nullptr && p->name.sym->text == name)
      return Value::Proc(engine_->ProcValue(p));
  return Value::Nil();
}

// There is no Catch here, so whatever NewOf throws reaches the caller.
Value Program::New(const RType* type, std::span<const std::int64_t> sizes) {
  return engine_->NewOf(type, sizes, Pos{});
}

Outcome Program::Call(const Value& proc, std::span<Value* const> args) {
  return engine_->Catch([&] { return engine_->CallValue(proc, args, Pos{}); });
}

Outcome Program::CallMethod(const Value& object, std::string_view method, std::span<Value* const> args) {
  // The receiver goes in front as the first argument, so callers pass only the others. The
  // const_cast is needed because arguments travel as Value*.
  std::vector<Value*> all{const_cast<Value*>(&object)};
  all.insert(all.end(), args.begin(), args.end());
  return engine_->Catch([&] { return engine_->CallMethodNamed(object, method, all, Pos{}); });
}

// Unlike Call, lets exceptions through, so one raised in a callback can travel past the native to
// a handler in the program.
Value Program::Invoke(const Value& proc, std::span<Value* const> args, Pos pos) {
  return engine_->CallValue(proc, args, pos);
}

Value Program::InvokeMethod(const Value& object, std::string_view method, std::span<Value* const> args, Pos pos) {
  std::vector<Value*> all{const_cast<Value*>(&object)};
  all.insert(all.end(), args.begin(), args.end());
  return engine_->CallMethodNamed(object, method, all, pos);
}

const std::vector<std::unique_ptr<RType>>& Program::Types() const { return engine_->types; }
std::uint64_t Program::Steps() const { return engine_->steps; }
std::string Program::Where(Pos pos) const { return engine_->Where(pos); }

// The first use of a key enters a null pointer, and the reference lets the native store its state
// there; callers must expect null.
std::unique_ptr<NativeState>& Program::NativeData(std::string_view key) {
  auto it = engine_->nativeData.find(key);
  if (it == engine_->nativeData.end()) it = engine_->nativeData.emplace(std::string(key), nullptr).first;
  return it->second;
}

// ---------------------------------------------------------------- natives

Heap& NativeCall::heap() const { return program.heap(); }

std::string Engine::ExceptionName(const ExceptionDecl* e) {
  const Unit* u = e->unit;
  return (u != nullptr && u->name.sym != nullptr ? std::string(u->name.sym->text) + "." : "") +
         std::string(e->name.sym->text);
}

const ExceptionDecl* Engine::ExceptionByName(std::string_view intf, std::string_view name) {
  Unit* u = FindUnit(intf);
  if (u == nullptr) return nullptr;
  for (Decl* d : u->decls)
    if (auto* e = dyn_cast<ExceptionDecl>(d); e != nullptr && e->name.sym != nullptr && e->name.sym->text == name)
      return e;
  return nullptr;
}

// An undeclared exception becomes a runtime error instead. arg is moved into the exception, and
// Catch later copies it to the Outcome.
void RaiseException(NativeCall& call, std::string_view interface, std::string_view name, Value arg) {
  const ExceptionDecl* e = call.program.engine().ExceptionByName(interface, name);
  if (e == nullptr)
    throw RuntimeFault{call.pos, "exception " + std::string(interface) + "." + std::string(name) + " is not declared", false};
  throw M3Exception{e, std::move(arg), call.pos};
}

void RuntimeError(NativeCall& call, const std::string& message) { throw RuntimeFault{call.pos, message, false}; }

// Unwinds to the nearest Catch, which records the status as Exited.
void ExitProgram(NativeCall&, int status) { throw ProgramExit{status}; }

// Applies the same CheckValue as a module variable's initial value.
void CheckRange(NativeCall& call, const RType* type, std::int64_t value) {
  call.program.engine().CheckValue(Value::Int(value), type, call.pos);
}

}  // namespace M3::Interp
