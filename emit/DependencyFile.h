// The dependency file for make, ninja and CMake: one rule whose target is the
// generated module and whose prerequisites are the files its run read, and
// an empty rule for each of those files, so that make does not stop at an
// interface that was removed or renamed since (it runs the tool again, which
// then reads what the interfaces name now).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emit/OutputFile.h"

namespace DependencyFile {

// A path as a make word: blanks and '#' behind a backslash (with the
// backslashes before them doubled), '$' doubled. DurastubError::E for a path
// with a line end, which make cannot name.
std::string Escape(std::string_view path);

// "target: file...", each prerequisite once, in the order given, then
// "file:" for each.
std::string Rule(std::string_view target, const std::vector<std::string>& prerequisites);

// DurastubError::E when path names the module or one of the files read: a
// slip on the command line must not replace a source. Checked before the
// module is written.
void CheckPath(const std::string& path, std::string_view target,
               const std::vector<std::string>& prerequisites);

// Writes the rule to path, replacing it atomically (and only when it
// changed); with `into`, as one of the transaction's outputs.
void Write(const std::string& path, std::string_view target,
           const std::vector<std::string>& prerequisites,
           OutputFile::Transaction* into = nullptr);

}  // namespace DependencyFile
