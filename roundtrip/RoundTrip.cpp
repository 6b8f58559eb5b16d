/*
 * Runs a generated module in an interpreter, records the calls its stable object makes while
 * logging to a text in memory, and checks that replaying that text gives the same calls with equal
 * arguments. One method hook records for logging and replay alike, so recorded_ is shared: Run
 * moves the logged calls out of it, and each replay clears it first. ends_, filled while logging,
 * tells how many calls a cut log must still give. A failure is thrown as a Stop, which the outer
 * Run turns into a message and an exit status.
 */
#include "roundtrip/RoundTrip.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <variant>

#include "driver/DurastubArgs.h"
#include "driver/Main.h"
#include "frontend/LargeStack.h"
#include "interp/Interp.h"
#include "interp/Library.h"
#include "roundtrip/RandomValues.h"

namespace RoundTrip {
namespace fs = std::filesystem;
using M3::Interp::Outcome;
using M3::Interp::Program;
using M3::Interp::RType;
using M3::Interp::Value;

namespace {

// A failure of the round trip: its exit status and message.
struct Stop {
  int status;
  std::string message;
};

// A file that cannot be opened reads as an empty text, just like an empty file, so the caller
// checks for existence first.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the file unless it holds that text already; refuses one with other
// text, as tools/stable-interfaces.sh does.
void WriteInterface(const fs::path& p, const std::string& text) {
  // An equal file is left untouched, so the round trip can be repeated in the same directory.
  if (fs::exists(p)) {
    std::string old = ReadFile(p);
    if (old == text) return;
    throw Stop{kRefused, p.string() + " exists with other text"};
  }
  std::ofstream out(p, std::ios::binary);
  out << text;
  // Flushing here brings a write error to light while it can still be thrown; the stream's
  // destructor would swallow it. A failed open is caught by the same test.
  if (!out.flush()) throw Stop{kRefused, "cannot write " + p.string()};
}

// A folder of its own for the units the round trip adds, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the chosen name over the X characters in place, so the pattern has to be a
    // string of our own that can be changed.
    std::string pattern = (fs::temp_directory_path() / "m3roundtrip-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw Stop{kRefused, "cannot make a temporary folder"};
    path_ = pattern;
  }
  ~ScratchDir() {
    // The overload with an error code does not throw on a failed removal, which matters because
    // this destructor also runs while a Stop unwinds the stack.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// One call of the object's own method as the generated module made it.
struct Recorded {
  std::string method;
  // Used only to word a difference. Empty when the method's signature is not found, and then
  // Replay names the formal by its position.
  std::vector<std::string> formals;
  std::vector<Value> args;  // deep copies, self left out
};

// An empty result means success, so callers test the text and not a flag.
std::string Check(const Outcome& o, const std::string& what) {
  if (o.ok()) return {};
  return what + ": " + o.Report();
}

// Good for one Run: methods_ and ends_ are only ever added to, so a second run on the same object
// would mix two logs. The options and streams are held by reference and must outlive it.
class Trip {
 public:
  Trip(const Options& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  int Run() {
    // Both output streams of durastub go to err_, which leaves out_ to the results of the round
    // trip.
    if (!options_.generated && Main::Run(options_.durastub, err_, err_) != 0)
      throw Stop{kRefused, "durastub refused the input"};
    // Parsed here even when durastub has just run, since the module's name, the include
    // directories and the word size are needed with -generated too.
    DurastubArgs::Parsed parsed = DurastubArgs::Parse(options_.durastub);
    auto* args = std::get_if<DurastubArgs::Options>(&parsed);
    if (args == nullptr || args->describeLogFormat)
      throw Stop{kRefused, "the durastub arguments do not name a module to generate (-Object I ...)"};
    const std::string& module = args->implName;
    const std::string& rep = args->repName;
    WriteInterface(module + ".i3", "INTERFACE " + module + ";\nIMPORT " + rep + ";\nTYPE T <: " + rep +
                                       ".Public;\nEND " + module + ".\n");
    WriteInterface(rep + ".i3", "INTERFACE " + rep + " = StableRep(" + args->object + ") END " + rep + ".\n");

    ScratchDir scratch;
    // The unnamed stream is closed at the end of the statement, so the unit is complete on disk
    // before the program loads it.
    std::ofstream(scratch.path() / (rep + ".m3"))
        << "MODULE " << rep << " = StableRep(" << args->object << ") END " << rep << ".\n";
    // The main module imports what the harness calls.
    std::ofstream(scratch.path() / "RoundTripMain.m3")
        << "MODULE RoundTripMain EXPORTS Main;\nIMPORT TextWr, TextRd;\nBEGIN\n"
           "  EVAL TextWr.New(); EVAL TextRd.New(\"\")\nEND RoundTripMain.\n";

    M3::Interp::Options po;
    po.files = {module + ".m3", (scratch.path() / (rep + ".m3")).string(),
                (scratch.path() / "RoundTripMain.m3").string()};
    std::vector<std::string> runtime;
    for (const auto& e : fs::directory_iterator(options_.runtimeDir))
      if (e.path().extension() == ".m3") runtime.push_back(e.path().string());
    // A directory is listed in no fixed order; sorting gives the interpreter the same file order
    // on each run.
    std::sort(runtime.begin(), runtime.end());
    po.files.insert(po.files.end(), runtime.begin(), runtime.end());
    po.includeDirs = args->compile.includeDirs;
    po.wordSize = args->compile.wordSize;
    po.includeDirs.push_back(options_.runtimeDir);
    po.importTable = args->compile.importTable;
    po.errors = &err_;
    // Only the address is handed over, so natives_ is a member that outlives the program, and
    // Install fills it before the program is constructed.
    po.natives = &natives_;
    M3::Interp::Library::Install(natives_);
    po.methodHook = [this](const M3::Interp::MethodCall& c) { return Hook(c); };

    Program program(std::move(po));
    // The hook reaches the heap through this pointer, so it is set before Load and Run can lead to
    // a hooked call.
    program_ = &program;
    // The recorded values live in the program's heap: they go first.
    struct Forget {
      // Locals are destroyed in reverse order, so this one, declared after the program, clears the
      // member recorded_ while the heap still exists, also when a Stop is thrown. The local list
      // of logged calls below goes even earlier.
      std::vector<Recorded>& recorded;
      ~Forget() { recorded.clear(); }
    } forget{recorded_};
    if (!program.Load()) throw Stop{kDiffers, "the generated module and the runtime do not check"};
    if (std::string e = Check(program.Run(), "the program's start"); !e.empty()) throw Stop{kDiffers, e};
    type_ = program.FindType(module, "T");
    if (type_ == nullptr || type_->kind != M3::Interp::TypeKind::Object)
      throw Stop{kDiffers, module + ".T is not an object type"};
    FindUpdateMethods(program, module);

    const std::string log = LogCalls(program);
    // Moved out because Replay clears and refills recorded_; the logged calls must stay fixed as
    // the standard for every replay.
    const std::vector<Recorded> logged = std::move(recorded_);
    if (std::string d = Replay(program, log, logged, logged.size()); !d.empty())
      throw Stop{kDiffers, "the replay of the whole log (" + std::to_string(log.size()) + " bytes): " + d};

    std::size_t k = 0;
    for (std::size_t cut : Cuts(log.size())) {
      // Counts the calls whose log text lies wholly within the cut. With ends at 10 and 25, a cut
      // of 24 bytes holds one complete call and a cut of 25 holds two.
      std::size_t complete = 0;
      while (complete < ends_.size() && ends_[complete] <= cut) ++complete;
      if (std::string d = Replay(program, log.substr(0, cut), logged, complete); !d.empty())
        throw Stop{kDiffers, "the log cut after " + std::to_string(cut) + " of " + std::to_string(log.size()) +
                                 " bytes: " + d};
      ++k;
    }
    // An empty log has no bit to flip, and picking a position in it would divide by zero. The
    // outcome of the flips does not change the exit status.
    if (options_.flips > 0 && !log.empty()) Flips(program, log);
    out_ << "interpreted: " << program.Steps() << " statements and calls\n";
    out_ << "roundtrip: " << logged.size() << " calls replayed, " << k << " cuts: hold\n";
    return kHold;
  }

 private:
  M3::Interp::HookAction Hook(const M3::Interp::MethodCall& c) {
    Recorded r;
    r.method = c.method;
    if (int i = c.type->MethodIndex(c.method); i >= 0 && c.type->methods[i].sig != nullptr)
      for (const auto& f : c.type->methods[i].sig->formals) r.formals.push_back(f.name);
    // Argument 0 is self and is left out. The copies are taken before the hook returns Run, so a
    // body that changes its arguments does not change the record.
    for (std::size_t i = 1; i < c.args.size(); ++i) r.args.push_back(M3::Interp::DeepCopy(program_->heap(), *c.args[i]));
    recorded_.push_back(std::move(r));
    // A method without a body is still recorded and then skipped, so update methods that are only
    // declared can be logged and replayed.
    return c.implemented ? M3::Interp::HookAction::Run : M3::Interp::HookAction::Skip;
  }

  // The update methods: those the module logs, in its Log_ procedures.
  void FindUpdateMethods(Program& program, const std::string& module) {
    for (M3::Unit* u : program.context().modules) {
      if (u->name.sym == nullptr || u->name.sym->text != module) continue;
      for (M3::Decl* d : u->decls)
        if (auto* p = dyn_cast<M3::ProcDecl>(d); p != nullptr && p->name.sym != nullptr) {
          std::string_view name = p->name.sym->text;
          // Log_deposit counts as the update method deposit if T has a method of that name; other
          // Log_ procedures are passed over. The order of declaration becomes the order in
          // methods_, which the random picks index.
          if (name.starts_with("Log_") && type_->MethodIndex(name.substr(4)) >= 0) methods_.emplace_back(name.substr(4));
        }
    }
  }

  // For the harness's own calls, where a run-time error ends the trip. Replays use CallMethod
  // directly, because there the error is a result to report or count.
  Value Call(Program& program, std::string_view unit, std::string_view proc, std::vector<Value*> args) {
    Outcome o = program.Call(program.FindProcedure(unit, proc), args);
    if (std::string e = Check(o, std::string(unit) + "." + std::string(proc)); !e.empty()) throw Stop{kDiffers, e};
    return o.result;
  }

  void SetField(Value& obj, std::string_view field, Value v) {
    const int i = type_->FieldIndex(field);
    if (i < 0) throw Stop{kDiffers, "the stable object has no field " + std::string(field)};
    obj.AsObject()->fields[static_cast<std::size_t>(i)] = std::move(v);
  }

  // Makes the random calls on an object logged in memory; the log's text.
  std::string LogCalls(Program& program) {
    Value obj = program.New(type_);
    Value wr = Call(program, "TextWr", "New", {});
    SetField(obj, "lm", Value::Text(program.heap(), "a log in memory"));
    SetField(obj, "log", wr);
    SetField(obj, "forceToDisk", Value::Bool(true));
    SetField(obj, "nm", Value::Text(program.heap(), "memory"));
    // The writer that was put into the object is also read here, so its text grows with each
    // logged call and its size gives the ends.
    auto* writer = M3::Interp::StateOf<M3::Interp::Library::Writer>(wr);
    RandomValues random(program, options_.seed);
    // A module without update methods logs nothing: its empty log must replay nothing.
    for (int i = 0; i < options_.calls && !methods_.empty(); ++i) {
      const std::string& method = methods_[static_cast<std::size_t>(pick_() % methods_.size())];
      const RType* sig = type_->methods[static_cast<std::size_t>(type_->MethodIndex(method))].sig;
      std::vector<Value> values;
      values.reserve(sig->formals.size());
      for (const auto& f : sig->formals) values.push_back(random.Graph(f.type));
      // Pointers are taken only once values has its final size, since a growing vector could move
      // its elements.
      std::vector<Value*> locs;
      for (Value& v : values) locs.push_back(&v);
      const std::size_t before = recorded_.size();
      Outcome o = program.CallMethod(obj, method, locs);
      if (std::string e = Check(o, "logged call " + std::to_string(i + 1) + " of " + method); !e.empty())
        throw Stop{kDiffers, e};
      // One call may record several method calls or none. Each recorded one gets an end, which
      // keeps ends_ parallel to recorded_: if a call records two and leaves the log at 40 bytes,
      // 40 is stored twice and a cut at 39 holds neither.
      for (std::size_t k = before; k < recorded_.size(); ++k) ends_.push_back(writer->text.size());
    }
    return writer->text;
  }

  // Replays the log into a fresh object; a description of the first way in
  // which its calls differ from the first `count` logged ones, or empty.
  std::string Replay(Program& program, const std::string& log, const std::vector<Recorded>& logged,
                     std::size_t count) {
    recorded_.clear();
    Value obj = program.New(type_);
    Value text = Value::Text(program.heap(), log);
    Value rd = Call(program, "TextRd", "New", {&text});
    Outcome o = program.CallMethod(obj, "replayLog", std::vector<Value*>{&rd});
    // This holds for cut logs as well: a call torn off at the end must not raise a run-time error.
    if (std::string e = Check(o, "replayLog"); !e.empty()) return e;
    // The common part is compared before the numbers of calls, so the message names the first call
    // that differs. The count is at most the number of logged calls, which keeps the index within
    // both lists.
    for (std::size_t i = 0; i < std::min(count, recorded_.size()); ++i) {
      const Recorded& a = logged[i];
      const Recorded& b = recorded_[i];
      const std::string call = "call " + std::to_string(i + 1) + " (" + a.method + ")";
      if (a.method != b.method) return call + " replayed as a call of " + b.method;
      if (a.args.size() != b.args.size()) return call + " replayed with another number of arguments";
      for (std::size_t j = 0; j < a.args.size(); ++j) {
        std::string diff;
        if (!M3::Interp::DeepEqual(a.args[j], b.args[j], &diff))
          return call + ", formal " + (j < a.formals.size() ? a.formals[j] : std::to_string(j + 1)) +
                 ": logged " + M3::Interp::Describe(a.args[j]) + ", replayed " + M3::Interp::Describe(b.args[j]) +
                 " (" + diff + ")";
      }
    }
    // Finds complete calls that were lost as well as a torn last call that was replayed all the
    // same.
    if (recorded_.size() != count)
      return "the replay made " + std::to_string(recorded_.size()) + " calls, the log holds " +
             std::to_string(count) + " complete ones";
    return {};
  }

  // Replays logs with one random bit flipped and reports how the replays
  // end: without a run-time error (the module's ReplayLog ends at the
  // first StableLog.Error), or with one, by its place and message.
  void Flips(Program& program, const std::string& log) {
    std::map<std::string, std::size_t> errors;
    std::size_t clean = 0, same = 0;
    for (std::size_t i = 0; i < options_.flips; ++i) {
      std::string damaged = log;
      const std::size_t at = static_cast<std::size_t>(pick_() % damaged.size());
      // The exclusive or changes exactly one of the eight bits: bit 1 turns 'A' (0x41) into 'C'
      // (0x43).
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << (pick_() % 8)));
      recorded_.clear();
      Value obj = program.New(type_);
      Value text = Value::Text(program.heap(), damaged);
      Value rd = Call(program, "TextRd", "New", {&text});
      Outcome o = program.CallMethod(obj, "replayLog", std::vector<Value*>{&rd});
      if (o.ok()) {
        ++clean;
        // Compares only the number of calls; their arguments may still differ from the logged
        // ones.
        if (recorded_.size() == ends_.size()) ++same;
      } else {
        ++errors[o.Report()];
      }
    }
    std::size_t failed = 0;
    for (const auto& [e, n] : errors) failed += n;
    out_ << "flips: " << options_.flips << " logs with a bit flipped: " << clean << " replays end without a run-time error ("
         << same << " with every call), " << failed << " end in one\n";
    for (const auto& [e, n] : errors) out_ << "  " << n << " x " << e << "\n";
  }

  // The lengths to cut the log to: every one, or a sample that keeps the
  // lengths next to the ends of calls.
  std::vector<std::size_t> Cuts(std::size_t length) {
    std::vector<std::size_t> all;
    // Without options a log of 1500 bytes is cut at all 1500 lengths and one of 5000 at 400. With
    // -cuts 100 the longer one is cut at 100, and a number not below the length means every cut.
    const std::size_t n = options_.allCuts ? length : options_.cuts != 0 ? options_.cuts
                          : length <= kAllCutsUpTo                    ? length
                                                                      : kSampledCuts;
    if (n >= length) {
      // Stops short of the full length, which Run has already replayed; an empty log gives no
      // cuts.
      for (std::size_t k = 0; k < length; ++k) all.push_back(k);
      return all;
    }
    // The set drops repeated lengths, and since n is below the length here, the random filling can
    // always reach n.
    std::set<std::size_t> chosen;
    for (std::size_t e : ends_) {
      // About half of the sample goes to the ends, earliest calls first, and the rest is random.
      // An end at 120 adds 119, where the call is torn, and 120, where it is just complete.
      if (chosen.size() >= n / 2) break;
      if (e > 0 && e - 1 < length) chosen.insert(e - 1);
      if (e < length) chosen.insert(e);
    }
    while (chosen.size() < n) chosen.insert(static_cast<std::size_t>(pick_() % length));
    return {chosen.begin(), chosen.end()};
  }

  const Options& options_;
  std::ostream& out_;
  std::ostream& err_;
  M3::Interp::Natives natives_;
  // Points to a local of Run and is valid only while Run is active.
  Program* program_ = nullptr;
  const RType* type_ = nullptr;
  std::vector<std::string> methods_;
  std::vector<Recorded> recorded_;
  std::vector<std::size_t> ends_;  // the log's length after each logged call
  // Picks the methods, the cuts and the flips, in that order, so the same seed and options repeat
  // a run. The changed seed keeps these numbers apart from those of RandomValues, which starts
  // from the plain seed.
  std::mt19937_64 pick_{options_.seed ^ 0x9e3779b97f4a7c15ull};
};

}  // namespace

int Run(const Options& options, std::ostream& out, std::ostream& err) {
  try {
    // One large stack for the whole trip: the interpreter's calls from C++
    // then run in place instead of each on a stack of its own.
    int status = kHold;
    // A Stop thrown in here is caught outside this call, after unwinding has removed the scratch
    // folder and the program. Other exceptions are not turned into a status and go on to the
    // caller.
    M3::RunOnLargeStack([&] { status = Trip(options, out, err).Run(); });
    return status;
  } catch (const Stop& s) {
    err << "m3roundtrip: " << s.message << "\n";
    return s.status;
  }
}

}  // namespace RoundTrip
