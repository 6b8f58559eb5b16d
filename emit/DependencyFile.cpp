/*
 * Builds the whole rule in memory, passing each path through Escape, then hands it to the caller's
 * transaction or to a file committed on the spot; Write does not call CheckPath, so that check is
 * up to the caller.
 */
#include "emit/DependencyFile.h"

#include <set>

#include "base/DurastubError.h"
#include "emit/OutputFile.h"

namespace DependencyFile {

std::string Escape(std::string_view path) {
  std::string word;
  std::size_t backslashes = 0;  // directly before the current character
  for (char c : path) {
    switch (c) {
      case '\n':
      case '\r':
        throw DurastubError::E("cannot name '" + std::string(path) +
                               "' in a dependency file: it holds a line end");
      case ' ':
      case '\t':
      case '#':
        // One backslash before a blank comes out as three: the one already copied, its double, and
        // the one that escapes the blank.
        word.append(backslashes, '\\');
        word += '\\';
        break;
      case '$': word += '$'; break;
      default: break;
    }
    word += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return word;
}

std::string Rule(std::string_view target, const std::vector<std::string>& prerequisites) {
  std::string rule = Escape(target) + ":";
  std::string phony;
  std::set<std::string_view> seen;
  for (const std::string& p : prerequisites) {
    // The set holds views into prerequisites, which outlives it; a repeated path adds neither a
    // word nor a second empty rule.
    if (!seen.insert(p).second) continue;
    const std::string word = Escape(p);
    rule += " \\\n  " + word;
    phony += "\n" + word + ":\n";
  }
  return rule + "\n" + phony;
}

void CheckPath(const std::string& path, std::string_view target,
               const std::vector<std::string>& prerequisites) {
  OutputFile::RefuseSource("dependency file", path, target, prerequisites);
}

void Write(const std::string& path, std::string_view target,
           const std::vector<std::string>& prerequisites, OutputFile::Transaction* into) {
  // Built before an output is opened, so a path that Escape rejects throws with nothing begun.
  std::string rule = Rule(target, prerequisites);
  if (into != nullptr) {
    // Not committed here: that is left to whoever holds the transaction.
    into->Add(path).Write(rule);
    return;
  }
  OutputFile::T file(path);
  file.Write(rule);
  file.Commit();
}

}  // namespace DependencyFile
