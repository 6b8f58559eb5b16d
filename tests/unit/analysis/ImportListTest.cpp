#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "analysis/ImportList.h"
#include "tests/support/InternalError.h"

namespace {

using namespace Fixtures;

ImportList::MethodList Entries(std::vector<Type::Signature> sigs) {
  ImportList::MethodList list;
  int i = 0;
  for (Type::Signature& s : sigs) list.push_back({A("m" + std::to_string(i++)), std::move(s)});
  return list;
}

std::string Imports(const Type::Object* t, std::vector<Type::Signature> sigs) {
  return ImportList::ToText(ImportList::FromType(t, Entries(std::move(sigs))));
}

Type::Object* ObjT() { return Named(Obj(Type::root), "Obj", "T"); }

TEST(ImportList, PredefinedFormalsAddNothingAndTheDriverNamesComeOnce) {
  Type::Object* t = ObjT();
  ImportList::T set = ImportList::FromType(t, Entries({Sig({Type::integer, Type::text})}));
  for (const char* n : {"StableError", "StableLog", "Rd", "Obj", "ObjRep"}) ImportList::Add(set, A(n));
  EXPECT_EQ(ImportList::ToText(set), "Obj, StableError, StableLog, Rd, ObjRep");
}

TEST(ImportList, NamedRecordIsLookedIntoForNamedReferencesThatCannotBeRefany) {
  auto* color = Named(TestHeap::New<Type::UserDefined>(), "Intf4", "E");
  Type::Object* o = Named(Obj(Type::root), "Intf3", "O");
  auto* index = Named(TestHeap::New<Type::Subrange>(), "Intf8", "Idx");
  index->base = Type::integer;
  auto* fixed = TestHeap::New<Type::Array>();
  fixed->index = index;
  fixed->element = Type::integer;
  Type::Record* r = Named(Rec({Fld("o", o), Fld("t", Type::text), Fld("any", Type::refany),
                               Fld("e", color), Fld("a", fixed)}),
                          "Intf2", "R");
  EXPECT_EQ(Imports(ObjT(), {Sig({r})}), "Obj, Intf2, Intf3, Intf8");
}

// Inside a named formal or result type, the named references are found
// through records, packed fields and every dimension of an open array; one
// that may be REFANY adds nothing.
TEST(ImportList, NamedReferencesInsideNamedTypesAreFoundAtEveryLevel) {
  Type::Ref* p = Named(RefTo(Named(Rec({}), "Target", "R")), "Ptr", "P");
  auto* packed = TestHeap::New<Type::Packed>();
  packed->size = 32;
  packed->base = p;
  auto* inner = TestHeap::New<Type::OpenArray>();
  inner->element = Rec({Fld("p", p)});
  auto* outer = TestHeap::New<Type::OpenArray>();
  outer->element = inner;
  outer->openDimensions = 2;
  auto* anyLike = Named(TestHeap::New<Type::Opaque>(), "Any", "T");
  anyLike->super = Type::refany;
  struct Case {
    const char* what;
    Type::Signature sig;
    const char* imports;
  };
  const std::vector<Case> cases = {
      {"a packed field", Sig({Named(Rec({Fld("b", packed)}), "Rec", "R")}), "Obj, Rec, Ptr"},
      {"two open dimensions down", Sig({Named(Rec({Fld("m", outer)}), "Mat", "R")}),
       "Obj, Mat, Ptr"},
      {"the result", Sig({}, Named(Rec({Fld("p", p)}), "Res", "R")), "Obj, Res, Ptr"},
      {"an opaque type that may be REFANY", Sig({Named(Rec({Fld("o", anyLike)}), "Rec", "R")}),
       "Obj, Rec"},
  };
  for (const Case& c : cases) EXPECT_EQ(Imports(ObjT(), {c.sig}), c.imports) << c.what;
}

TEST(ImportList, AnonymousReferenceIsLookedIntoANamedOneIsNot) {
  Type::Record* x = Named(Rec({}), "Intf5", "X");
  Type::Ref* p = Named(RefTo(x), "Intf6", "P");
  EXPECT_EQ(Imports(ObjT(), {Sig({RefTo(x)})}), "Obj, Intf5");
  EXPECT_EQ(Imports(ObjT(), {Sig({p})}), "Obj, Intf6");
}

TEST(ImportList, RaisesAddTheExceptionsInterfacesAnyAddsNothing) {
  auto* e = TestHeap::New<Type::Exception>();
  e->qid = Name("Intf7", "Failure");
  e->arg = Named(Rec({}), "Intf9", "Info");
  Type::Signature listed = Sig({});
  listed.raises->push_back(e);
  Type::Signature any = Sig({});
  any.raises.reset();
  EXPECT_EQ(Imports(ObjT(), {listed, any}), "Obj, Intf7");
}

TEST(ImportList, OnlyUpdateMethodSignaturesCountNotSupertypesOrFields) {
  Type::Record* used = Named(Rec({}), "Used", "R");
  Type::Object* base = Named(Obj(Type::root, {Meth("hidden", Sig({Named(Rec({}), "Other", "R")}))}),
                             "Base", "T");
  Type::Object* t = Named(Obj(base), "Obj", "T");
  t->fields = {Fld("f", Named(Rec({}), "FieldIntf", "R"))};
  EXPECT_EQ(Imports(t, {Sig({}, used)}), "Obj, Used");
}

TEST(ImportList, RevelationInterfacesOfTheObjectAndOfFormals) {
  Type::Object* revealedBase = Named(Obj(Type::root), "Base", "T");
  revealedBase->revIntf = A("BaseRev");
  Type::Object* t = Named(Obj(revealedBase), "Obj", "T");
  t->revIntf = A("ObjRev");
  Type::Object* formal = Named(Obj(Type::root), "F", "T");
  formal->revIntf = A("FRev");
  EXPECT_EQ(Imports(t, {}), "Obj, ObjRev, BaseRev");
  EXPECT_EQ(Imports(ObjT(), {Sig({formal})}), "Obj, F, FRev");
}

TEST(ImportList, AnonymousStructuresAreWalked) {
  auto* open = TestHeap::New<Type::OpenArray>();
  open->element = Named(Rec({}), "Elem", "R");
  auto* set = TestHeap::New<Type::Set>();
  set->range = Named(TestHeap::New<Type::UserDefined>(), "SetIntf", "E");
  auto* packed = TestHeap::New<Type::Packed>();
  packed->base = Named(TestHeap::New<Type::UserDefined>(), "PackIntf", "E");
  auto* proc = TestHeap::New<Type::Procedure>();
  proc->sig = Sig({Named(Rec({}), "ProcIntf", "R")});
  Type::Object* anon = Obj(Type::root, {Meth("x", Sig({Named(Rec({}), "MIntf", "R")}))});
  anon->fields = {Fld("f", Named(Rec({}), "FIntf", "R"))};
  EXPECT_EQ(Imports(ObjT(), {Sig({open, set, packed, proc, anon})}),
            "Obj, Elem, SetIntf, PackIntf, ProcIntf, FIntf, MIntf");
}

// The whole IMPORT clause of a run: the set of FromType and the driver's
// names, then every interface the module's text names beyond them.
std::string Written(std::vector<Type::Signature> sigs) {
  ImportList::MethodList methods = Entries(std::move(sigs));
  ImportList::T set = ImportList::FromType(ObjT(), methods);
  for (const char* n : {"StableError", "StableLog", "Rd", "Obj", "ObjRep"}) ImportList::Add(set, A(n));
  ImportList::AddWritten(set, methods);
  return ImportList::ToText(set);
}

template <class C>
C* Anon() {
  return TestHeap::New<C>();
}

Type::UserDefined* EnumIn(const char* intf) {
  auto* e = Named(Anon<Type::UserDefined>(), intf, "T");
  e->elements = {A("A"), A("B")};
  return e;
}

Type::Subrange* SubrangeOf(const Type::Ordinal* base) {
  auto* s = Anon<Type::Subrange>();
  s->base = base;
  s->min = TestHeap::New<Value::Ordinal>(0);
  s->max = TestHeap::New<Value::Ordinal>(1);
  return s;
}

Type::Object* AnonObjectBelow(const char* intf) {
  Type::Object* o = Obj(Named(Obj(Type::root), intf, "Base"));
  o->fields = {Fld("z", Type::boolean)};
  return o;
}

TEST(ImportList, EveryInterfaceTheModuleNamesIsImported) {
  auto* set = Named(Anon<Type::Set>(), "Kind", "Flags");
  set->range = EnumIn("Kind");
  auto* array = Named(Anon<Type::Array>(), "Vec", "A");
  array->index = Named(SubrangeOf(Type::integer), "Idx", "T");
  array->element = EnumIn("Elem");
  auto* open = Anon<Type::OpenArray>();
  open->element = Named(Rec({Fld("k", EnumIn("Inner"))}), "Outer", "R");
  open->refArray = RefTo(open);
  auto* dflt = Named(Rec({Fld("x", Type::integer)}), "Dflt", "R");
  auto* dfltValue = TestHeap::New<Value::Record>();
  dfltValue->elements = {TestHeap::New<Value::Ordinal>(1)};
  auto* holderValue = TestHeap::New<Value::Record>();
  holderValue->elements = {dfltValue};
  Type::Record* withDefault = Rec({Fld("d", Named(Rec({Fld("r", dflt)}), "Holder", "R"))});
  withDefault->fields[0]->default_ = holderValue;
  struct Case {
    const char* what;
    const Type::T* formal;
    std::string fromType;  // what the set of FromType adds after Obj
    std::string written;   // what AddWritten adds after the driver's names
  };
  const std::vector<Case> cases = {
      {"a set field of a named record loops over its element type",
       Named(Rec({Fld("hint", EnumIn("Hint")), Fld("flags", set)}), "Rec", "R"), ", Rec",
       ", Kind, Hint"},
      {"index and element types of a named array", Named(Rec({Fld("a", array)}), "Rec", "R"),
       ", Rec, Idx", ", Elem"},
      {"the record elements of an open array", open, ", Outer", ", Inner"},
      {"a subrange of an enumeration reads back with its base type",
       Named(Rec({Fld("w", Named(SubrangeOf(EnumIn("Colour")), "Warm", "T"))}), "Rec", "R"),
       ", Rec", ", Colour"},
      {"the supertype of an anonymous object type", AnonObjectBelow("J"), "", ", J"},
      {"the type of a default's inner constant", withDefault, ", Holder", ", Dflt"},
      {"a subrange of CHAR names nothing", SubrangeOf(Type::char_), "", ""},
      {"an element in a default is qualified by its enumeration", [] {
         Type::Object* o = Obj(Type::root);
         o->fields = {Fld("w", Named(SubrangeOf(EnumIn("Elem")), "Sub", "S"))};
         o->fields[0]->default_ = TestHeap::New<Value::Ordinal>(1);
         return o;
       }(), ", Sub", ", Elem"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written({Sig({c.formal})}),
              "Obj" + c.fromType + ", StableError, StableLog, Rd, ObjRep" + c.written)
        << c.what;
  }
}

// The surrogates come first in the module, the replay procedures after them.
TEST(ImportList, WrittenInterfacesFollowInOrderOfFirstUse) {
  Type::Record* late = Named(Rec({Fld("hint", EnumIn("Late"))}), "Rec", "R");
  EXPECT_EQ(Written({Sig({late}), Sig({AnonObjectBelow("Early")})}),
            "Obj, Rec, StableError, StableLog, Rd, ObjRep, Early, Late");
}

TEST(ImportList, EmptyMethodListKeepsTheObjectsInterface) {
  EXPECT_EQ(Imports(ObjT(), {}), "Obj");
  EXPECT_EQ(ImportList::ToText(ImportList::T{}), "");
}

TEST(ImportList, AnAnonymousPlainReferenceIsAnInternalError) {
  auto* plain = TestHeap::New<Type::Reference>();
  EXPECT_THAT(TestSupport::InternalReport([&] { Imports(ObjT(), {Sig({plain})}); }),
              testing::StartsWith("durastub: internal error: the import list has no rule for"));
}

}  // namespace
