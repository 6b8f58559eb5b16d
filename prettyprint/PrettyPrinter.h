// The pretty-printing writer: texts, line ends and nested blocks in, indented
// lines out, kept within the width where the optional breaks allow.
// (The break rule is explained in PrettyPrinter.cpp's header comment.)
//
// Put and NewLine are inline for their common case: a line's pieces go
// straight into the output buffer after one check, so emission pays no call
// and no copy per piece.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "prettyprint/Writer.h"

namespace PrettyPrinter {

constexpr int kNoWidth = 2147483647;

// A piece of T::Put that may hold newline characters; each ends the line,
// as in PutText.
struct Multiline {
  std::string_view text;
};

class T {
 public:
  // Open: a printer at column 0 of an empty first line, outside any block.
  T(Writer& writer, int width);
  T(const T&) = delete;
  T& operator=(const T&) = delete;

  void PutText(std::string_view text, bool raw = false);
  // Puts the pieces one after another, as PutText of their joined text
  // would, without joining them: texts, which hold no newline character
  // (they are not searched for one), Multiline texts, which may, and
  // integers, written in decimal.
  template <class... Pieces>
  void Put(const Pieces&... pieces) {
    if constexpr ((std::is_same_v<Pieces, Multiline> || ...)) {
      if ((HasNewline(pieces) || ...)) return (PutOne(pieces), ...);
    }
    PutViews(View(pieces)...);
  }
  void NewLine(int offset, bool freshLine) {
    Settle();
    if (freshLine && !lineHasText_) return;
    EndLine(innermost_ + offset);
  }
  void BeginBlock(int offset, int width = kNoWidth);
  void EndBlock();
  void Break(int offset, int kind, bool freshLine);
  void ListBreak(int offset, bool freshLine);
  void Flush();
  void Close();

 private:
  // An integer piece in decimal.
  class Digits {
   public:
    explicit Digits(std::int64_t n)
        : size_(static_cast<std::size_t>(std::to_chars(text_, text_ + sizeof text_, n).ptr - text_)) {}
    const char* data() const { return text_; }
    std::size_t size() const { return size_; }

   private:
    char text_[20];
    std::size_t size_;
  };

  template <class P>
  static bool HasNewline(const P& piece) {
    if constexpr (std::is_same_v<P, Multiline>)
      return !piece.text.empty() && std::memchr(piece.text.data(), '\n', piece.text.size());
    else
      return false;
  }
  template <class P>
  static auto View(const P& piece) {
    if constexpr (std::is_integral_v<P>)
      return Digits(static_cast<std::int64_t>(piece));
    else if constexpr (std::is_same_v<P, Multiline>)
      return piece.text;
    else
      return std::string_view(piece);
  }
  template <class P>
  void PutOne(const P& piece) {
    if constexpr (std::is_same_v<P, Multiline>)
      PutText(piece.text);
    else {
      const auto v = View(piece);
      Text(std::string_view(v.data(), v.size()));
    }
  }
  template <class... Views>
  void PutViews(const Views&... views) {
    char* to = Reserve((std::size_t{0} + ... + views.size()));
    if (to == nullptr) return (Text(std::string_view(views.data(), views.size())), ...);
    ((to = Copy(to, views)), ...);
  }
  template <class V>
  static char* Copy(char* to, const V& view) {
    if (view.size() > 0) std::memcpy(to, view.data(), view.size());
    return to + view.size();
  }

  // Room for n more bytes of text on the current line, behind its
  // indentation, or nullptr when the text takes the general path: nothing
  // to put, a break that it may decide, or a full buffer.
  char* Reserve(std::size_t n) {
    if (n == 0 || static_cast<std::size_t>(column_) + n > static_cast<std::size_t>(limit_) ||
        used_ + Indent() + n > capacity_)
      return nullptr;
    return Claim(n);
  }
  // The blanks that the line still needs in front of its first text.
  std::size_t Indent() const { return lineHasText_ ? 0 : static_cast<std::size_t>(indentation_); }
  // Takes n bytes of text, the line's indentation in front of the first,
  // where the buffer has room for them.
  char* Claim(std::size_t n) {
    if (!lineHasText_) {
      std::memset(out_.get() + used_, ' ', static_cast<std::size_t>(indentation_));
      used_ += static_cast<std::size_t>(indentation_);
      lineHasText_ = true;
    }
    char* to = out_.get() + used_;
    used_ += n;
    column_ += static_cast<int>(n);
    return to;
  }
  void EndLine(int nextIndentation) {
    if (used_ == capacity_) HandOut();
    out_[used_++] = '\n';
    indentation_ = std::max(0, nextIndentation);
    column_ = indentation_;
    lineHasText_ = false;
    if (used_ >= kChunk) HandOut();
  }

  void Text(std::string_view text);
  void Settle() {
    if (pending_) EndSegment();
  }
  void EndSegment();
  void TakeBreak();
  void OptionalBreak(int offset, bool freshLine);
  void Room(std::size_t n);
  void HandOut();

  // Decided text gathers in out_ and goes to the writer once about kChunk
  // bytes have gathered at a line end; a waiting break's segment stays
  // until the break is decided.
  static constexpr std::size_t kChunk = std::size_t{1} << 16;

  Writer& writer_;
  const int width_;
  std::unique_ptr<char[]> out_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  int column_ = 0;       // where the next text would start
  int indentation_ = 0;  // of the current line
  bool lineHasText_ = false;
  // A text that would end beyond limit_ takes the general path: the width
  // while a break waits, else no limit.
  int limit_ = kNoWidth;
  std::vector<int> blocks_;  // indentation of each open block, innermost last
  int innermost_ = 0;        // blocks_.back(), or 0 outside all blocks

  // The waiting break. Its segment is written as if the break were kept;
  // taking it inserts the line end at breakAt_ and moves the segment.
  bool pending_ = false;
  std::size_t breakAt_ = 0;  // in out_
  int breakColumn_ = 0;
  int breakIndentation_ = 0;
  bool lineHadText_ = false;  // at the break
  // The unclamped indentation of each block opened in the segment and still
  // open (the innermost blocks_), to place them again when the break is taken.
  std::vector<int> segmentBlocks_;
};

}  // namespace PrettyPrinter
