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
// following segment is still being put. The calls made since that break wait
// in a queue; the break is decided as soon as its segment is complete or
// passes the width, and the queue is replayed. Decided text gathers in a
// buffer that goes to the writer once about 64 KB have gathered at a line
// end, and at Flush: the writer sees a few large writes, and memory holds
// no more than the buffer and one segment. Flush decides a waiting break as if its
// segment ended there.
#include "prettyprint/PrettyPrinter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Internal.h"

namespace PrettyPrinter {

namespace {

enum class OpKind { Text, Begin, End };

// A queued text is a range of Impl::queuedText, so queueing allocates
// nothing once the buffers have grown.
struct Op {
  OpKind kind;
  int offset = 0;          // Begin only
  std::size_t start = 0;   // Text only
  std::size_t length = 0;  // Text only
};

}  // namespace

struct T::Impl {
  Writer& writer;
  int width;

  // Decided text not yet written: whole lines and the start of the current
  // one, handed to the writer once a chunk's worth has gathered.
  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  static constexpr std::size_t kCapacity = 2 * kChunk;
  std::unique_ptr<char[]> out{new char[kCapacity]};
  std::size_t used = 0;
  int column = 0;       // where the next text would start
  int indentation = 0;  // of the current line
  bool lineHasText = false;
  std::vector<int> blocks;  // indentation of each open block, innermost last

  // The undecided break and the calls made since it.
  bool pending = false;
  int breakColumn = 0;
  int breakIndentation = 0;
  bool breakFreshLine = true;
  int segmentLength = 0;
  int nestedBlocks = 0;  // blocks opened in the queue and not yet closed there
  std::vector<Op> queue;
  std::string queuedText;

  Impl(Writer& w, int wd) : writer(w), width(wd) {}

  int InnermostIndentation() const { return blocks.empty() ? 0 : blocks.back(); }

  void Put(std::string_view text) {
    if (text.empty()) return;
    if (!lineHasText) {
      Room(static_cast<std::size_t>(indentation));
      std::memset(out.get() + used, ' ', static_cast<std::size_t>(indentation));
      used += static_cast<std::size_t>(indentation);
      lineHasText = true;
    }
    column += static_cast<int>(text.size());
    if (text.size() > kChunk) {  // too long to gather: straight through
      HandOut();
      writer.Write(text);
      return;
    }
    Room(text.size());
    std::memcpy(out.get() + used, text.data(), text.size());
    used += text.size();
  }

  void EndLine(int nextIndentation, bool freshLine) {
    if (freshLine && !lineHasText) return;
    Room(1);
    out[used++] = '\n';
    if (used >= kChunk) HandOut();
    indentation = std::max(0, nextIndentation);
    column = indentation;
    lineHasText = false;
  }

  // Makes room for n more bytes, handing out what the buffer holds.
  void Room(std::size_t n) {
    if (used + n > kCapacity) HandOut();
  }

  void HandOut() {
    if (used > 0) writer.Write(std::string_view(out.get(), used));
    used = 0;
  }

  void OpenBlock(int offset) { blocks.push_back(std::max(0, column + offset)); }

  void CloseBlock() {
    if (blocks.empty()) Internal::Fail("PrettyPrinter: EndBlock without an open block");
    blocks.pop_back();
  }

  void Decide(bool take) {
    pending = false;
    if (take) EndLine(breakIndentation, breakFreshLine);
    const std::string_view texts = queuedText;
    for (const Op& op : queue) {
      switch (op.kind) {
        case OpKind::Text: Put(texts.substr(op.start, op.length)); break;
        case OpKind::Begin: OpenBlock(op.offset); break;
        case OpKind::End: CloseBlock(); break;
      }
    }
    queue.clear();
    queuedText.clear();
  }

  // The segment of a waiting break ends here; had it passed the width, the
  // break would have been taken already.
  void Settle() {
    if (pending) Decide(false);
  }

  // Kept out of line: PutPlain's fast path stays small.
  [[gnu::noinline]] void Text(std::string_view text) {
    if (text.empty()) return;
    if (!pending) return Put(text);
    queue.push_back(Op{OpKind::Text, 0, queuedText.size(), text.size()});
    queuedText.append(text);
    segmentLength += static_cast<int>(text.size());
    if (breakColumn + segmentLength > width) Decide(true);
  }

  void OptionalBreak(int offset, bool freshLine) {
    Settle();
    if (freshLine && !lineHasText) return;
    pending = true;
    breakColumn = column;
    breakIndentation = InnermostIndentation() + offset;
    breakFreshLine = freshLine;
    segmentLength = 0;
    nestedBlocks = 0;
  }
};

T::T(Writer& writer, int width) : impl_(new Impl(writer, width)) {}

T::~T() { delete impl_; }

// raw is always false for this tool's callers; a text is never split.
void T::PutText(std::string_view text, bool /*raw*/) {
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n')) {
    impl_->Text(text.substr(0, nl));
    impl_->Settle();
    impl_->EndLine(0, false);
    text.remove_prefix(nl + 1);
  }
  impl_->Text(text);
}

// The common case, with no break waiting and room in the buffer, copies the
// text and nothing else.
void T::PutPlain(std::string_view text) {
  Impl& p = *impl_;
  const std::size_t n = text.size();
  const std::size_t indent = p.lineHasText ? 0 : static_cast<std::size_t>(p.indentation);
  if (p.pending || n == 0 || p.used + indent + n > Impl::kCapacity) return p.Text(text);
  char* to = p.out.get() + p.used;
  if (!p.lineHasText) {
    std::memset(to, ' ', indent);
    to += indent;
    p.lineHasText = true;
  }
  std::memcpy(to, text.data(), n);
  p.used += indent + n;
  p.column += static_cast<int>(n);
}

void T::PutNumber(std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  impl_->Text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void T::NewLine(int offset, bool freshLine) {
  impl_->Settle();
  impl_->EndLine(impl_->InnermostIndentation() + offset, freshLine);
}

// width narrows nothing: blocks set no width of their own.
void T::BeginBlock(int offset, int /*width*/) {
  if (!impl_->pending) return impl_->OpenBlock(offset);
  impl_->queue.push_back(Op{OpKind::Begin, offset});
  ++impl_->nestedBlocks;
}

void T::EndBlock() {
  if (impl_->pending && impl_->nestedBlocks > 0) {
    impl_->queue.push_back(Op{OpKind::End});
    --impl_->nestedBlocks;
    return;
  }
  impl_->Settle();
  impl_->CloseBlock();
}

// Both kinds follow the one break rule.
void T::Break(int offset, int /*kind*/, bool freshLine) { impl_->OptionalBreak(offset, freshLine); }

void T::ListBreak(int offset, bool freshLine) { impl_->OptionalBreak(offset, freshLine); }

void T::Flush() {
  impl_->Settle();
  impl_->HandOut();
  impl_->writer.Flush();
}

void T::Close() {
  Flush();
  impl_->writer.Close();
}

}  // namespace PrettyPrinter
