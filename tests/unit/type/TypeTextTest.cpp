/*
 * Pins the exact text, spaces and line breaks included, that Type::ToText gives for hand-built
 * types. Most tests fill a table of types and expected strings and hand it to ExpectTexts, which
 * prints each type either by name or spelled out. The last two tests cover models that cannot be
 * printed: there the call ends in an internal error, whose report is captured and compared.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TypeFixtures.h"
#include "tests/support/InternalError.h"

namespace {

using namespace Fixture;
using Type::Mode;

class TypeTextTest : public TypeTest {};

// With byName true a type that has a name prints as that name, and one without is spelled out.
// With false the outer type is spelled out even if named, while the named types inside it still
// print by name.
struct TextCase {
  const char* what;
  const Type::T* type;
  bool byName;
  std::string expected;
};

// The checks do not stop at a failure, so one run reports all wrong rows, each labelled by its
// what text.
void ExpectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(Type::ToText(c.type, c.byName), c.expected) << c.what;
  }
}

TEST_F(TypeTextTest, NilNamesAndPredefinedTypesSpelledOut) {
  Type::Ref* declared = Named(RefTo(Type::integer), "Intf", "T");
  // Spelling out affects the built-in types differently: INTEGER stays a name, CARDINAL becomes
  // its range and BOOLEAN its elements. TEXT and MUTEX put an error message in the returned string
  // instead of ending the run. ROOT starts with a space because the separator after the missing
  // supertype is still printed.
  ExpectTexts({
      {"NIL by name", nullptr, true, ""},
      {"NIL spelled", nullptr, false, ""},
      {"declared by name", declared, true, "Intf.T"},
      {"declared spelled", declared, false, "REF INTEGER"},
      {"REFANY by name", Type::refany, true, "REFANY"},
      {"UNTRACED ROOT by name", Type::untracedRoot, true, "UNTRACED ROOT"},
      {"INTEGER", Type::integer, false, "INTEGER"},
      {"CARDINAL", Type::cardinal, false, "[0..2147483647]"},
      {"BOOLEAN", Type::boolean, false, "{FALSE, TRUE}"},
      {"CHAR", Type::char_, false, "CHAR"},
      {"REAL", Type::real, false, "REAL"},
      {"LONGREAL", Type::longreal, false, "LONGREAL"},
      {"EXTENDED", Type::extended, false, "EXTENDED"},
      {"TEXT", Type::text, false, "***Error*** Opaque type only printed by name: supertype ROOT"},
      {"MUTEX", Type::mutex, false, "***Error*** Opaque type only printed by name: supertype ROOT"},
      {"ROOT", Type::root, false, " OBJECT\n\nMETHODS\n\nEND"},
  });
}

TEST_F(TypeTextTest, OrdinalArrayAndSetTypes) {
  // The two enumerations have the same elements and differ only in having a name, which decides
  // the prefix printed before a subrange's bounds.
  Type::UserDefined* rgb = Enum({"Red", "Green", "Blue"});
  Type::UserDefined* color = Named(Enum({"Red", "Green", "Blue"}), "Intf", "Color");
  // The base chooses the form of a bound: plain numbers for INTEGER and CARDINAL, VAL(n, CHAR) for
  // CHAR, and the base's own text, a dot and the element for an enumeration. So 0 and 2 over
  // Intf.Color give Intf.Color.Red and Intf.Color.Blue. BOOLEAN is the exception and prints bare
  // TRUE or FALSE. An open array leaves two spaces where its index type would stand.
  ExpectTexts({
      {"enumeration", rgb, true, "{Red, Green, Blue}"},
      {"empty enumeration", Enum({}), true, "{}"},
      {"integer subrange", Range(Type::integer, 0, 9), true, "[0..9]"},
      {"negative bounds", Range(Type::integer, -5, -1), true, "[-5..-1]"},
      {"cardinal-based subrange", Range(Type::cardinal, 1, 3), true, "[1..3]"},
      {"char subrange", Range(Type::char_, 97, 122), true, "[VAL(97, CHAR) .. VAL(122, CHAR)]"},
      {"named enumeration subrange", Range(color, 0, 2), true, "[Intf.Color.Red..Intf.Color.Blue]"},
      {"anonymous enumeration subrange", Range(rgb, 1, 2), true,
       "[{Red, Green, Blue}.Green..{Red, Green, Blue}.Blue]"},
      {"BOOLEAN subrange", Range(Type::boolean, 1, 1), true, "[TRUE..TRUE]"},
      {"array", ArrayOf(Range(Type::integer, 0, 9), Type::integer), true,
       "ARRAY [0..9] OF INTEGER"},
      {"array over an enumeration", ArrayOf(color, Type::text), true, "ARRAY Intf.Color OF TEXT"},
      {"open array", OpenArrayOf(Type::char_), true, "ARRAY  OF CHAR"},
      {"two open dimensions", OpenArrayOf(OpenArrayOf(Type::integer)), true,
       "ARRAY  OF ARRAY  OF INTEGER"},
      {"packed",
       [] {
         auto* p = TestHeap::New<Type::Packed>();
         p->size = 8;
         p->base = Range(Type::integer, 0, 255);
         return p;
       }(),
       true, "BITS 8 FOR [0..255]"},
      {"set", SetOf(color), true, "SET OF Intf.Color"},
      {"set of subrange", SetOf(Range(Type::char_, 48, 57)), true,
       "SET OF [VAL(48, CHAR) .. VAL(57, CHAR)]"},
  });
}

TEST_F(TypeTextTest, ReferencesWithBrandsAndTracing) {
  // The branded flag and the brand text are set separately so that a case can have the flag
  // without the text. Such a type prints no BRANDED at all.
  auto ref = [](bool traced, const char* brand, bool branded) {
    Type::Ref* r = RefTo(Type::integer, traced);
    r->branded = branded;
    r->brand = brand == nullptr ? nullptr : A(brand);
    return r;
  };
  // Quotes and backslashes inside a brand are each escaped with a backslash, so the printed text
  // is again a valid literal.
  ExpectTexts({
      {"traced", ref(true, nullptr, false), true, "REF INTEGER"},
      {"untraced with brand", ref(false, "b", true), true, "UNTRACED BRANDED \"b\" REF INTEGER"},
      {"branded without brand text", ref(false, nullptr, true), true, "UNTRACED REF INTEGER"},
      {"brand with a quote", ref(true, "a\"b\\c", true), true,
       "BRANDED \"a\\\"b\\\\c\" REF INTEGER"},
      {"ref to a named type", RefTo(Named(RecordOf({}), "Intf", "R")), true, "REF Intf.R"},
      {"ref to an anonymous record", RefTo(RecordOf({Field("a", Type::integer)})), true,
       "REF RECORD a: INTEGER END"},
  });
}

TEST_F(TypeTextTest, RecordsPrintFieldsWithDefaults) {
  // A default is printed according to the field's type: ordinal 1 becomes TRUE for BOOLEAN, while
  // 7 in [5..9] prints as 7, not as an offset from the lower bound. A record without fields keeps
  // both separating spaces.
  ExpectTexts({
      {"one default", RecordOf({Field("a", Type::integer, Ord(3))}), true,
       "RECORD a: INTEGER:= 3 END"},
      {"several fields",
       RecordOf({Field("a", Type::integer), Field("b", Type::boolean, Ord(1)),
                 Field("c", Type::text, TestHeap::New<Value::Txt>("x\"y"))}),
       true, "RECORD a: INTEGER; b: BOOLEAN:= TRUE; c: TEXT:= \"x\\\"y\" END"},
      {"subrange default prints as declared",
       RecordOf({Field("d", Range(Type::integer, 5, 9), Ord(7))}), true,
       "RECORD d: [5..9]:= 7 END"},
      {"no fields", RecordOf({}), true, "RECORD  END"},
  });
}

TEST_F(TypeTextTest, ProceduresPrintTheirSignatures) {
  Type::Formal* out = Formal(Mode::Readonly, "c", Type::text);
  out->outOnly = true;
  out->default_ = TestHeap::New<Value::Txt>("x");
  // A value formal has no mode word but keeps the space that follows it, hence "( a: INTEGER". The
  // RAISES clause comes after the result type, so in the nested procedure type ANY follows
  // INTEGER.
  ExpectTexts({
      {"empty raises", Proc({}, nullptr, NoRaises()), true, "PROCEDURE()"},
      {"raises any", Proc({}, nullptr, std::nullopt), true, "PROCEDURE() RAISES ANY"},
      {"raises two", Proc({}, nullptr, std::vector{Exc("Intf", "E"), Exc("Intf", "F")}), true,
       "PROCEDURE() RAISES {Intf.E, Intf.F}"},
      {"modes, out pragma, default and result",
       Proc({Formal(Mode::Value, "a", Type::integer), Formal(Mode::Var, "b", Type::char_), out},
            Type::boolean, NoRaises()),
       true, "PROCEDURE( a: INTEGER; VAR  b: CHAR; READONLY  <*OUT*> c: TEXT:= \"x\"): BOOLEAN"},
      {"procedure-typed formal",
       Proc({Formal(Mode::Value, "p", Proc({}, Type::integer, std::nullopt))}, nullptr, NoRaises()),
       true, "PROCEDURE( p: PROCEDURE(): INTEGER RAISES ANY)"},
  });
}

TEST_F(TypeTextTest, WorkedObjectExample) {
  // The object is given no name, so it is spelled out even when asked for by name, while its
  // supertype prints simply as ROOT. The two parameters vary the one method's raises set and the
  // mode of its formal.
  auto object = [](std::optional<std::vector<Type::Exception*>> raises, Mode mode) {
    auto* o = TestHeap::New<Type::Object>();
    o->traced = true;
    o->super = Type::root;
    o->fields = {Field("a", Type::integer), Field("b", Type::text)};
    o->methods = {
        MethodOf("m", Sig({Formal(mode, "x", Type::integer)}, Type::boolean, std::move(raises)))};
    return o;
  };
  ExpectTexts({
      {"worked example", object(NoRaises(), Mode::Var), true,
       "ROOT OBJECT\na: INTEGER; b: TEXT\nMETHODS\nm(VAR  x: INTEGER): BOOLEAN\nEND"},
      {"raises any", object(std::nullopt, Mode::Var), true,
       "ROOT OBJECT\na: INTEGER; b: TEXT\nMETHODS\nm(VAR  x: INTEGER): BOOLEAN RAISES ANY\nEND"},
      {"value formal", object(NoRaises(), Mode::Value), true,
       "ROOT OBJECT\na: INTEGER; b: TEXT\nMETHODS\nm( x: INTEGER): BOOLEAN\nEND"},
  });
}

TEST_F(TypeTextTest, ObjectsWithBrandSuperAndMethodDefaults) {
  // The supertype is empty but named, so only its name shows up in the subtype's text.
  Type::Object* super = Named(TestHeap::New<Type::Object>(), "Intf", "Super");
  auto* o = TestHeap::New<Type::Object>();
  o->super = super;
  o->branded = true;
  // The brand is an atom of its own. It matches the type's name here, yet it is printed from this
  // field, in quotes.
  o->brand = A("Intf.Sub");
  // The two kinds of method default print differently: this one as the procedure's qualified name,
  // Impl.M, and the other as the object type's text followed by the method, Intf.Super.n.
  auto* byProc = TestHeap::New<Type::MethodDefault1>();
  byProc->qid = Name("Impl", "M");
  auto* byMethod = TestHeap::New<Type::MethodDefault2>();
  byMethod->obType = super;
  byMethod->method = A("n");
  o->methods.push_back(MethodOf("m", Sig({}, nullptr, NoRaises())));
  o->methods.push_back(MethodOf("n", Sig({}, Type::integer, std::nullopt)));
  // MethodOf takes no default, so the defaults are attached once the methods are in the list.
  o->methods[0]->default_ = byProc;
  o->methods[1]->default_ = byMethod;
  Named(o, "Intf", "Sub");
  ExpectTexts({
      {"by name", o, true, "Intf.Sub"},
      {"spelled", o, false,
       "Intf.Super BRANDED \"Intf.Sub\" OBJECT\n\nMETHODS\nm():= Impl.M;\n"
       "n(): INTEGER RAISES ANY:= Intf.Super.n\nEND"},
      {"no super",
       [] {
         // Without a supertype the text begins with a space, and the empty method list still
         // leaves its blank line before END.
         auto* bare = TestHeap::New<Type::Object>();
         bare->fields = {Field("f", Type::integer, Ord(-1))};
         return bare;
       }(),
       true, " OBJECT\nf: INTEGER:= -1\nMETHODS\n\nEND"},
  });
}

TEST_F(TypeTextTest, FieldDefaultInternalErrorPassesThrough) {
  // An ordinal value as the default of a REAL field has no printed form. The failure arises in the
  // value printer, and the whole report is compared to show that the type printer adds nothing to
  // it.
  const Type::Record* r = RecordOf({Field("x", Type::real, Ord(1))});
  EXPECT_EQ(TestSupport::InternalReport([&] { Type::ToText(r, true); }),
            "durastub: internal error: ValueProc.ToText met an ordinal of a type that is not "
            "ordinal");
}

TEST_F(TypeTextTest, BrokenModelEndsTheRunWithAnInternalError) {
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* message;
  };
  // Each row breaks one rule the printer depends on. ADDRESS prints by name but has no spelled
  // form. A subrange may rest on CARDINAL but not on another subrange such as [0..9]. The
  // enumeration of A and B has ordinals 0 and 1, so an upper bound of 2 has no element to print.
  const std::vector<Case> cases = {
      {"ADDRESS spelled", [] { Type::ToText(Type::address, false); },
       "Type.ToText met a plain reference type"},
      {"anonymous plain reference", [] { Type::ToText(RefTo(TestHeap::New<Type::Reference>()), true); },
       "Type.ToText met a plain reference type"},
      {"subrange of a subrange",
       [] { Type::ToText(Range(Range(Type::integer, 0, 9), 1, 2), true); },
       "Type.ToText met a subrange whose base is not INTEGER, CHAR or an enumeration"},
      {"bound past the enumeration",
       [] {
         Type::ToText(Range(Enum({"A", "B"}), 0, 2), true);
       },
       "Type.ToText met a subrange bound outside its enumeration"},
      {"exception without a name",
       [] { Type::ToText(Proc({}, nullptr, std::vector{TestHeap::New<Type::Exception>()}), true); },
       "QidToText met a NIL name"},
      {"NamedType of NIL", [] { Type::NamedType(nullptr); }, "Type.NamedType met NIL"},
  };
  for (const Case& c : cases) {
    // The expected message is used as a regular expression anchored at the start only, so its dots
    // match any character and text after the message is accepted.
    EXPECT_THAT(TestSupport::InternalReport(c.run),
                testing::ContainsRegex(std::string("^durastub: internal error: ") + c.message))
        << c.what;
  }
}

}  // namespace
