#include "frontend/Source.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace M3 {
namespace {

void ComputeLineStarts(const SourceFile& f) {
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
  auto it = std::upper_bound(f.lineStarts.begin(), f.lineStarts.end(), offset);
  return static_cast<std::size_t>(it - f.lineStarts.begin()) - 1;
}

}  // namespace

std::uint32_t Sources::Add(std::string path, SourceText text) {
  files_.emplace_back(std::move(path), std::move(text));
  return static_cast<std::uint32_t>(files_.size());
}

const SourceFile& Sources::File(std::uint32_t file) const { return files_.at(file - 1); }

LineCol Sources::Locate(Pos pos) const {
  if (pos.file == 0) return {};
  const SourceFile& f = File(pos.file);
  std::size_t line = LineIndex(f, pos.offset);
  return {static_cast<int>(line + 1), static_cast<int>(pos.offset - f.lineStarts[line] + 1)};
}

std::string_view Sources::LineText(Pos pos) const {
  if (pos.file == 0) return {};
  const SourceFile& f = File(pos.file);
  std::size_t line = LineIndex(f, pos.offset);
  std::size_t start = f.lineStarts[line];
  std::size_t end = line + 1 < f.lineStarts.size() ? f.lineStarts[line + 1] - 1 : f.text.size();
  if (end > start && f.text[end - 1] == '\r') --end;
  return f.text.substr(start, end - start);
}

Pos Sources::LineStart(Pos pos) const {
  if (pos.file == 0) return pos;
  const SourceFile& f = File(pos.file);
  return {pos.file, f.lineStarts[LineIndex(f, pos.offset)]};
}

}  // namespace M3
