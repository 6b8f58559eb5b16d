#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Internal.h"
#include "base/TextJoin.h"
#include "type/ValueProc.h"

namespace ValueProc {
namespace {

[[noreturn]] void Internal(const std::string& what) {
  Internal::Fail("ValueProc.ToText met " + what);
}

// BOOLEAN needs no rule of its own: its elements are FALSE and TRUE. A
// subrange's value is stored as its own ordinal, so it prints unshifted.
std::string OrdinalText(std::int64_t ord, const Type::T* type) {
  if (type == Type::integer || type == Type::cardinal) return IntegerText(ord);
  if (type == nullptr || isa<Type::Char>(type)) return "VAL(" + std::to_string(ord) + ", CHAR)";
  if (const auto* e = dyn_cast<Type::UserDefined>(type)) {
    if (ord < 0 || static_cast<std::uint64_t>(ord) >= e->elements.size()) {
      Internal("an ordinal outside its enumeration");
    }
    // The module sees an element only through its type's name; the
    // predeclared FALSE and TRUE stand bare. An anonymous type's element has
    // no name in the module, so it is its ORD converted to the type.
    if (e->name == nullptr) return "VAL(" + std::to_string(ord) + ", " + Type::ToText(e, true) + ")";
    const std::string element = Atom::ToText(e->elements[static_cast<std::size_t>(ord)]);
    if (e->name->intf == Type::emptyAtom) return element;
    return Type::QidToText(e->name) + "." + element;
  }
  if (const auto* s = dyn_cast<Type::Subrange>(type)) return OrdinalText(ord, s->base);
  Internal("an ordinal of a type that is not ordinal");
}

// A number in scientific form: sign, significant digits d1 d2 ... (no
// trailing zeros) and the exponent of d1.
struct Decimal {
  bool negative;
  std::string digits;
  int exponent;
};

// Splits to_chars' "-d.ddde+XX".
Decimal Parse(const std::string& text) {
  Decimal d{text[0] == '-', "", 0};
  const std::size_t e = text.find('e');
  for (std::size_t i = d.negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  const std::size_t exp = text[e + 1] == '+' ? e + 2 : e + 1;
  std::from_chars(text.data() + exp, text.data() + text.size(), d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The fewest digits that read back as exactly this value: up to 9 for a
// float and 17 for a double. Fewer (a fixed 8 or 16) would not read back at
// the limits: LAST(LONGREAL) would round up to an infinity.
template <class F>
Decimal Shortest(F val) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, val, std::chars_format::scientific);
  return Parse(std::string(buf, r.ptr));
}

std::string FixedForm(const Decimal& d) {
  if (d.exponent < 0)
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
  if (d.digits.size() <= whole) return d.digits + std::string(whole - d.digits.size(), '0') + ".0";
  return d.digits.substr(0, whole) + "." + d.digits.substr(whole);
}

std::string ScientificForm(const Decimal& d, char letter) {
  const std::string rest = d.digits.size() > 1 ? d.digits.substr(1) : "0";
  return d.digits.substr(0, 1) + "." + rest + letter + std::to_string(d.exponent);
}

// Of the fixed and the scientific form, the shorter one; fixed on a tie.
// A fixed LONGREAL still needs its exponent letter, so it ends in "D0".
template <class F>
std::string RealLiteral(F val, char letter, bool exponentAlways) {
  if (!std::isfinite(val)) Internal("a real number that is not finite");
  const Decimal d = Shortest(val);
  const std::string fixed = FixedForm(d) + (exponentAlways ? std::string{letter, '0'} : "");
  const std::string scientific = ScientificForm(d, letter);
  return (d.negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
}

std::string LongRealLiteral(double val) { return RealLiteral(val, 'D', true); }

std::string ExtendedLiteral(double val) {
  std::string text = LongRealLiteral(val);
  text[text.find('D')] = 'X';
  return text;
}

std::string Braced(const Type::T* type, const std::string& items) {
  return Type::ToText(type, true) + "{" + items + "}";
}

std::string ArrayText(const Value::Array* v, const Type::T* type) {
  const auto* a = dyn_cast<Type::Array>(type);
  if (a == nullptr) Internal("an array constant whose type is not an array type");
  return Braced(type, TextJoin::Join(v->elements, ", ",
                                     [a](const Value::T* e) { return ToText(e, a->element); }));
}

std::string RecordText(const Value::Record* v, const Type::T* type) {
  const auto* r = dyn_cast<Type::Record>(type);
  if (r == nullptr) Internal("a record constant whose type is not a record type");
  if (v->elements.size() > r->fields.size())
    Internal("a record constant with more values than fields");
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < v->elements.size(); ++i) {
    texts.push_back(ToText(v->elements[i], r->fields[i]->type));
  }
  return Braced(type, TextJoin::Join(texts, ", "));
}

// Member i is the i-th value of the range; over a subrange that is min + i.
std::string MemberText(std::int64_t i, const Type::Ordinal* range) {
  const auto* s = dyn_cast<Type::Subrange>(range);
  if (s == nullptr) return OrdinalText(i, range);
  const std::int64_t ord = s->min->ord + i;
  if (ord > s->max->ord) Internal("a set constant with more members than its range");
  return OrdinalText(ord, s->base);
}

std::string SetText(const Value::Set* v, const Type::T* type) {
  const auto* set = dyn_cast<Type::Set>(type);
  if (set == nullptr) Internal("a set constant whose type is not a set type");
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < v->members.size(); ++i) {
    if (v->members[i]) texts.push_back(MemberText(static_cast<std::int64_t>(i), set->range));
  }
  return Braced(type, TextJoin::Join(texts, ", "));
}

// Empty for a character that a text literal holds as itself or in octal.
std::string_view NamedEscape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\f':
      return "\\f";
  }
  return {};
}

// Bytes outside printable ASCII, as \ooo: the literal then holds the very
// byte whatever the file's encoding.
void AppendOctal(std::string& out, unsigned char c) {
  out += '\\';
  out += static_cast<char>('0' + (c >> 6));
  out += static_cast<char>('0' + ((c >> 3) & 7));
  out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string TextLiteral(std::string_view chars) {
  std::string out = "\"";
  for (const char ch : chars) {
    const auto c = static_cast<unsigned char>(ch);
    if (const std::string_view escape = NamedEscape(ch); !escape.empty()) {
      out += escape;
    } else if (c < 0x20 || c >= 0x7f) {
      AppendOctal(out, c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string ToText(const Value::T* v, const Type::T* type) {
  if (v == nullptr) Internal("NIL");
  switch (v->kind) {
    case Value::Kind::Ordinal:
      return OrdinalText(cast<Value::Ordinal>(v)->ord, type);
    case Value::Kind::Float:
      return RealLiteral(cast<Value::Float>(v)->val, 'E', false);
    case Value::Kind::LongFloat:
      return LongRealLiteral(cast<Value::LongFloat>(v)->val);
    case Value::Kind::Extended:
      return ExtendedLiteral(cast<Value::Extended>(v)->val);
    case Value::Kind::Array:
      return ArrayText(cast<Value::Array>(v), type);
    case Value::Kind::Record:
      return RecordText(cast<Value::Record>(v), type);
    case Value::Kind::Set:
      return SetText(cast<Value::Set>(v), type);
    case Value::Kind::Txt:
      return TextLiteral(cast<Value::Txt>(v)->val);
    case Value::Kind::Null:
      return "NIL";
  }
  Internal("a value of unknown class");
}

// The most negative INTEGER has no literal of its own.
std::string IntegerText(std::int64_t n) {
  if (n == std::numeric_limits<std::int64_t>::min()) return "-16_7FFFFFFFFFFFFFFF-1";
  return n == std::numeric_limits<std::int32_t>::min() ? "-16_7FFFFFFF-1" : std::to_string(n);
}

}  // namespace ValueProc
