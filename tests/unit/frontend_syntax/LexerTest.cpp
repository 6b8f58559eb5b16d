#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "SyntaxTestSupport.h"

namespace M3 {
namespace {

using namespace std::literals;

// The context is held by pointer, so it keeps its address when a Lexed is moved, and the symbol
// pointers in tokens stay valid as long as the Lexed lives.
struct Lexed {
  // The tokens' symbols and texts live in the context's table and files.
  std::unique_ptr<Context> ctx = std::make_unique<Context>();
  std::vector<Token> tokens;  // up to and including Eof or Stop
  std::vector<std::string> texts;  // decoded text literals, in order
  std::vector<Pragma> pragmas;
  std::string messages;
};

Lexed Lex(const std::string& text) {
  Lexed out;
  std::uint32_t file = out.ctx->sources.Add("T.i3", text);
  std::ostringstream messages;
  Diagnostics diags(out.ctx->sources, messages, 100);
  Lexer lexer(out.ctx->sources, out.ctx->symbols, file, diags, &out.pragmas);
  // Eof marks the real end of the text and Stop a point where the lexer refuses to go on, such as
  // an unterminated comment. One of them is therefore the last token, which tests use to tell the
  // outcomes apart.
  for (;;) {
    Token t = lexer.Next();
    out.tokens.push_back(t);
    if (t.kind == Tok::Text) out.texts.emplace_back(t.text);
    if (t.kind == Tok::Eof || t.kind == Tok::Stop) break;
  }
  out.messages = messages.str();
  return out;
}

// An identifier shows its own text, another token the spelling of its kind: 'x 1' gives 'x integer
// literal end of file'. A keyword and an identifier of the same letters would look alike, so tests
// of that difference compare the kind itself.
std::string Kinds(const Lexed& l) {
  std::string s;
  for (const Token& t : l.tokens) {
    if (!s.empty()) s += ' ';
    s += t.kind == Tok::Ident ? t.sym->text : std::string(Spelling(t.kind));
  }
  return s;
}

// Operators written without spaces split by longest match, so '<=>=' is <= and >=. In '[0..9]' the
// dots form the range operator, and 0 must not be taken as the start of a real.
TEST(Lexer, OperatorsKeywordsAndIdentifiers) {
  struct Case {
    const char* text;
    const char* kinds;
  } cases[] = {
      {"+ - * / & ^ = # < > <= >= := <: .. . , ; : | => ( ) [ ] { }",
       "+ - * / & ^ = # < > <= >= := <: .. . , ; : | => ( ) [ ] { } end of file"},
      {"<=>=:=<:=>", "<= >= := <: => end of file"},
      {"[0..9]", "[ integer literal .. integer literal ] end of file"},
      {"a.b..c", "a . b .. c end of file"},
      {"INTERFACE Interface interface END ENDx X_1 ANY",
       "INTERFACE Interface interface END ENDx X_1 ANY end of file"},
      {"TYPECASE OVERRIDES EXCEPTION UNTRACED READONLY", "TYPECASE OVERRIDES EXCEPTION UNTRACED READONLY end of file"},
      {"INTEGER TEXT LONGINT A B ZZ", "INTEGER TEXT LONGINT A B ZZ end of file"},
      {"\tx\r\n\fy", "x y end of file"},
  };
  for (const Case& c : cases) {
    Lexed l = Lex(c.text);
    EXPECT_EQ(Kinds(l), c.kinds) << c.text;
    EXPECT_EQ(l.messages, "") << c.text;
  }
  // Keywords are keyword tokens, never identifiers.
  Lexed kw = Lex("ANY WITH AND");
  EXPECT_EQ(kw.tokens[0].kind, Tok::Any);
  EXPECT_EQ(kw.tokens[1].kind, Tok::With);
  EXPECT_EQ(kw.tokens[2].kind, Tok::And);
  Lexed id = Lex("INTERFACEX");
  EXPECT_EQ(id.tokens[0].kind, Tok::Ident);
}

TEST(Lexer, EveryKeywordSpellingIsAKeyword) {
  // Walks the enumeration with both ends included, so a keyword added between them is covered
  // without a change here. The range must hold nothing but keywords.
  for (int k = static_cast<int>(Tok::FirstKeyword); k <= static_cast<int>(Tok::LastKeyword); ++k) {
    Lexed l = Lex(std::string(Spelling(static_cast<Tok>(k))));
    EXPECT_EQ(l.tokens[0].kind, static_cast<Tok>(k)) << Spelling(static_cast<Tok>(k));
  }
}

// A decimal literal reaches 2147483647, but a based one may fill 32 bits and is then read as two's
// complement, so 16_80000000 is -2147483648. Digits above 9 may be in either case: 16_aB is 10 *
// 16 + 11 = 171.
TEST(Lexer, IntegerLiterals) {
  struct Case {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"0", 0},
      {"2147483647", 2147483647},
      {"16_FF", 255},
      {"16_ff", 255},
      {"16_aB", 171},
      {"2_1010", 10},
      {"8_777", 511},
      {"16_7FFFFFFF", 2147483647},
      {"16_FFFFFFFF", -1},
      {"16_80000000", -2147483648LL},
      {"2_11111111111111111111111111111111", -1},
  };
  for (const Case& c : cases) {
    Lexed l = Lex(c.text);
    ASSERT_EQ(l.tokens[0].kind, Tok::Int) << c.text;
    EXPECT_EQ(l.tokens[0].intVal, c.value) << c.text;
    EXPECT_EQ(l.tokens[1].kind, Tok::Eof) << c.text;
    EXPECT_EQ(l.messages, "") << c.text;
  }
}

// E or no letter gives Real, D gives LongReal and X gives Extended, in upper or lower case.
// 3.4028235677973366E38 is just below the midpoint above the largest float, so it rounds down and
// is accepted.
TEST(Lexer, RealLiteralsTakeTheirTypeFromTheExponentLetter) {
  struct Case {
    const char* text;
    double value;
    RealKind kind;
  } cases[] = {
      {"1.5", 1.5, RealKind::Real},
      {"0.25E2", 25.0, RealKind::Real},
      {"2.0e-1", 0.2, RealKind::Real},
      {"1.0D10", 1.0e10, RealKind::LongReal},
      {"3.5d+2", 350.0, RealKind::LongReal},
      {"1.0X3", 1000.0, RealKind::Extended},
      {"4.0x-2", 0.04, RealKind::Extended},
      {"1.0D300", 1.0e300, RealKind::LongReal},
      // The largest finite value of each type, as the library writes them.
      {"3.40282347E+38", 3.40282347e38f, RealKind::Real},
      {"3.4028235E38", 3.4028235e38f, RealKind::Real},
      {"1.7976931348623157D308", 1.7976931348623157e308, RealKind::LongReal},
      {"1.7976931348623157X308", 1.7976931348623157e308, RealKind::Extended},
      // Below the largest value, rounding down rather than to an infinity.
      {"3.4028235677973366E38", 3.4028234663852886e38, RealKind::Real},
      {"1.7976931348623158D308", 1.7976931348623157e308, RealKind::LongReal},
      // Too small rounds to the smallest subnormal or to zero, not an error.
      {"1.0E-45", 1.401298464324817e-45, RealKind::Real},
      {"1.0E-50", 0.0, RealKind::Real},
      {"4.9D-324", 4.9406564584124654e-324, RealKind::LongReal},
  };
  for (const Case& c : cases) {
    Lexed l = Lex(c.text);
    ASSERT_EQ(l.tokens[0].kind, Tok::Real) << c.text;
    // A REAL is rounded once, to float precision.
    if (c.kind == RealKind::Real)
      EXPECT_EQ(l.tokens[0].realVal, static_cast<double>(static_cast<float>(c.value))) << c.text;
    else
      EXPECT_DOUBLE_EQ(l.tokens[0].realVal, c.value) << c.text;
    EXPECT_EQ(l.messages, "") << c.text;
    EXPECT_EQ(l.tokens[0].realKind, c.kind) << c.text;
    EXPECT_EQ(l.tokens[1].kind, Tok::Eof) << c.text;
    EXPECT_EQ(l.messages, "") << c.text;
  }
  // ".5" is a dot and a number, not a real.
  EXPECT_EQ(Kinds(Lex(".5")), ". integer literal end of file");
}

// Short literals are converted without the library; each must come out
// bit for bit as the library rounds its spelling, on both sides of the
// limits of that way (digits, exponent, the type's exact integers).
TEST(Lexer, RealLiteralsRoundAsTheLibraryDoes) {
  // Values around the points where exact conversion ends: 16777217 is 2^24 + 1, the first whole
  // number a float cannot hold, and 9007199254740993 is 2^53 + 1, the same for a double. The
  // leading zeros give many digits but a small value.
  const char* mantissas[] = {"0.0",     "1.5",         "0.1",          "3.14159",           "16777216.0",
                             "16777217.0", "1677721.7", "9007199254740992.0", "9007199254740993.0",
                             "0.30000000000000004", "1234567890123456789.0", "12345678901234567890.0",
                             "000000000000000000001.0", "7.0"};
  for (const char* m : mantissas) {
    // Powers of ten are exact in a float up to 10^10 and in a double up to 10^22, so the range
    // passes both limits. Some pairs overflow a float: 12345678901234567890.0E25 is about 1.2E44,
    // where strtof returns infinity and the token must hold infinity too.
    for (int e = -25; e <= 25; ++e) {
      for (char letter : {'E', 'D', 'X'}) {
        std::string spelled = std::string(m) + letter + std::to_string(e);
        Lexed l = Lex(spelled);
        ASSERT_EQ(l.tokens[0].kind, Tok::Real) << spelled;
        std::string library = std::string(m) + "e" + std::to_string(e);
        // strtof rounds the decimal text once to float precision, while going through a double
        // could round twice. X is held to the double result, like D.
        double expected = letter == 'E' ? std::strtof(library.c_str(), nullptr) : std::strtod(library.c_str(), nullptr);
        // Compares bytes rather than values, so a zero of the wrong sign would be noticed.
        EXPECT_EQ(std::memcmp(&l.tokens[0].realVal, &expected, sizeof expected), 0) << spelled;
      }
    }
    Lexed plain = Lex(m);
    float expected = std::strtof(m, nullptr);
    EXPECT_EQ(plain.tokens[0].realVal, static_cast<double>(expected)) << m;
  }
}

TEST(Lexer, CharAndTextLiteralsDecodeEscapes) {
  // Values are unsigned bytes: octal 101 is 64 + 1 = 65, the letter A, and octal 377 is 255, not
  // -1.
  struct Case {
    const char* text;
    int value;
  } chars[] = {{"'a'", 'a'}, {"'\\n'", '\n'}, {"'\\t'", '\t'}, {"'\\r'", '\r'}, {"'\\f'", '\f'},
               {"'\\\\'", '\\'}, {"'\\''", '\''}, {"'\\\"'", '"'}, {"'\\101'", 'A'}, {"'\\377'", 255},
               {"'\"'", '"'}, {"'\xe9'", 0xe9}};
  for (const Case& c : chars) {
    Lexed l = Lex(c.text);
    ASSERT_EQ(l.tokens[0].kind, Tok::Char) << c.text;
    EXPECT_EQ(l.tokens[0].intVal, c.value) << c.text;
    EXPECT_EQ(l.tokens[1].kind, Tok::Eof) << c.text;
    EXPECT_EQ(l.messages, "") << c.text;
  }
  // The raw string needs the delimiter x, because the fourth literal has a quote right after a
  // parenthesis, which would end a plain one. Octal 012 is 10, a newline.
  Lexed t = Lex(R"x("abc" "" "a\tb\\c\"d\'e\012f" "(* not a comment *)" "<* nor a pragma *>")x");
  EXPECT_EQ(t.messages, "");
  ASSERT_EQ(t.texts.size(), 5u);
  EXPECT_EQ(t.texts[0], "abc");
  EXPECT_EQ(t.texts[1], "");
  EXPECT_EQ(t.texts[2], "a\tb\\c\"d'e\nf");
  EXPECT_EQ(t.texts[3], "(* not a comment *)");
  EXPECT_EQ(t.texts[4], "<* nor a pragma *>");
  EXPECT_TRUE(t.pragmas.empty());
}

TEST(Lexer, CommentsNestAndHidePragmas) {
  Lexed l = Lex("a (* x (* y *) <* STABLE UPDATE METHODS m *> \"z *) b");
  EXPECT_EQ(Kinds(l), "a b end of file");
  EXPECT_TRUE(l.pragmas.empty());
  EXPECT_EQ(l.messages, "");
  // A star serves one bracket only: the one it makes first, left to right.
  struct Case {
    const char* text;
    const char* kinds;
  } cases[] = {
      {"(*)*) b", "b end of file"},
      {"(**) b", "b end of file"},
      {"(*(**)*) b", "b end of file"},
      {"(* (*) *) *) b", "b end of file"},
      {"(***) b", "b end of file"},
      {"(* *)*) b", "* ) b end of file"},
      {"(*(*)", "end of input"},
      {"(* *", "end of input"},
  };
  // In '(*)*) b' the star belongs to the opening bracket, so the first ')' is plain text and the
  // '*)' after it closes. '(*(*)' opens two levels and closes neither, so it ends with Stop,
  // spelled 'end of input'.
  for (const Case& c : cases) EXPECT_EQ(Kinds(Lex(c.text)), c.kinds) << c.text;
}

TEST(Lexer, PragmasAreRecordedInOrderAndAreNoTokens) {
  Lexed l = Lex("<*STABLE UPDATE METHODS a, b*> x <*  LL.sup < mu *>\n<*EXTERNAL*> y <**>");
  EXPECT_EQ(Kinds(l), "x y end of file");
  EXPECT_EQ(l.messages, "");
  ASSERT_EQ(l.pragmas.size(), 4u);
  EXPECT_EQ(l.pragmas[0].firstWord, "STABLE");
  EXPECT_EQ(l.pragmas[0].rest, " UPDATE METHODS a, b");
  EXPECT_EQ(l.ctx->sources.OffsetOf(l.pragmas[0].pos), 0u);
  EXPECT_EQ(l.pragmas[1].firstWord, "LL");
  // The first word ends at the dot, the first character that cannot belong to it, and rest starts
  // right there and keeps its trailing space.
  EXPECT_EQ(l.pragmas[1].rest, ".sup < mu ");
  EXPECT_EQ(l.pragmas[2].firstWord, "EXTERNAL");
  EXPECT_EQ(l.pragmas[2].rest, "");
  EXPECT_EQ(l.ctx->sources.Locate(l.pragmas[2].pos).line, 2);
  EXPECT_EQ(l.pragmas[3].firstWord, "");
  EXPECT_EQ(l.pragmas[3].rest, "");
}

// Lexical errors: message and position, and what the lexer goes on with.
TEST(Lexer, ErrorsAreLocatedAtTheStartOfTheLiteral) {
  // A faulty literal still yields a token of its kind. Overflow is reported where the literal
  // starts, but 8_78 at column 4, where the wrong digit stands. A stray '$' is skipped, whereas
  // the bytes \xc3 and \x01 outside a literal end the input.
  struct Case {
    // A string_view with its length, since the last row holds a NUL that would cut a C string
    // short.
    std::string_view text;
    const char* message;
    const char* kinds;
  } cases[] = {
      {"x 1. y", "T.i3:1:3: error: expected a digit after '.' in real literal",
       "x real literal y end of file"},
      {"1.0E+ y", "T.i3:1:1: error: expected a digit in the exponent of real literal", "real literal y end of file"},
      {"2147483648", "T.i3:1:1: error: integer literal too large", "integer literal end of file"},
      {"99999999999999999999999", "T.i3:1:1: error: integer literal too large", "integer literal end of file"},
      {"16_100000000", "T.i3:1:1: error: integer literal too large", "integer literal end of file"},
      {"17_1", "T.i3:1:1: error: illegal base in integer literal", "integer literal end of file"},
      {"1_0", "T.i3:1:1: error: illegal base in integer literal", "integer literal end of file"},
      {"8_78", "T.i3:1:4: error: illegal digit '8' in base 8", "integer literal end of file"},
      {"16_ ", "T.i3:1:1: error: expected digits after '_' in integer literal", "integer literal end of file"},
      {"1.0E39", "T.i3:1:1: error: real literal too large", "real literal end of file"},
      {"3.4028236E38", "T.i3:1:1: error: real literal too large", "real literal end of file"},
      {"1.0D999", "T.i3:1:1: error: real literal too large", "real literal end of file"},
      {"1.797693134862316D308", "T.i3:1:1: error: real literal too large", "real literal end of file"},
      {"2.0X308", "T.i3:1:1: error: real literal too large", "real literal end of file"},
      {"a\n  \"abc\nb", "T.i3:2:3: error: unterminated text literal", "a text literal b end of file"},
      {"\"abc", "T.i3:1:1: error: unterminated text literal", "text literal end of file"},
      {"x 'a\ny", "T.i3:1:3: error: unterminated character literal", "x character literal y end of file"},
      {"'ab'", "T.i3:1:1: error: unterminated character literal", "character literal b character literal end of file"},
      {"''", "T.i3:1:1: error: empty character literal", "character literal end of file"},
      {"\"a\\qb\"", "T.i3:1:3: error: illegal escape in literal", "text literal end of file"},
      {"'\\12'", "T.i3:1:2: error: illegal escape in literal", "character literal end of file"},
      {"\"\\777\"", "T.i3:1:2: error: illegal escape in literal", "text literal end of file"},
      {"a $ b", "T.i3:1:3: error: illegal character '$'", "a b end of file"},
      {"a\n (* x (* y *) z", "T.i3:2:2: error: unterminated comment", "a end of input"},
      {"a <* STABLE x", "T.i3:1:3: error: unterminated pragma", "a end of input"},
      {"a\n\xc3\xa9 b", "T.i3:2:1: error: illegal character '\\xc3'", "a end of input"},
      {"a \x01 b", "T.i3:1:3: error: illegal character '\\x01'", "a end of input"},
      {"a b (* \0 *)"sv, "T.i3:1:8: error: file is not text", "end of input"},
  };
  for (const Case& c : cases) {
    Lexed l = Lex(std::string(c.text));
    EXPECT_EQ(Kinds(l), c.kinds) << c.text;
    std::vector<std::string> lines = Testing::MessageLines(l.messages);
    ASSERT_FALSE(lines.empty()) << c.text;
    // Recovery can lead to further messages: in 'ab' the closing quote starts a second
    // unterminated literal, so the first message is the one compared.
    EXPECT_EQ(lines[0], c.message) << c.text;
    // Comments, pragmas and bad bytes stop the input for good.
    if (l.tokens.back().kind == Tok::Stop) {
      EXPECT_EQ(lines.size(), 1u) << c.text;
    }
  }
}

TEST(Lexer, LongRunOfStrayCharactersIsOneError) {
  Lexed l = Lex("a " + std::string(1 << 20, '$') + " b");
  EXPECT_EQ(Kinds(l), "a b end of file");
  EXPECT_EQ(Testing::MessageLines(l.messages), std::vector<std::string>{"T.i3:1:3: error: illegal character '$'"});
}

TEST(Intern, OneStablePointerPerTextAcrossGrowth) {
  SymbolTable table;
  auto Intern = [&](std::string_view text) { return table.Intern(text); };
  const Symbol* first = Intern("internFirst");
  const Symbol* empty = Intern("");
  std::vector<const Symbol*> many;
  for (int i = 0; i < 100000; ++i) many.push_back(Intern("internName" + std::to_string(i)));
  EXPECT_EQ(Intern("internFirst"), first);
  EXPECT_EQ(first->text, "internFirst");
  EXPECT_EQ(Intern(""), empty);
  // Steps of 9973 give 11 samples, from index 0 to 99730.
  for (int i = 0; i < 100000; i += 9973) {
    EXPECT_EQ(Intern("internName" + std::to_string(i)), many[static_cast<std::size_t>(i)]);
    EXPECT_EQ(many[static_cast<std::size_t>(i)]->text, "internName" + std::to_string(i));
  }
  EXPECT_NE(Intern("internName1"), Intern("internName10"));
}

// The lexer reads a word's bytes in whole words, past the word within the
// file and byte by byte near its end; every way must find the one symbol
// that interning the text gives, keyword or not.
TEST(Lexer, WordsOfEveryLengthFindTheirSymbolAnywhereInTheFile) {
  for (std::size_t n = 1; n <= 40; ++n) {
    std::string word;
    // Letters advance by 7 modulo 26 from a start that depends on n, so n = 3 gives 'dkr'. Being
    // lower case, the words are not keywords.
    for (std::size_t i = 0; i < n; ++i) word += static_cast<char>('a' + (i * 7 + n) % 26);
    if (word == "W") continue;
    // The word is followed by a space, an operator, a newline and the end of the file in turn. The
    // seven tokens are word, word, +, word, ;, word and Eof, which puts the word at 0, 1, 3 and 5.
    Lexed l = Lex(word + " " + word + "+" + word + "\n    ;" + word);
    ASSERT_EQ(l.tokens.size(), 7u) << word;
    const Symbol* sym = l.ctx->symbols.Intern(word);
    for (std::size_t i : {0, 1, 3, 5}) EXPECT_EQ(l.tokens[i].sym, sym) << word << " " << i;
  }
  for (std::string_view keyword : {"IF", "END", "BEGIN", "EXCEPTION", "INTERFACE"}) {
    Lexed l = Lex(std::string(keyword) + " " + std::string(keyword));
    EXPECT_EQ(Kinds(l), std::string(keyword) + " " + std::string(keyword) + " end of file");
    // Keyword tokens carry no symbol, and this one ends at the last byte of the file.
    EXPECT_EQ(l.tokens[1].sym, nullptr);
  }
}

// Thousands of new words in one file make the table grow and its symbols
// fill several chunks while the lexer interns them; each word, short or
// long, read again later in the file or interned by its text, must give
// the symbol its first occurrence made, and words that share a prefix or
// differ in one late byte stay apart.
TEST(Lexer, ManyNewWordsKeepTheirSymbolsAsTheTableGrows) {
  std::vector<std::string> words;
  // Word 25 is 'wwv25': the number after the v keeps the words distinct, while the prefix varies
  // their length from 2 to 27.
  for (int i = 0; i < 5000; ++i)
    words.push_back(std::string(static_cast<std::size_t>(i % 23), 'w') + "v" + std::to_string(i));
  std::string text;
  for (const std::string& w : words) text += w + " ";
  for (std::size_t i = words.size(); i-- > 0;) text += words[i] + ";";
  Lexed l = Lex(text);
  // 5000 words, then 5000 words with a semicolon each, then Eof make 15001.
  ASSERT_EQ(l.tokens.size(), 3 * words.size() + 1);
  std::set<const Symbol*> distinct;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Symbol* sym = l.tokens[i].sym;
    ASSERT_NE(sym, nullptr) << words[i];
    EXPECT_EQ(sym->text, words[i]);
    // In the reversed half a word and its semicolon take two places, so word 4999 is at index 5000
    // and word 0 at 14998.
    EXPECT_EQ(l.tokens[words.size() + 2 * (words.size() - 1 - i)].sym, sym) << words[i];
    EXPECT_EQ(l.ctx->symbols.Intern(words[i]), sym) << words[i];
    distinct.insert(sym);
  }
  EXPECT_EQ(distinct.size(), words.size());
}

TEST(Lexer, HugeIdentifierIsOneToken) {
  std::string name(1 << 20, 'x');
  Lexed l = Lex("a " + name + " b");
  ASSERT_EQ(l.tokens.size(), 4u);
  // Comparing sizes avoids printing a megabyte of text on failure; the symbol check that follows
  // covers the content.
  EXPECT_EQ(l.tokens[1].sym->text.size(), name.size());
  EXPECT_EQ(l.tokens[1].sym, l.ctx->symbols.Intern(name));
}

}  // namespace
}  // namespace M3
