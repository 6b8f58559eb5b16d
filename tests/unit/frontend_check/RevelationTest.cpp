// Opaque types: the best known supertype and the full revelation as seen
// from the selected unit, and the checks on revelations.
#include "CheckSupport.h"

namespace {

using CheckSupport::Compile;
using CheckSupport::ExpectErrors;

// I declares T; P reveals a partial supertype; F imports P and reveals T
// fully; U sees only I; Far sees F through Mid.
const std::map<std::string, std::string> kFiles = {
    {"I.i3", "INTERFACE I;\nTYPE T <: ROOT;\nPublic = OBJECT METHODS m() END;\nEND I.\n"},
    {"P.i3", "INTERFACE P;\nIMPORT I;\nREVEAL I.T <: I.Public;\nEND P.\n"},
    {"F.i3",
     "INTERFACE F;\nIMPORT I, P;\nTYPE Rep = I.Public BRANDED \"F.Rep\" OBJECT n: INTEGER END;\n"
     "REVEAL I.T = Rep;\nEND F.\n"},
    {"U.i3", "INTERFACE U;\nIMPORT I;\nEND U.\n"},
    {"Mid.i3", "INTERFACE Mid;\nIMPORT F;\nEND Mid.\n"},
    {"Far.i3", "INTERFACE Far;\nIMPORT Mid;\nEND Far.\n"},
};

class Opaque : public testing::Test {
 protected:
  void SetUp() override {
    c_ = Compile(kFiles, {"U", "P", "Far"});
    ASSERT_EQ(c_->status, 0) << c_->messages;
    t_ = dyn_cast<M3::OpaqueType>(c_->Type("I", "T"));
    ASSERT_NE(t_, nullptr);
  }

  std::unique_ptr<CheckSupport::Compiled> c_;
  M3::OpaqueType* t_ = nullptr;
};

TEST_F(Opaque, EachUnitSeesWhatItImports) {
  struct Seen {
    const char* unit;
    const char* super;  // a declared type of I, or "ROOT"
    bool full;
  };
  const Seen kSeen[] = {
      {"U", "ROOT", false}, {"I", "ROOT", false}, {"P", "Public", false}, {"F", "Public", true},
      {"Far", "Public", true},
  };
  for (const Seen& s : kSeen) {
    const M3::RevelationView view(c_->Unit(s.unit));
    M3::TypeNode* want = std::string(s.super) == "ROOT" ? M3::StandardType(M3::Predef::Root)
                                                         : c_->Type("I", s.super);
    EXPECT_EQ(M3::OpaqueSuper(view, t_), want) << s.unit;
    EXPECT_EQ(M3::FullRevelation(view, t_), s.full ? c_->Type("F", "Rep") : nullptr) << s.unit;
  }
}

TEST_F(Opaque, AViewFromNoUnitSeesEveryRevelation) {
  const M3::RevelationView all(nullptr);
  EXPECT_EQ(M3::OpaqueSuper(all, t_), c_->Type("I", "Public"));
  EXPECT_EQ(M3::FullRevelation(all, t_), c_->Type("F", "Rep"));
  auto* r = c_->Unit("F")->revelations[0];
  EXPECT_EQ(r->target, t_);
}

TEST(Revelations, Checks) {
  auto c = Compile(
      {{"I.i3", "INTERFACE I;\nTYPE T <: ROOT;\nK = INTEGER;\nCONST C = 1;\nEND I.\n"},
       {"A.i3",
        "INTERFACE A;\nIMPORT I;\nREVEAL\n  I.T = BRANDED OBJECT END;\n  I.K = BRANDED REF INTEGER;\n"
        "  I.C <: ROOT;\n  I.T = BRANDED OBJECT x: INTEGER END;\n  TEXT = BRANDED OBJECT END;\nEND A.\n"}},
      {"A"});
  ExpectErrors(*c, {"A.i3:5:5: only an opaque type can be revealed; 'K' is INTEGER",
                    "A.i3:6:5: 'C' is a constant, not a type", "A.i3:7:5: 'T' is revealed twice"});
  EXPECT_NE(c->messages.find("A.i3:4:5: note: first revealed here"), std::string::npos) << c->messages;
}

// A full revelation gives a brand of its own; a predeclared reference type
// has none, an opaque type's own full revelation has one.
TEST(Revelations, AFullRevelationNeedsABrand) {
  struct Case {
    const char* type;
    bool branded;
  };
  for (const Case& k : std::initializer_list<Case>{{"REFANY", false},
                                                   {"ROOT", false},
                                                   {"NULL", false},
                                                   {"REF INTEGER", false},
                                                   {"OBJECT END", false},
                                                   {"BRANDED REF INTEGER", true},
                                                   {"BRANDED OBJECT END", true},
                                                   {"I.V", true},
                                                   {"TEXT", true}}) {
    SCOPED_TRACE(k.type);
    auto c = Compile(
        {{"I.i3", "INTERFACE I;\nTYPE U <: REFANY; V <: ROOT;\nEND I.\n"},
         {"A.i3", std::string("INTERFACE A;\nIMPORT I;\nREVEAL I.U = ") + k.type + ";\nEND A.\n"}},
        {"A"});
    if (k.branded)
      ExpectErrors(*c, {});
    else
      ExpectErrors(*c, {"A.i3:3:14: the type of a full revelation must be branded"});
  }
}

TEST(Revelations, RevealedObjectTypesServeAsSupertypes) {
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE T <: REFANY;\nS = T OBJECT END;\nV <: REFANY;\nW = V OBJECT END;\n"
                     "REVEAL T <: ROOT;\nEND A.\n"}},
                   {"A"});
  ExpectErrors(*c, {"A.i3:5:5: the supertype of an object type must be an object type, found the opaque type 'V'"});
}

// The checks of object types are made where the types are met when they can
// be, but their messages still come after those of the revelations, in the
// order the types were met.
TEST(Revelations, ObjectMessagesFollowTheRevelations) {
  auto c = Compile({{"A.i3",
                     "INTERFACE A;\nTYPE R = RECORD END;\nO = R OBJECT END;\nP = OBJECT METHODS m() END;\n"
                     "Q = P OBJECT OVERRIDES n := NIL END;\nV <: REFANY;\nW = V OBJECT END;\nK = INTEGER;\n"
                     "X = P OBJECT OVERRIDES m := NIL END;\nREVEAL K <: ROOT;\nEND A.\n"}},
                   {"A"});
  std::vector<std::string> places;
  for (const std::string& line : CheckSupport::ErrorLines(c->messages)) places.push_back(line.substr(0, line.find(": error")));
  EXPECT_EQ(places, (std::vector<std::string>{"A.i3:10:8", "A.i3:3:5", "A.i3:5:24", "A.i3:7:5"})) << c->messages;
}

}  // namespace
