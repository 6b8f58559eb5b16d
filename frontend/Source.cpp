/*
 * Lays the files of a compile end to end in one range of positions and turns a position back into
 * file, line and column. Two binary searches do this: FileOf over the files' bases, then LineIndex
 * over the line starts, which are built on first use.
 */
#include "frontend/Source.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "base/Internal.h"

namespace M3 {
namespace {

void ComputeLineStarts(const SourceFile& f) {
  // An empty table means not yet computed: even an empty file gets the start 0.
  if (!f.lineStarts.empty()) return;
  std::string_view text = f.text;
  std::vector<std::uint32_t>& starts = f.lineStarts;
  starts.push_back(0);
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (nl == nullptr) break;
    p = static_cast<const char*>(nl) + 1;
    starts.push_back(static_cast<std::uint32_t>(p - begin));
  }
}

// Index of the line holding offset in the file's table.
std::size_t LineIndex(const SourceFile& f, std::uint32_t offset) {
  ComputeLineStarts(f);
  // The last start not above offset: with starts 0, 2, 4, offset 3 gives index 1.
  auto it = std::upper_bound(f.lineStarts.begin(), f.lineStarts.end(), offset);
  return static_cast<std::size_t>(it - f.lineStarts.begin()) - 1;
}

}  // namespace

std::uint32_t Sources::Add(std::string path, SourceText text) {
  if (!Fits(text.view().size())) Internal::Fail("no room among the positions for " + path);
  auto base = static_cast<std::uint32_t>(next_);
  // The extra 1 gives the closing NUL its own position: after 10 bytes at base 1, the next base is
  // 12.
  next_ += text.view().size() + 1;
  files_.emplace_back(std::move(path), std::move(text), base);
  return static_cast<std::uint32_t>(files_.size());
}

// Number 0 wraps to a huge index, which at() rejects.
const SourceFile& Sources::File(std::uint32_t file) const { return files_.at(file - 1); }

const SourceFile& Sources::FileOf(Pos pos) const {
  auto it = std::upper_bound(files_.begin(), files_.end(), pos.at,
                             [](std::uint32_t at, const SourceFile& f) { return at < f.base; });
  if (it == files_.begin()) return files_.at(0);  // no place: the caller asks first
  return *(it - 1);
}

LineCol Sources::Locate(Pos pos) const {
  if (pos.at == 0) return {};
  const SourceFile& f = FileOf(pos);
  std::uint32_t offset = pos.at - f.base;
  std::size_t line = LineIndex(f, offset);
  return {static_cast<int>(line + 1), static_cast<int>(offset - f.lineStarts[line] + 1)};
}

std::string_view Sources::LineText(Pos pos) const {
  if (pos.at == 0) return {};
  const SourceFile& f = FileOf(pos);
  std::size_t line = LineIndex(f, pos.at - f.base);
  std::size_t start = f.lineStarts[line];
  // The line feed is left out; the last line has none.
  std::size_t end = line + 1 < f.lineStarts.size() ? f.lineStarts[line + 1] - 1 : f.text.size();
  if (end > start && f.text[end - 1] == '\r') --end;
  return f.text.substr(start, end - start);
}

Pos Sources::LineStart(Pos pos) const {
  if (pos.at == 0) return pos;
  const SourceFile& f = FileOf(pos);
  return {f.base + f.lineStarts[LineIndex(f, pos.at - f.base)]};
}

}  // namespace M3
