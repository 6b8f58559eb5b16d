#include "emit/GenModuleCode.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>

#include "driver/DurastubError.h"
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
    pp.BeginBlock(2);
    pp.Put(pieces...);
  }
  void Close() { pp.EndBlock(); }
  void Blank() {
    pp.NewLine(0, true);
    blank_ = true;
  }
  void End() { Begin(); }

  PrettyPrinter::T& pp;

 private:
  // The empty line ends only now, so the line after it takes the
  // indentation of the blocks open now. Inline in every line's call, where
  // the line end and the first text's room check share their loads.
  [[gnu::always_inline]] void Begin() {
    pp.NewLine(0, true);
    if (blank_) pp.NewLine(0, false);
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

void Marshal(Lines& out, Path& value, const Type::T* type, bool write, int depth);

template <class... Extra>
void StableLogCall(Lines& out, std::string_view kind, std::string_view value, bool write,
                   const Extra&... extra) {
  if (write)
    out.Line("StableLog.Out", kind, "(self.log, ", value, extra..., ");");
  else
    out.Line(value, " := StableLog.In", kind, "(log", extra..., ");");
}

void Enumeration(Lines& out, std::string_view value, const Type::Enumeration* type, bool write,
                 std::int64_t lowest, std::int64_t highest) {
  if (write)
    out.Line("StableLog.OutInteger(self.log, ORD(", value, "));");
  else
    out.Line(value, " := VAL(StableLog.InInteger(log, ", lowest, ",", highest, "), ",
             TypeText(type), ");");
}

// Both directions follow the subrange's base chain, so that the write form of
// a subrange of an enumeration (CHAR included) logs the ORD that its read form
// converts back with VAL.
void SubRange(Lines& out, std::string_view value, const Type::Subrange* type, std::int32_t lo,
              std::int32_t hi, bool write) {
  const Type::Ordinal* base = type->base;
  if (base == Type::integer || base == type) {
    if (write) return StableLogCall(out, "Integer", value, true);
    return StableLogCall(out, "Integer", value, false, ", ", ValueProc::IntegerText(lo), ", ", hi);
  }
  if (const auto* e = dyn_cast<Type::Enumeration>(base))
    return Enumeration(out, value, e, write, lo, hi);
  if (const auto* s = dyn_cast<Type::Subrange>(base)) return SubRange(out, value, s, lo, hi, write);
  RuntimeError();
}

void MarshalSubrange(Lines& out, std::string_view value, const Type::Subrange* type, bool write) {
  if (type == Type::integer) return StableLogCall(out, "Integer", value, write);
  if (type == Type::cardinal) return StableLogCall(out, "Cardinal", value, write);
  if (type->min == nullptr || type->max == nullptr) RuntimeError();
  SubRange(out, value, type, type->min->ord, type->max->ord, write);
}

void MarshalUserDefined(Lines& out, std::string_view value, const Type::UserDefined* type,
                        bool write) {
  if (type == Type::boolean) return StableLogCall(out, "Boolean", value, write);
  Enumeration(out, value, type, write, 0, static_cast<std::int64_t>(type->elements.size()) - 1);
}

// Fixed arrays and sets loop over their ordinal type with the variable i<depth>.
void OpenFor(Lines& out, int depth, const Type::Ordinal* over) {
  const PrettyPrinter::Multiline t = TypeText(over);
  out.Open("FOR i", depth, " := FIRST(", t, ") TO LAST(", t, ") DO");
}

// Closes a loop body and writes its END.
void CloseLoop(Lines& out) {
  out.Close();
  out.Line("END;");
}

void MarshalFixedArray(Lines& out, Path& value, const Type::Array* type, bool write, int depth) {
  OpenFor(out, depth, type->index);
  {
    Path::Extend element(value, "[i", depth, "]");
    Marshal(out, value, type->element, write, depth + 1);
  }
  CloseLoop(out);
}

void MarshalRecord(Lines& out, Path& value, const Type::Record* type, bool write, int depth) {
  for (const Type::Field* f : type->fields) {
    Path::Extend field(value, ".", Name(f->name));
    Marshal(out, value, f->type, write, depth);
  }
}

void MarshalSet(Lines& out, std::string_view value, const Type::Set* type, bool write, int depth) {
  if (write) {
    OpenFor(out, depth, type->range);
    out.Line("StableLog.OutBoolean(self.log, i", depth, " IN ", value, ");");
    return CloseLoop(out);
  }
  const PrettyPrinter::Multiline set = TypeText(type);
  out.Line(value, ":=", set, "{};");
  OpenFor(out, depth, type->range);
  out.Open("IF StableLog.InBoolean(log) THEN");
  out.Line(value, " := ", value, " + ", set, "{i", depth, "};");
  out.Close();
  out.Line("END");
  CloseLoop(out);
}

// "[n1,  n2,  ...,  nLast]": the open-array index lists, comma and two blanks.
void AddIndex(Path::Extend& value, int last) {
  value.Add("[n1");
  for (int j = 2; j <= last; ++j) value.Add(",  n", j);
  value.Add("]");
}

// Writes the lengths of the k dimensions, the inner ones taken from the first
// element of each outer one.
void WriteShape(Lines& out, std::string_view value, int k) {
  out.Line("StableLog.OutInteger(self.log, NUMBER(", value, "));");
  for (int j = 2; j <= k; ++j) {
    out.Line("StableLog.OutInteger(self.log, NUMBER(", value, "[0");
    for (int z = 2; z < j; ++z) out.pp.Put(", 0");
    out.pp.Put("]));");
  }
}

// Reads the lengths and allocates the copy that the elements are read into.
void ReadShape(Lines& out, std::string_view value, const Type::OpenArray* type, int k) {
  out.Line("WITH n1 = StableLog.InInteger(log)");
  for (int j = 2; j <= k; ++j) {
    out.pp.Put(",");
    out.Line("    n", j, " = StableLog.InInteger(log)");
  }
  out.pp.Put(" DO");
  out.Line("  ", value, " := NEW(", TypeText(type->refArray), ", n1");
  for (int j = 2; j <= k; ++j) out.pp.Put(", n", j);
  out.pp.Put(");");
  out.Line("END;");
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

void MarshalOpenArray(Lines& out, Path& value, const Type::OpenArray* type, bool write,
                      int depth) {
  const int k = type->openDimensions;
  if (k < 1) RuntimeError();
  if (write)
    WriteShape(out, value.text(), k);
  else
    ReadShape(out, value.text(), type, k);
  out.Open("FOR n1 := 0 TO LAST(", value.text(), write ? "" : "^", ") DO");
  for (int j = 2; j <= k; ++j) {
    Path::Extend outer(value);
    AddIndex(outer, j - 1);
    out.Open("FOR n", j, " := 0 TO LAST(", value.text(), ") DO");
  }
  {
    Path::Extend element(value);
    AddIndex(element, k);
    Marshal(out, value, OpenElement(type, k), write, depth);
  }
  for (int j = 1; j <= k; ++j) CloseLoop(out);
}

void Marshal(Lines& out, Path& value, const Type::T* type, bool write, int depth) {
  if (type == nullptr) RuntimeError();
  const std::string_view v = value.text();
  switch (type->kind) {
    case Type::Kind::Char: return StableLogCall(out, "Char", v, write);
    case Type::Kind::UserDefined:
      return MarshalUserDefined(out, v, static_cast<const Type::UserDefined*>(type), write);
    case Type::Kind::Subrange:
      return MarshalSubrange(out, v, static_cast<const Type::Subrange*>(type), write);
    case Type::Kind::Real: return StableLogCall(out, "Real", v, write);
    case Type::Kind::LongReal: return StableLogCall(out, "Longreal", v, write);
    case Type::Kind::Extended: return StableLogCall(out, "Extended", v, write);
    // The read-back assignment relies on the implicit narrowing of the reference read.
    // Analysis refuses untraced references: REFANY cannot hold them.
    case Type::Kind::Reference:
    case Type::Kind::Object:
    case Type::Kind::Ref:
    case Type::Kind::Opaque:
      if (Type::Untraced(static_cast<const Type::Reference*>(type))) RuntimeError();
      return StableLogCall(out, "Ref", v, write);
    case Type::Kind::Array:
      return MarshalFixedArray(out, value, static_cast<const Type::Array*>(type), write, depth);
    case Type::Kind::OpenArray:
      return MarshalOpenArray(out, value, static_cast<const Type::OpenArray*>(type), write, depth);
    case Type::Kind::Packed:
      return Marshal(out, value, static_cast<const Type::Packed*>(type)->base, write, depth);
    case Type::Kind::Record:
      return MarshalRecord(out, value, static_cast<const Type::Record*>(type), write, depth);
    case Type::Kind::Set:
      return MarshalSet(out, v, static_cast<const Type::Set*>(type), write, depth);
    // Analysis refuses procedure arguments before any output is opened.
    case Type::Kind::Procedure: RuntimeError();
  }
  RuntimeError();
}

// Each formal's marshalling begins on a line of its own.
void MarshalFormals(Lines& out, const Type::Signature& sig, bool write) {
  for (const Type::Formal* f : sig.formals) {
    Path value(Name(f->name), "_arg");
    Marshal(out, value, f->type, write, 0);
  }
}

}  // namespace

void PutLine(PrettyPrinter::T& pp, std::string_view text) {
  pp.PutText(text);
  pp.NewLine(0, false);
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
  pp.BeginBlock(0);
  for (auto m = methods.rbegin(); m != methods.rend(); ++m) {
    if (m != methods.rbegin()) pp.Put(", ");
    pp.Break(0, 0, true);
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
  pp.BeginBlock(0);
  pp.BeginBlock(2);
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
  for (const ImportList::MethodEntry& m : methods) {
    name.assign("Log_").append(Name(m.name));
    out.Blank();
    out.Open();
    GenTypeCode::ProcHeader(pp, name, m.sig, "_arg", nullptr);
    pp.Put(" = ");
    out.End();
    SurrBody(pp, qid, repName, m.name, m.sig);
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
  MarshalFormals(out, sig, true);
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
                const ReplaySignature& replay, std::string& name) {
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
  MarshalFormals(out, m.sig, false);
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
  for (const ImportList::MethodEntry& m : methods) ReplayStub(out, qid, m, replay, name);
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
  Marshal(out, path, type, write, depth);
}

}  // namespace GenModuleCode
