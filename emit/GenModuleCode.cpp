#include "emit/GenModuleCode.h"

#include <cstdint>
#include <string>

#include "driver/DurastubError.h"
#include "emit/GenTypeCode.h"
#include "type/ValueProc.h"

namespace GenModuleCode {
namespace {

using Text = std::string;

const Text& Name(Atom::T atom) { return Atom::ToText(atom); }

Text Num(std::int64_t n) { return std::to_string(n); }

Text TypeText(const Type::T* t) { return GenTypeCode::ToText(t, true); }

[[noreturn]] void RuntimeError() { DurastubError::Fatal("runtime error in GenModuleCode"); }

// The value text of the component being marshalled. One buffer serves the
// whole walk: each level appends its selector and takes it off again, so a
// chain of n nested records costs O(n) memory, not a copy of the path per level.
class Path {
 public:
  explicit Path(std::string_view top) : text_(top) {}
  const Text& text() const { return text_; }

  // Appends a selector for the lifetime of the guard.
  class Extend {
   public:
    Extend(Path& p, std::string_view a, std::string_view b = {}, std::string_view c = {})
        : p_(p), size_(p.text_.size()) {
      p.text_.append(a).append(b).append(c);
    }
    ~Extend() { p_.text_.resize(size_); }
    Extend(const Extend&) = delete;
    Extend& operator=(const Extend&) = delete;

   private:
    Path& p_;
    std::size_t size_;
  };

 private:
  Text text_;
};

void Marshal(PrettyPrinter::T& pp, Path& value, const Type::T* type, bool write, int depth);

// Ends the line unless it holds no text yet.
void EndLine(PrettyPrinter::T& pp) { pp.NewLine(0, true); }

void StableLogCall(PrettyPrinter::T& pp, std::string_view kind, const Text& value, bool write,
                   const Text& extra = "") {
  if (write)
    pp.PutText("StableLog.Out" + Text(kind) + "(self.log, " + value + extra + ");");
  else
    pp.PutText(value + " := StableLog.In" + Text(kind) + "(log" + extra + ");");
}

void Enumeration(PrettyPrinter::T& pp, const Text& value, const Type::Enumeration* type, bool write,
                 std::int64_t lowest, std::int64_t highest) {
  if (write)
    pp.PutText("StableLog.OutInteger(self.log, ORD(" + value + "));");
  else
    pp.PutText(value + " := VAL(StableLog.InInteger(log, " + Num(lowest) + "," + Num(highest) +
               "), " + TypeText(type) + ");");
}

// Both directions follow the subrange's base chain, so that the write form of
// a subrange of an enumeration (CHAR included) logs the ORD that its read form
// converts back with VAL.
void SubRange(PrettyPrinter::T& pp, const Text& value, const Type::Subrange* type, std::int32_t lo,
              std::int32_t hi, bool write) {
  const Type::Ordinal* base = type->base;
  if (base == Type::integer || base == type) {
    const Text bounds = write ? "" : ", " + ValueProc::IntegerText(lo) + ", " + Num(hi);
    return StableLogCall(pp, "Integer", value, write, bounds);
  }
  if (const auto* e = dyn_cast<Type::Enumeration>(base))
    return Enumeration(pp, value, e, write, lo, hi);
  if (const auto* s = dyn_cast<Type::Subrange>(base)) return SubRange(pp, value, s, lo, hi, write);
  RuntimeError();
}

void MarshalSubrange(PrettyPrinter::T& pp, const Text& value, const Type::Subrange* type,
                     bool write) {
  if (type == Type::integer) return StableLogCall(pp, "Integer", value, write);
  if (type == Type::cardinal) return StableLogCall(pp, "Cardinal", value, write);
  if (type->min == nullptr || type->max == nullptr) RuntimeError();
  SubRange(pp, value, type, type->min->ord, type->max->ord, write);
}

void MarshalUserDefined(PrettyPrinter::T& pp, const Text& value, const Type::UserDefined* type,
                        bool write) {
  if (type == Type::boolean) return StableLogCall(pp, "Boolean", value, write);
  Enumeration(pp, value, type, write, 0, static_cast<std::int64_t>(type->elements.size()) - 1);
}

// Fixed arrays and sets loop over their ordinal type with the variable i<depth>.
Text LoopVar(int depth) { return "i" + Num(depth); }

Text ForLine(int depth, const Type::Ordinal* over) {
  const Text t = TypeText(over);
  return "FOR " + LoopVar(depth) + " := FIRST(" + t + ") TO LAST(" + t + ") DO";
}

// Closes a loop body's block and writes its END on a line of its own.
void EndLoop(PrettyPrinter::T& pp) {
  pp.EndBlock();
  EndLine(pp);
  pp.PutText("END;");
}

void MarshalFixedArray(PrettyPrinter::T& pp, Path& value, const Type::Array* type, bool write,
                       int depth) {
  pp.BeginBlock(2);
  PutLine(pp, ForLine(depth, type->index));
  {
    Path::Extend element(value, "[", LoopVar(depth), "]");
    Marshal(pp, value, type->element, write, depth + 1);
  }
  EndLoop(pp);
}

void MarshalRecord(PrettyPrinter::T& pp, Path& value, const Type::Record* type, bool write,
                   int depth) {
  for (std::size_t k = 0; k < type->fields.size(); ++k) {
    if (k > 0) EndLine(pp);
    const Type::Field* f = type->fields[k];
    Path::Extend field(value, ".", Name(f->name));
    Marshal(pp, value, f->type, write, depth);
  }
}

void MarshalSet(PrettyPrinter::T& pp, const Text& value, const Type::Set* type, bool write,
                int depth) {
  const Text i = LoopVar(depth);
  if (write) {
    pp.BeginBlock(2);
    PutLine(pp, ForLine(depth, type->range));
    pp.PutText("StableLog.OutBoolean(self.log, " + i + " IN " + value + ");");
    EndLoop(pp);
    return;
  }
  const Text set = TypeText(type);
  PutLine(pp, value + ":=" + set + "{};");
  pp.BeginBlock(2);
  PutLine(pp, ForLine(depth, type->range));
  pp.BeginBlock(2);
  PutLine(pp, "IF StableLog.InBoolean(log) THEN");
  pp.PutText(value + " := " + value + " + " + set + "{" + i + "};");
  pp.EndBlock();
  EndLine(pp);
  pp.PutText("END");
  EndLoop(pp);
}

// "[n1,  n2,  ...,  nLast]": the open-array index lists, comma and two blanks.
Text OpenIndex(int last) {
  Text index = "[n1";
  for (int j = 2; j <= last; ++j) index += ",  n" + Num(j);
  return index + "]";
}

// Writes the lengths of the k dimensions, the inner ones taken from the first
// element of each outer one.
void WriteShape(PrettyPrinter::T& pp, const Text& value, int k) {
  StableLogCall(pp, "Integer", "NUMBER(" + value + ")", true);
  EndLine(pp);
  Text zeros = "[0";
  for (int j = 2; j <= k; ++j) {
    StableLogCall(pp, "Integer", "NUMBER(" + value + zeros + "])", true);
    EndLine(pp);
    zeros += ", 0";
  }
}

// Reads the lengths and allocates the copy that the elements are read into.
void ReadShape(PrettyPrinter::T& pp, const Text& value, const Type::OpenArray* type, int k) {
  pp.PutText("WITH n1 = StableLog.InInteger(log)");
  Text sizes = "n1";
  for (int j = 2; j <= k; ++j) {
    PutLine(pp, ",");
    pp.PutText("    n" + Num(j) + " = StableLog.InInteger(log)");
    sizes += ", n" + Num(j);
  }
  PutLine(pp, " DO");
  PutLine(pp, "  " + value + " := NEW(" + TypeText(type->refArray) + ", " + sizes + ");");
  PutLine(pp, "END;");
}

const Type::T* OpenElement(const Type::OpenArray* type, int k) {
  const Type::T* e = type;
  for (int j = 0; j < k; ++j) {
    const auto* a = dyn_cast<Type::Array>(e);
    if (a == nullptr) RuntimeError();
    e = a->element;
  }
  return e;
}

void MarshalOpenArray(PrettyPrinter::T& pp, Path& path, const Type::OpenArray* type,
                      bool write, int depth) {
  const Text& value = path.text();
  const int k = type->openDimensions;
  if (k < 1) RuntimeError();
  if (write)
    WriteShape(pp, value, k);
  else
    ReadShape(pp, value, type, k);
  const Text target = write ? value : value + "^";
  pp.BeginBlock(2);
  PutLine(pp, "FOR n1 := 0 TO LAST(" + target + ") DO");
  for (int j = 2; j <= k; ++j) {
    pp.BeginBlock(2);
    PutLine(pp, "FOR n" + Num(j) + " := 0 TO LAST(" + value + OpenIndex(j - 1) + ") DO");
  }
  {
    Path::Extend element(path, OpenIndex(k));
    Marshal(pp, path, OpenElement(type, k), write, depth);
  }
  for (int j = 1; j <= k; ++j) EndLoop(pp);
}

}  // namespace

void PutLine(PrettyPrinter::T& pp, std::string_view text) {
  pp.PutText(text);
  pp.NewLine(0, false);
}

// ---- Module skeleton ----

void Header(PrettyPrinter::T& pp, std::string_view implName, const ImportList::MethodList& methods,
            const ImportList::T& imports) {
  PutLine(pp, "(* This file was generated by the program durastub *)");
  pp.NewLine(0, false);
  pp.PutText("MODULE " + Text(implName) + ";");
  EndLine(pp);
  pp.NewLine(0, false);
  pp.PutText("IMPORT ");
  pp.PutText(ImportList::ToText(imports) + ";");
  EndLine(pp);
  pp.NewLine(0, false);
  pp.PutText("TYPE ");
  EndLine(pp);
  EnumerateMethods(pp, methods);
  pp.NewLine(0, false);
}

// The method number of a logged call is the ORD of its Methods value, so the
// names go from the last entry to the first.
void EnumerateMethods(PrettyPrinter::T& pp, const ImportList::MethodList& methods) {
  pp.PutText("  Methods = {");
  pp.BeginBlock(0);
  for (auto m = methods.rbegin(); m != methods.rend(); ++m) {
    if (m != methods.rbegin()) pp.PutText(", ");
    pp.Break(0, 0, true);
    pp.PutText(Name(m->name));
  }
  pp.PutText("};");
  EndLine(pp);
  pp.EndBlock();
}

void Revealation(PrettyPrinter::T& pp, std::string_view repName,
                 const ImportList::MethodList& methods) {
  pp.PutText("REVEAL ");
  EndLine(pp);
  pp.PutText("  T = ");
  pp.BeginBlock(0);
  pp.BeginBlock(2);
  pp.PutText(repName);
  pp.PutText(".Public BRANDED OBJECT");
  EndLine(pp);
  pp.PutText("OVERRIDES");
  EndLine(pp);
  pp.PutText("replayLog:= ReplayLog;");
  EndLine(pp);
  for (const ImportList::MethodEntry& m : methods) {
    pp.NewLine(0, false);
    pp.PutText(Name(m.name) + " := ");
    pp.PutText("Log_" + Name(m.name) + ";");
  }
  pp.EndBlock();
  pp.NewLine(0, false);
  pp.PutText("END;");
  pp.EndBlock();
  pp.NewLine(0, false);
  pp.NewLine(0, false);
}

// ---- Update-method surrogates ----

void Surrogates(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
                const ImportList::MethodList& methods) {
  for (const ImportList::MethodEntry& m : methods) {
    const Text name = Name(m.name);
    pp.NewLine(0, false);
    pp.BeginBlock(2);
    GenTypeCode::ProcHeader(pp, "Log_" + name, m.sig, "_arg", nullptr);
    PutLine(pp, " = ");
    SurrBody(pp, qid, repName, m.name, m.sig);
    SurrErrors(pp);
    pp.PutText("END");
    pp.EndBlock();
    EndLine(pp);
    pp.PutText("END Log_" + name + ";");
    pp.EndBlock();
    pp.NewLine(0, false);
    pp.Flush();
  }
}

// Leaves open the block of BEGIN and that of ELSE; SurrErrors and Surrogates
// close them.
void SurrBody(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName, Atom::T method,
              const Type::Signature& sig) {
  const Text ret = sig.result != nullptr ? "RETURN " : "";
  pp.BeginBlock(2);
  PutLine(pp, "BEGIN");
  pp.BeginBlock(2);
  PutLine(pp, "IF self.lm = NIL THEN");
  pp.PutText(ret);
  SuperCall(pp, qid, method, sig, "_arg", true);
  pp.EndBlock();
  EndLine(pp);
  pp.BeginBlock(2);
  PutLine(pp, "ELSE");
  pp.BeginBlock(2);
  PutLine(pp, "TRY");
  pp.PutText(repName);
  PutLine(pp, ".ReOpenLog(self);");
  pp.PutText("StableLog.OutCall(self.log, ORD(Methods.");
  PutLine(pp, Name(method) + "));");
  for (const Type::Formal* f : sig.formals) {
    MarshalTypedVal(pp, Name(f->name) + "_arg", f->type, true, 0);
    EndLine(pp);
  }
  pp.BeginBlock(2);
  PutLine(pp, "TRY");
  pp.PutText(ret);
  SuperCall(pp, qid, method, sig, "_arg", true);
  pp.EndBlock();
  EndLine(pp);
  pp.BeginBlock(2);
  PutLine(pp, "FINALLY");
  PutLine(pp, "StableLog.OutCallEndMark(self.log);");
  pp.PutText("IF self.forceToDisk THEN self.flushLog() END");
  pp.EndBlock();
  EndLine(pp);
  pp.PutText("END");
  pp.EndBlock();
  EndLine(pp);
}

void SurrErrors(PrettyPrinter::T& pp) {
  PutLine(pp, "EXCEPT");
  PutLine(pp, "  StableError.E(err) =>");
  PutLine(pp, "    <*NOWARN*> StableError.Halt(");
  PutLine(pp, "              \"can not flush log (\"& StableError.ToText(err) ");
  PutLine(pp, "              & \") in dir \" & self.nm);");
  pp.PutText("END");
  pp.EndBlock();
  EndLine(pp);
}

// A replay procedure holds an open array in a REF ARRAY variable, so it passes
// the variable dereferenced.
void SuperCall(PrettyPrinter::T& pp, const Type::Qid& qid, Atom::T method,
               const Type::Signature& sig, std::string_view suffix, bool inSurrogate) {
  Text call = Name(qid.intf) + ".T." + Name(method) + "(self";
  for (const Type::Formal* f : sig.formals) {
    call += ", " + Name(f->name) + Text(suffix);
    if (!inSurrogate && isa<Type::OpenArray>(f->type)) call += "^";
  }
  pp.PutText(call + ")");
}

// ---- Log replay and checkpoint ----

void Dispatcher(PrettyPrinter::T& pp, const ImportList::MethodList& methods) {
  pp.PutText("\nPROCEDURE ReplayLog(o: T; log: Rd.T) =");
  pp.PutText("\n  BEGIN");
  pp.PutText("\n    TRY");
  pp.PutText("\n      LOOP");
  pp.BeginBlock(-1);
  pp.PutText("\n        CASE VAL(StableLog.InCall(log, ORD(LAST(Methods))), Methods) OF");
  for (const ImportList::MethodEntry& m : methods) {
    pp.NewLine(0, false);
    pp.PutText("| Methods." + Name(m.name) + " => ");
    pp.PutText("Replay_" + Name(m.name) + "(o, log);");
  }
  pp.EndBlock();
  pp.PutText("\n        END (*CASE*)");
  pp.PutText("\n      END (*LOOP*)");
  pp.PutText("\n    EXCEPT");
  pp.PutText("\n     ELSE");
  pp.PutText("\n    END;");
  pp.PutText("\n  END ReplayLog;\n\n");
}

namespace {

// An open array is read into a fresh REF ARRAY, so its variable has that type.
Text DeclaredTypeText(const Type::T* t) {
  if (const auto* a = dyn_cast<Type::OpenArray>(t)) return TypeText(a->refArray);
  return TypeText(t);
}

void ReplayVars(PrettyPrinter::T& pp, const Type::Signature& sig) {
  if (sig.formals.empty()) return;
  pp.BeginBlock(4);
  pp.PutText("  VAR");
  for (const Type::Formal* f : sig.formals) {
    EndLine(pp);
    pp.PutText(Name(f->name) + "_arg: " + DeclaredTypeText(f->type) + ";");
  }
  pp.EndBlock();
}

// The signature of every replay procedure: (log: Rd.T) RAISES {StableLog.Error}.
// Only its text is needed, so its parts live on the stack of the call.
void ReplayHeader(PrettyPrinter::T& pp, const Text& name) {
  Type::Qid rdName{Atom::FromText("Rd"), Atom::FromText("T")};
  Type::Object rd;
  rd.name = &rdName;
  Type::Formal log;
  log.name = Atom::FromText("log");
  log.type = &rd;
  Type::Qid errorName{Atom::FromText("StableLog"), Atom::FromText("Error")};
  Type::Exception error{&errorName, nullptr};
  Type::Signature sig;
  sig.formals = {&log};
  sig.raises = std::vector<Type::Exception*>{&error};
  GenTypeCode::ProcHeader(pp, "Replay_" + name, sig, "", nullptr);
}

void ReplayStub(PrettyPrinter::T& pp, const Type::Qid& qid, const ImportList::MethodEntry& m) {
  const Text name = Name(m.name);
  ReplayHeader(pp, name);
  pp.PutText("=\n");
  ReplayVars(pp, m.sig);
  EndLine(pp);
  pp.BeginBlock(4);
  PutLine(pp, "  BEGIN");
  for (const Type::Formal* f : m.sig.formals) {
    MarshalTypedVal(pp, Name(f->name) + "_arg", f->type, false, 0);
    EndLine(pp);
  }
  PutLine(pp, "IF NOT StableLog.CheckCallEndMark(log) THEN");
  PutLine(pp, "  RAISE StableLog.Error");
  PutLine(pp, "END;");
  pp.BeginBlock(2);
  PutLine(pp, "TRY");
  if (m.sig.result != nullptr) pp.PutText("EVAL ");
  SuperCall(pp, qid, m.name, m.sig, "_arg", false);
  pp.EndBlock();
  EndLine(pp);
  PutLine(pp, "EXCEPT ELSE");
  pp.PutText("END");
  pp.EndBlock();
  EndLine(pp);
  pp.PutText("  END Replay_" + name + ";\n\n");
}

}  // namespace

void ReplayStubs(PrettyPrinter::T& pp, const Type::Qid& qid,
                 const ImportList::MethodList& methods) {
  for (const ImportList::MethodEntry& m : methods) ReplayStub(pp, qid, m);
}

void Checkpoint(PrettyPrinter::T& pp, std::string_view repName) {
  PutLine(pp, "PROCEDURE Checkpoint(o: T) RAISES {StableError.E} =");
  PutLine(pp, "  BEGIN");
  pp.PutText("    ");
  pp.PutText(repName);
  PutLine(pp, ".Checkpoint(o)");
  PutLine(pp, "  END Checkpoint;");
  pp.NewLine(0, false);
}

void Module(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view implName,
            std::string_view repName, const ImportList::MethodList& methods,
            const ImportList::T& imports) {
  Header(pp, implName, methods, imports);
  Revealation(pp, repName, methods);
  Surrogates(pp, qid, repName, methods);
  Dispatcher(pp, methods);
  ReplayStubs(pp, qid, methods);
  Checkpoint(pp, repName);
  pp.PutText("BEGIN\n", false);
  pp.PutText("END " + std::string(implName) + ".", false);
  pp.NewLine(0, true);
}

// ---- Argument marshalling ----

namespace {

void Marshal(PrettyPrinter::T& pp, Path& value, const Type::T* type, bool write, int depth) {
  if (type == nullptr) RuntimeError();
  const Text& v = value.text();
  switch (type->kind) {
    case Type::Kind::Char: return StableLogCall(pp, "Char", v, write);
    case Type::Kind::UserDefined:
      return MarshalUserDefined(pp, v, static_cast<const Type::UserDefined*>(type), write);
    case Type::Kind::Subrange:
      return MarshalSubrange(pp, v, static_cast<const Type::Subrange*>(type), write);
    case Type::Kind::Real: return StableLogCall(pp, "Real", v, write);
    case Type::Kind::LongReal: return StableLogCall(pp, "Longreal", v, write);
    case Type::Kind::Extended: return StableLogCall(pp, "Extended", v, write);
    // The read-back assignment relies on the implicit narrowing of the reference read.
    case Type::Kind::Reference:
    case Type::Kind::Object:
    case Type::Kind::Ref:
    case Type::Kind::Opaque: return StableLogCall(pp, "Ref", v, write);
    case Type::Kind::Array:
      return MarshalFixedArray(pp, value, static_cast<const Type::Array*>(type), write, depth);
    case Type::Kind::OpenArray:
      return MarshalOpenArray(pp, value, static_cast<const Type::OpenArray*>(type), write, depth);
    case Type::Kind::Packed:
      return Marshal(pp, value, static_cast<const Type::Packed*>(type)->base, write, depth);
    case Type::Kind::Record:
      return MarshalRecord(pp, value, static_cast<const Type::Record*>(type), write, depth);
    case Type::Kind::Set:
      return MarshalSet(pp, v, static_cast<const Type::Set*>(type), write, depth);
    // Analysis refuses procedure arguments before any output is opened.
    case Type::Kind::Procedure: RuntimeError();
  }
  RuntimeError();
}

}  // namespace

void MarshalTypedVal(PrettyPrinter::T& pp, std::string_view value, const Type::T* type, bool write,
                     int depth) {
  Path path(value);
  Marshal(pp, path, type, write, depth);
}

}  // namespace GenModuleCode
