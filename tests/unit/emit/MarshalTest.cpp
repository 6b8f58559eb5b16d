// The statements that log one value and read it back, for every class of type.
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "base/DurastubError.h"
#include "emit/GenTypeCode.h"
#include "EmitSupport.h"
#include "tests/support/InternalError.h"

namespace Emit {
namespace {

// One type with the exact statements expected for it. The three parameterized tests below use each
// case: one for the write form, one for the read form, and one that puts both into a generated
// module.
struct MarshalCase {
  const char* what;
  // A function and not a type, so a type made with TestHeap::New is built when a test body asks
  // for it, and each test gets one of its own.
  std::function<const Type::T*()> type;  // built after start-up
  // The write form takes its value from x_arg and sends it to self.log, while the read form fills
  // x_arg from a plain log. Both are compared as whole strings, so indentation and the odd double
  // space count.
  std::string write;
  std::string read;
  // How an interface declares the type, when its type text would not do.
  const char* declared = nullptr;
};

// GoogleTest finds this function by its name and argument type when it prints a parameter, so it
// must stay in the namespace of MarshalCase. Without it a failure would show the raw bytes of the
// struct.
void PrintTo(const MarshalCase& c, std::ostream* os) { *os << c.what; }

// EmitTest already is a GoogleTest fixture, so only the parameter interface is added;
// testing::TestWithParam would bring in testing::Test a second time.
class MarshalTypedVal : public EmitTest, public testing::WithParamInterface<MarshalCase> {};

TEST_P(MarshalTypedVal, WriteMode) {
  // The second argument of Marshal selects the form: true gives the statements that write the
  // value, false those that read it back.
  EXPECT_EQ(Marshal(GetParam().type(), true), GetParam().write);
}

TEST_P(MarshalTypedVal, ReadMode) { EXPECT_EQ(Marshal(GetParam().type(), false), GetParam().read); }

// The interface that declares the named types of the cases.
const char* const kNamedTypes =
    "INTERFACE M;\n"
    "TYPE\n"
    "  Color = {red, green, blue};\n"
    "  Colors = SET OF Color;\n"
    "  Digit = [0 .. 9];\n"
    "  Pct = [0 .. 100];\n"
    "  Node = OBJECT END;\n"
    "END M.\n";

// Both forms in the module generated for a method m(x: the type).
TEST_P(MarshalTypedVal, InAModuleChecks) {
  // The string tests only show that the statements are the expected ones; this test shows that
  // they also fit a module whose interfaces declare the type.
  const Type::T* type = GetParam().type();
  // INTEGER and CARDINAL are subranges of INTEGER in the model.
  const auto* s = dyn_cast<Type::Subrange>(type);
  // Range(Type::integer, -5, 5) has Type::integer itself as base and goes on, and so does a
  // subrange of Color, whose base is an enumeration. A range 1 to 10 over M.Pct has another
  // subrange as base and is skipped. GTEST_SKIP also leaves the test body, so nothing below runs
  // for it.
  if (s != nullptr && s->base != Type::integer && isa<Type::Subrange>(s->base))
    GTEST_SKIP() << "a subrange of a subrange is built by hand only: it has no type text";
  // Only SubrangeFromFirstInteger brings its own text, so that its lower bound is declared as
  // FIRST(INTEGER); the other cases are declared with the text that GenTypeCode gives.
  const std::string declared =
      GetParam().declared != nullptr ? GetParam().declared : GenTypeCode::ToText(type);
  // The signature is built by hand here and written again as text in Obj.i3 below: a value
  // parameter x, no result and an empty RAISES. The two must be changed together, or the module
  // would no longer match its interface.
  const ImportList::MethodList methods = {
      Entry("m", Sig({Formal(Type::Mode::Value, "x", type)}, nullptr, NoRaises()))};
  const std::string text =
      WholeModule("StableObj", obj, "StableObjRep", methods,
                  Imports({"M", "Obj", "StableError", "StableLog", "Rd", "StableObjRep"}));
  // M is supplied for each case, even where the type does not use it, because both the module's
  // import list and the text of Obj name it.
  ExpectModuleChecks("MarshalTypedVal." + std::string(GetParam().what), "StableObj", obj, text,
                     {{"M.i3", kNamedTypes},
                      {"Obj.i3", "INTERFACE Obj;\nIMPORT M;\nTYPE T = OBJECT METHODS m(x: " + declared +
                                     ") RAISES {} END;\nEND Obj.\n"}});
}

// Values take their ordinals from their place in the list, red 0, green 1 and blue 2, and the
// bounds 0,2 in the read forms come from that. Names and order must agree with Color in
// kNamedTypes, since the generated module is checked against that declaration.
Type::UserDefined* Color() { return Named(Enum({"red", "green", "blue"}), "M", "Color"); }

// The counterpart of Node in kNamedTypes: an object with no fields or methods of its own.
Type::Object* NamedObject() {
  auto* o = Named(TestHeap::New<Type::Object>(), "M", "Node");
  // In Modula-3 an object declared without a supertype descends from ROOT, so the model built by
  // hand has to say so itself.
  o->super = Type::root;
  return o;
}

// Nothing here checks that the size can hold the base, so the caller picks one that does: 8 bits
// for 0 to 255, 2 bits for the three colours. The size does not show in the expected statements,
// which are those of the base type.
Type::Packed* Bits(std::int32_t size, const Type::T* base) {
  auto* p = TestHeap::New<Type::Packed>();
  p->size = size;
  p->base = base;
  return p;
}

// The lowest 32-bit value, -2147483648. The expected read form spells this bound FIRST(INTEGER)
// and not as digits, just as the highest value appears as LAST(INTEGER).
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();

// Shared by INTEGER and its subranges, because the bounds appear only in the read form: a value of
// [-5..5] is written like a plain integer and read with InInteger(log, -5, 5).
const std::string kOutInt = "  StableLog.OutInteger(self.log, x_arg);\n";
// For enumerations and for subranges of enumerations or CHAR, whose values must become numbers
// first. Plain BOOLEAN and CHAR have calls of their own and do not use it.
const std::string kOutOrd = "  StableLog.OutInteger(self.log, ORD(x_arg));\n";
// The statements for references name no type, so one pair of strings serves each kind of traced
// reference.
const std::string kOutRef = "  StableLog.OutRef(self.log, x_arg);\n";
const std::string kInRef = "  x_arg := StableLog.InRef(log);\n";

// Bounds and target type come from different places in the read form. Range(Color(), 1, 2) reads a
// number between 1 and 2 but converts it with VAL to M.Color, the enumeration beneath the
// subrange; a subrange of a subrange keeps its own narrower bounds and still converts to the
// enumeration at the bottom. The two read forms also differ in spacing, "1, 10" for integers
// against "1,2" inside VAL, and the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Scalars, MarshalTypedVal,
    testing::Values(
        MarshalCase{"Integer", [] { return Type::integer; }, kOutInt,
                    "  x_arg := StableLog.InInteger(log);\n"},
        MarshalCase{"Cardinal", [] { return Type::cardinal; },
                    "  StableLog.OutCardinal(self.log, x_arg);\n",
                    "  x_arg := StableLog.InCardinal(log);\n"},
        MarshalCase{"IntegerSubrange", [] { return Range(Type::integer, -5, 5); }, kOutInt,
                    "  x_arg := StableLog.InInteger(log, -5, 5);\n"},
        MarshalCase{"SubrangeFromFirstInteger", [] { return Range(Type::integer, kMinInt, 10); },
                    kOutInt, "  x_arg := StableLog.InInteger(log, FIRST(INTEGER), 10);\n",
                    "[FIRST(INTEGER)..10]"},
        MarshalCase{
            "SubrangeToLastInteger",
            [] { return Range(Type::integer, 0, std::numeric_limits<std::int32_t>::max()); },
            kOutInt, "  x_arg := StableLog.InInteger(log, 0, LAST(INTEGER));\n"},
        // Only the predefined INTEGER and CARDINAL are read without bounds.
        MarshalCase{"NamedSubrange", [] { return Named(Range(Type::integer, 0, 9), "M", "Digit"); },
                    kOutInt, "  x_arg := StableLog.InInteger(log, 0, 9);\n"},
        // The log holds the ORD that the read form converts back.
        MarshalCase{"EnumerationSubrange", [] { return Range(Color(), 1, 2); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 1,2), M.Color);\n"},
        MarshalCase{"CharSubrange", [] { return Range(Type::char_, 97, 122); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 97,122), CHAR);\n"},
        MarshalCase{"SubrangeOfIntegerSubrange",
                    [] { return Range(Named(Range(Type::integer, 0, 100), "M", "Pct"), 1, 10); },
                    kOutInt, "  x_arg := StableLog.InInteger(log, 1, 10);\n"},
        MarshalCase{"SubrangeOfEnumerationSubrange",
                    [] { return Range(Range(Color(), 0, 1), 0, 0); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 0,0), M.Color);\n"},
        MarshalCase{"Boolean", [] { return Type::boolean; },
                    "  StableLog.OutBoolean(self.log, x_arg);\n",
                    "  x_arg := StableLog.InBoolean(log);\n"},
        MarshalCase{"Enumeration", [] { return Color(); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 0,2), M.Color);\n"},
        MarshalCase{"AnonymousEnumeration", [] { return Enum({"on"}); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 0,0), {on});\n"},
        MarshalCase{"Char", [] { return Type::char_; }, "  StableLog.OutChar(self.log, x_arg);\n",
                    "  x_arg := StableLog.InChar(log);\n"},
        MarshalCase{"Real", [] { return Type::real; }, "  StableLog.OutReal(self.log, x_arg);\n",
                    "  x_arg := StableLog.InReal(log);\n"},
        MarshalCase{"LongReal", [] { return Type::longreal; },
                    "  StableLog.OutLongreal(self.log, x_arg);\n",
                    "  x_arg := StableLog.InLongreal(log);\n"},
        MarshalCase{"Extended", [] { return Type::extended; },
                    "  StableLog.OutExtended(self.log, x_arg);\n",
                    "  x_arg := StableLog.InExtended(log);\n"},
        MarshalCase{"Packed", [] { return Bits(8, Range(Type::integer, 0, 255)); }, kOutInt,
                    "  x_arg := StableLog.InInteger(log, 0, 255);\n"},
        MarshalCase{"PackedEnumeration", [] { return Bits(2, Color()); }, kOutOrd,
                    "  x_arg := VAL(StableLog.InInteger(log, 0,2), M.Color);\n"}),
    [](const testing::TestParamInfo<MarshalCase>& info) { return std::string(info.param.what); });

// REFANY, ROOT, an object, a REF, TEXT and NULL all take the same two statements; the target is
// not narrowed explicitly. Untraced references are absent because they end in the internal error
// tested at the bottom.
INSTANTIATE_TEST_SUITE_P(
    References, MarshalTypedVal,
    testing::Values(MarshalCase{"Refany", [] { return Type::refany; }, kOutRef, kInRef},
                    MarshalCase{"Root", [] { return Type::root; }, kOutRef, kInRef},
                    MarshalCase{"Object", [] { return NamedObject(); }, kOutRef, kInRef},
                    MarshalCase{"Ref", [] { return RefTo(Type::integer); }, kOutRef, kInRef},
                    MarshalCase{"Text", [] { return Type::text; }, kOutRef, kInRef},
                    MarshalCase{"Null", [] { return Type::null; }, kOutRef, kInRef}),
    [](const testing::TestParamInfo<MarshalCase>& info) { return std::string(info.param.what); });

// A structure is taken apart down to values that one call can log, and both forms walk it in the
// same order, since the log has nothing to tell one value from the next. An array becomes a loop
// over its index type. A set logs one BOOLEAN for each possible element, three for Colors, and
// reading starts from the empty set and adds the elements found true. A record without fields
// gives no statements.
INSTANTIATE_TEST_SUITE_P(
    Structures, MarshalTypedVal,
    testing::Values(
        MarshalCase{
            "ArrayOfArrays",
            [] { return ArrayOf(Range(Type::integer, 0, 3), ArrayOf(Color(), Type::real)); },
            "  FOR i0 := FIRST([0..3]) TO LAST([0..3]) DO\n"
            "    FOR i1 := FIRST(M.Color) TO LAST(M.Color) DO\n"
            "      StableLog.OutReal(self.log, x_arg[i0][i1]);\n"
            "    END;\n"
            "  END;\n",
            "  FOR i0 := FIRST([0..3]) TO LAST([0..3]) DO\n"
            "    FOR i1 := FIRST(M.Color) TO LAST(M.Color) DO\n"
            "      x_arg[i0][i1] := StableLog.InReal(log);\n"
            "    END;\n"
            "  END;\n"},
        MarshalCase{"Record",
                    [] {
                      // Fields are logged in the order of declaration with nothing between them,
                      // so a comes before b in both forms.
                      return RecordOf({Field("a", Type::integer), Field("b", Type::text)});
                    },
                    "  StableLog.OutInteger(self.log, x_arg.a);\n"
                    "  StableLog.OutRef(self.log, x_arg.b);\n",
                    "  x_arg.a := StableLog.InInteger(log);\n"
                    "  x_arg.b := StableLog.InRef(log);\n"},
        MarshalCase{"EmptyRecord", [] { return RecordOf({}); }, "", ""},
        MarshalCase{"Set", [] { return Named(SetOf(Color()), "M", "Colors"); },
                    "  FOR i0 := FIRST(M.Color) TO LAST(M.Color) DO\n"
                    "    StableLog.OutBoolean(self.log, i0 IN x_arg);\n"
                    "  END;\n",
                    "  x_arg:=M.Colors{};\n"
                    "  FOR i0 := FIRST(M.Color) TO LAST(M.Color) DO\n"
                    "    IF StableLog.InBoolean(log) THEN\n"
                    "      x_arg := x_arg + M.Colors{i0};\n"
                    "    END\n"
                    "  END;\n"},
        // The set inside the array's element counts one level deeper.
        MarshalCase{"SetInRecordInArray",
                    [] {
                      // The array's loop already uses i0, and the set inside still needs it to
                      // reach x_arg[i0].s. A set loop that also used i0 would hide the array
                      // index, so it takes i1.
                      return ArrayOf(
                          Range(Type::integer, 0, 1),
                          RecordOf({Field("n", Type::cardinal), Field("s", SetOf(Type::char_))}));
                    },
                    "  FOR i0 := FIRST([0..1]) TO LAST([0..1]) DO\n"
                    "    StableLog.OutCardinal(self.log, x_arg[i0].n);\n"
                    "    FOR i1 := FIRST(CHAR) TO LAST(CHAR) DO\n"
                    "      StableLog.OutBoolean(self.log, i1 IN x_arg[i0].s);\n"
                    "    END;\n"
                    "  END;\n",
                    "  FOR i0 := FIRST([0..1]) TO LAST([0..1]) DO\n"
                    "    x_arg[i0].n := StableLog.InCardinal(log);\n"
                    "    x_arg[i0].s:=SET OF CHAR{};\n"
                    "    FOR i1 := FIRST(CHAR) TO LAST(CHAR) DO\n"
                    "      IF StableLog.InBoolean(log) THEN\n"
                    "        x_arg[i0].s := x_arg[i0].s + SET OF CHAR{i1};\n"
                    "      END\n"
                    "    END;\n"
                    "  END;\n"}),
    [](const testing::TestParamInfo<MarshalCase>& info) { return std::string(info.param.what); });

// The sizes go into the log before the elements, because the reader must allocate the array before
// it can fill it: 2 rows of 3 log 2, 3 and then six elements. The reader always takes one size per
// dimension, so the writer must log as many even when one is empty; with three dimensions and an
// empty first one it logs 0, 0, 0. LAST of an empty array is -1, so the element loops then do not
// run. In the read form x_arg is a reference, hence the x_arg^ in the outer loop.
INSTANTIATE_TEST_SUITE_P(
    OpenArrays, MarshalTypedVal,
    testing::Values(
        MarshalCase{"OneDimension", [] { return Open(Type::integer, 1); },
                    "  StableLog.OutInteger(self.log, NUMBER(x_arg));\n"
                    "  FOR n1 := 0 TO LAST(x_arg) DO\n"
                    "    StableLog.OutInteger(self.log, x_arg[n1]);\n"
                    "  END;\n",
                    "  WITH n1 = StableLog.InInteger(log, 0) DO\n"
                    "    x_arg := NEW(REF ARRAY  OF INTEGER, n1);\n"
                    "  END;\n"
                    "  FOR n1 := 0 TO LAST(x_arg^) DO\n"
                    "    x_arg[n1] := StableLog.InInteger(log);\n"
                    "  END;\n"},
        // The loop variables of open arrays leave the depth to the fixed array inside.
        MarshalCase{"TwoDimensionsOfFixedArrays",
                    [] { return Open(ArrayOf(Type::boolean, Type::char_), 2); },
                    "  StableLog.OutInteger(self.log, NUMBER(x_arg));\n"
                    "  IF NUMBER(x_arg) = 0 THEN\n"
                    "    StableLog.OutInteger(self.log, 0);\n"
                    "  ELSE\n"
                    "    StableLog.OutInteger(self.log, NUMBER(x_arg[0]));\n"
                    "  END;\n"
                    "  FOR n1 := 0 TO LAST(x_arg) DO\n"
                    "    FOR n2 := 0 TO LAST(x_arg[n1]) DO\n"
                    "      FOR i0 := FIRST(BOOLEAN) TO LAST(BOOLEAN) DO\n"
                    "        StableLog.OutChar(self.log, x_arg[n1,  n2][i0]);\n"
                    "      END;\n"
                    "    END;\n"
                    "  END;\n",
                    "  WITH n1 = StableLog.InInteger(log, 0),\n"
                    "      n2 = StableLog.InInteger(log, 0) DO\n"
                    "    x_arg := NEW(REF ARRAY  OF ARRAY  OF ARRAY BOOLEAN OF CHAR, n1, n2);\n"
                    "  END;\n"
                    "  FOR n1 := 0 TO LAST(x_arg^) DO\n"
                    "    FOR n2 := 0 TO LAST(x_arg[n1]) DO\n"
                    "      FOR i0 := FIRST(BOOLEAN) TO LAST(BOOLEAN) DO\n"
                    "        x_arg[n1,  n2][i0] := StableLog.InChar(log);\n"
                    "      END;\n"
                    "    END;\n"
                    "  END;\n"},
        MarshalCase{"ThreeDimensions", [] { return Open(Type::text, 3); },
                    // An empty dimension has no first element to ask: it and
                    // the dimensions inside it log 0.
                    "  StableLog.OutInteger(self.log, NUMBER(x_arg));\n"
                    "  IF NUMBER(x_arg) = 0 THEN\n"
                    "    StableLog.OutInteger(self.log, 0);\n"
                    "    StableLog.OutInteger(self.log, 0);\n"
                    "  ELSE\n"
                    "    StableLog.OutInteger(self.log, NUMBER(x_arg[0]));\n"
                    "    IF NUMBER(x_arg[0]) = 0 THEN\n"
                    "      StableLog.OutInteger(self.log, 0);\n"
                    "    ELSE\n"
                    "      StableLog.OutInteger(self.log, NUMBER(x_arg[0, 0]));\n"
                    "    END;\n"
                    "  END;\n"
                    "  FOR n1 := 0 TO LAST(x_arg) DO\n"
                    "    FOR n2 := 0 TO LAST(x_arg[n1]) DO\n"
                    "      FOR n3 := 0 TO LAST(x_arg[n1,  n2]) DO\n"
                    "        StableLog.OutRef(self.log, x_arg[n1,  n2,  n3]);\n"
                    "      END;\n"
                    "    END;\n"
                    "  END;\n",
                    "  WITH n1 = StableLog.InInteger(log, 0),\n"
                    "      n2 = StableLog.InInteger(log, 0),\n"
                    "      n3 = StableLog.InInteger(log, 0) DO\n"
                    "    x_arg := NEW(REF ARRAY  OF ARRAY  OF ARRAY  OF TEXT, n1, n2, n3);\n"
                    "  END;\n"
                    "  FOR n1 := 0 TO LAST(x_arg^) DO\n"
                    "    FOR n2 := 0 TO LAST(x_arg[n1]) DO\n"
                    "      FOR n3 := 0 TO LAST(x_arg[n1,  n2]) DO\n"
                    "        x_arg[n1,  n2,  n3] := StableLog.InRef(log);\n"
                    "      END;\n"
                    "    END;\n"
                    "  END;\n"}),
    [](const testing::TestParamInfo<MarshalCase>& info) { return std::string(info.param.what); });

// A type the model cannot hold (no type, a subrange with no ordinal base),
// and a procedure or an untraced reference, which analysis refuses before
// any output, are the internal error the diagnostics fix.
TEST_F(EmitTest, BrokenModelIsFatal) {
  // Made as a valid subrange and then stripped of its base, to give a state that the helper does
  // not build itself.
  auto* baseless = Range(Type::integer, 0, 1);
  baseless->base = nullptr;
  // Used below as the second field of a record, after a valid INTEGER, so the error has to be
  // found inside a structure and past a field that can be marshalled.
  auto* proc = Proc({}, nullptr, NoRaises());
  // Each type is tried in both forms and must give the same report, which names the generator and
  // not the type. The casts give the braced list a single element type; the loop could not deduce
  // one from a mixture of pointer types.
  for (const Type::T* t :
       {static_cast<const Type::T*>(nullptr), static_cast<const Type::T*>(baseless),
        static_cast<const Type::T*>(RecordOf({Field("a", Type::integer), Field("p", proc)})),
        static_cast<const Type::T*>(RefTo(Type::integer, false)),
        static_cast<const Type::T*>(Type::address),
        static_cast<const Type::T*>(ArrayOf(Type::boolean, Type::untracedRoot))})
    for (bool write : {true, false})
      EXPECT_EQ(TestSupport::InternalReport([&] { Marshal(t, write); }),
                "durastub (warning): runtime error in GenModuleCode");
}

}  // namespace
}  // namespace Emit
