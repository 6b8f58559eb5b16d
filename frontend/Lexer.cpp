#include "frontend/Lexer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace M3 {
namespace {

enum CharClass : std::uint8_t { kOther, kBlank, kLetter, kDigit, kIllegal };

// Per byte value: its class for dispatch, and the flags the inner loops of
// identifiers test with one look-up.
struct CharInfo {
  CharClass cls = kIllegal;
  bool ident = false;  // letter, digit or "_"
  bool upper = false;
};

// Bytes outside ASCII and control characters other than blanks cannot
// stand outside comments and literals.
constexpr std::array<CharInfo, 256> MakeCharInfo() {
  std::array<CharInfo, 256> c{};
  for (int i = 0x20; i < 0x7f; ++i) c[i].cls = kOther;
  for (int i : {' ', '\t', '\n', '\r', '\f', '\v'}) c[i].cls = kBlank;
  for (int i = 'a'; i <= 'z'; ++i) c[i] = {kLetter, true, false};
  for (int i = 'A'; i <= 'Z'; ++i) c[i] = {kLetter, true, true};
  for (int i = '0'; i <= '9'; ++i) c[i] = {kDigit, true, false};
  c['_'].ident = true;
  return c;
}
constexpr std::array<CharInfo, 256> kCharInfo = MakeCharInfo();

const CharInfo& InfoOf(char c) { return kCharInfo[static_cast<unsigned char>(c)]; }
CharClass ClassOf(char c) { return InfoOf(c).cls; }
bool IsIdentChar(char c) { return InfoOf(c).ident; }
bool IsDigit(char c) { return ClassOf(c) == kDigit; }

// The keyword table: open addressing over the spellings of the keyword
// range, probed only for identifiers of capitals of keyword length. Each
// slot holds its spelling in two words, compared without a library call.
class Keywords {
 public:
  static constexpr std::size_t kMaxLength = 9;

  Keywords() {
    for (int k = static_cast<int>(Tok::FirstKeyword); k <= static_cast<int>(Tok::LastKeyword); ++k) {
      Slot word = Pack(Spelling(static_cast<Tok>(k)));
      std::size_t h = Hash(word);
      while (slots_[h].kind != Tok::Eof) h = (h + 1) & kMask;
      slots_[h] = word;
      slots_[h].kind = static_cast<Tok>(k);
    }
  }
  Tok Find(std::string_view text) const {
    Slot word = Pack(text);
    for (std::size_t h = Hash(word); slots_[h].kind != Tok::Eof; h = (h + 1) & kMask)
      if (slots_[h].lo == word.lo && slots_[h].hi == word.hi) return slots_[h].kind;
    return Tok::Ident;
  }

 private:
  struct Slot {
    std::uint64_t lo = 0;  // the first eight characters
    std::uint64_t hi = 0;  // the rest, and the length
    Tok kind = Tok::Eof;
  };
  static constexpr std::size_t kMask = 255;

  static Slot Pack(std::string_view w) {
    Slot s;
    for (std::size_t i = 0; i < w.size() && i < 8; ++i)
      s.lo |= static_cast<std::uint64_t>(static_cast<unsigned char>(w[i])) << (8 * i);
    for (std::size_t i = 8; i < w.size(); ++i)
      s.hi |= static_cast<std::uint64_t>(static_cast<unsigned char>(w[i])) << (8 * (i - 8));
    s.hi |= static_cast<std::uint64_t>(w.size()) << 56;
    return s;
  }
  static std::size_t Hash(const Slot& w) {
    std::uint64_t h = (w.lo ^ w.hi) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 56) & kMask;
  }
  std::array<Slot, kMask + 1> slots_{};
};

const Keywords& KeywordTable() {
  static const Keywords table;
  return table;
}

std::string Hex(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", c);
  return buf;
}

// The exponent letter gives the type of a real literal.
bool ExponentKind(char c, RealKind& kind) {
  switch (c) {
    case 'E': case 'e': kind = RealKind::Real; return true;
    case 'D': case 'd': kind = RealKind::LongReal; return true;
    case 'X': case 'x': kind = RealKind::Extended; return true;
    default: return false;
  }
}

constexpr std::int64_t kMaxInteger = 2147483647;
constexpr std::uint64_t kMaxBased = 0xFFFFFFFFu;

}  // namespace

Lexer::Lexer(const Sources& sources, SymbolTable& symbols, std::uint32_t file, Diagnostics& diags,
             std::vector<Pragma>* pragmas)
    : symbols_(symbols), file_(file), diags_(diags), pragmas_(pragmas) {
  const std::string& text = sources.File(file).text;
  begin_ = text.data();
  p_ = begin_;
  end_ = begin_ + text.size();
  // A NUL anywhere means the file is not text at all: refuse it at once.
  if (const void* nul = std::memchr(begin_, '\0', text.size())) {
    p_ = static_cast<const char*>(nul);
    nulFound_ = true;
  }
}

void Lexer::Error(const char* at, const std::string& message) { diags_.Error({file_, Offset(at)}, message); }

void Lexer::Stop(Token& t, const std::string& message) {
  Error(p_, message);
  stopped_ = true;
  t.kind = Tok::Stop;
  t.offset = Offset(p_);
}

Token Lexer::Next() {
  Token t;
  Next(t);
  return t;
}

void Lexer::Next(Token& t) {
  for (;;) {
    t = Token{};
    if (nulFound_) return NotText(t);
    if (stopped_ || !SkipBlanks()) {
      t.kind = Tok::Stop;
      t.offset = Offset(p_);
      return;
    }
    t.offset = Offset(p_);
    if (p_ == end_) return;
    char c = *p_;
    switch (ClassOf(c)) {
      case kLetter: return ScanIdent(t);
      case kDigit: return ScanNumber(t);
      case kIllegal: return Illegal(t);
      case kBlank:
      case kOther: break;
    }
    if (c == '\'') return ScanChar(t);
    if (c == '"') return ScanText(t);
    t.kind = ScanOperator();
    if (t.kind != Tok::Eof) return;
    Stray();
  }
}

// The messages of Next stay out of its frame: it runs once per token.
void Lexer::NotText(Token& t) {
  nulFound_ = false;
  Stop(t, "file is not text");
}

void Lexer::Illegal(Token& t) { Stop(t, "illegal character '" + Hex(static_cast<unsigned char>(*p_)) + "'"); }

// A stray printable character: report it and read on.
void Lexer::Stray() {
  Error(p_, std::string("illegal character '") + *p_ + "'");
  ++p_;
}

// The operator or delimiter at p_, moved past; Eof when there is none.
Tok Lexer::ScanOperator() {
  char c = *p_++;
  char n = p_ < end_ ? *p_ : '\0';
  auto two = [this](Tok kind) {
    ++p_;
    return kind;
  };
  switch (c) {
    case '+': return Tok::Plus;
    case '-': return Tok::Minus;
    case '*': return Tok::Star;
    case '/': return Tok::Slash;
    case '&': return Tok::Amp;
    case '^': return Tok::Caret;
    case '#': return Tok::Hash;
    case ',': return Tok::Comma;
    case ';': return Tok::Semi;
    case '|': return Tok::Bar;
    case '(': return Tok::LParen;
    case ')': return Tok::RParen;
    case '[': return Tok::LBracket;
    case ']': return Tok::RBracket;
    case '{': return Tok::LBrace;
    case '}': return Tok::RBrace;
    case '=': return n == '>' ? two(Tok::Arrow) : Tok::Equal;
    case '<': return n == '=' ? two(Tok::LessEq) : n == ':' ? two(Tok::Subtype) : Tok::Less;
    case '>': return n == '=' ? two(Tok::GreaterEq) : Tok::Greater;
    case ':': return n == '=' ? two(Tok::Assign) : Tok::Colon;
    case '.': return n == '.' ? two(Tok::DotDot) : Tok::Dot;
    default:
      --p_;
      return Tok::Eof;
  }
}

// The file text ends in a NUL, which is no blank and no identifier
// character: the inner loops stop at the end without testing for it.
bool Lexer::SkipBlanks() {
  for (;;) {
    const char* q = p_;
    while (ClassOf(*q) == kBlank) ++q;
    p_ = q;
    if (end_ - p_ < 2) return true;
    if (p_[0] == '(' && p_[1] == '*') {
      if (!SkipComment()) return false;
    } else if (p_[0] == '<' && p_[1] == '*') {
      if (!ScanPragma()) return false;
    } else {
      return true;
    }
  }
}

// Comments nest; anything, pragma brackets too, may stand inside.
bool Lexer::SkipComment() {
  const char* start = p_;
  int depth = 0;
  while (p_ + 1 < end_) {
    if (p_[0] == '(' && p_[1] == '*') {
      ++depth;
      p_ += 2;
    } else if (p_[0] == '*' && p_[1] == ')') {
      p_ += 2;
      if (--depth == 0) return true;
    } else {
      ++p_;
    }
  }
  p_ = start;
  Error(p_, "unterminated comment");
  stopped_ = true;
  return false;
}

// <* word rest *>: recorded for the tool, never seen by the parser.
bool Lexer::ScanPragma() {
  const char* start = p_;
  const char* q = p_ + 2;
  while (q + 1 < end_ && !(q[0] == '*' && q[1] == '>')) ++q;
  if (q + 1 >= end_) {
    Error(p_, "unterminated pragma");
    stopped_ = true;
    return false;
  }
  const char* w = start + 2;
  while (w < q && ClassOf(*w) == kBlank) ++w;
  const char* r = w;
  while (r < q && IsIdentChar(*r)) ++r;
  if (pragmas_ != nullptr)
    pragmas_->push_back({{file_, Offset(start)},
                         std::string_view(w, static_cast<std::size_t>(r - w)),
                         std::string_view(r, static_cast<std::size_t>(q - r))});
  p_ = q + 2;
  return true;
}

void Lexer::ScanIdent(Token& t) {
  // A local cursor: a store through p_ could be a char the loop reads, so
  // the member would go back to memory at every step.
  const char* start = p_;
  const char* q = p_;
  bool capitals = true;
  for (; InfoOf(*q).ident; ++q) capitals &= InfoOf(*q).upper;
  p_ = q;
  std::string_view word(start, static_cast<std::size_t>(q - start));
  // W'c' and W"t" of later compilers: said so once, then read as the
  // narrow literal so that the rest of the unit is still checked.
  if (word == "W" && p_ < end_ && (*p_ == '\'' || *p_ == '"')) return ScanWide(t, start);
  if (capitals && word.size() >= 2 && word.size() <= Keywords::kMaxLength) {
    t.kind = KeywordTable().Find(word);
    if (t.kind != Tok::Ident) return;
  }
  t.kind = Tok::Ident;
  t.sym = symbols_.Intern(word);
}

void Lexer::ScanWide(Token& t, const char* start) {
  Error(start, *p_ == '"' ? "wide text literals are not supported" : "wide character literals are not supported");
  t.offset = Offset(p_);
  if (*p_ == '"') return ScanText(t);
  ScanChar(t);
  t.wide = true;
}

// Number = Digits | Digits "_" BasedDigits | Digits "." Digits [Exponent] .
void Lexer::ScanNumber(Token& t) {
  const char* start = p_;
  std::int64_t value = 0;
  bool tooLarge = false;
  while (p_ < end_ && IsDigit(*p_)) {
    value = value * 10 + (*p_ - '0');
    if (value > kMaxInteger) {
      tooLarge = true;
      value = kMaxInteger;
    }
    ++p_;
  }
  if (p_ < end_ && *p_ == '_') {
    ++p_;
    ScanBased(t, tooLarge ? 0 : static_cast<std::uint64_t>(value));
    return;
  }
  if (p_ < end_ && *p_ == '.' && !(p_ + 1 < end_ && p_[1] == '.')) {
    p_ = start;
    ScanReal(t);
    return;
  }
  if (tooLarge) Error(start, "integer literal too large");
  SkipLongSuffix(t, start);
  t.kind = Tok::Int;
  t.intVal = value;
}

// 10L and 16_FFL, the LONGINT literals of later compilers: said so, then
// read as the INTEGER literal.
void Lexer::SkipLongSuffix(Token& t, const char* start) {
  if (p_ < end_ && (*p_ == 'L' || *p_ == 'l') && !(p_ + 1 < end_ && IsIdentChar(p_[1]))) {
    Error(start, "LONGINT literals are not supported");
    t.wide = true;
    ++p_;
  }
}

// The digits after "base_"; the value is a bit pattern of up to 32 bits,
// taken as the INTEGER with that two's-complement representation.
void Lexer::ScanBased(Token& t, std::uint64_t base) {
  const char* start = begin_ + t.offset;
  t.kind = Tok::Int;
  if (base < 2 || base > 16) {
    Error(start, "illegal base in integer literal");
    base = 16;
  }
  const char* digits = p_;
  std::uint64_t value = 0;
  bool tooLarge = false;
  bool badDigit = false;
  while (p_ < end_ && IsIdentChar(*p_)) {
    char c = *p_;
    if (p_ > digits && (c == 'L' || c == 'l') && !(p_ + 1 < end_ && IsIdentChar(p_[1]))) break;
    std::uint64_t d = IsDigit(c) ? static_cast<std::uint64_t>(c - '0')
                      : (c >= 'a' && c <= 'f') ? static_cast<std::uint64_t>(c - 'a' + 10)
                      : (c >= 'A' && c <= 'F') ? static_cast<std::uint64_t>(c - 'A' + 10)
                                               : 99;
    if (d >= base && !badDigit) {
      Error(p_, std::string("illegal digit '") + c + "' in base " + std::to_string(base));
      badDigit = true;
    }
    value = value * base + (d < base ? d : 0);
    if (value > kMaxBased) {
      tooLarge = true;
      value = kMaxBased;
    }
    ++p_;
  }
  if (p_ == digits)
    Error(start, "expected digits after '_' in integer literal");
  else if (tooLarge && !badDigit)
    Error(start, "integer literal too large");
  SkipLongSuffix(t, start);
  t.intVal = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Real = Digits "." Digits [("E"|"D"|"X") ["+"|"-"] Digits] . Without an
// exponent the literal is a REAL.
void Lexer::ScanReal(Token& t) {
  const char* start = p_;
  t.kind = Tok::Real;
  while (IsDigit(*p_)) ++p_;
  ++p_;  // the '.'
  if (p_ == end_ || !IsDigit(*p_)) {
    Error(start, "expected a digit after '.' in real literal");
    t.realVal = std::strtod(std::string(start, p_).c_str(), nullptr);
    return;
  }
  while (p_ < end_ && IsDigit(*p_)) ++p_;
  std::string spelled(start, p_);
  if (p_ < end_ && ExponentKind(*p_, t.realKind)) {
    spelled += 'e';
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) spelled += *p_++;
    if (p_ == end_ || !IsDigit(*p_)) {
      Error(start, "expected a digit in the exponent of real literal");
      spelled += '0';
    }
    while (p_ < end_ && IsDigit(*p_)) spelled += *p_++;
  }
  // Rounded once, to the literal's own precision: a REAL read as a double
  // first could round twice. Only a literal that rounds to an infinity is
  // too large; 3.40282347E+38 is the largest REAL.
  t.realVal = t.realKind == RealKind::Real ? std::strtof(spelled.c_str(), nullptr)
                                           : std::strtod(spelled.c_str(), nullptr);
  if (std::isinf(t.realVal)) Error(start, "real literal too large");
}

// A character of a char or text literal; p_ is on it and moves past it.
bool Lexer::ScanLiteralChar(unsigned char& c) {
  if (*p_ != '\\') {
    c = static_cast<unsigned char>(*p_++);
    return true;
  }
  const char* esc = p_++;
  char e = p_ < end_ ? *p_ : '\n';
  switch (e) {
    case 'n': c = '\n'; break;
    case 't': c = '\t'; break;
    case 'r': c = '\r'; break;
    case 'f': c = '\f'; break;
    case '\\': c = '\\'; break;
    case '\'': c = '\''; break;
    case '"': c = '"'; break;
    default: {
      int v = 0;
      int n = 0;
      while (n < 3 && p_ + n < end_ && p_[n] >= '0' && p_[n] <= '7') v = v * 8 + (p_[n++] - '0');
      if (n < 3 || v > 255) {
        Error(esc, "illegal escape in literal");
        // Skip what belongs to the escape, but never a line end.
        p_ += n > 0 ? n : (e != '\n' && e != '\r' ? 1 : 0);
        return false;
      }
      c = static_cast<unsigned char>(v);
      p_ += 3;
      return true;
    }
  }
  ++p_;
  return true;
}

void Lexer::ScanChar(Token& t) {
  const char* start = p_++;
  t.kind = Tok::Char;
  if (p_ == end_ || *p_ == '\n' || *p_ == '\r' || *p_ == '\'') {
    Error(start, p_ < end_ && *p_ == '\'' ? "empty character literal" : "unterminated character literal");
    if (p_ < end_ && *p_ == '\'') ++p_;
    return;
  }
  unsigned char c = 0;
  ScanLiteralChar(c);
  t.intVal = c;
  if (p_ < end_ && *p_ == '\'') {
    ++p_;
    return;
  }
  Error(start, "unterminated character literal");
}

void Lexer::ScanText(Token& t) {
  const char* start = p_++;
  t.kind = Tok::Text;
  const char* body = p_;
  while (p_ < end_ && *p_ != '"' && *p_ != '\\' && *p_ != '\n' && *p_ != '\r') ++p_;
  if (p_ < end_ && *p_ == '"') {
    t.text = std::string_view(body, static_cast<std::size_t>(p_ - body));
    ++p_;
    return;
  }
  buffer_.assign(body, p_);
  while (p_ < end_ && *p_ != '"' && *p_ != '\n' && *p_ != '\r') {
    unsigned char c = 0;
    if (ScanLiteralChar(c)) buffer_ += static_cast<char>(c);
  }
  t.text = buffer_;
  if (p_ < end_ && *p_ == '"') {
    ++p_;
    return;
  }
  Error(start, "unterminated text literal");
}

}  // namespace M3
