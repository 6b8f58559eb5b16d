// The lexer: turns the text of one registered source file into tokens on
// demand. Comments and blanks are skipped; pragmas are not tokens but are
// recorded, in source order, in the vector the caller gives. Identifiers are
// interned; text literals without escapes are views into the file text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Compiler.h"
#include "frontend/Ast.h"
#include "frontend/Diagnostics.h"
#include "frontend/Symbols.h"
#include "frontend/Token.h"

namespace M3 {

// The small fields first: the token packs into 48 bytes. Next(t) sets the
// kind, the offset and the fields of that kind (see each); the others keep
// what an earlier token left.
struct Token {
  Tok kind = Tok::Eof;
  RealKind realKind = RealKind::Real;
  bool wide = false;  // Int: a LONGINT literal (10L); Char: a WIDECHAR one (W'c')
  std::uint32_t offset = 0;
  const Symbol* sym = nullptr;  // Ident
  std::int64_t intVal = 0;      // Int; Char: the character's code
  double realVal = 0;           // Real
  std::string_view text;        // Text: the decoded value, valid until the next token
};

class Lexer {
 public:
  // Reads file of sources, interning identifiers in symbols. Errors go to
  // diags; pragmas are appended to *pragmas (may be NIL). Integer literals
  // are INTEGERs of wordSize bits (32 or 64).
  Lexer(const Sources& sources, SymbolTable& symbols, std::uint32_t file, Diagnostics& diags,
        std::vector<Pragma>* pragmas, int wordSize = 32);

  // The next token; Eof at the end, and Stop for ever after input that
  // cannot be read on (not text, unterminated comment or pragma).
  void Next(Token& t);
  Token Next() {
    Token t;
    Next(t);
    return t;
  }

 private:
  // Past a comment or pragma; false when the input must stop.
  bool SkipComment();
  // The first "*" from `from` on, or NIL: comments and pragmas end only
  // at one.
  const char* NextStar(const char* from) const;
  bool ScanPragma();
  // Blanks, comments, pragmas and stray characters from q on, then the
  // token after them.
  DURASTUB_NOINLINE void SkipTrivia(Token& t, const char* q);
  DURASTUB_COLD void AtNul(Token& t);
  DURASTUB_ALWAYS_INLINE void ScanIdent(Token& t, const char* start);
  DURASTUB_NOINLINE void InternWord(Token& t, std::string_view word);
  DURASTUB_NOINLINE void NewWord(Token& t, SymbolTable::Found miss, std::string_view word);
  // The word's token: its keyword, or an identifier with its symbol.
  void SetWord(Token& t, const Symbol* sym);
  DURASTUB_COLD void ScanWide(Token& t, const char* start);
  DURASTUB_COLD void NotText(Token& t);
  DURASTUB_COLD void Illegal(Token& t);
  DURASTUB_COLD void Stray();
  void ScanNumber(Token& t);
  void ScanBased(Token& t, std::uint64_t base);
  DURASTUB_NOINLINE void IntegerEnd(Token& t, const char* start, bool tooLarge);
  void SkipLongSuffix(Token& t, const char* start);
  void ScanReal(Token& t);
  static bool ExactReal(const char* mantissa, const char* mantissaEnd, const char* exponent, const char* end,
                        RealKind kind, double& value);
  void ScanChar(Token& t);
  void ScanText(Token& t);
  // One character of a literal, escapes decoded; false at an illegal escape.
  bool ScanLiteralChar(unsigned char& c);
  void Stop(Token& t, std::string_view message);
  // The Stop token, now and at every later call: the cursor is left on a
  // NUL of its own.
  void Stopped(Token& t);

  // Out of line and cold, with the message's text made there: the scanners
  // report rarely.
  DURASTUB_COLD void Error(const char* at, std::string_view message);
  std::uint32_t Offset(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }
  Pos At(const char* at) const { return {base_ + Offset(at)}; }

  SymbolTable& symbols_;
  std::uint32_t base_;  // the position of the file's first byte
  Diagnostics& diags_;
  std::vector<Pragma>* pragmas_;
  const char* begin_;
  const char* p_;
  const char* end_;
  bool stopped_ = false;
  std::uint32_t stopOffset_ = 0;  // of the Stop token
  // The last offset where a word's head can be read as two whole words.
  std::int64_t lastShortStart_ = 0;
  std::string buffer_;  // decoded text literal with escapes
  int wordSize_;
  std::uint64_t maxInteger_;  // the largest decimal literal
  std::uint64_t maxBased_;    // the largest based literal: every bit of the word set
};

}  // namespace M3
