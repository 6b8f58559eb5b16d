// Finding and reading units: the search path (the -I directories in order,
// then the current directory, then the built-in interfaces), the import
// table that names the directory of the units it lists, generic instances
// (a fresh copy of the generic for each), and import cycles. Every unit is
// read once; imported units are read as they are needed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/Diagnostics.h"
#include "frontend/FrontEnd.h"

namespace M3::Units {

struct Loader {
  Loader(Context& c, Diagnostics& d) : ctx(c), diags(d) {}
  Context& ctx;
  Diagnostics& diags;
  std::vector<std::string> dirs;                       // -I directories, then "."
  std::unordered_map<std::string, std::string> table;  // unit file name -> directory, from -T
  std::string tablePath;                               // the -T file, empty when none
  std::unordered_map<const Symbol*, Unit*> units;      // interfaces and instances by name
  std::unordered_map<std::string, std::uint32_t> generics;  // G.ig -> its source (0: unreadable)
  std::vector<Unit*> reading;  // units whose imports are being read, outermost first
};

// Takes the search directories and reads the import table; errors are reported.
void Configure(Loader& l, const CompileOptions& options);

// Reads a listed interface (a unit name, or the path of an .i3 file) or
// module (the path of an .m3 or .mg file) and everything it imports.
void ReadListed(Loader& l, const std::string& element);

// Binds the names of FROM X IMPORT once every unit has been read.
void BindFromImports(Loader& l);

// Files larger than this are refused: no source or table comes near it,
// and a compile's files share 4 GB of positions.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Reads a whole regular file of at most kMaxFileBytes; false with the
// reason when it cannot be read. A named pipe or device is refused, never
// waited on.
bool ReadFile(const std::string& path, SourceText& text, std::string& why);

}  // namespace M3::Units
