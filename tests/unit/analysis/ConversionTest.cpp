/*
 * Runs small Modula-3 interfaces, written as strings, through the front end and checks the type
 * objects that the conversion builds from them. Each test makes a Snippet, asserts that the source
 * was accepted, converts a declaration by interface and name, and inspects the result. Many checks
 * compare pointers, because identity is part of the contract: predefined types are shared
 * constants, a type used twice in one conversion is one object, and a recursive type leads back to
 * itself. NameOf, FieldsOf and FieldType keep these checks short.
 */
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/InternalError.h"
#include "Snippet.h"
#include "type/Type.h"

namespace {

// A missing type and a type without a name give different texts, so a failed comparison shows
// which of the two was found.
std::string NameOf(const Type::T* t) {
  if (t == nullptr) return "(no type)";
  if (t->name == nullptr) return "(anonymous)";
  return Atom::ToText(t->name->intf) + "." + Atom::ToText(t->name->item);
}

const std::vector<Type::Field*>& FieldsOf(const Type::T* t) {
  if (const auto* r = dyn_cast<Type::Record>(t)) return r->fields;
  // The function returns a reference, so the empty list for types without fields has to outlive
  // the call.
  static const std::vector<Type::Field*> none;
  if (const auto* o = dyn_cast<Type::Object>(t)) return o->fields;
  return none;
}

// An index past the end gives null instead of reading outside the list, so a missing field shows
// up as a failed comparison.
const Type::T* FieldType(const Type::T* t, std::size_t i) {
  const auto& fields = FieldsOf(t);
  return i < fields.size() ? fields[i]->type : nullptr;
}

// One interface I with the given declarations.
class Interface : public Snippet {
 public:
  // Imports go between the header and the declarations, where the language requires them.
  explicit Interface(const std::string& decls, const std::string& imports = "")
      : Snippet({{"I", "INTERFACE I;\n" + imports + decls + "\nEND I.\n"}}, "I") {}
};

TEST(Conversion, StandardTypesAreThePredefinedObjects) {
  Interface src(
      "TYPE T = RECORD i: INTEGER; n: CARDINAL; b: BOOLEAN; c: CHAR; r: REAL; l: LONGREAL;"
      " e: EXTENDED; a: REFANY; d: ADDRESS; o: ROOT; u: UNTRACED ROOT; z: NULL; t: TEXT;"
      " m: MUTEX END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const Type::T* t = src.Convert("I", "T");
  // The order matches the fields of T above, since the loop pairs them by index.
  const std::vector<const Type::T*> expected = {
      Type::integer,      Type::cardinal, Type::boolean, Type::char_,   Type::real,
      Type::longreal,     Type::extended, Type::refany,  Type::address, Type::root,
      Type::untracedRoot, Type::null,     Type::text,    Type::mutex};
  // Must stop the test on a mismatch: the loop's failure message indexes the fields directly.
  ASSERT_EQ(FieldsOf(t).size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(FieldType(t, i), expected[i]) << "field " << Atom::ToText(FieldsOf(t)[i]->name);
}

TEST(Conversion, NamesComeFromDeclarationsAndAliasesKeepThem) {
  Interface src(
      "TYPE T = RECORD a: INTEGER END; U = T; E = {Red, Green}; S = [0 .. 9];"
      " P = PROCEDURE (x: INTEGER); R = REF INTEGER;"
      " Q = RECORD r: REF INTEGER; t: T; u: U END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  for (const char* n : {"T", "E", "S", "P", "R"})
    EXPECT_EQ(NameOf(src.Convert("I", n)), std::string("I.") + n);
  // U = T only gives the same type another name, so the object keeps the name of the declaration
  // that made it.
  EXPECT_EQ(NameOf(src.Convert("I", "U")), "I.T");
  const Type::T* q = src.Convert("I", "Q");
  // The REF INTEGER written inside the record has no declaration of its own and stays unnamed,
  // although R above is declared with the same text.
  EXPECT_EQ(NameOf(FieldType(q, 0)), "(anonymous)");
  EXPECT_EQ(FieldType(q, 1), FieldType(q, 2)) << "one object for a type used twice";
  EXPECT_NE(src.Convert("I", "T"), src.Convert("I", "T")) << "each conversion has its own table";
}

// A context whose names were never attached would convert every type as
// anonymous: the conversion refuses it as a fault of the tool.
TEST(Conversion, AContextNeverNamedIsAnInternalError) {
  Interface src("TYPE T = RECORD a: INTEGER END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  // The source has already been accepted, so clearing this flag is the only thing that can make
  // the conversion refuse.
  src.Ctx().typesNamed = false;
  EXPECT_THAT(TestSupport::InternalReport([&] { src.Convert("I", "T"); }),
              testing::StartsWith("durastub: internal error: the conversion was given a context"));
}

// A name's atom is the run's one for its text, whether the table made it
// first or a conversion did, and in every later conversion; a predefined
// name written as a field is the constant atom.
TEST(Conversion, NamesAreTheRunsAtoms) {
  Interface src("TYPE T = RECORD early, late: INTEGER; TRUE: BOOLEAN END; U = RECORD late: T END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  // Asked for before the conversion, while "late" is looked up after it; together they cover both
  // orders of creation.
  const Atom::T early = src.Atom("early");
  const Type::T* t = src.Convert("I", "T");
  ASSERT_EQ(FieldsOf(t).size(), 3u);
  EXPECT_EQ(FieldsOf(t)[0]->name, early);
  EXPECT_EQ(FieldsOf(t)[1]->name, src.Atom("late"));
  // BOOLEAN's elements are FALSE and TRUE, so index 1 is the constant atom for TRUE.
  EXPECT_EQ(FieldsOf(t)[2]->name, Type::boolean->elements[1]);
  const Type::T* u = src.Convert("I", "U");
  ASSERT_EQ(FieldsOf(u).size(), 1u);
  // The two conversions share no type objects, but they do share the atoms of the names in them.
  EXPECT_EQ(FieldsOf(u)[0]->name, FieldsOf(t)[1]->name);
  EXPECT_EQ(u->name->intf, t->name->intf);
}

// Enough types in one conversion that the table grows several times: each
// one used again is the object made for it first.
TEST(Conversion, ManyTypesKeepTheirObjects) {
  std::string decls = "TYPE";
  // All 300 types are written alike, as REF INTEGER, so the names checked below show that each
  // declaration still gets its own object.
  for (int i = 0; i < 300; ++i) decls += " R" + std::to_string(i) + " = REF INTEGER;";
  decls += " T = RECORD";
  for (int i = 0; i < 300; ++i) decls += " a" + std::to_string(i) + ": R" + std::to_string(i) + ";";
  for (int i = 0; i < 300; ++i) decls += " b" + std::to_string(i) + ": R" + std::to_string(i) + ";";
  decls += " END;";
  Interface src(decls);
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const Type::T* t = src.Convert("I", "T");
  ASSERT_EQ(FieldsOf(t).size(), 600u);
  for (std::size_t i = 0; i < 300; ++i) {
    // Fields i and i + 300 are declared with the same type: a5 is field 5, b5 is field 305, and
    // both are of type R5.
    EXPECT_EQ(FieldType(t, i), FieldType(t, i + 300)) << i;
    EXPECT_EQ(NameOf(FieldType(t, i)), "I.R" + std::to_string(i));
  }
}

TEST(Conversion, RecursiveDeclarationsCloseOnTheObjectUnderConstruction) {
  Interface src(
      "TYPE List = REF RECORD head: INTEGER; next: List END;"
      " Node = OBJECT next: Node END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* list = dyn_cast<Type::Ref>(src.Convert("I", "List"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(NameOf(list), "I.List");
  EXPECT_EQ(NameOf(list->target), "(anonymous)");
  // The record's next field must be the very reference the conversion started from, not a second
  // object named I.List.
  EXPECT_EQ(FieldType(list->target, 1), list);
  auto* node = dyn_cast<Type::Object>(src.Convert("I", "Node"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(FieldType(node, 0), node);
  // An OBJECT declared without a supertype has null here, not Type::root.
  EXPECT_EQ(node->super, nullptr);
}

// The front end accepts recursion through a procedure type; the conversion
// closes such a cycle on the object under construction instead of recursing
// until the stack runs out.
TEST(Conversion, ProcedureTypesThatNameThemselvesCloseOnTheObject) {
  Interface src("TYPE P = PROCEDURE (p: P): P; R = RECORD f: PROCEDURE (r: R): INTEGER END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* p = dyn_cast<Type::Procedure>(src.Convert("I", "P"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(NameOf(p), "I.P");
  ASSERT_EQ(p->sig.formals.size(), 1u);
  // P stands in its own signature both as a formal's type and as the result, and both must be the
  // one object.
  EXPECT_EQ(p->sig.formals[0]->type, p);
  EXPECT_EQ(p->sig.result, p);
  const Type::T* r = src.Convert("I", "R");
  auto* f = dyn_cast<Type::Procedure>(FieldType(r, 0));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->sig.formals.size(), 1u);
  // Only the name of the formal's type is checked, not that it is r itself. The cycle is checked
  // one step further on: field 0 of that record is f again.
  EXPECT_EQ(NameOf(f->sig.formals[0]->type), "I.R");
  EXPECT_EQ(FieldType(f->sig.formals[0]->type, 0), f) << "the inner record closes on the procedure";
}

TEST(Conversion, ArraysOneObjectPerDimension) {
  // Several index types in one ARRAY are shorthand for nested arrays, so A is an array over [0 ..
  // 1] whose elements are arrays over [0 .. 2].
  Interface src("TYPE A = ARRAY [0 .. 1], [0 .. 2] OF INTEGER; O = ARRAY OF ARRAY OF CHAR;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* a = dyn_cast<Type::Array>(src.Convert("I", "A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(NameOf(a), "I.A");
  auto* inner = dyn_cast<Type::Array>(a->element);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(dyn_cast<Type::Subrange>(inner->index)->max->ord, 2);
  EXPECT_EQ(inner->element, Type::integer);

  auto* open = dyn_cast<Type::OpenArray>(src.Convert("I", "O"));
  ASSERT_NE(open, nullptr);
  auto* openInner = dyn_cast<Type::OpenArray>(open->element);
  ASSERT_NE(openInner, nullptr);
  // Counts the open dimensions from this level inwards: 2 for the outer array, 1 for the one
  // inside it.
  EXPECT_EQ(open->openDimensions, 2);
  EXPECT_EQ(openInner->openDimensions, 1);
  EXPECT_EQ(openInner->element, Type::char_);
  // Each open level has no index type and carries an unnamed traced reference that points back to
  // it.
  for (const Type::OpenArray* o : {open, openInner}) {
    EXPECT_EQ(o->index, nullptr);
    ASSERT_NE(o->refArray, nullptr);
    EXPECT_EQ(o->refArray->target, o);
    EXPECT_TRUE(o->refArray->traced);
    EXPECT_EQ(o->refArray->name, nullptr);
  }
}

TEST(Conversion, SubrangesPackedTypesAndBrands) {
  Interface src(
      "TYPE Color = {Red, Green, Blue};"
      " T = RECORD s: [-5 .. 5]; c: ['a' .. 'z']; g: [Color.Green .. Color.Blue];"
      " p: BITS 8 FOR [0 .. 255]; b: BRANDED REF INTEGER; n: BRANDED \"nb\" REF INTEGER;"
      " u: UNTRACED REF INTEGER END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const Type::T* t = src.Convert("I", "T");
  struct Bounds {
    std::size_t field;
    const Type::T* base;
    int min, max;
  };
  // Looked at before the others because the table of bounds below needs its base type, the
  // enumeration Color.
  auto* enumRange = dyn_cast<Type::Subrange>(FieldType(t, 2));
  ASSERT_NE(enumRange, nullptr);
  const Type::T* color = enumRange->base;
  EXPECT_EQ(NameOf(color), "I.Color");
  ASSERT_TRUE(isa<Type::UserDefined>(color));
  EXPECT_EQ(static_cast<const Type::UserDefined*>(color)->elements.size(), 3u);
  // Bounds are held as ordinals: 'a' and 'z' are 97 and 122, and Green and Blue are 1 and 2
  // because Red is 0.
  for (Bounds b : {Bounds{0, Type::integer, -5, 5}, Bounds{1, Type::char_, 97, 122},
                   Bounds{2, color, 1, 2}}) {
    auto* s = dyn_cast<Type::Subrange>(FieldType(t, b.field));
    ASSERT_NE(s, nullptr) << "field " << b.field;
    EXPECT_EQ(s->base, b.base);
    EXPECT_EQ(s->min->ord, b.min);
    EXPECT_EQ(s->max->ord, b.max);
  }
  auto* packed = dyn_cast<Type::Packed>(FieldType(t, 3));
  ASSERT_NE(packed, nullptr);
  // The 8 of BITS 8 FOR: the size is in bits.
  EXPECT_EQ(packed->size, 8);
  EXPECT_TRUE(isa<Type::Subrange>(packed->base));

  auto* branded = dyn_cast<Type::Ref>(FieldType(t, 4));
  auto* withText = dyn_cast<Type::Ref>(FieldType(t, 5));
  auto* untraced = dyn_cast<Type::Ref>(FieldType(t, 6));
  // The three pointers are dereferenced below, so a failed cast has to end the test here.
  ASSERT_TRUE(branded && withText && untraced);
  EXPECT_TRUE(branded->branded);
  // BRANDED without a text sets the flag and leaves the brand null; that is how the model tells it
  // from an explicit brand.
  EXPECT_EQ(branded->brand, nullptr);
  EXPECT_TRUE(withText->branded);
  EXPECT_EQ(withText->brand, src.Atom("nb"));
  EXPECT_FALSE(untraced->traced);
  EXPECT_TRUE(branded->traced);
}

// The bounds are INTEGERs of the run's word size, and the ends of INTEGER
// are marked as such under either size: 2^31 - 1 is LAST(INTEGER) only at 32.
TEST(Conversion, SubrangeBoundsFollowTheWordSize) {
  // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 itself does not fit a
  // 32-bit INTEGER.
  const std::string text =
      "INTERFACE I;\nTYPE T = RECORD a: [0 .. LAST(INTEGER)]; b: [FIRST(INTEGER) .. 2147483647];"
      " c: [-2147483647 - 1 .. 0] END;\nEND I.\n";
  struct Expected {
    // The ends that change with the word size; b's upper bound is 2147483647 in both runs and is
    // checked directly.
    std::int64_t aMax, bMin;
    bool bFromFirst, bToLast, cFromFirst;
  };
  // At 32 bits, b covers the whole of INTEGER and c starts at its first value, so all three flags
  // are true. At 64 bits only b's lower end, written as FIRST(INTEGER), is still an end of the
  // type.
  for (auto [bits, e] : {std::pair{32, Expected{2147483647, -2147483648LL, true, true, true}},
                         std::pair{64, Expected{INT64_MAX, INT64_MIN, true, false, false}}}) {
    Snippet src({{"I", text}}, "I", bits);
    ASSERT_TRUE(src.Ok()) << src.Errors();
    const Type::T* t = src.Convert("I", "T");
    auto* a = dyn_cast<Type::Subrange>(FieldType(t, 0));
    auto* b = dyn_cast<Type::Subrange>(FieldType(t, 1));
    auto* c = dyn_cast<Type::Subrange>(FieldType(t, 2));
    ASSERT_TRUE(a && b && c) << bits;
    EXPECT_EQ(a->max->ord, e.aMax) << bits;
    // a starts at 0, so it must not be marked as starting at the first INTEGER under either size.
    EXPECT_TRUE(a->toLast && !a->fromFirst) << bits;
    EXPECT_EQ(b->min->ord, e.bMin) << bits;
    EXPECT_EQ(b->max->ord, 2147483647) << bits;
    EXPECT_EQ(b->fromFirst, e.bFromFirst) << bits;
    EXPECT_EQ(b->toLast, e.bToLast) << bits;
    EXPECT_EQ(c->fromFirst, e.cFromFirst) << bits;
  }
}

TEST(Conversion, SignaturesWithModesResultsAndRaises) {
  Snippet src({{"Other", "INTERFACE Other;\nEXCEPTION Gone;\nEND Other.\n"},
               {"I",
                "INTERFACE I;\nIMPORT Other;\nEXCEPTION Failed(TEXT);\n"
                "TYPE P = PROCEDURE (a, b: INTEGER; VAR c: CHAR; READONLY d: TEXT := \"x\"): CHAR"
                " RAISES {Failed, Other.Gone};\n"
                " Any = PROCEDURE () RAISES ANY; None = PROCEDURE (); Empty = PROCEDURE () RAISES {};\n"
                "END I.\n"}},
              "I");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* p = dyn_cast<Type::Procedure>(src.Convert("I", "P"));
  ASSERT_NE(p, nullptr);
  const Type::Signature& sig = p->sig;
  ASSERT_EQ(sig.formals.size(), 4u);
  // "a, b: INTEGER" is one group in the source but becomes two formals, each with its own name and
  // mode.
  const std::pair<const char*, Type::Mode> formals[] = {
      {"a", Type::Mode::Value}, {"b", Type::Mode::Value}, {"c", Type::Mode::Var}, {"d", Type::Mode::Readonly}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Atom::ToText(sig.formals[i]->name), formals[i].first);
    EXPECT_EQ(sig.formals[i]->mode, formals[i].second);
    EXPECT_FALSE(sig.formals[i]->outOnly);
    // d is declared with the default "x", yet no formal keeps a default in the model.
    EXPECT_EQ(sig.formals[i]->default_, nullptr);
  }
  EXPECT_EQ(sig.formals[0]->type, Type::integer);
  EXPECT_EQ(sig.formals[1]->type, Type::integer);
  EXPECT_EQ(sig.formals[3]->type, Type::text);
  EXPECT_EQ(sig.result, Type::char_);
  ASSERT_TRUE(sig.raises.has_value());
  // The list keeps the order of the clause.
  ASSERT_EQ(sig.raises->size(), 2u);
  EXPECT_EQ(sig.raises->at(0)->arg, Type::text);
  EXPECT_EQ(Atom::ToText(sig.raises->at(0)->qid->intf), "I");
  EXPECT_EQ(Atom::ToText(sig.raises->at(0)->qid->item), "Failed");
  // An exception is named by the interface that declares it, so Gone belongs to Other although P
  // is declared in I.
  EXPECT_EQ(Atom::ToText(sig.raises->at(1)->qid->intf), "Other");
  EXPECT_EQ(Atom::ToText(sig.raises->at(1)->qid->item), "Gone");
  EXPECT_EQ(sig.raises->at(1)->arg, nullptr);

  auto* any = dyn_cast<Type::Procedure>(src.Convert("I", "Any"));
  auto* none = dyn_cast<Type::Procedure>(src.Convert("I", "None"));
  auto* empty = dyn_cast<Type::Procedure>(src.Convert("I", "Empty"));
  ASSERT_TRUE(any && none && empty);
  // RAISES ANY is represented by the absence of a list, not by an empty one; code that reads the
  // list has to test for it first.
  EXPECT_FALSE(any->sig.raises.has_value());
  // Leaving out the clause means the same as RAISES {}: the list is present and empty.
  for (const Type::Procedure* q : {none, empty}) {
    ASSERT_TRUE(q->sig.raises.has_value());
    EXPECT_TRUE(q->sig.raises->empty());
    EXPECT_TRUE(q->sig.formals.empty());
    EXPECT_EQ(q->sig.result, nullptr);
  }
}

TEST(Conversion, ObjectMembersWithoutOverrides) {
  Interface src(
      "TYPE Base = OBJECT METHODS m(x: INTEGER): CHAR; END;"
      " T = Base OBJECT f: INTEGER; OVERRIDES m := NIL; END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* t = dyn_cast<Type::Object>(src.Convert("I", "T"));
  ASSERT_NE(t, nullptr);
  // The override of m adds no method to T; m is found only in Base, where it is declared.
  EXPECT_TRUE(t->methods.empty());
  auto* base = dyn_cast<Type::Object>(t->super);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(NameOf(base), "I.Base");
  ASSERT_EQ(base->methods.size(), 1u);
  const Type::Method* m = base->methods[0];
  EXPECT_EQ(Atom::ToText(m->name), "m");
  // The NIL given by T's override must not appear as the default of Base's method either.
  EXPECT_EQ(m->default_, nullptr);
  ASSERT_EQ(m->sig.formals.size(), 1u);
  EXPECT_EQ(Atom::ToText(m->sig.formals[0]->name), "x");
  EXPECT_EQ(m->sig.result, Type::char_);
  ASSERT_TRUE(m->sig.raises.has_value());
  EXPECT_TRUE(m->sig.raises->empty());
}

// T.m as a field's only default gives the field a procedure type with the
// method's signature (the method holds that signature itself).
TEST(Conversion, AMethodAsADefaultTypesTheField) {
  // The field f has no written type, so its type can only come from its default, T.m.
  Interface src("TYPE T = OBJECT f := T.m; METHODS m(x: INTEGER): CHAR; END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  auto* t = dyn_cast<Type::Object>(src.Convert("I", "T"));
  ASSERT_NE(t, nullptr);
  const auto* f = dyn_cast<Type::Procedure>(FieldType(t, 0));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(t->methods.size(), 1u);
  const Type::Method* m = t->methods[0];
  // Checks what the two signatures contain, not whether they share objects.
  for (const Type::Signature* sig : {&f->sig, &m->sig}) {
    ASSERT_EQ(sig->formals.size(), 1u);
    EXPECT_EQ(Atom::ToText(sig->formals[0]->name), "x");
    EXPECT_EQ(sig->formals[0]->type, Type::integer);
    EXPECT_EQ(sig->result, Type::char_);
  }
}

TEST(Conversion, FieldDefaults) {
  Interface src(
      "PROCEDURE Q ();\n"
      "TYPE S = SET OF [0 .. 3];\n"
      " T = RECORD a, b: INTEGER := 3; c := 'x'; d: [5 .. 9] := 7; r: REAL := 1.5;"
      " l: LONGREAL := 2.5D0; t: TEXT := \"hi\"; f: BOOLEAN := TRUE; n: REF INTEGER := NIL;"
      " s: S := S{1, 3}; q: PROCEDURE () := Q;"
      " arr: ARRAY [0 .. 3] OF INTEGER := ARRAY [0 .. 3] OF INTEGER{1, 2, ..}; none: CHAR END;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const auto& f = FieldsOf(src.Convert("I", "T"));
  ASSERT_EQ(f.size(), 13u);
  // Gives -999 when the default is missing or is not an ordinal. None of the expected ordinals has
  // that value, so such a field fails its check instead of crashing the test.
  auto ord = [&](std::size_t i) {
    auto* v = dyn_cast<Value::Ordinal>(f[i]->default_);
    return v == nullptr ? -999 : v->ord;
  };
  EXPECT_EQ(ord(0), 3);
  EXPECT_EQ(ord(1), 3);
  // The two fields share one written default, but the conversion makes a value for each.
  EXPECT_NE(f[0]->default_, f[1]->default_) << "each field has its own value";
  // c is declared without a type and takes CHAR from its default 'x', whose ordinal is 120.
  EXPECT_EQ(f[2]->type, Type::char_);
  EXPECT_EQ(ord(2), 120);
  EXPECT_EQ(ord(3), 7) << "a subrange default is the constant's own ordinal";
  ASSERT_TRUE(isa<Value::Float>(f[4]->default_));
  // 1.5 and 2.5 are exact in binary floating point, so plain equality is enough here.
  EXPECT_EQ(static_cast<Value::Float*>(f[4]->default_)->val, 1.5f);
  ASSERT_TRUE(isa<Value::LongFloat>(f[5]->default_));
  EXPECT_EQ(static_cast<Value::LongFloat*>(f[5]->default_)->val, 2.5);
  ASSERT_TRUE(isa<Value::Txt>(f[6]->default_));
  EXPECT_EQ(static_cast<Value::Txt*>(f[6]->default_)->val, "hi");
  EXPECT_EQ(ord(7), 1);
  EXPECT_TRUE(isa<Value::Null>(f[8]->default_));
  ASSERT_TRUE(isa<Value::Set>(f[9]->default_));
  // There is one flag for each value of the base range 0 to 3, so S{1, 3} sets the second and the
  // fourth.
  EXPECT_EQ(static_cast<Value::Set*>(f[9]->default_)->members,
            (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(f[10]->default_, nullptr) << "a procedure constant has no value of the model";
  ASSERT_TRUE(isa<Value::Array>(f[11]->default_));
  std::vector<int> elements;
  for (Value::T* e : static_cast<Value::Array*>(f[11]->default_)->elements)
    elements.push_back(isa<Value::Ordinal>(e) ? static_cast<Value::Ordinal*>(e)->ord : -999);
  // The \"..\" repeats the last value given up to the array's length: 1, 2 becomes 1, 2, 2, 2.
  EXPECT_EQ(elements, (std::vector<int>{1, 2, 2, 2}));
  // A field without a default also has null, the same as the procedure default above, so null
  // alone does not tell the two apart.
  EXPECT_EQ(f[12]->default_, nullptr);
}

TEST(Conversion, OpaqueTypesWithAndWithoutAVisibleRevelation) {
  const std::map<std::string, std::string> files = {
      {"I", "INTERFACE I;\nTYPE T <: ROOT; Pub = OBJECT METHODS m(); END; U <: Pub;\nEND I.\n"},
      {"R", "INTERFACE R;\nIMPORT I;\nREVEAL I.T = BRANDED \"rt\" OBJECT a: INTEGER END;\nEND R.\n"}};
  Snippet hidden(files, "I");
  ASSERT_TRUE(hidden.Ok()) << hidden.Errors();
  auto* opaque = dyn_cast<Type::Opaque>(hidden.Convert("I", "T"));
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(opaque->super, Type::root);
  EXPECT_EQ(NameOf(opaque), "I.T");
  auto* u = dyn_cast<Type::Opaque>(hidden.Convert("I", "U"));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(NameOf(u->super), "I.Pub");

  // The same sources, now entered through R: the revelation is visible and I.T converts to the
  // object type it gives.
  Snippet revealed(files, "R");
  ASSERT_TRUE(revealed.Ok()) << revealed.Errors();
  auto* object = dyn_cast<Type::Object>(revealed.Convert("I", "T"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(NameOf(object), "I.T");
  // The revealing interface is recorded apart from the name, which still comes from the opaque
  // declaration in I.
  EXPECT_EQ(object->revIntf, revealed.Atom("R"));
  EXPECT_TRUE(object->branded);
  EXPECT_EQ(FieldsOf(object).size(), 1u);
}

// A revelation may give a predefined type, which is then the opaque type's
// model; no revealing interface is recorded in that constant, which outlives
// the run whose atoms name interfaces.
TEST(Conversion, ARevelationOfAPredefinedTypeRecordsNothingInIt) {
  // U and V are revealed in full. W gets only a closer supertype, so it stays opaque, with MUTEX
  // in place of ROOT above it.
  Interface src(
      "TYPE U <: REFANY; V <: ROOT; W <: ROOT; T = RECORD u: U; v: V; w: W END;\n"
      "REVEAL U = TEXT; V = MUTEX; W <: MUTEX;");
  ASSERT_TRUE(src.Ok()) << src.Errors();
  const Type::T* t = src.Convert("I", "T");
  EXPECT_EQ(FieldType(t, 0), Type::text);
  EXPECT_EQ(FieldType(t, 1), Type::mutex);
  const auto* w = dyn_cast<Type::Opaque>(FieldType(t, 2));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->super, Type::mutex);
  // Type::root is included because V and W are declared below it. These constants are shared by
  // all conversions in the program, so a value left in one would show up in later ones.
  for (const Type::Reference* r :
       std::initializer_list<const Type::Reference*>{Type::text, Type::mutex, Type::root}) {
    SCOPED_TRACE(Type::ToText(r, true));
    EXPECT_EQ(r->revIntf, nullptr);
    EXPECT_EQ(r->pos.at, 0u);
  }
}

}  // namespace
