// Compiles small interfaces written into a temporary directory, names their
// types and converts a declared type, as a run does.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "analysis/AstToType.h"
#include "analysis/TypeNames.h"
#include "frontend/FrontEnd.h"
#include "tests/support/TempDir.h"

class Snippet {
 public:
  // files: unit name -> source text; the first listed unit is `first`.
  // INTEGER has wordSize bits.
  Snippet(const std::map<std::string, std::string>& files, const std::string& first, int wordSize = 32) {
    for (const auto& [name, text] : files) std::ofstream(dir_ / (name + ".i3")) << text;
    M3::CompileOptions options;
    options.interfaces = {first};
    options.includeDirs = {dir_.string()};
    options.errors = &errors_;
    options.wordSize = wordSize;
    status_ = M3::Compile(ctx_, options);
    TypeNames::Preprocess(ctx_);
    first_ = ctx_.FindInterface(first);
  }

  M3::Context& Ctx() { return ctx_; }
  // The atom of text in the snippet's run, as its conversions make them.
  Atom::T Atom(const std::string& text) { return ctx_.atoms.FromText(text); }
  bool Ok() const { return status_ >= 0 && first_ != nullptr; }
  std::string Errors() const { return errors_.str(); }

  M3::TypeDecl* Decl(const std::string& unit, const std::string& name) {
    M3::Unit* u = ctx_.FindInterface(unit);
    if (u == nullptr) return nullptr;
    return dyn_cast<M3::TypeDecl>(M3::LookUp(u, ctx_.symbols.Intern(name)));
  }

  // Converts unit.name with the revelations seen from the first unit; the
  // model lives as long as the snippet.
  const Type::T* Convert(const std::string& unit, const std::string& name) {
    M3::TypeDecl* d = Decl(unit, name);
    if (d == nullptr) return nullptr;
    return AstToType::Convert(types_, ctx_, M3::RevelationView(first_), d->type);
  }

 private:
  TestSupport::TempDir temp_;
  const std::filesystem::path& dir_ = temp_.path();
  std::ostringstream errors_;
  M3::Context ctx_;
  Arena types_;
  M3::Unit* first_ = nullptr;
  int status_ = -1;
};
