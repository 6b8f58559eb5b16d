// Helpers for the syntax tests: register a text as a source file, lex or
// parse it, and keep the printed messages.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "frontend/Ast.h"
#include "frontend/Context.h"
#include "frontend/Diagnostics.h"
#include "frontend/Lexer.h"
#include "frontend/Parser.h"
#include "frontend/Source.h"

namespace M3::Testing {

struct Parsed {
  Context ctx;
  std::ostringstream messages;
  Unit* unit = nullptr;
  int errors = 0;
  std::uint32_t file = 0;
};

// Parses text as file "T.i3"; maxErrors as for the front end.
inline void ParseText(Parsed& p, const std::string& text, int maxErrors = 10) {
  p.file = p.ctx.sources.Add("T.i3", text);
  Diagnostics diags(p.ctx.sources, p.messages, maxErrors);
  try {
    p.unit = ParseUnit(p.ctx, p.file, diags);
  } catch (TooManyErrors&) {
    p.unit = nullptr;
  }
  p.errors = diags.ErrorCount();
}

// The first line of each message ("T.i3:l:c: error: ..."), in order.
inline std::vector<std::string> MessageLines(const std::string& messages) {
  std::vector<std::string> lines;
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("T.i3:", 0) == 0 || line.rfind("error:", 0) == 0) lines.push_back(line);
  return lines;
}

// Wraps declarations into an interface named T.
inline std::string Interface(const std::string& decls) { return "INTERFACE T;\n" + decls + "\nEND T.\n"; }

}  // namespace M3::Testing
