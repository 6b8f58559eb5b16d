#include "emit/GenModuleCode.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>

#include "base/DurastubError.h"
#include "emit/GenTypeCode.h"
#include "type/ValueProc.h"

namespace GenModuleCode {
namespace {

std::string_view Name(Atom::T atom) { return Atom::ToText(atom); }

// A type text may span lines (an object type spelled out).
PrettyPrinter::Multiline TypeText(const Type::T* t) { return {GenTypeCode::CodeText(t)}; }

[[noreturn]] void RuntimeError() { DurastubError::Fatal("runtime error in GenModuleCode"); }

// The one way this module writes lines: each line of the output is begun
// by one call, in the order of the output, and that call ends the line
// before it. Line begins a line at the indentation of the innermost open
// block; Open begins one and indents the lines under it 2 further, up to
// the matching Close; Blank leaves an empty line before the next line. A
// line goes on with pp.Put. A section starts at the start of a line and,
// with End, leaves the printer at the start of one.
class Lines {
 public:
  explicit Lines(PrettyPrinter::T& printer) : pp(printer) {}

  template <class... Pieces>
  void Line(const Pieces&... pieces) {
    Begin();
    pp.Put(pieces...);
  }
  template <class... Pieces>
  void Open(const Pieces&... pieces) {
    Begin();
    pp.BeginBlock(/*offset=*/2);
    pp.Put(pieces...);
  }
  void Close() { pp.EndBlock(); }
  void Blank() {
    pp.NewLine(/*offset=*/0, /*freshLine=*/true);
    blank_ = true;
  }

  // A block begun by Open with the given first line, closed when the guard
  // goes, also when an error leaves it: a loop's or branch's body.
  class Block {
   public:
    template <class... Pieces>
    explicit Block(Lines& out, const Pieces&... first) : out_(out) {
      out.Open(first...);
    }
    ~Block() { out_.Close(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

   private:
    Lines& out_;
  };
  void End() { Begin(); }

  PrettyPrinter::T& pp;

 private:
  // The empty line ends only now, so the line after it takes the
  // indentation of the blocks open now.
  void Begin() {
    pp.NewLine(/*offset=*/0, /*freshLine=*/true);
    if (blank_) pp.NewLine(/*offset=*/0, /*freshLine=*/false);
    blank_ = false;
  }
  bool blank_ = false;
};

template <class Piece>
void Append(std::string& text, const Piece& piece) {
  if constexpr (std::is_integral_v<Piece>) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, piece).ptr;
    text.append(digits, end);
  } else {
    text.append(std::string_view(piece));
  }
}

// The value text of the component being marshalled. One buffer serves the
// whole walk: each level appends its selector and takes it off again, so a
// chain of n nested records costs O(n) memory, not a copy of the path per level.
class Path {
 public:
  template <class... Pieces>
  explicit Path(const Pieces&... top) {
    (Append(text_, top), ...);
  }
  std::string_view text() const { return text_; }

  // Appends a selector for the lifetime of the guard.
  class Extend {
   public:
    template <class... Pieces>
    explicit Extend(Path& p, const Pieces&... selector) : p_(p), size_(p.text_.size()) {
      (Append(p.text_, selector), ...);
    }
    ~Extend() { p_.text_.resize(size_); }
    template <class... Pieces>
    void Add(const Pieces&... more) {
      (Append(p_.text_, more), ...);
    }
    Extend(const Extend&) = delete;
    Extend& operator=(const Extend&) = delete;

   private:
    Path& p_;
    std::size_t size_;
  };

 private:
  std::string text_;
};

void Marshal(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write, int depth);

template <class... Extra>
void StableLogCall(Lines& out, std::string_view kind, std::string_view value, bool write,
                   const Extra&... extra) {
  if (write)
    out.Line("StableLog.Out", kind, "(self.log, ", value, extra..., ");");
  else
    out.Line(value, " := StableLog.In", kind, "(log", extra..., ");");
}

// An enumeration value (a subrange of one, CHAR included) is logged as its
// ORD and read back within lo..hi, then converted with VAL.
void Enumeration(Lines& out, std::string_view value, const MarshalPlan::Node* plan, bool write) {
  if (write)
    out.Line("StableLog.OutInteger(self.log, ORD(", value, "));");
  else
    out.Line(value, " := VAL(StableLog.InInteger(log, ", plan->lo, ",", plan->hi, "), ",
             TypeText(plan->type), ");");
}

// A bound at an end of INTEGER is written as that end, which holds under
// every word size the module may be compiled for.
void Integer(Lines& out, std::string_view value, const MarshalPlan::Node* plan, bool write) {
  if (write || !plan->bounded) return StableLogCall(out, "Integer", value, write);
  const std::string lo = plan->fromFirst ? "FIRST(INTEGER)" : std::to_string(plan->lo);
  const std::string hi = plan->toLast ? "LAST(INTEGER)" : std::to_string(plan->hi);
  StableLogCall(out, "Integer", value, false, ", ", lo, ", ", hi);
}

// Fixed arrays and sets loop over their ordinal type with the variable
// i<depth>: the FOR line, then the body's statements in the block.
void ForLine(Lines& out, int depth, const Type::Ordinal* over) {
  const PrettyPrinter::Multiline t = TypeText(over);
  out.pp.Put("FOR i", depth, " := FIRST(", t, ") TO LAST(", t, ") DO");
}

void MarshalFixedArray(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write,
                       int depth) {
  {
    const Lines::Block loop(out);
    ForLine(out, depth, plan->over);
    Path::Extend element(value, "[i", depth, "]");
    Marshal(out, value, plan->parts[1], write, depth + 1);
  }
  out.Line("END;");
}

void MarshalRecord(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write,
                   int depth) {
  for (std::size_t i = 0; i < plan->parts.size(); ++i) {
    Path::Extend field(value, ".", Name(plan->names[i]));
    Marshal(out, value, plan->parts[i], write, depth);
  }
}

void MarshalSet(Lines& out, std::string_view value, const MarshalPlan::Node* plan, bool write,
                int depth) {
  const PrettyPrinter::Multiline set = TypeText(plan->type);
  if (!write) out.Line(value, ":=", set, "{};");
  {
    const Lines::Block loop(out);
    ForLine(out, depth, plan->over);
    if (write) {
      out.Line("StableLog.OutBoolean(self.log, i", depth, " IN ", value, ");");
    } else {
      {
        const Lines::Block member(out, "IF StableLog.InBoolean(log) THEN");
        out.Line(value, " := ", value, " + ", set, "{i", depth, "};");
      }
      out.Line("END");
    }
  }
  out.Line("END;");
}

// "[n1,  n2,  ...,  nLast]": the open-array index lists, comma and two blanks.
void AddIndex(Path::Extend& value, int last) {
  value.Add("[n1");
  for (int j = 2; j <= last; ++j) value.Add(",  n", j);
  value.Add("]");
}

// "v[0, ..., 0]" with `zeros` subscripts: the first element `zeros` levels down.
void FirstElement(Lines& out, std::string_view value, int zeros) {
  out.pp.Put(value);
  if (zeros == 0) return;
  out.pp.Put("[0");
  for (int z = 2; z <= zeros; ++z) out.pp.Put(", 0");
  out.pp.Put("]");
}

// Writes the lengths of dimensions j to k, each taken from the first element
// of the dimension before; a dimension without elements has none to ask, so
// it and every dimension inside it log 0 (the array is rectangular).
void WriteInnerShape(Lines& out, std::string_view value, int j, int k) {
  if (j > k) return;
  {
    const Lines::Block empty(out, "IF NUMBER(");
    FirstElement(out, value, j - 2);
    out.pp.Put(") = 0 THEN");
    for (int z = j; z <= k; ++z) out.Line("StableLog.OutInteger(self.log, 0);");
  }
  {
    const Lines::Block sized(out, "ELSE");
    out.Line("StableLog.OutInteger(self.log, NUMBER(");
    FirstElement(out, value, j - 1);
    out.pp.Put("));");
    WriteInnerShape(out, value, j + 1, k);
  }
  out.Line("END;");
}

void WriteShape(Lines& out, std::string_view value, int k) {
  out.Line("StableLog.OutInteger(self.log, NUMBER(", value, "));");
  WriteInnerShape(out, value, 2, k);
}

// Reads the lengths and allocates the copy that the elements are read into.
void ReadShape(Lines& out, std::string_view value, const MarshalPlan::Node* plan, int k) {
  out.Line("WITH n1 = StableLog.InInteger(log, 0)");
  for (int j = 2; j <= k; ++j) {
    out.pp.Put(",");
    out.Line("    n", j, " = StableLog.InInteger(log, 0)");
  }
  out.pp.Put(" DO");
  out.Line("  ", value, " := NEW(", TypeText(plan->type), ", n1");
  for (int j = 2; j <= k; ++j) out.pp.Put(", n", j);
  out.pp.Put(");");
  out.Line("END;");
}

// The loop over dimension j of k, holding those over the dimensions after
// it; the innermost holds the element's statements. A read array is a REF
// ARRAY variable, dereferenced for its first dimension.
void OpenArrayLoops(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write,
                    int depth, int j, int k) {
  if (j > k) {
    Path::Extend element(value);
    AddIndex(element, k);
    return Marshal(out, value, plan->parts[0], write, depth);
  }
  {
    const Lines::Block loop(out);
    if (j == 1) {
      out.pp.Put("FOR n1 := 0 TO LAST(", value.text(), write ? "" : "^", ") DO");
    } else {
      Path::Extend outer(value);
      AddIndex(outer, j - 1);
      out.pp.Put("FOR n", j, " := 0 TO LAST(", value.text(), ") DO");
    }
    OpenArrayLoops(out, value, plan, write, depth, j + 1, k);
  }
  out.Line("END;");
}

void MarshalOpenArray(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write,
                      int depth) {
  const int k = plan->dimensions;
  if (k < 1) RuntimeError();
  if (write)
    WriteShape(out, value.text(), k);
  else
    ReadShape(out, value.text(), plan, k);
  OpenArrayLoops(out, value, plan, write, depth, 1, k);
}

void Marshal(Lines& out, Path& value, const MarshalPlan::Node* plan, bool write, int depth) {
  // Analysis refuses procedures and untraced references before any output is opened.
  if (plan->refusal != MarshalPlan::Refusal::None) RuntimeError();
  const std::string_view v = value.text();
  switch (plan->kind) {
    case MarshalPlan::Kind::Integer: return Integer(out, v, plan, write);
    case MarshalPlan::Kind::Cardinal: return StableLogCall(out, "Cardinal", v, write);
    case MarshalPlan::Kind::Boolean: return StableLogCall(out, "Boolean", v, write);
    case MarshalPlan::Kind::Char: return StableLogCall(out, "Char", v, write);
    case MarshalPlan::Kind::Real: return StableLogCall(out, "Real", v, write);
    case MarshalPlan::Kind::Longreal: return StableLogCall(out, "Longreal", v, write);
    case MarshalPlan::Kind::Extended: return StableLogCall(out, "Extended", v, write);
    // The read-back assignment relies on the implicit narrowing of the reference read.
    case MarshalPlan::Kind::Ref: return StableLogCall(out, "Ref", v, write);
    case MarshalPlan::Kind::Enumeration:
    case MarshalPlan::Kind::CharCode: return Enumeration(out, v, plan, write);
    case MarshalPlan::Kind::Array: return MarshalFixedArray(out, value, plan, write, depth);
    case MarshalPlan::Kind::OpenArray: return MarshalOpenArray(out, value, plan, write, depth);
    case MarshalPlan::Kind::Record: return MarshalRecord(out, value, plan, write, depth);
    case MarshalPlan::Kind::Set: return MarshalSet(out, v, plan, write, depth);
    case MarshalPlan::Kind::Refused: RuntimeError();
  }
  RuntimeError();
}

// Each formal's marshalling begins on a line of its own.
void MarshalFormals(Lines& out, const Type::Signature& sig,
                    std::span<const MarshalPlan::Node* const> plans, bool write) {
  for (std::size_t i = 0; i < sig.formals.size(); ++i) {
    Path value(Name(sig.formals[i]->name), "_arg");
    Marshal(out, value, plans[i], write, 0);
  }
}

// The surrogate's body, up to its error handler, with the formals' plans.
void SurrBodyOf(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
                Atom::T method, const Type::Signature& sig,
                std::span<const MarshalPlan::Node* const> plans);

}  // namespace

void PutLine(PrettyPrinter::T& pp, std::string_view text) {
  pp.PutText(text);
  pp.NewLine(/*offset=*/0, /*freshLine=*/false);
}

// ---- Module skeleton ----

void Header(PrettyPrinter::T& pp, std::string_view implName, const ImportList::MethodList& methods,
            const ImportList::T& imports) {
  Lines out(pp);
  out.Line("(* This file was generated by the program durastub *)");
  out.Blank();
  out.Line("MODULE ", implName, ";");
  out.Blank();
  out.Line("IMPORT ", ImportList::ToText(imports), ";");
  out.Blank();
  out.Line("TYPE ");
  out.End();
  EnumerateMethods(pp, methods);
  out.Blank();
  out.End();
}

// The method number of a logged call is the ORD of its Methods value, so the
// names go from the last entry to the first. The names line up behind "{".
void EnumerateMethods(PrettyPrinter::T& pp, const ImportList::MethodList& methods) {
  Lines out(pp);
  out.Line("  Methods = {");
  pp.BeginBlock(/*offset=*/0);
  for (auto m = methods.rbegin(); m != methods.rend(); ++m) {
    if (m != methods.rbegin()) pp.Put(", ");
    pp.Break(/*offset=*/0, /*kind=*/0, /*freshLine=*/true);
    pp.Put(Name(m->name));
  }
  pp.Put("};");
  out.End();
  pp.EndBlock();
}

// The overrides line up 2 right of the object type's name.
void Revealation(PrettyPrinter::T& pp, std::string_view repName,
                 const ImportList::MethodList& methods) {
  Lines out(pp);
  out.Line("REVEAL ");
  out.Line("  T = ");
  pp.BeginBlock(/*offset=*/0);
  pp.BeginBlock(/*offset=*/2);
  pp.Put(repName, ".Public BRANDED OBJECT");
  out.Line("OVERRIDES");
  out.Line("replayLog:= ReplayLog;");
  out.Blank();
  for (const ImportList::MethodEntry& m : methods) out.Line(Name(m.name), " := Log_", Name(m.name), ";");
  out.Close();
  out.Line("END;");
  out.Close();
  out.Blank();
  out.End();
}

// ---- Update-method surrogates ----

void Surrogates(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
                const ImportList::MethodList& methods) {
  Lines out(pp);
  std::string name;
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  for (const ImportList::MethodEntry& m : methods) {
    name.assign("Log_").append(Name(m.name));
    out.Blank();
    out.Open();
    GenTypeCode::ProcHeader(pp, name, m.sig, "_arg", nullptr);
    pp.Put(" = ");
    out.End();
    SurrBodyOf(pp, qid, repName, m.name, m.sig, MarshalPlan::FormalPlans(m, store, scratch));
    SurrErrors(pp);
    out.Line("END");
    out.Close();
    out.Line("END ", name, ";");
    out.Close();
    out.End();
    pp.Flush();
  }
}

// Leaves open the block of BEGIN and that of ELSE; SurrErrors and Surrogates
// close them.
void SurrBody(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName, Atom::T method,
              const Type::Signature& sig) {
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> plans;
  for (const Type::Formal* f : sig.formals) plans.push_back(store.Of(f->type));
  SurrBodyOf(pp, qid, repName, method, sig, plans);
}

namespace {

void SurrBodyOf(PrettyPrinter::T& pp, const Type::Qid& qid, std::string_view repName,
                Atom::T method, const Type::Signature& sig,
                std::span<const MarshalPlan::Node* const> plans) {
  const std::string_view ret = sig.result != nullptr ? "RETURN " : "";
  Lines out(pp);
  out.Open("BEGIN");
  out.Open("IF self.lm = NIL THEN");
  out.Line(ret);
  SuperCall(pp, qid, method, sig, "_arg", true);
  out.Close();
  out.Open("ELSE");
  out.Open("TRY");
  out.Line(repName, ".ReOpenLog(self);");
  out.Line("StableLog.OutCall(self.log, ORD(Methods.", Name(method), "));");
  MarshalFormals(out, sig, plans, true);
  out.Open("TRY");
  out.Line(ret);
  SuperCall(pp, qid, method, sig, "_arg", true);
  out.Close();
  out.Open("FINALLY");
  out.Line("StableLog.OutCallEndMark(self.log);");
  out.Line("IF self.forceToDisk THEN self.flushLog() END");
  out.Close();
  out.Line("END");
  out.Close();
  out.End();
}

}  // namespace

void SurrErrors(PrettyPrinter::T& pp) {
  Lines out(pp);
  out.Line("EXCEPT");
  out.Line("  StableError.E(err) =>");
  out.Line("    <*NOWARN*> StableError.Halt(");
  out.Line("              \"can not flush log (\"& StableError.ToText(err) ");
  out.Line("              & \") in dir \" & self.nm);");
  out.Line("END");
  out.Close();
  out.End();
}

// A replay procedure holds an open array in a REF ARRAY variable, so it passes
// the variable dereferenced.
void SuperCall(PrettyPrinter::T& pp, const Type::Qid& qid, Atom::T method,
               const Type::Signature& sig, std::string_view suffix, bool inSurrogate) {
  pp.Put(Name(qid.intf), ".T.", Name(method), "(self");
  for (const Type::Formal* f : sig.formals) {
    pp.Put(", ", Name(f->name), suffix);
    if (!inSurrogate && isa<Type::OpenArray>(f->type)) pp.Put("^");
  }
  pp.Put(")");
}

// ---- Log replay and checkpoint ----

void Dispatcher(PrettyPrinter::T& pp, const ImportList::MethodList& methods) {
  Lines out(pp);
  out.Blank();
  out.Line("PROCEDURE ReplayLog(o: T; log: Rd.T) =");
  out.Line("  BEGIN");
  out.Line("    TRY");
  out.Line("      LOOP");
  out.Line("        CASE VAL(StableLog.InCall(log, ORD(LAST(Methods))), Methods) OF");
  for (const ImportList::MethodEntry& m : methods)
    out.Line("         | Methods.", Name(m.name), " => Replay_", Name(m.name), "(o, log);");
  out.Line("        END (*CASE*)");
  out.Line("      END (*LOOP*)");
  out.Line("    EXCEPT");
  out.Line("     ELSE");
  out.Line("    END;");
  out.Line("  END ReplayLog;");
  out.Blank();
  out.End();
}

namespace {

// An open array is read into a fresh REF ARRAY, so its variable has that type.
PrettyPrinter::Multiline DeclaredTypeText(const Type::T* t) {
  if (const auto* a = dyn_cast<Type::OpenArray>(t)) return TypeText(a->refArray);
  return TypeText(t);
}

// The signature of every replay procedure: (log: Rd.T) RAISES {StableLog.Error}.
// Only its text is needed, so its parts live on the stack of ReplayStubs.
struct ReplaySignature {
  Atom::Table atoms;
  Type::Qid rdName{atoms.FromText("Rd"), atoms.FromText("T")};
  Type::Object rd;
  Type::Formal log;
  Type::Qid errorName{atoms.FromText("StableLog"), atoms.FromText("Error")};
  Type::Exception error{&errorName, nullptr};
  Type::Signature sig;

  ReplaySignature() {
    rd.name = &rdName;
    log.name = atoms.FromText("log");
    log.type = &rd;
    sig.formals = {&log};
    sig.raises = std::vector<Type::Exception*>{&error};
  }
  ReplaySignature(const ReplaySignature&) = delete;
  ReplaySignature& operator=(const ReplaySignature&) = delete;
};

void ReplayStub(Lines& out, const Type::Qid& qid, const ImportList::MethodEntry& m,
                std::span<const MarshalPlan::Node* const> plans, const ReplaySignature& replay,
                std::string& name) {
  name.assign("Replay_").append(Name(m.name));
  out.Open();
  GenTypeCode::ProcHeader(out.pp, name, replay.sig, "", nullptr);
  out.pp.Put("=");
  if (!m.sig.formals.empty()) {
    out.Open("VAR");
    for (const Type::Formal* f : m.sig.formals)
      out.Line(Name(f->name), "_arg: ", DeclaredTypeText(f->type), ";");
    out.Close();
  }
  out.Open("BEGIN");
  MarshalFormals(out, m.sig, plans, false);
  out.Open("IF NOT StableLog.CheckCallEndMark(log) THEN");
  out.Line("RAISE StableLog.Error");
  out.Close();
  out.Line("END;");
  out.Open("TRY");
  out.Line(m.sig.result != nullptr ? "EVAL " : "");
  SuperCall(out.pp, qid, m.name, m.sig, "_arg", false);
  out.Close();
  out.Line("EXCEPT ELSE");
  out.Line("END");
  out.Close();
  out.Line("END ", name, ";");
  out.Close();
  out.Blank();
  out.End();
}

}  // namespace

void ReplayStubs(PrettyPrinter::T& pp, const Type::Qid& qid,
                 const ImportList::MethodList& methods) {
  const ReplaySignature replay;
  Lines out(pp);
  std::string name;
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  for (const ImportList::MethodEntry& m : methods)
    ReplayStub(out, qid, m, MarshalPlan::FormalPlans(m, store, scratch), replay, name);
}

void Checkpoint(PrettyPrinter::T& pp, std::string_view repName) {
  Lines out(pp);
  out.Line("PROCEDURE Checkpoint(o: T) RAISES {StableError.E} =");
  out.Line("  BEGIN");
  out.Line("    ", repName, ".Checkpoint(o)");
  out.Line("  END Checkpoint;");
  out.Blank();
  out.End();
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
  Lines out(pp);
  out.Line("BEGIN");
  out.Line("END ", implName, ".");
  out.End();
}

// ---- Argument marshalling ----

void MarshalTypedVal(PrettyPrinter::T& pp, std::string_view value, const Type::T* type, bool write,
                     int depth) {
  Lines out(pp);
  Path path(value);
  MarshalPlan::T store;
  Marshal(out, path, store.Of(type), write, depth);
}

}  // namespace GenModuleCode
