/*
 * Parses interface texts and walks the declarations and type nodes they produce, checking node
 * kinds, links and names. The helpers find a declaration by name, and the tests narrow its type
 * step by step with dyn_cast. Names are compared as symbol pointers, which works only with the
 * table of the same Parsed, where equal texts share one symbol. Each test first makes sure that
 * the text gave no errors, since the tree is only meaningful then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SyntaxTestSupport.h"
#include "tests/support/TempDir.h"

namespace M3 {
namespace {

using Testing::Interface;
using Testing::Parsed;
using Testing::ParseText;

// Returns the first declaration of that name, or null. Revelations are kept in a list of their own
// and are not found here.
Decl* FindDecl(Unit* u, std::string_view name) {
  for (Decl* d : u->decls)
    if (d->name.sym->text == name) return d;
  return nullptr;
}

// Gives null also when the name belongs to a declaration that is not a type.
TypeNode* TypeOf(Unit* u, std::string_view name) {
  auto* d = dyn_cast<TypeDecl>(FindDecl(u, name));
  return d == nullptr ? nullptr : d->type;
}

using TestSupport::ReadFile;

// The accepted interfaces of the front-end corpus and the examples hold no
// syntax error.
TEST(ParserShape, AcceptedInterfacesParseWithoutMessages) {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {DURASTUB_TEST_DATA "/m3/accept", DURASTUB_SOURCE_DIR "/examples"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      if (entry.path().extension() == ".i3" || entry.path().extension() == ".ig") files.push_back(entry.path());
  // Collecting the files first lets a wrong or nearly empty directory fail here, instead of
  // passing with nothing parsed.
  ASSERT_GT(files.size(), 20u);
  for (const std::filesystem::path& file : files) {
    Parsed p;
    ParseText(p, ReadFile(file.string()));
    EXPECT_EQ(p.messages.str(), "") << file;
    ASSERT_NE(p.unit, nullptr) << file;
    // The unit must bear the name of its file, so Foo.i3 has to declare Foo.
    EXPECT_EQ(p.unit->name.sym, p.ctx.symbols.Intern(file.stem().string())) << file;
  }
}

// A's three index types give three nested nodes, each the element of the one before: the range,
// BOOLEAN, then Color with CHAR as the innermost element.
TEST(ParserShape, SeveralIndexTypesNestOneArrayNodePerDimension) {
  Parsed p;
  ParseText(p, Interface("TYPE A = ARRAY [0..9], BOOLEAN, Color OF CHAR; O = ARRAY OF ARRAY OF INTEGER;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  auto* a = dyn_cast<ArrayType>(TypeOf(p.unit, "A"));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(isa<SubrangeType>(a->index));
  auto* b = dyn_cast<ArrayType>(a->element);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(dyn_cast<NamedType>(b->index)->name.item.sym, p.ctx.symbols.Intern("BOOLEAN"));
  auto* c = dyn_cast<ArrayType>(b->element);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(dyn_cast<NamedType>(c->index)->name.item.sym, p.ctx.symbols.Intern("Color"));
  EXPECT_EQ(dyn_cast<NamedType>(c->element)->name.item.sym, p.ctx.symbols.Intern("CHAR"));

  auto* o = dyn_cast<ArrayType>(TypeOf(p.unit, "O"));
  ASSERT_NE(o, nullptr);
  // A null index marks an open array, here at both levels.
  EXPECT_EQ(o->index, nullptr);
  auto* inner = dyn_cast<ArrayType>(o->element);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->index, nullptr);
  EXPECT_TRUE(isa<NamedType>(inner->element));
}

// The chain is read from the right: the node of S is the last OBJECT, its super the branded one
// before, and that one's super the name M.T.
TEST(ParserShape, ObjectSupertypesChain) {
  Parsed p;
  ParseText(p, Interface("TYPE S = M.T BRANDED \"s\" OBJECT a: INTEGER END OBJECT METHODS m() END;\n"
                         "R = UNTRACED ROOT OBJECT END;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  auto* second = dyn_cast<ObjectType>(TypeOf(p.unit, "S"));
  ASSERT_NE(second, nullptr);
  // A brand belongs to the OBJECT that follows it, so "s" is on the first one only.
  EXPECT_FALSE(second->brand.present);
  ASSERT_EQ(second->methods.size(), 1u);
  auto* first = dyn_cast<ObjectType>(second->super);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->brand.present);
  EXPECT_TRUE(isa<TextLit>(first->brand.text));
  ASSERT_EQ(first->fields.size(), 1u);
  auto* name = dyn_cast<NamedType>(first->super);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->name.intf.sym, p.ctx.symbols.Intern("M"));
  EXPECT_EQ(name->name.item.sym, p.ctx.symbols.Intern("T"));

  auto* r = dyn_cast<ObjectType>(TypeOf(p.unit, "R"));
  ASSERT_NE(r, nullptr);
  auto* root = dyn_cast<RootType>(r->super);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->untraced);
}

TEST(ParserShape, OpaqueDeclarationAndRevelations) {
  Parsed p;
  ParseText(p, Interface("TYPE T <: Public; Default <: T OBJECT END;\n"
                         "REVEAL T = Public BRANDED \"b\" OBJECT x: INTEGER END; Rd.T <: Thread.Mutex;"));
  ASSERT_EQ(p.errors, 0) << p.messages.str();
  auto* decl = dyn_cast<TypeDecl>(FindDecl(p.unit, "T"));
  ASSERT_NE(decl, nullptr);
  EXPECT_TRUE(decl->opaque);
  auto* opaque = dyn_cast<OpaqueType>(decl->type);
  ASSERT_NE(opaque, nullptr);
  // The opaque type links back to its declaration and, below, to its unit; the type after "<:" is
  // its bound.
  EXPECT_EQ(opaque->decl, decl);
  EXPECT_TRUE(isa<NamedType>(opaque->bound));
  EXPECT_EQ(opaque->unit, p.unit);
  auto* dflt = dyn_cast<OpaqueType>(TypeOf(p.unit, "Default"));
  ASSERT_NE(dflt, nullptr);
  // The bound may be written out as an object type instead of a name.
  EXPECT_TRUE(isa<ObjectType>(dflt->bound));

  ASSERT_EQ(p.unit->revelations.size(), 2u);
  // "=" makes a revelation full and "<:" partial; they keep the order written.
  Revelation* full = p.unit->revelations[0];
  EXPECT_TRUE(full->full);
  // An unqualified name leaves the interface part null, while Rd.T below fills it.
  EXPECT_EQ(full->name.intf.sym, nullptr);
  auto* obj = dyn_cast<ObjectType>(full->type);
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(isa<NamedType>(obj->super));
  EXPECT_TRUE(obj->brand.present);
  Revelation* partial = p.unit->revelations[1];
  EXPECT_FALSE(partial->full);
  EXPECT_EQ(partial->name.intf.sym, p.ctx.symbols.Intern("Rd"));
  EXPECT_EQ(partial->unit, p.unit);
  // Only T and Default count: revealing T adds no second declaration.
  EXPECT_EQ(p.unit->decls.size(), 2u);
}

}  // namespace
}  // namespace M3
