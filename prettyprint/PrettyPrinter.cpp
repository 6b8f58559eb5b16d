// Layout rules. The current column is where the next text would start. A
// block's indentation is the current column at BeginBlock plus its offset
// (never below 0); a line takes the indentation of the innermost open block at
// the moment it is begun, and a newline character inside a text begins the
// next line at column 0. Indentation blanks are written only in front of the
// first text of a line, so a line without text is empty, and nothing is
// appended behind a text.
//
// The break rule, the same for Break of either kind and for ListBreak: an
// optional break is taken when the text from it up to the next break point
// (another optional break, a NewLine, a newline character) or the end of its
// own block would end beyond the width, that is when the break's column plus
// the length of that text exceeds the width. A taken break acts like
// NewLine(offset, freshLine) at the break's place. Blocks set no width of
// their own.
//
// Streaming. At most one break is undecided at a time: the one whose
// following segment is still being put. The segment goes into the buffer as
// if the break were kept, so the common case copies each text once; should
// the segment pass the width, the break is taken at once: the line end and
// the new line's indentation go in at the break's place, the segment moves
// behind them, and the blocks opened in it take their place from the new
// column. Decided text gathers in a buffer that goes to the writer once
// about 64 KB have gathered at a line end, and at Flush: the writer sees a
// few large writes, and memory holds no more than the buffer and one
// segment. Flush decides a waiting break as if its segment ended there.
#include "prettyprint/PrettyPrinter.h"

#include "base/Internal.h"

namespace PrettyPrinter {

T::T(Writer& writer, int width)
    : writer_(writer), width_(std::max(0, width)), out_(new char[2 * kChunk]), capacity_(2 * kChunk) {}

// raw is always false for this tool's callers; a text is never split.
void T::PutText(std::string_view text, bool /*raw*/) {
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n')) {
    Text(text.substr(0, nl));
    Settle();
    EndLine(0);
    text.remove_prefix(nl + 1);
  }
  Text(text);
}

// The general path of a text without newline characters.
void T::Text(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return;
  if (pending_ && static_cast<std::size_t>(column_) + n > static_cast<std::size_t>(limit_))
    TakeBreak();
  if (!pending_ && n > kChunk) {  // too long to gather: straight through
    Room(Indent());
    Claim(0);
    column_ += static_cast<int>(n);
    HandOut();
    writer_.Write(text);
    return;
  }
  Room(Indent() + n);
  std::memcpy(Claim(n), text.data(), n);
}

// Makes room for n more bytes. What the buffer holds goes to the writer,
// except a waiting break's segment, which moves to the front; the buffer
// grows only for a segment that does not fit (a width beyond the buffer).
void T::Room(std::size_t n) {
  if (used_ + n <= capacity_) return;
  const std::size_t decided = pending_ ? breakAt_ : used_;
  if (decided > 0) writer_.Write(std::string_view(out_.get(), decided));
  std::memmove(out_.get(), out_.get() + decided, used_ - decided);
  used_ -= decided;
  breakAt_ -= pending_ ? decided : 0;
  if (used_ + n <= capacity_) return;
  const std::size_t capacity = std::max(2 * capacity_, used_ + n);
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), out_.get(), used_);
  out_ = std::move(grown);
  capacity_ = capacity;
}

// Called with no break waiting.
void T::HandOut() {
  if (used_ > 0) writer_.Write(std::string_view(out_.get(), used_));
  used_ = 0;
}

// The segment ends here and the break is kept; had the segment passed the
// width, the break would have been taken already.
void T::EndSegment() {
  pending_ = false;
  limit_ = kNoWidth;
  segmentBlocks_.clear();
}

// The segment was written behind the break as if it were kept: on a line
// that had no text yet, behind the line's indentation.
void T::TakeBreak() {
  const int indentation = std::max(0, breakIndentation_);
  const int segment = column_ - breakColumn_;  // the length of its texts
  const std::size_t blanks = !lineHadText_ && segment > 0 ? static_cast<std::size_t>(indentation_) : 0;
  const std::size_t lineStart = 1 + (segment > 0 ? static_cast<std::size_t>(indentation) : 0);
  if (lineStart > blanks) Room(lineStart - blanks);
  char* at = out_.get() + breakAt_;
  const std::size_t length = used_ - breakAt_ - blanks;
  std::memmove(at + lineStart, at + blanks, length);
  at[0] = '\n';
  std::memset(at + 1, ' ', lineStart - 1);
  used_ = breakAt_ + lineStart + length;
  const std::size_t first = blocks_.size() - segmentBlocks_.size();
  for (std::size_t i = 0; i < segmentBlocks_.size(); ++i)
    blocks_[first + i] = std::max(0, segmentBlocks_[i] - breakColumn_ + indentation);
  innermost_ = blocks_.empty() ? 0 : blocks_.back();
  indentation_ = indentation;
  column_ = indentation + segment;
  lineHasText_ = segment > 0;
  EndSegment();
}

// A break on a line without text has nothing to break when freshLine, so a
// waiting break's line always gets its line end when the break is taken.
void T::OptionalBreak(int offset, bool freshLine) {
  Settle();
  if (freshLine && !lineHasText_) return;
  pending_ = true;
  limit_ = width_;
  breakAt_ = used_;
  breakColumn_ = column_;
  breakIndentation_ = innermost_ + offset;
  lineHadText_ = lineHasText_;
}

// width narrows nothing: blocks set no width of their own.
void T::BeginBlock(int offset, int /*width*/) {
  const int indentation = column_ + offset;
  blocks_.push_back(std::max(0, indentation));
  innermost_ = blocks_.back();
  if (pending_) segmentBlocks_.push_back(indentation);
}

// The end of the waiting break's own block ends its segment.
void T::EndBlock() {
  if (pending_ && !segmentBlocks_.empty())
    segmentBlocks_.pop_back();
  else
    Settle();
  if (blocks_.empty()) Internal::Fail("PrettyPrinter: EndBlock without an open block");
  blocks_.pop_back();
  innermost_ = blocks_.empty() ? 0 : blocks_.back();
}

// Both kinds follow the one break rule.
void T::Break(int offset, int /*kind*/, bool freshLine) { OptionalBreak(offset, freshLine); }

void T::ListBreak(int offset, bool freshLine) { OptionalBreak(offset, freshLine); }

void T::Flush() {
  Settle();
  HandOut();
  writer_.Flush();
}

void T::Close() {
  Flush();
  writer_.Close();
}

}  // namespace PrettyPrinter
