#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Fixtures.h"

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
  auto* color = Named(Type::New<Type::UserDefined>(), "Intf4", "E");
  Type::Object* o = Named(Obj(Type::root), "Intf3", "O");
  auto* index = Named(Type::New<Type::Subrange>(), "Intf8", "Idx");
  index->base = Type::integer;
  auto* fixed = Type::New<Type::Array>();
  fixed->index = index;
  fixed->element = Type::integer;
  Type::Record* r = Named(Rec({Fld("o", o), Fld("t", Type::text), Fld("any", Type::refany),
                               Fld("e", color), Fld("a", fixed)}),
                          "Intf2", "R");
  EXPECT_EQ(Imports(ObjT(), {Sig({r})}), "Obj, Intf2, Intf3, Intf8");
}

TEST(ImportList, AnonymousReferenceIsLookedIntoANamedOneIsNot) {
  Type::Record* x = Named(Rec({}), "Intf5", "X");
  Type::Ref* p = Named(RefTo(x), "Intf6", "P");
  EXPECT_EQ(Imports(ObjT(), {Sig({RefTo(x)})}), "Obj, Intf5");
  EXPECT_EQ(Imports(ObjT(), {Sig({p})}), "Obj, Intf6");
}

TEST(ImportList, RaisesAddTheExceptionsInterfacesAnyAddsNothing) {
  auto* e = Type::New<Type::Exception>();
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
  auto* open = Type::New<Type::OpenArray>();
  open->element = Named(Rec({}), "Elem", "R");
  auto* set = Type::New<Type::Set>();
  set->range = Named(Type::New<Type::UserDefined>(), "SetIntf", "E");
  auto* packed = Type::New<Type::Packed>();
  packed->base = Named(Type::New<Type::UserDefined>(), "PackIntf", "E");
  auto* proc = Type::New<Type::Procedure>();
  proc->sig = Sig({Named(Rec({}), "ProcIntf", "R")});
  Type::Object* anon = Obj(Type::root, {Meth("x", Sig({Named(Rec({}), "MIntf", "R")}))});
  anon->fields = {Fld("f", Named(Rec({}), "FIntf", "R"))};
  EXPECT_EQ(Imports(ObjT(), {Sig({open, set, packed, proc, anon})}),
            "Obj, Elem, SetIntf, PackIntf, ProcIntf, FIntf, MIntf");
}

TEST(ImportList, EmptyMethodListKeepsTheObjectsInterface) {
  EXPECT_EQ(Imports(ObjT(), {}), "Obj");
  EXPECT_EQ(ImportList::ToText(ImportList::T{}), "");
}

TEST(ImportListDeathTest, AnAnonymousPlainReferenceIsAnInternalError) {
  auto* plain = Type::New<Type::Reference>();
  EXPECT_EXIT(Imports(ObjT(), {Sig({plain})}), testing::ExitedWithCode(1), "import list");
}

}  // namespace
