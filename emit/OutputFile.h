// The generated module's file, replaced atomically: the text goes to a
// temporary file beside it, which is renamed over the target only by Commit.
// Until then an existing file of that name stays exactly as it was, and a
// temporary file is never left behind (an internal error unwinds through the
// destructor; SIGINT and SIGTERM remove it as well). A target that already
// holds the same bytes is left alone: same inode, mode and time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "prettyprint/Writer.h"

namespace OutputFile {

// DurastubError::E when path, the file a run would write besides the module
// (`what`: "dependency file", ...), names the module or one of the files the
// run reads: a slip on the command line must not replace a source.
void RefuseSource(std::string_view what, const std::string& path, std::string_view module,
                  const std::vector<std::string>& inputs);

// Removes the temporary file of every output still open, with system calls
// that a signal handler may make; the process's handlers of SIGINT and
// SIGTERM call it before the signal ends the process.
void RemoveTemporaries() noexcept;

class T : public PrettyPrinter::Writer {
 public:
  // Creates the temporary file; DurastubError::E when that fails.
  explicit T(std::string path);
  T(const T&) = delete;
  T& operator=(const T&) = delete;
  ~T() override;

  // A failed write is remembered, not thrown (the printer may write while
  // an exception unwinds); Commit reports it. The text gathers in pieces of
  // kPiece bytes, which a thread of the file's own writes while the next one
  // fills: emission does not wait for the system's copy of the text.
  void Write(std::string_view text) override;
  void Flush() override;
  void Close() override;

  // Closes the file and renames it over the target, unless the target
  // already holds the same text; DurastubError::E naming the target and the
  // system's reason when anything failed.
  void Commit();

 private:
  void Fail();
  void WriteOut(std::string_view text);
  void HandOff();
  void WritePieces();
  void StopWriter();
  void Discard();

  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string filling_;  // text not yet handed to the writer
  off_t written_ = 0;    // bytes in the file; the writer's while it runs
  std::atomic<int> error_ = 0;  // errno of the first failure
  bool done_ = false;

  // The writer thread, started with the first full piece, and the piece it
  // writes: full_ while writing_ holds text for it.
  std::thread writer_;
  bool threadless_ = false;  // starting the writer failed
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string writing_;
  bool full_ = false;
  bool stop_ = false;
};

}  // namespace OutputFile
