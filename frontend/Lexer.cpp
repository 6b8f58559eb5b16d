#include "frontend/Lexer.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace M3 {
namespace {

// How Next goes on from a byte where a token may start.
enum Lead : std::uint8_t {
  kEnd,      // NUL: the end, or a file that is not text
  kBlank,
  kLetter,
  kW,        // a letter, or the start of a wide literal of later compilers
  kDigit,
  kSingle,   // an operator of one character: the entry's token
  kPair,     // the entry's token, or its second token when the next byte is the entry's second
  kLParen,   // "(" or a comment
  kLess,     // "<", "<=", "<:" or a pragma
  kQuote,
  kDoubleQuote,
  kStray,    // printable, but no token starts with it
  kIllegal,  // a control character or a byte outside ASCII
};

struct LeadInfo {
  Lead lead = kIllegal;
  Tok token = Tok::Eof;
  char second = 0;
  Tok secondToken = Tok::Eof;
};

constexpr std::array<LeadInfo, 256> MakeLeads() {
  std::array<LeadInfo, 256> c{};
  for (int i = 0x20; i < 0x7f; ++i) c[i].lead = kStray;
  c[0].lead = kEnd;
  for (int i : {' ', '\t', '\n', '\r', '\f', '\v'}) c[i].lead = kBlank;
  for (int i = 'a'; i <= 'z'; ++i) c[i].lead = kLetter;
  for (int i = 'A'; i <= 'Z'; ++i) c[i].lead = kLetter;
  c['W'].lead = kW;
  for (int i = '0'; i <= '9'; ++i) c[i].lead = kDigit;
  struct Single {
    char c;
    Tok token;
  };
  for (Single s : {Single{'+', Tok::Plus}, {'-', Tok::Minus}, {'*', Tok::Star}, {'/', Tok::Slash},
                   {'&', Tok::Amp}, {'^', Tok::Caret}, {'#', Tok::Hash}, {',', Tok::Comma},
                   {';', Tok::Semi}, {'|', Tok::Bar}, {')', Tok::RParen}, {'[', Tok::LBracket},
                   {']', Tok::RBracket}, {'{', Tok::LBrace}, {'}', Tok::RBrace}})
    c[static_cast<unsigned char>(s.c)] = {kSingle, s.token};
  c['='] = {kPair, Tok::Equal, '>', Tok::Arrow};
  c['>'] = {kPair, Tok::Greater, '=', Tok::GreaterEq};
  c[':'] = {kPair, Tok::Colon, '=', Tok::Assign};
  c['.'] = {kPair, Tok::Dot, '.', Tok::DotDot};
  c['('].lead = kLParen;
  c['<'].lead = kLess;
  c['\''].lead = kQuote;
  c['"'].lead = kDoubleQuote;
  return c;
}
constexpr std::array<LeadInfo, 256> kLeads = MakeLeads();

// Letters, digits and "_": the bytes that go on an identifier.
constexpr std::array<bool, 256> MakeIdentChars() {
  std::array<bool, 256> c{};
  for (int i = 0; i < 256; ++i) c[i] = kLeads[i].lead == kLetter || kLeads[i].lead == kW || kLeads[i].lead == kDigit;
  c['_'] = true;
  return c;
}
constexpr std::array<bool, 256> kIdentChars = MakeIdentChars();

bool IsIdentChar(char c) { return kIdentChars[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return kLeads[static_cast<unsigned char>(c)].lead == kBlank; }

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

// Where the cursor rests after a stop: a NUL that is not the file's end.
constexpr char kStoppedAt[] = "";


}  // namespace

Lexer::Lexer(const Sources& sources, SymbolTable& symbols, std::uint32_t file, Diagnostics& diags,
             std::vector<Pragma>* pragmas, int wordSize)
    : symbols_(symbols),
      base_(sources.File(file).base),
      diags_(diags),
      pragmas_(pragmas),
      wordSize_(wordSize),
      maxInteger_(wordSize == 64 ? std::uint64_t{INT64_MAX} : std::uint64_t{INT32_MAX}),
      maxBased_(wordSize == 64 ? UINT64_MAX : std::uint64_t{UINT32_MAX}) {
  std::string_view text = sources.File(file).text;
  begin_ = text.data();
  p_ = begin_;
  end_ = begin_ + text.size();
  lastShortStart_ = static_cast<std::int64_t>(text.size() + 1) - static_cast<std::int64_t>(SymbolTable::kHead);
  // A NUL anywhere means the file is not text at all: the first token
  // starts there, and says so.
  if (const void* nul = std::memchr(begin_, '\0', text.size())) p_ = static_cast<const char*>(nul);
}

void Lexer::Error(const char* at, std::string_view message) {
  diags_.Error(At(at), std::string(message));
}

void Lexer::Stop(Token& t, std::string_view message) {
  Error(p_, message);
  Stopped(t);
}

void Lexer::Stopped(Token& t) {
  stopped_ = true;
  stopOffset_ = Offset(p_);
  p_ = kStoppedAt;
  t.kind = Tok::Stop;
  t.offset = stopOffset_;
}

// One dispatch on the first byte; the file text ends in a NUL, so the byte
// after any byte before the end can be read without a test. Each case
// ends in the call that reads the token; identifiers, the most frequent,
// are read in place. Comments, pragmas and stray characters go out of
// line, and come back once past them.
void Lexer::Next(Token& t) {
  const char* q = p_;
  // Blanks by a loop of their own, so that the dispatch sees the token's
  // first byte.
  while (IsBlank(*q)) ++q;
  const LeadInfo& info = kLeads[static_cast<unsigned char>(*q)];
  switch (info.lead) {
    case kW:
      // W'c' and W"t": said so once, then read as the narrow literal so
      // that the rest of the unit is still checked.
      if (q[1] == '\'' || q[1] == '"') return ScanWide(t, q);
      [[fallthrough]];
    case kLetter:
      return ScanIdent(t, q);
    case kDigit:
      t.offset = Offset(q);
      p_ = q;
      return ScanNumber(t);
    case kSingle:
      t.offset = Offset(q);
      t.kind = info.token;
      p_ = q + 1;
      return;
    case kPair: {
      t.offset = Offset(q);
      bool two = q[1] == info.second;
      t.kind = two ? info.secondToken : info.token;
      p_ = q + 1 + two;
      return;
    }
    case kLParen:
      if (q[1] == '*') return SkipTrivia(t, q);
      t.offset = Offset(q);
      t.kind = Tok::LParen;
      p_ = q + 1;
      return;
    case kLess:
      if (q[1] == '*') return SkipTrivia(t, q);
      t.offset = Offset(q);
      t.kind = q[1] == '=' ? Tok::LessEq : q[1] == ':' ? Tok::Subtype : Tok::Less;
      p_ = q + 1 + (t.kind != Tok::Less);
      return;
    case kQuote:
      t.offset = Offset(q);
      p_ = q;
      return ScanChar(t);
    case kDoubleQuote:
      t.offset = Offset(q);
      p_ = q;
      return ScanText(t);
    case kBlank:  // none is left by the loop above
    case kStray:
      return SkipTrivia(t, q);
    case kIllegal:
      p_ = q;
      return Illegal(t);
    case kEnd:
      p_ = q;
      if (q != end_) return AtNul(t);
      t.offset = Offset(q);
      t.kind = Tok::Eof;
      return;
  }
}

// Runs of blanks, comments, pragmas and stray characters up to the next
// token, which Next then reads: it finds none of these before it, so this
// is entered at most once per token.
void Lexer::SkipTrivia(Token& t, const char* q) {
  for (;;) {
    while (IsBlank(*q)) ++q;
    p_ = q;
    Lead lead = kLeads[static_cast<unsigned char>(*q)].lead;
    if ((lead == kLParen || lead == kLess) && q[1] == '*') {
      if (!(lead == kLParen ? SkipComment() : ScanPragma())) return Stopped(t);
    } else if (lead == kStray) {
      Stray();
    } else {
      return Next(t);
    }
    q = p_;
  }
}

// A NUL before the end: the input has stopped, or the file is not text.
void Lexer::AtNul(Token& t) {
  if (!stopped_) return NotText(t);
  t.kind = Tok::Stop;
  t.offset = stopOffset_;
}

// The messages of Next, out of line: it runs once per token, they rarely.
void Lexer::NotText(Token& t) { Stop(t, "file is not text"); }

void Lexer::Illegal(Token& t) { Stop(t, "illegal character '" + Hex(static_cast<unsigned char>(*p_)) + "'"); }

// A stray printable character: report it and read on.
void Lexer::Stray() {
  Error(p_, std::string("illegal character '") + *p_ + "'");
  ++p_;
}

const char* Lexer::NextStar(const char* from) const {
  return static_cast<const char*>(std::memchr(from, '*', static_cast<std::size_t>(end_ - from)));
}

// Comments nest; anything, pragma brackets too, may stand inside. Only a
// "*" can open or close one, so the scan goes from star to star; a "(" just
// before a star opens unless it closed a comment itself.
bool Lexer::SkipComment() {
  const char* start = p_;
  const char* q = p_ + 2;
  int depth = 1;
  while (const char* star = NextStar(q)) {
    if (star > q && star[-1] == '(') {
      ++depth;
      q = star + 1;
    } else if (star[1] == ')') {
      q = star + 2;
      if (--depth == 0) {
        p_ = q;
        return true;
      }
    } else {
      q = star + 1;
    }
  }
  Error(start, "unterminated comment");
  stopped_ = true;
  return false;
}

// <* word rest *>: recorded for the tool, never seen by the parser.
bool Lexer::ScanPragma() {
  const char* start = p_;
  const char* q = p_ + 2;
  while ((q = NextStar(q)) != nullptr && q[1] != '>') ++q;
  if (q == nullptr) {
    Error(p_, "unterminated pragma");
    stopped_ = true;
    return false;
  }
  const char* w = start + 2;
  while (w < q && IsBlank(*w)) ++w;
  const char* r = w;
  while (r < q && IsIdentChar(*r)) ++r;
  if (pragmas_ != nullptr)
    pragmas_->push_back({At(start),
                         std::string_view(w, static_cast<std::size_t>(r - w)),
                         std::string_view(r, static_cast<std::size_t>(q - r))});
  p_ = q + 2;
  return true;
}

// One look-up finds the word's symbol and whether it is a keyword.
void Lexer::ScanIdent(Token& t, const char* start) {
  std::uint32_t offset = Offset(start);
  t.offset = offset;
  // A local cursor: a store through p_ could be a char the loop reads, so
  // the member would go back to memory at every step.
  const char* q = start + 1;
  while (IsIdentChar(*q)) ++q;
  p_ = q;
  std::string_view word(start, static_cast<std::size_t>(q - start));
  // SymbolTable::Short, from the offset: the head's words lie within the
  // text and its NUL.
  if (word.size() > SymbolTable::kHead || offset > lastShortStart_) return InternWord(t, word);
  SymbolTable::Found found = symbols_.FindShort(word);
  if (found.sym == nullptr) return NewWord(t, found, word);
  SetWord(t, found.sym);
}

// A new word, or one too long for FindShort: out of line, as both are
// rare, so that ScanIdent's common path stays short.
void Lexer::InternWord(Token& t, std::string_view word) { SetWord(t, symbols_.Intern(word, end_ + 1)); }

void Lexer::NewWord(Token& t, SymbolTable::Found miss, std::string_view word) {
  SetWord(t, symbols_.InsertMissed(miss, word));
}

void Lexer::SetWord(Token& t, const Symbol* sym) {
  t.kind = sym->token;
  t.sym = t.kind == Tok::Ident ? sym : nullptr;
}

void Lexer::ScanWide(Token& t, const char* start) {
  p_ = start + 1;
  Error(start, *p_ == '"' ? "wide text literals are not supported" : "wide character literals are not supported");
  t.offset = Offset(p_);
  if (*p_ == '"') return ScanText(t);
  ScanChar(t);
  t.wide = true;
}

// Number = Digits | Digits "_" BasedDigits | Digits "." Digits [Exponent] .
void Lexer::ScanNumber(Token& t) {
  const char* start = p_;
  const char* q = p_;  // local, as in ScanIdent
  std::uint64_t value = 0;
  bool tooLarge = false;
  for (; IsDigit(*q); ++q) {
    auto d = static_cast<std::uint64_t>(*q - '0');
    // Tested before the step, which would wrap past the 64-bit word.
    if (value > (maxInteger_ - d) / 10) {
      tooLarge = true;
      value = maxInteger_;
    } else {
      value = value * 10 + d;
    }
  }
  p_ = q;
  // The text ends in a NUL: the byte after q can be read.
  if (*q == '_') {
    p_ = q + 1;
    return ScanBased(t, tooLarge ? 0 : value);
  }
  if (*q == '.' && q[1] != '.') {
    p_ = start;
    return ScanReal(t);
  }
  t.kind = Tok::Int;
  t.intVal = static_cast<std::int64_t>(value);
  t.wide = false;
  if (tooLarge || *q == 'L' || *q == 'l') return IntegerEnd(t, start, tooLarge);
}

// Out of line: most integers end without a suffix or an error.
void Lexer::IntegerEnd(Token& t, const char* start, bool tooLarge) {
  if (tooLarge) Error(start, "integer literal too large");
  SkipLongSuffix(t, start);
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

// The digits after "base_"; the value is a bit pattern of up to a word,
// taken as the INTEGER with that two's-complement representation.
void Lexer::ScanBased(Token& t, std::uint64_t base) {
  const char* start = begin_ + t.offset;
  t.kind = Tok::Int;
  t.wide = false;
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
    std::uint64_t digit = d < base ? d : 0;
    if (value > (maxBased_ - digit) / base) {
      tooLarge = true;
      value = maxBased_;
    } else {
      value = value * base + digit;
    }
    ++p_;
  }
  if (p_ == digits)
    Error(start, "expected digits after '_' in integer literal");
  else if (tooLarge && !badDigit)
    Error(start, "integer literal too large");
  SkipLongSuffix(t, start);
  t.intVal = wordSize_ == 64 ? static_cast<std::int64_t>(value)
                             : static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Real = Digits "." Digits [("E"|"D"|"X") ["+"|"-"] Digits] . Without an
// exponent the literal is a REAL.
void Lexer::ScanReal(Token& t) {
  const char* start = p_;
  t.kind = Tok::Real;
  t.realKind = RealKind::Real;
  while (IsDigit(*p_)) ++p_;
  ++p_;  // the '.'
  if (p_ == end_ || !IsDigit(*p_)) {
    Error(start, "expected a digit after '.' in real literal");
    t.realVal = std::strtod(std::string(start, p_).c_str(), nullptr);
    return;
  }
  while (p_ < end_ && IsDigit(*p_)) ++p_;
  const char* mantissaEnd = p_;
  const char* exponent = p_;  // its sign or first digit
  bool noDigit = false;
  if (p_ < end_ && ExponentKind(*p_, t.realKind)) {
    exponent = ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !IsDigit(*p_)) {
      Error(start, "expected a digit in the exponent of real literal");
      noDigit = true;
    }
    while (p_ < end_ && IsDigit(*p_)) ++p_;
  }
  if (!noDigit && ExactReal(start, mantissaEnd, exponent, p_, t.realKind, t.realVal)) return;
  std::string spelled(start, mantissaEnd);
  if (exponent != mantissaEnd) spelled.append("e").append(exponent, p_);
  if (noDigit) spelled += '0';
  // Rounded once, to the literal's own precision: a REAL read as a double
  // first could round twice. Only a literal that rounds to an infinity is
  // too large; 3.40282347E+38 is the largest REAL.
  t.realVal = t.realKind == RealKind::Real ? std::strtof(spelled.c_str(), nullptr)
                                           : std::strtod(spelled.c_str(), nullptr);
  if (std::isinf(t.realVal)) Error(start, "real literal too large");
}

namespace {

// Powers of ten that a double, and a float up to 1e10, hold exactly.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr float kExactTensFloat[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

// Most literals have few digits and a small exponent: their digits are an
// integer the type holds exactly, and so is the power of ten that scales
// them, so one multiplication or division rounds them as the library's
// conversion does, without spelling them out for it. False, value
// untouched, for any other literal. mantissa holds "digits.digits";
// exponent to end the exponent's sign and digits, if any.
bool Lexer::ExactReal(const char* mantissa, const char* mantissaEnd, const char* exponent, const char* end,
                      RealKind kind, double& value) {
  // Floating arithmetic rounded to the type of its operands, as IEEE asks.
  if constexpr (FLT_EVAL_METHOD != 0) return false;
  std::uint64_t digits = 0;
  int scale = 0;
  int count = 0;
  bool fraction = false;
  for (const char* c = mantissa; c < mantissaEnd; ++c) {
    if (*c == '.') {
      fraction = true;
      continue;
    }
    if (++count > 19) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
    if (fraction) --scale;
  }
  if (exponent < end) {
    bool negative = *exponent == '-';
    const char* c = exponent + (*exponent == '+' || *exponent == '-');
    if (end - c > 4) return false;
    int e = 0;
    for (; c < end; ++c) e = e * 10 + (*c - '0');
    scale += negative ? -e : e;
  }
  if (kind == RealKind::Real) {
    if (digits > (std::uint64_t{1} << 24) || scale < -10 || scale > 10) return false;
    float f = static_cast<float>(digits);
    value = scale < 0 ? f / kExactTensFloat[-scale] : f * kExactTensFloat[scale];
    return true;
  }
  if (digits > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
  double d = static_cast<double>(digits);
  value = scale < 0 ? d / kExactTens[-scale] : d * kExactTens[scale];
  return true;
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
  t.intVal = 0;
  t.wide = false;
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
