// Source files and positions. A position is a file number and a byte offset;
// line and column (both from 1) are computed only when a message is printed,
// from the file's table of line starts.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace M3 {

struct Pos {
  std::uint32_t file = 0;  // 0: no file
  std::uint32_t offset = 0;
};

struct SourceFile {
  std::string path;  // as given by the user or the search
  std::string text;  // the whole file
  // Offsets where lines begin; computed on the first message about the file,
  // since a file without errors never needs them.
  mutable std::vector<std::uint32_t> lineStarts;
};

struct LineCol {
  int line = 0;
  int column = 0;
};

// The files one compile has read, by number. A deque keeps every file where
// it is, so views into a file's text stay valid while more files are added.
class Sources {
 public:
  // Registers a file read whole; returns its number (never 0).
  std::uint32_t Add(std::string path, std::string text);
  const SourceFile& File(std::uint32_t file) const;
  LineCol Locate(Pos pos) const;
  // The text of the line holding pos, without its line end.
  std::string_view LineText(Pos pos) const;
  // The start of the line holding pos.
  Pos LineStart(Pos pos) const;

 private:
  std::deque<SourceFile> files_;
};

}  // namespace M3
