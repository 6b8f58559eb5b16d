/*
 * Gives the parser faulty interfaces and checks what it reports and what survives in the unit.
 * Messages are compared as complete lists with line and column, so both a lost message and an
 * extra one fail. Three outcomes are kept apart: after a syntax error the parse goes on with the
 * next declaration, unreadable input ends it but leaves the unit, and too many errors or a NUL
 * byte leave no unit at all.
 */
#include <gtest/gtest.h>

#include "SyntaxTestSupport.h"

namespace M3 {
namespace {

using Testing::MessageLines;
using Testing::Parsed;
using Testing::ParseText;

// Each case: the input and the first line of every message, in order.
TEST(ParserErrors, MessagesAndPositions) {
  struct Case {
    const char* text;
    std::vector<std::string> messages;
  } cases[] = {
      {"BEGIN T; END T.", {"T.i3:1:1: error: expected INTERFACE or MODULE, found BEGIN"}},
      {"GENERIC BEGIN T; END T.", {"T.i3:1:9: error: expected INTERFACE, found BEGIN"}},
      {"INTERFACE T; END U.", {"T.i3:1:18: error: unit name 'T' expected after END, found 'U'"}},
      {"INTERFACE T;\nEND;", {"T.i3:2:4: error: unit name 'T' expected after END, found ';'"}},
      {"INTERFACE T; END T", {"T.i3:1:19: error: expected '.', found end of file"}},
      {"INTERFACE T; END T. x", {"T.i3:1:21: error: expected end of file, found 'x'"}},
      {"INTERFACE T;\nCONST A = 1\nCONST B = 2;\nEND T.", {"T.i3:3:1: error: expected ';', found CONST"}},
      {"INTERFACE T;\nTYPE A = INTEGER\n  B = CHAR;\nEND T.", {"T.i3:3:3: error: expected ';', found 'B'"}},
      {"INTERFACE T;\nCONST A = 1.;\nEND T.", {"T.i3:2:11: error: expected a digit after '.' in real literal"}},
      {"INTERFACE T;\nCONST A = .5;\nEND T.", {"T.i3:2:11: error: expected expression, found '.'"}},
      {"INTERFACE T;\n  (* open (* nested *)\nEND T.", {"T.i3:2:3: error: unterminated comment"}},
      {"INTERFACE T;\nCONST A = \"abc;\nEND T.",
       {"T.i3:2:11: error: unterminated text literal", "T.i3:3:1: error: expected ';', found END"}},
      {"INTERFACE T;\nCONST A = 'a;\nEND T.", {"T.i3:2:11: error: unterminated character literal"}},
      {"INTERFACE T;\nx: INTEGER;\nEND T.", {"T.i3:2:1: error: expected declaration, found 'x'"}},
      {"INTERFACE T;\nIMPORT ;\nEND T.", {"T.i3:2:8: error: expected identifier, found ';'"}},
      {"INTERFACE T;\nTYPE A = ;\nB = ARRAY OF;\nC = INTEGER;\nEND T.",
       {"T.i3:2:10: error: expected type, found ';'", "T.i3:3:13: error: expected type, found ';'"}},
      {"INTERFACE T;\nTYPE A = BRANDED \"a\" RECORD END;\nEND T.",
       {"T.i3:2:22: error: expected REF or OBJECT, found RECORD"}},
      {"INTERFACE T;\nVAR a, b;\nEND T.", {"T.i3:2:9: error: expected ':' or ':=', found ';'"}},
      {"INTERFACE T;\nREVEAL T := U;\nEND T.", {"T.i3:2:10: error: expected '=' or '<:', found ':='"}},
      {"INTERFACE T;\nCONST A = B{..};\nEND T.", {"T.i3:2:13: error: expected expression, found '..'"}},
      {"INTERFACE T;\nCONST A = a = NOT b;\nEND T.", {"T.i3:2:15: error: expected expression, found NOT"}},
      {"INTERFACE T;\nPROCEDURE P(x: INTEGER) = ;\nEND T.", {"T.i3:2:25: error: expected ';', found '='"}},
      {"INTERFACE T;\nTYPE O = OBJECT METHODS m; END;\nEND T.", {"T.i3:2:26: error: expected '(', found ';'"}},
      {"INTERFACE T;\nCONST A = 1; B = 2 C = 3;\nEND T.", {"T.i3:2:20: error: expected ';', found 'C'"}},
      // Recovery passes the END of a record or object: only END T ends the unit.
      {"INTERFACE T;\nTYPE O = OBJECT METHODS m(: INTEGER) END;\nR = RECORD a: INTEGER b: CHAR END;\n"
       "U = ARRAY [0 .. 9 OF CHAR;\nEND T.",
       {"T.i3:2:27: error: expected ')', found ':'", "T.i3:3:23: error: expected END, found 'b'",
        "T.i3:4:19: error: expected ']', found OF"}},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseText(p, c.text);
    EXPECT_EQ(MessageLines(p.messages.str()), c.messages) << c.text;
    // The counter must agree with the messages shown, so a message that is held back must not be
    // counted either.
    EXPECT_EQ(p.errors, static_cast<int>(c.messages.size())) << c.text;
  }
}

// Declarations with an error are left out (a complete one that lacks only
// its ";" stays); the rest is read on.
TEST(ParserErrors, RecoveryGoesOnWithTheNextDeclaration) {
  Parsed p;
  // A and B both survive the missing ";": the error is raised at the second CONST, which must not
  // be skipped or B would be lost. C, d and F have no usable type and are dropped, while G shows
  // that the REVEAL section goes on after F.
  ParseText(p, "INTERFACE T;\nCONST A = 1\nCONST B = 2;\nTYPE C = (;\nVAR d: ;\nPROCEDURE E();\n"
               "REVEAL F <: ; G = REF INTEGER;\nEND T.");
  EXPECT_EQ(MessageLines(p.messages.str()),
            (std::vector<std::string>{"T.i3:3:1: error: expected ';', found CONST",
                                      "T.i3:4:11: error: expected type, found ';'",
                                      "T.i3:5:8: error: expected type, found ';'",
                                      "T.i3:7:13: error: expected type, found ';'"}));
  ASSERT_NE(p.unit, nullptr);
  std::vector<std::string> names;
  for (Decl* d : p.unit->decls) names.emplace_back(d->name.sym->text);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "E"}));
  // Revelations are kept in a list of their own, so G is looked up here and does not appear among
  // the names above.
  ASSERT_EQ(p.unit->revelations.size(), 1u);
  EXPECT_EQ(p.unit->revelations[0]->name.item.sym, p.ctx.symbols.Intern("G"));
}

TEST(ParserErrors, OnlyTheFirstErrorOfALineIsShown) {
  Parsed p;
  ParseText(p, "INTERFACE T;\nCONST A = ; B = ; C = ;\nEND T.");
  EXPECT_EQ(MessageLines(p.messages.str()),
            (std::vector<std::string>{"T.i3:2:11: error: expected expression, found ';'"}));
  EXPECT_EQ(p.errors, 1);
}

TEST(ParserErrors, StopsAfterTheMaximumNumberOfErrors) {
  std::string text = "INTERFACE T;\n";
  // Each fault needs a line of its own, because further errors on one line are not counted. Eight
  // lines with a limit of 3 make sure that the limit is what ends the parse.
  for (int i = 0; i < 8; ++i) text += "CONST A = ;\n";
  text += "END T.";
  Parsed p;
  ParseText(p, text, 3);
  EXPECT_EQ(MessageLines(p.messages.str()).size(), 3u);
  EXPECT_EQ(p.errors, 3);
  EXPECT_EQ(p.unit, nullptr);  // TooManyErrors came through
}

TEST(ParserErrors, NulByteMeansTheFileIsNotText) {
  Parsed p;
  // The explicit length carries the string past the NUL, where construction from a plain C string
  // would stop. The quote stands at column 11 and the letter at 12, so the NUL is reported at
  // column 13.
  ParseText(p, std::string("INTERFACE T;\nCONST A = \"a\0b\";\nEND T.", 34));
  EXPECT_EQ(MessageLines(p.messages.str()), (std::vector<std::string>{"T.i3:2:13: error: file is not text"}));
  EXPECT_EQ(p.unit, nullptr);
}

// Input that cannot be read on ends the parse with one message; what was
// complete before it stays in the unit, to be checked.
TEST(ParserErrors, UnreadableInputStopsTheParseAndKeepsWhatCameBefore) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"INTERFACE T;\nCONST A = 1;\nCONST B = \xff;\nCONST C = ;\nEND T.",
       "T.i3:3:11: error: illegal character '\\xff'"},
      {"INTERFACE T;\nCONST A = 1;\n<*OBSOLETE PROCEDURE P();\nCONST C = ;\nEND T.",
       "T.i3:3:1: error: unterminated pragma"},
      {"INTERFACE T;\nCONST A = 1; B = (* 2;\nCONST C = ;\nEND T.", "T.i3:2:18: error: unterminated comment"},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseText(p, c.text);
    EXPECT_EQ(MessageLines(p.messages.str()), std::vector<std::string>{c.message}) << c.text;
    ASSERT_NE(p.unit, nullptr) << c.text;
    // B was begun in two of the inputs but never completed, so A must be the single declaration,
    // even where both stand on one line.
    ASSERT_EQ(p.unit->decls.size(), 1u) << c.text;
    EXPECT_EQ(p.unit->decls[0]->name.sym, p.ctx.symbols.Intern("A")) << c.text;
  }
}

}  // namespace
}  // namespace M3
