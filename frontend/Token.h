// Token kinds of the lexer. Kinds are grouped by range markers (literals,
// operators, keywords); kSpelling is the one table of their spellings, used
// by the keyword look-up, messages and tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace M3 {

enum class Tok : std::uint8_t {
  Eof,
  Stop,  // the input cannot be read on; the error has been reported
  Ident,
  Int,
  Real,
  Char,
  Text,
  // operators and delimiters
  Plus,
  Minus,
  Star,
  Slash,
  Amp,
  Caret,
  Equal,
  Hash,
  Less,
  Greater,
  LessEq,
  GreaterEq,
  Assign,
  Subtype,
  DotDot,
  Dot,
  Comma,
  Semi,
  Colon,
  Bar,
  Arrow,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  // keywords, in alphabetical order
  And,
  Any,
  Array,
  As,
  Begin,
  Bits,
  Branded,
  By,
  Case,
  Const,
  Div,
  Do,
  Else,
  Elsif,
  End,
  Eval,
  Except,
  Exception,
  Exit,
  Exports,
  Finally,
  For,
  From,
  Generic,
  If,
  Import,
  In,
  Interface,
  Lock,
  Loop,
  Methods,
  Mod,
  Module,
  Not,
  Object,
  Of,
  Or,
  Overrides,
  Procedure,
  Raise,
  Raises,
  Readonly,
  Record,
  Ref,
  Repeat,
  Return,
  Reveal,
  Root,
  Set,
  Then,
  To,
  Try,
  Type,
  Typecase,
  Unsafe,
  Until,
  Untraced,
  Value,
  Var,
  While,
  With,

  FirstOperator = Plus,
  LastOperator = RBrace,
  FirstKeyword = And,
  LastKeyword = With,
};

inline constexpr std::string_view kSpelling[] = {
    "end of file", "end of input", "identifier", "integer literal", "real literal",
    "character literal", "text literal",
    // operators and delimiters
    "+", "-", "*", "/", "&", "^", "=", "#", "<", ">", "<=", ">=", ":=", "<:", "..", ".", ",", ";",
    ":", "|", "=>", "(", ")", "[", "]", "{", "}",
    // keywords
    "AND", "ANY", "ARRAY", "AS", "BEGIN", "BITS", "BRANDED", "BY", "CASE", "CONST", "DIV", "DO",
    "ELSE", "ELSIF", "END", "EVAL", "EXCEPT", "EXCEPTION", "EXIT", "EXPORTS", "FINALLY", "FOR",
    "FROM", "GENERIC", "IF", "IMPORT", "IN", "INTERFACE", "LOCK", "LOOP", "METHODS", "MOD",
    "MODULE", "NOT", "OBJECT", "OF", "OR", "OVERRIDES", "PROCEDURE", "RAISE", "RAISES",
    "READONLY", "RECORD", "REF", "REPEAT", "RETURN", "REVEAL", "ROOT", "SET", "THEN", "TO", "TRY",
    "TYPE", "TYPECASE", "UNSAFE", "UNTIL", "UNTRACED", "VALUE", "VAR", "WHILE", "WITH"};

static_assert(std::size(kSpelling) == static_cast<std::size_t>(Tok::LastKeyword) + 1,
              "one spelling per token kind");

inline std::string_view Spelling(Tok kind) { return kSpelling[static_cast<std::size_t>(kind)]; }

inline bool IsOperator(Tok kind) { return kind >= Tok::FirstOperator && kind <= Tok::LastOperator; }
inline bool IsKeyword(Tok kind) { return kind >= Tok::FirstKeyword && kind <= Tok::LastKeyword; }

}  // namespace M3
