// The log format of a stable object as data. Each logged call is the
// method's number (the ORD of its value in the module's Methods
// enumeration, which lists the update methods last first) followed by every
// argument, in formal order, as the marshalling code writes it. The format is
// the marshalling plan of the update methods written down, kept as a text
// file under version control, and compared with a recorded one to find the
// edits an existing log would not survive.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/GenCodeMethods.h"
#include "analysis/MarshalPlan.h"
#include "emit/OutputFile.h"
#include "type/Type.h"

namespace LogFormat {

// The kinds of the marshalling plan; a log format never holds Refused.
using Kind = MarshalPlan::Kind;

// How one value is logged. Fields by kind (others unused):
//   Integer, CharCode  lo, hi: the bounds it is read back within
//   Enumeration        names: every element of the enumeration type; lo, hi:
//                      the ORDs read back (a subrange of it reads fewer)
//   Ref                refType: the text of the reference type
//   Array              parts: the index (an ordinal kind), the element
//   OpenArray          dimensions; parts: the element
//   Record             names: the field names; parts: their encodings
//   Set                parts: the member type (an ordinal kind)
struct Encoding {
  Kind kind = Kind::Integer;
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  std::vector<std::string> names;
  std::string refType;
  int dimensions = 0;
  std::vector<Encoding> parts;
};

struct Argument {
  std::string name;
  std::string typeText;  // for descriptions; empty when read from a file
  Encoding encoding;
};

struct Method {
  int number = 0;
  std::string name;
  std::vector<Argument> arguments;
};

struct T {
  std::string object;           // "Acct.T"
  std::vector<Method> methods;  // by number, from 0
};

// The plan of a value written down, for the arguments that the analysis
// lets through (no procedures).
Encoding EncodingOf(const MarshalPlan::Node* plan);
Encoding EncodingOf(const Type::T* type);
T Derive(const Type::Qid& object, const ImportList::MethodList& methods);

// "Integer[0..1000]", "Record{x: Integer; tag: Enum{Red,Green}}", ...
std::string EncodingText(const Encoding& e);

// The file: a header line, one line per method, a digest line.
std::string ToText(const T& format);
// Raises DurastubError::E naming the file and line for text that is not such
// a file, or whose digest does not match its lines.
T Parse(std::string_view text, const std::string& fileName);

// One line per change that would make a log written under `recorded` replay
// wrongly under `current`; none for the harmless ones.
std::vector<std::string> Changes(const T& recorded, const T& current);

// A Markdown table of the methods, their arguments and encodings.
std::string Describe(const T& format);

// What a run asks of the log format. The default asks nothing: the run then
// writes the module as it would without this module.
struct Request {
  std::string file;                  // -LogFormat FILE; empty: not guarded
  bool accept = false;               // -AcceptLogFormat
  std::ostream* describe = nullptr;  // -DescribeLogFormat: the table goes here, no module
};

// The guard around a run: before anything is written, compares the format
// with the one recorded in `file` (when it exists). Breaking changes raise
// DurastubError::E, one line each, unless `accept`, which reports them as
// warnings on err; the note of either is at `object` (the type, located in
// sources). Returns whether the file must be written once the module is.
bool Check(const T& current, const std::string& file, bool accept, std::ostream& err,
           const M3::Sources* sources = nullptr, M3::Pos object = {});
// With `into`, the file is one of the transaction's outputs.
void Record(const T& current, const std::string& file, OutputFile::Transaction* into = nullptr);

}  // namespace LogFormat
