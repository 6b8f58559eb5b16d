// Compiles small interfaces written into a fresh temporary directory and
// checks the messages against expectations written as "File.i3:line:col"
// plus a part of the message.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FrontEnd.h"
#include "tests/support/TempDir.h"

namespace CheckSupport {

namespace fs = std::filesystem;

using TestSupport::TempDir;

// One compile over files (name -> text, names with their suffix, e.g.
// "A.i3", "sub/G.ig") in a temporary directory that is the only search
// directory unless `dirs` names others (relative to it).
struct Compiled {
  TempDir dir;
  std::unique_ptr<M3::Context> ctx = std::make_unique<M3::Context>();
  int status = 0;
  std::string messages;  // with the temporary directory's path removed

  M3::Unit* Unit(const std::string& name) const { return ctx->FindInterface(name); }
  M3::Decl* Decl(const std::string& unit, const std::string& name) const {
    M3::Unit* u = Unit(unit);
    return u == nullptr ? nullptr : M3::LookUp(u, ctx->symbols.Intern(name));
  }
  // The type node a TYPE declaration denotes.
  M3::TypeNode* Type(const std::string& unit, const std::string& name) const {
    auto* d = dyn_cast<M3::TypeDecl>(Decl(unit, name));
    return d == nullptr ? nullptr : M3::ResolveType(d->type);
  }
  const M3::ConstValue* Const(const std::string& unit, const std::string& name) const {
    auto* d = dyn_cast<M3::ConstDecl>(Decl(unit, name));
    return d == nullptr || d->value == nullptr ? nullptr : d->value->value;
  }
};

inline void Replace(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

struct Options {
  std::vector<std::string> dirs;  // relative to the temporary directory; default: itself
  std::string table;              // the import table's text, when one is used
  int wordSize = 32;              // the bits of INTEGER
};

inline std::unique_ptr<Compiled> Compile(const std::map<std::string, std::string>& files,
                                         const std::vector<std::string>& interfaces,
                                         const Options& extra = {}) {
  auto c = std::make_unique<Compiled>();
  for (const auto& [name, text] : files) c->dir.Write(name, text);
  M3::CompileOptions options;
  // Modules are listed by path: relative ones are in the temporary directory.
  for (const std::string& i : interfaces) {
    bool module = i.size() > 3 && (i.ends_with(".m3") || i.ends_with(".mg"));
    options.interfaces.push_back(module && i[0] != '/' ? (c->dir.path() / i).string() : i);
  }
  if (extra.dirs.empty()) options.includeDirs = {c->dir.path().string()};
  for (const std::string& d : extra.dirs) options.includeDirs.push_back((c->dir.path() / d).string());
  if (!extra.table.empty()) {
    std::string table = extra.table;
    Replace(table, "$DIR", c->dir.path().string());
    c->dir.Write("imports.tbl", table);
    options.importTable = (c->dir.path() / "imports.tbl").string();
  }
  std::ostringstream errors;
  options.errors = &errors;
  options.wordSize = extra.wordSize;
  c->status = M3::Compile(*c->ctx, options);
  c->messages = errors.str();
  Replace(c->messages, c->dir.path().string() + "/", "");
  Replace(c->messages, c->dir.path().string(), "$DIR");
  return c;
}

// The "error:" lines of the messages, without the source lines and carets.
inline std::vector<std::string> ErrorLines(const std::string& messages) {
  std::vector<std::string> lines;
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);)
    if (line.find("error: ") != std::string::npos) lines.push_back(line);
  return lines;
}

// Expected errors: "A.i3:3:9: part of the message" (the place may be left
// out for errors without position: ": part").
inline void ExpectErrors(const Compiled& c, const std::vector<std::string>& expected) {
  std::vector<std::string> actual = ErrorLines(c.messages);
  EXPECT_EQ(actual.size(), expected.size()) << c.messages;
  for (const std::string& e : expected) {
    std::size_t colon = e.find(": ");
    std::string place = e.substr(0, colon);
    std::string part = e.substr(colon + 2);
    bool found = false;
    for (const std::string& line : actual) {
      std::string prefix = place.empty() ? "error: " : place + ": error: ";
      if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << "missing " << e << "\nin:\n" << c.messages;
  }
  if (expected.empty())
    EXPECT_EQ(c.status, 0) << c.messages;
  else
    EXPECT_LT(c.status, 0);
}

}  // namespace CheckSupport
