// Source files and positions. The files of a compile are numbered one after
// the other in one range of positions, so that a position is one number:
// every node carries one. The file, line and column (both from 1) are found
// only when a message is printed, from the file's table of line starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Pages.h"

namespace M3 {

struct Pos {
  std::uint32_t at = 0;  // 0: no place
  bool operator==(const Pos&) const = default;
};

// A file's text with a NUL after it, which the lexer reads as the end. A
// file read is read straight into this storage, not zeroed first.
class SourceText {
 public:
  SourceText() : SourceText(std::size_t{0}) {}
  // Room for size bytes of text, not yet written.
  explicit SourceText(std::size_t size) : bytes_(new char[size + 1]), size_(size) {
    Pages::Populate(bytes_.get(), size);  // written in full next
    bytes_[size] = '\0';
  }
  explicit SourceText(std::string_view text) : SourceText(text.size()) {
    text.copy(bytes_.get(), text.size());
  }
  char* data() { return bytes_.get(); }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

struct SourceFile {
  SourceFile(std::string p, SourceText t, std::uint32_t b)
      : path(std::move(p)), storage(std::move(t)), text(storage.view()), base(b) {}
  std::string path;  // as given by the user or the search
  SourceText storage;
  std::string_view text;  // the whole file, in storage
  std::uint32_t base;  // the position of its first byte; its end (the NUL) is base + size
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
  std::uint32_t Add(std::string path, SourceText text);
  // The same for a copy of text.
  std::uint32_t Add(std::string path, std::string_view text) { return Add(std::move(path), SourceText(text)); }
  const SourceFile& File(std::uint32_t file) const;
  // Whether a text of `size` bytes still has room among the positions, which
  // the compile's files share: a reader checks before it adds a file.
  bool Fits(std::size_t size) const { return size < kEnd - next_; }
  // The position of byte `offset` of a file.
  Pos At(std::uint32_t file, std::uint32_t offset) const { return {File(file).base + offset}; }
  // The file that holds a position other than none, and the offset in it.
  const SourceFile& FileOf(Pos pos) const;
  std::uint32_t OffsetOf(Pos pos) const { return pos.at - FileOf(pos).base; }
  LineCol Locate(Pos pos) const;
  // The text of the line holding pos, without its line end.
  std::string_view LineText(Pos pos) const;
  // The start of the line holding pos.
  Pos LineStart(Pos pos) const;

 private:
  std::deque<SourceFile> files_;
  // Positions are 32 bits, as the offsets in one file are: a compile's
  // files together stay below 4 GB.
  static constexpr std::uint64_t kEnd = std::uint64_t{1} << 32;
  // The position after the last file's end.
  std::uint64_t next_ = 1;
};

}  // namespace M3
