// Stability analysis and the generation driver.
#pragma once

#include <algorithm>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/GenCodeMethods.h"
#include "analysis/ImportList.h"
#include "emit/LogFormat.h"
#include "emit/OutputFile.h"
#include "type/Type.h"
#include "frontend/FrontEnd.h"

namespace GenCode {

// Where the module goes: modulePath (empty: implName + ".m3" in the current
// folder); with a transaction, the module and the log format's record are
// its outputs, replaced when the caller commits it, else at once.
struct Output {
  std::string modulePath;
  OutputFile::Transaction* transaction = nullptr;
};

// Where the analysis' messages point: the compile's files (NIL: nowhere),
// its interfaces (NIL: none known) and the declaration of T.
struct Places {
  const M3::Sources* sources = nullptr;
  M3::Pos declaration;
  const M3::Context* context = nullptr;
};

// What a run adds to the parameters of Do, TypeDo and GenStableImpl: its
// log format options, where its outputs go and where its messages point.
struct Extras {
  LogFormat::Request logFormat;
  Output output;
  Places places;
};

// Finds the object interface and its STABLE pragmas, converts T, checks it
// and writes the implementation module (or describes its log format).
// Warnings go to err. The messages point into ctx: extras.places is not read.
void Do(M3::Context& ctx, const Type::Qid& object, const std::string& firstInterface,
        const std::string& implName, const std::string& repName, std::ostream& err,
        const Extras& extras = {});

// The update-method names of the STABLE pragmas (possibly the one name
// "ANY"), by text, so that they match the names of any run's atoms; the hash
// set keeps duplicate and membership tests constant-time. Each name keeps
// its place and its rank in source order, for the messages.
class MethodNames {
 public:
  struct Entry {
    std::string name;
    M3::Pos pos;
  };
  bool Contains(std::string_view name) const { return present_.contains(name); }
  bool Contains(Atom::T name) const { return present_.contains(std::string_view(Atom::ToText(name))); }
  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Push(std::string_view name, M3::Pos pos = {}) {
    present_.emplace(name, Placed{pos, size_});
    ++size_;
  }
  void Push(Atom::T name) { Push(std::string_view(Atom::ToText(name))); }
  // The names in source order.
  std::vector<Entry> Entries() const {
    std::vector<std::pair<std::size_t, Entry>> ranked;
    for (const auto& [name, placed] : present_) ranked.push_back({placed.rank, Entry{name, placed.pos}});
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Entry> entries;
    for (auto& r : ranked) entries.push_back(std::move(r.second));
    return entries;
  }
  // Where name is listed; none when it is not.
  M3::Pos PosOf(std::string_view name) const {
    const auto it = present_.find(name);
    return it == present_.end() ? M3::Pos{} : it->second.pos;
  }

 private:
  // Looked up by string_view, with no text copied for the look-up.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Placed {
    M3::Pos pos;
    std::size_t rank = 0;
  };
  std::size_t size_ = 0;
  std::unordered_map<std::string, Placed, TextHash, std::equal_to<>> present_;
};

// Adds the names of one pragma, given the text after the word STABLE and
// the place of its first character (none: the messages have no place).
void ParsePragma(std::string_view text, MethodNames& names, M3::Pos at = {});

void TypeDo(const Type::T* type, const Type::Qid& object, const std::string& implName,
            const std::string& repName, const MethodNames& names, std::ostream& err,
            const Extras& extras = {});
bool CheckStableType(const Type::T* type);

// Raises DurastubError::E when two of the module's names at its top are one:
// the module, the representation module, the interfaces it imports
// (`others`, the representation's apart), the names it declares.
// Its note points at the interface concerned, or else at T.
void CheckNames(const Type::Qid& object, const std::string& implName, const std::string& repName,
                const ImportList::MethodList& methods, const ImportList::T& others,
                const Places& places = {});
// Warns on err once per branded reference type without a brand text
// reachable from type; TRUE when there is none.
// Each warning is followed by a note at the type, located in sources.
bool CheckBrands(const Type::T* type, std::ostream& err, const M3::Sources* sources = nullptr);
bool CheckSigBrands(const Type::Signature& sig, std::ostream& err,
                    const M3::Sources* sources = nullptr);

// Accepted changes of the log format are reported on err.
void GenStableImpl(const Type::Qid& object, const Type::Object* type, const std::string& implName,
                   const std::string& repName, const MethodNames& names, std::ostream& err,
                   const Extras& extras = {});
// The selected methods of the supertype chain, root first.
ImportList::MethodList BuildMethods(const Type::Object* type, const MethodNames& names);

}  // namespace GenCode
