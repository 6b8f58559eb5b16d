/*
 * Writes down how calls of an object's update methods are logged, and finds the edits that would
 * keep an old log from replaying. Derive turns marshalling plans into trees of encodings that own
 * their strings; ToText writes them as lines closed by a digest, and Parse reads that text back.
 * Check compares the recorded text with the current format and, only when they differ, parses it
 * and lets Changes walk both formats side by side. EncodingText and ParseEncoding mirror each
 * other and must change together. Check tells whether the file has to be written, and Record
 * writes it.
 */
#include "emit/LogFormat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "base/TextJoin.h"
#include "base/DurastubError.h"
#include "emit/GenTypeCode.h"
#include "emit/OutputFile.h"
#include "frontend/Units.h"

namespace LogFormat {
namespace {

// An integer encoding with exactly these two bounds is written as plain "Integer", and plain
// "Integer" is read back with them, so changing either one changes the meaning of files already
// recorded.
constexpr std::int64_t kIntegerMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIntegerMax = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view kHeader = "durastub log format 1 of ";
constexpr std::string_view kDigest = "digest fnv1a-64 ";
constexpr int kMaxNesting = 10000;

[[noreturn]] void Internal(const std::string& what) {
  DurastubError::Fatal("internal error: log format of " + what);
}

Encoding Scalar(Kind kind) {
  Encoding e;
  e.kind = kind;
  return e;
}

Encoding Bounded(Kind kind, std::int64_t lo, std::int64_t hi) {
  Encoding e = Scalar(kind);
  e.lo = lo;
  e.hi = hi;
  return e;
}

// Type texts may span lines (object types); one line each in the file.
std::string OneLine(const std::string& text) {
  // Each run of blanks becomes one space, put in only when a further character follows, so none is
  // left at either end: "RECORD\n  x" gives "RECORD x". A line break left in a reference type
  // would split a method's line in two for Parse.
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// ---------------------------------------------------------------- text

std::string Range(std::int64_t lo, std::int64_t hi) {
  return "[" + std::to_string(lo) + ".." + std::to_string(hi) + "]";
}

bool FullEnumeration(const Encoding& e) {
  return e.lo == 0 && e.hi == static_cast<std::int64_t>(e.names.size()) - 1;
}

// Index and member types of integers print as their bare range.
std::string OrdinalRange(const Encoding& e) {
  // Integer 0..9 gives "[0..9]", the full range "[Integer]" and a Boolean "[Boolean]".
  // ParseOrdinalRange tells the forms apart by whether a number follows the bracket.
  if (e.kind == Kind::Integer && !(e.lo == kIntegerMin && e.hi == kIntegerMax))
    return Range(e.lo, e.hi);
  return "[" + EncodingText(e) + "]";
}

// ---------------------------------------------------------------- parse

class Reader {
 public:
  // Keeps a view of the line and a reference to the file name, so both must outlive the reader.
  // One reader serves one line.
  Reader(std::string_view text, const std::string& file, int line)
      : text_(text), file_(file), line_(line) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw DurastubError::E(file_ + ":" + std::to_string(line_) +
                           ": not a log format line: expected " + what);
  }
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ == text_.size();
  }
  // Takes word if the text goes on with it, and otherwise moves past blanks only, so the caller
  // can try something else. It matches a prefix, not a whole word: "Of" would also be taken from
  // "Often".
  bool Next(std::string_view word) {
    SkipBlanks();
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  void Expect(std::string_view word) {
    if (!Next(word)) Fail("\"" + std::string(word) + "\"");
  }
  bool AtNumber() {
    SkipBlanks();
    return pos_ < text_.size() && (text_[pos_] == '-' || IsDigit(text_[pos_]));
  }
  std::string Name() {
    SkipBlanks();
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    if (pos_ == start) Fail("a name");
    return std::string(text_.substr(start, pos_ - start));
  }
  // Takes at most 12 digits, which keeps std::stoll from overflowing; a 13th digit fails, as does
  // a "-" with no digit after it. In "0..1000]" it stops at the first dot and returns 0.
  std::int64_t Number() {
    SkipBlanks();
    std::size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    std::size_t digits = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && pos_ - digits < 12) ++pos_;
    if (pos_ == digits || (pos_ < text_.size() && IsDigit(text_[pos_]))) Fail("a number");
    return std::stoll(std::string(text_.substr(start, pos_ - start)));
  }
  // Bounds the recursion over an encoding, so that an edited file cannot
  // exhaust the stack; real types nest far less deeply.
  class Nesting {
   public:
    explicit Nesting(Reader& r) : r_(r) {
      // The depth counts the ParseEncoding calls in progress on this line. When Fail throws here
      // the destructor does not run and the count stays raised, which does no harm because the
      // exception ends the parse.
      if (++r_.depth_ > kMaxNesting)
        r_.Fail("an encoding nested less than " + std::to_string(kMaxNesting) + " deep");
    }
    ~Nesting() { --r_.depth_; }
    // A copy would lower the depth a second time when destroyed.
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Reader& r_;
  };

  // The text up to the parenthesis that closes one already read; quoted
  // literals in the type text may hold parentheses of their own.
  std::string Balanced() {
    // Starts at depth 1 for the parenthesis the caller has read. With "REF (A)) Of" the depth goes
    // to 2, back to 1, then to 0, and "REF (A)" is returned with the position just after the last
    // parenthesis.
    std::size_t start = pos_;
    int depth = 1;
    char quote = 0;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (quote != 0) {
        // Skips the escaped character too, so that an escaped quote does not end the literal.
        if (c == '\\')
          ++pos_;
        else if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return std::string(text_.substr(start, pos_++ - start));
      }
    }
    Fail("\")\" closing the reference type");
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsNameChar(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  }

  std::string_view text_;
  const std::string& file_;
  int line_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

// Declared ahead because ParseOrdinalRange and ParseEncoding call each other.
Encoding ParseEncoding(Reader& r);

// "lo..hi]", after the "[" that opens it.
void ParseBounds(Reader& r, Encoding& e) {
  e.lo = r.Number();
  r.Expect("..");
  e.hi = r.Number();
  r.Expect("]");
}

// "[lo..hi]" for integers, else "[" ordinal encoding "]".
Encoding ParseOrdinalRange(Reader& r) {
  r.Expect("[");
  // Only integer ranges start with a digit or "-"; the encodings start with a word.
  if (r.AtNumber()) {
    Encoding e = Scalar(Kind::Integer);
    ParseBounds(r, e);
    return e;
  }
  Encoding e = ParseEncoding(r);
  r.Expect("]");
  return e;
}

// Reads one encoding by its leading word and recurses for the parts, leaving the reader just after
// it, so the caller checks what follows. "Array[0..9] Of Char" gives an Array whose parts are
// Integer 0..9 and Char.
Encoding ParseEncoding(Reader& r) {
  const Reader::Nesting nesting(r);
  const std::string word = r.Name();
  // The spellings must be those EncodingText writes; a new kind without bounds or parts needs an
  // entry here and a case there.
  static const std::unordered_map<std::string, Kind> scalars = {
      {"Cardinal", Kind::Cardinal}, {"Boolean", Kind::Boolean},   {"Char", Kind::Char},
      {"Real", Kind::Real},         {"Longreal", Kind::Longreal}, {"Extended", Kind::Extended}};
  if (auto it = scalars.find(word); it != scalars.end()) return Scalar(it->second);
  if (word == "Integer") {
    Encoding e = Bounded(Kind::Integer, kIntegerMin, kIntegerMax);
    if (r.Next("[")) ParseBounds(r, e);
    return e;
  }
  if (word == "CharCode") {
    Encoding e = Scalar(Kind::CharCode);
    r.Expect("[");
    ParseBounds(r, e);
    return e;
  }
  if (word == "Ref") {
    Encoding e = Scalar(Kind::Ref);
    r.Expect("(");
    e.refType = r.Balanced();
    return e;
  }
  if (word == "Enum") {
    Encoding e = Scalar(Kind::Enumeration);
    r.Expect("{");
    if (!r.Next("}")) {
      do e.names.push_back(r.Name());
      while (r.Next(","));
      r.Expect("}");
    }
    // The names give the full range, 0..2 for three of them and 0..-1 for none; bounds that follow
    // replace it for a subrange.
    e.hi = static_cast<std::int64_t>(e.names.size()) - 1;
    if (r.Next("[")) ParseBounds(r, e);
    return e;
  }
  if (word == "Array") {
    Encoding e = Scalar(Kind::Array);
    // Index first, element second: EncodingText, Readable and Compare pick the parts by these
    // positions.
    e.parts.push_back(ParseOrdinalRange(r));
    r.Expect("Of");
    e.parts.push_back(ParseEncoding(r));
    return e;
  }
  if (word == "OpenArray") {
    Encoding e = Scalar(Kind::OpenArray);
    r.Expect("(");
    e.dimensions = static_cast<int>(r.Number());
    r.Expect(")");
    r.Expect("Of");
    e.parts.push_back(ParseEncoding(r));
    return e;
  }
  if (word == "Record") {
    Encoding e = Scalar(Kind::Record);
    r.Expect("{");
    if (!r.Next("}")) {
      do {
        // Each turn adds one name and one part, so names[i] belongs to parts[i]; EncodingText and
        // Compare index both with the same i.
        e.names.push_back(r.Name());
        r.Expect(":");
        e.parts.push_back(ParseEncoding(r));
      } while (r.Next(";"));
      r.Expect("}");
    }
    return e;
  }
  if (word == "Set") {
    Encoding e = Scalar(Kind::Set);
    e.parts.push_back(ParseOrdinalRange(r));
    return e;
  }
  r.Fail("an encoding, not \"" + word + "\"");
}

// number name "(" [name ":" encoding {";" name ":" encoding}] ")"
Method ParseMethod(Reader& r) {
  Method m;
  m.number = static_cast<int>(r.Number());
  m.name = r.Name();
  r.Expect("(");
  if (!r.Next(")")) {
    do {
      // The file holds no type texts, so typeText stays empty here.
      Argument a;
      a.name = r.Name();
      r.Expect(":");
      a.encoding = ParseEncoding(r);
      m.arguments.push_back(std::move(a));
    } while (r.Next(";"));
    r.Expect(")");
  }
  // Trailing spaces are accepted, but other text after the closing parenthesis is an error rather
  // than being dropped silently.
  if (!r.AtEnd()) r.Fail("the end of the line");
  return m;
}

std::string Hex64(std::uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills the digits from the right, the lowest four bits first, and keeps leading zeros: 0xab
  // gives fourteen zeros and "ab". The fixed width matters because Parse compares digests as text.
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15];
  return out;
}

// FNV-1a: a fixed, simple 64-bit hash; the digest guards against edits by
// hand and damage, not against an adversary.
std::string Digest(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  // Reading the bytes as unsigned keeps the digest the same whether or not plain char is signed; a
  // negative value would also flip the upper bits of h.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return Hex64(h);
}

// ------------------------------------------------------------- compare

// Whether every value logged as `was` is read back as the same value under
// `now`: integers within wider bounds, enumerations that keep the ORD of
// every element that could be logged, composites part by part.
bool Readable(const Encoding& was, const Encoding& now);

// Readable in both directions means equal bounds. Integer 0..9 can be read as 0..10 but not the
// other way round, so the two do not pass as one index or member range.
bool SameRange(const Encoding& a, const Encoding& b) { return Readable(a, b) && Readable(b, a); }

bool ReadableParts(const Encoding& was, const Encoding& now) {
  if (was.parts.size() != now.parts.size()) return false;
  for (std::size_t i = 0; i < was.parts.size(); ++i)
    if (!Readable(was.parts[i], now.parts[i])) return false;
  return true;
}

// The order of the arguments matters: Integer 0..9 is readable as 0..99, but not 0..99 as 0..9. A
// different kind is never readable, even where the values could overlap, as with Integer and
// Cardinal.
bool Readable(const Encoding& was, const Encoding& now) {
  if (was.kind != now.kind) return false;
  switch (was.kind) {
    case Kind::Cardinal:
    case Kind::Boolean:
    case Kind::Char:
    case Kind::Real:
    case Kind::Longreal:
    case Kind::Extended: return true;
    case Kind::Integer:
    case Kind::CharCode: return now.lo <= was.lo && was.hi <= now.hi;
    case Kind::Enumeration:
      if (now.lo > was.lo || was.hi > now.hi) return false;
      // With Enum{Red,Green} recorded, adding Blue last keeps ORDs 0 and 1 and passes; putting
      // Blue first fails at k = 0, where Red meets Blue. The size tests guard the indexing, since
      // bounds read from a file need not fit the names.
      for (std::int64_t k = was.lo; k <= was.hi; ++k) {
        auto i = static_cast<std::size_t>(k);
        if (k < 0 || i >= was.names.size() || i >= now.names.size() || was.names[i] != now.names[i])
          return false;
      }
      return true;
    // Any traced reference narrows to REFANY.
    case Kind::Ref: return was.refType == now.refType || now.refType == "REFANY";
    case Kind::Array:
      return SameRange(was.parts[0], now.parts[0]) && Readable(was.parts[1], now.parts[1]);
    case Kind::OpenArray: return was.dimensions == now.dimensions && ReadableParts(was, now);
    // Field names must match in order too, so a renamed field counts as a change even if its
    // encoding stayed the same.
    case Kind::Record: return was.names == now.names && ReadableParts(was, now);
    case Kind::Set: return SameRange(was.parts[0], now.parts[0]);
    case Kind::Refused: break;
  }
  // Reached for Refused, which has no logged form.
  Internal("an unknown kind of encoding");
}

// Descends while the shapes agree, so a change is reported at the component
// that changed; where they differ, both encodings are given whole.
void Compare(const Encoding& was, const Encoding& now, const std::string& path,
             std::vector<std::string>& out) {
  // Ends the descent at parts that are still readable, so the recursion below may visit each field
  // and reports only those that changed.
  if (Readable(was, now)) return;
  if (was.kind == now.kind) {
    // Equal names pair the fields by index, and the path grows on the way down, as in "argument
    // a.limit was Integer[0..99], is now Integer[0..9]".
    if (was.kind == Kind::Record && was.names == now.names) {
      for (std::size_t i = 0; i < was.parts.size(); ++i)
        Compare(was.parts[i], now.parts[i], path + "." + was.names[i], out);
      return;
    }
    if ((was.kind == Kind::Array && SameRange(was.parts[0], now.parts[0])) ||
        (was.kind == Kind::OpenArray && was.dimensions == now.dimensions)) {
      // The element is the last part of both array kinds: parts[1] after an index, parts[0] for an
      // open array.
      Compare(was.parts.back(), now.parts.back(), path + "[]", out);
      return;
    }
  }
  out.push_back(path + " was " + EncodingText(was) + ", is now " + EncodingText(now));
}

// Pairs arguments by position, since a log holds values in order and no names; a mere renaming
// goes unreported. Dropping a from (a: Integer; b: Char) gives "argument b was Integer, is now
// Char" and "argument b was removed".
void CompareArguments(const Method& was, const Method& now, std::vector<std::string>& out) {
  std::vector<std::string> changes;
  const std::size_t common = std::min(was.arguments.size(), now.arguments.size());
  for (std::size_t i = 0; i < common; ++i)
    Compare(was.arguments[i].encoding, now.arguments[i].encoding,
            "argument " + now.arguments[i].name, changes);
  for (std::size_t i = common; i < now.arguments.size(); ++i)
    changes.push_back("argument " + now.arguments[i].name + " was added");
  for (std::size_t i = common; i < was.arguments.size(); ++i)
    changes.push_back("argument " + was.arguments[i].name + " was removed");
  for (const std::string& c : changes) out.push_back(now.name + ": " + c);
}

// The methods of a format by name.
class ByName {
 public:
  // The keys are views of the method names and the values point into format.methods, so the format
  // must outlive this index and its methods must stay unchanged. If a name occurs twice, emplace
  // keeps the first.
  explicit ByName(const T& format) {
    for (const Method& m : format.methods) methods_.emplace(m.name, &m);
  }
  const Method* Find(const std::string& name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::string_view, const Method*> methods_;
};

// An unescaped "|" would end the cell in a Markdown table.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string ReadWhole(const std::string& file) {
  M3::SourceText text;
  std::string why;
  if (!M3::Units::ReadFile(file, text, why)) {
    // A file that cannot be opened is told by the system's reason.
    const int error = errno;
    if (why == "it cannot be opened") why = std::strerror(error);
    throw DurastubError::E("cannot read " + file + ": " + why);
  }
  return std::string(text.view());
}

}  // namespace

// Copies the whole plan by recursion. The result holds no pointers to nodes, which lets the
// callers below drop their MarshalPlan::T on return.
Encoding EncodingOf(const MarshalPlan::Node* plan) {
  switch (plan->kind) {
    case Kind::Integer:
    case Kind::CharCode: return Bounded(plan->kind, plan->lo, plan->hi);
    case Kind::Cardinal:
    case Kind::Boolean:
    case Kind::Char:
    case Kind::Real:
    case Kind::Longreal:
    case Kind::Extended: return Scalar(plan->kind);
    case Kind::Enumeration: {
      Encoding e = Bounded(Kind::Enumeration, plan->lo, plan->hi);
      const auto* type = dyn_cast<Type::UserDefined>(plan->type);
      if (type == nullptr) Internal("an enumeration without its elements");
      // All elements of the type are kept, even for a subrange, because lo and hi are ORDs in the
      // whole enumeration and index this list.
      for (Atom::T a : type->elements) e.names.push_back(Atom::ToText(a));
      return e;
    }
    case Kind::Ref: {
      Encoding e = Scalar(Kind::Ref);
      e.refType = OneLine(GenTypeCode::ToText(plan->type, true));
      return e;
    }
    case Kind::Array:
    case Kind::OpenArray:
    case Kind::Set:
    case Kind::Record: {
      Encoding e = Scalar(plan->kind);
      e.dimensions = plan->dimensions;
      e.parts.reserve(plan->parts.size());
      for (const MarshalPlan::Node* p : plan->parts) e.parts.push_back(EncodingOf(p));
      e.names.reserve(plan->names.size());
      for (Atom::T a : plan->names) e.names.push_back(Atom::ToText(a));
      return e;
    }
    case Kind::Refused: break;
  }
  // Without a default case, a compiler that warns about unhandled enumerators points here when a
  // new refusal is added.
  switch (plan->refusal) {
    case MarshalPlan::Refusal::Procedure: Internal("a procedure argument, which the analysis refuses");
    case MarshalPlan::Refusal::None:
    case MarshalPlan::Refusal::Untraced:
    case MarshalPlan::Refusal::Wide:
    case MarshalPlan::Refusal::NoModel:
    case MarshalPlan::Refusal::Broken: break;
  }
  Internal("a type with no model");
}

Encoding EncodingOf(const Type::T* type) {
  MarshalPlan::T store;
  return EncodingOf(store.Of(type));
}

// Numbers the methods from the end of the list, so that one put in front leaves the numbers of the
// others alone.
T Derive(const Type::Qid& object, const ImportList::MethodList& methods) {
  MarshalPlan::T store;
  std::vector<const MarshalPlan::Node*> scratch;
  T format;
  format.object = Type::QidToText(&object);
  const int count = static_cast<int>(methods.size());
  for (int number = 0; number < count; ++number) {
    // With three entries, number 0 takes entry 2 and number 2 takes entry 0. This must agree with
    // the ORDs in the generated Methods enumeration, as those are what a log holds.
    const ImportList::MethodEntry& entry = methods[static_cast<std::size_t>(count - 1 - number)];
    Method m;
    m.number = number;
    m.name = Atom::ToText(entry.name);
    // plans[i] belongs to formal i. The plans are turned into encodings within this turn of the
    // loop, before scratch is passed on for the next method.
    const auto plans = MarshalPlan::FormalPlans(entry, store, scratch);
    for (std::size_t i = 0; i < entry.sig.formals.size(); ++i) {
      const Type::Formal* f = entry.sig.formals[i];
      m.arguments.push_back(Argument{Atom::ToText(f->name),
                                     OneLine(GenTypeCode::ToText(f->type, true)),
                                     EncodingOf(plans[i])});
    }
    format.methods.push_back(std::move(m));
  }
  return format;
}

// This text goes into the file as well as into messages, so a change of wording or spacing makes
// recorded files differ from the current format and can stop them from being parsed.
std::string EncodingText(const Encoding& e) {
  switch (e.kind) {
    case Kind::Integer:
      return e.lo == kIntegerMin && e.hi == kIntegerMax ? "Integer" : "Integer" + Range(e.lo, e.hi);
    case Kind::Cardinal: return "Cardinal";
    case Kind::Boolean: return "Boolean";
    case Kind::Char: return "Char";
    case Kind::Real: return "Real";
    case Kind::Longreal: return "Longreal";
    case Kind::Extended: return "Extended";
    case Kind::Ref: return "Ref(" + e.refType + ")";
    case Kind::Enumeration:
      return "Enum{" + TextJoin::Join(e.names, ",") + "}" +
             (FullEnumeration(e) ? "" : Range(e.lo, e.hi));
    case Kind::CharCode: return "CharCode" + Range(e.lo, e.hi);
    case Kind::Array: return "Array" + OrdinalRange(e.parts[0]) + " Of " + EncodingText(e.parts[1]);
    case Kind::OpenArray:
      return "OpenArray(" + std::to_string(e.dimensions) + ") Of " + EncodingText(e.parts[0]);
    case Kind::Record: {
      std::vector<std::string> fields;
      for (std::size_t i = 0; i < e.parts.size(); ++i)
        fields.push_back(e.names[i] + ": " + EncodingText(e.parts[i]));
      return "Record{" + TextJoin::Join(fields, "; ") + "}";
    }
    case Kind::Set: return "Set" + OrdinalRange(e.parts[0]);
    case Kind::Refused: break;
  }
  Internal("an unknown kind of encoding");
}

// The digest covers the header and method lines with their line ends, the same bytes that Parse
// hashes. Type texts are left out, so respelling a type changes the file only where a Ref carries
// it.
std::string ToText(const T& format) {
  std::string text = std::string(kHeader) + format.object + "\n";
  for (const Method& m : format.methods)
    text +=
        std::to_string(m.number) + " " + m.name + "(" +
        TextJoin::Join(m.arguments, "; ",
                       [](const Argument& a) { return a.name + ": " + EncodingText(a.encoding); }) +
        ")\n";
  return text + std::string(kDigest) + Digest(text) + "\n";
}

T Parse(std::string_view text, const std::string& fileName) {
  T format;
  std::size_t start = 0;
  int line = 0;
  bool digested = false;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its line end.
    if (end == std::string_view::npos) end = text.size();
    std::string_view lineText = text.substr(start, end - start);
    ++line;
    Reader r(lineText, fileName, line);
    if (digested) r.Fail("nothing after the digest line");
    if (line == 1) {
      if (!lineText.starts_with(kHeader)) r.Fail("\"" + std::string(kHeader) + "\" and the object");
      format.object = std::string(lineText.substr(kHeader.size()));
    } else if (lineText.starts_with(kDigest)) {
      // start is the offset of this line, so the hash covers exactly what stands above it. Method
      // lines are parsed first, so damage that breaks their syntax is reported with its line and
      // not as a digest mismatch.
      if (lineText.substr(kDigest.size()) != Digest(text.substr(0, start)))
        throw DurastubError::E(fileName + ": the digest does not match the lines above it");
      digested = true;
    } else {
      Method m = ParseMethod(r);
      // Numbers must run 0, 1, 2 without gaps, which makes a method's number its index in methods.
      if (m.number != static_cast<int>(format.methods.size()))
        r.Fail("method number " + std::to_string(format.methods.size()));
      format.methods.push_back(std::move(m));
    }
    start = end + 1;
  }
  if (!digested) Reader("", fileName, line + 1).Fail("the digest line");
  return format;
}

// Walks the recorded methods only: a method found just in current is not reported, as no old log
// can hold a call of it. Methods are matched by name, then compared by number and arguments.
std::vector<std::string> Changes(const T& recorded, const T& current) {
  std::vector<std::string> out;
  const ByName recordedByName(recorded), currentByName(current);
  for (const Method& was : recorded.methods) {
    const Method* now = currentByName.Find(was.name);
    if (now == nullptr) {
      std::string line = was.name + " was method " + std::to_string(was.number) +
                         ", is no longer an update method";
      const auto n = static_cast<std::size_t>(was.number);
      // The addition hints at a renaming, so it is made only if the number's new holder is unknown
      // to the recorded format. If 1 was Withdraw and is now the new name Debit, the line ends
      // with "; method 1 is now Debit".
      if (n < current.methods.size() && recordedByName.Find(current.methods[n].name) == nullptr)
        line += "; method " + std::to_string(was.number) + " is now " + current.methods[n].name;
      out.push_back(line);
      continue;
    }
    // The arguments are still compared after a changed number, so one run shows both kinds of
    // change.
    if (now->number != was.number)
      out.push_back(was.name + " was method " + std::to_string(was.number) + ", is now " +
                    std::to_string(now->number));
    CompareArguments(was, *now, out);
  }
  return out;
}

// Needs a format from Derive to fill the type column, since Parse leaves the type texts empty.
std::string Describe(const T& format) {
  std::string text = "Log format of " + format.object +
                     ": each logged call is the method's number, then its arguments in order.\n\n"
                     "| number | method | argument | type | encoding |\n"
                     "| --- | --- | --- | --- | --- |\n";
  for (const Method& m : format.methods) {
    const std::string head = "| " + std::to_string(m.number) + " | " + Cell(m.name) + " |";
    // A method without arguments still gets one row; otherwise number and name stand only in the
    // row of its first argument.
    if (m.arguments.empty()) text += head + " | | |\n";
    for (std::size_t i = 0; i < m.arguments.size(); ++i) {
      const Argument& a = m.arguments[i];
      text += (i == 0 ? head : std::string("| | |")) + " " + Cell(a.name) + " | " +
              Cell(a.typeText) + " | " + Cell(EncodingText(a.encoding)) + " |\n";
    }
  }
  return text;
}

// Returns false only if the file already holds the current format; true means Record should
// follow. Breaking changes throw unless accept is set, so a caller must run this before writing
// its outputs.
bool Check(const T& current, const std::string& file, bool accept, std::ostream& err,
           const M3::Sources* sources, M3::Pos object) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  // Outside the try below, so a file that cannot be read raises an error even with accept.
  const std::string text = ReadWhole(file);
  // The usual case, an unchanged format, needs no parse.
  if (text == ToText(current)) return false;
  T recorded;
  try {
    recorded = Parse(text, file);
  } catch (const DurastubError::E& e) {
    if (!accept)
      throw DurastubError::E(
          e.Message() + "; restore the file, or record the current format with -AcceptLogFormat");
    // With accept, a file that does not parse is replaced, after a warning, without being
    // compared.
    DurastubError::Warning(err, e.Message() + "; the current format is recorded");
    return true;
  }
  std::vector<std::string> lines;
  // The methods of two different objects are not compared; one line naming both says enough.
  if (recorded.object != current.object) {
    lines.push_back(file + " records the log format of " + recorded.object + ", not of " +
                    current.object);
  } else {
    for (const std::string& c : Changes(recorded, current))
      lines.push_back("log format of " + current.object + " changed: " + c);
  }
  // The texts differ but old logs still replay, so the file is renewed without a message. Were
  // 0..9 widened to 0..99 and left unrecorded, a later cut to 0..50 would be compared with 0..9
  // and pass, though a log may hold 70.
  if (lines.empty()) return true;
  if (!accept && recorded.object != current.object)
    throw DurastubError::E(std::move(lines),
                           {object, "give " + current.object + " a log format file of its own, " +
                                        "or record its format in " + file + " with -AcceptLogFormat"});
  if (!accept)
    throw DurastubError::E(
        std::move(lines),
        {object, "old logs of " + current.object + " would be misread; declare new methods " +
                     "first in METHODS and leave the others and their arguments as they were, " +
                     "or, once old logs are gone (replayed and checkpointed), accept the new " +
                     "format with -AcceptLogFormat"});
  // Reached only with accept: the same lines that would have been the error become warnings.
  for (const std::string& line : lines) DurastubError::Warning(err, line);
  // The note needs the sources to show where object is, so it is left out without them.
  if (sources != nullptr)
    DurastubError::PutNote(err, *sources,
                           {object, "accepted with -AcceptLogFormat: logs written before this "
                                    "change can no longer be replayed; " + file +
                                        " now records the new format"});
  return true;
}

void Record(const T& current, const std::string& file, OutputFile::Transaction* into) {
  if (into != nullptr) {
    // Only adds the text to the transaction; no commit happens on this path, unlike the one below.
    into->Add(file).Write(ToText(current));
    return;
  }
  OutputFile::T out(file);
  out.Write(ToText(current));
  out.Commit();
}

}  // namespace LogFormat
