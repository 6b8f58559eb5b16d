// The files a run writes, each replaced atomically: the text goes to a
// temporary file beside the target, which is renamed over it only by Commit
// (or, for the files of one run, by their Transaction). Until then an
// existing file of that name stays exactly as it was, and a temporary file is
// never left behind (an internal error unwinds through the destructor; the
// terminating signals remove it as well). A target that already holds the
// same bytes is left alone: same inode, mode and time. A symbolic link is
// written through: the file it names is replaced, in its own folder.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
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

// Whether the two paths name one file (links followed), whether it exists or not.
bool SameFile(const std::string& a, const std::string& b);

// Removes the temporary file of every output still open, with system calls
// that a signal handler may make; the process's handlers of the terminating
// signals call it before the signal ends the process.
void RemoveTemporaries() noexcept;

// The file that writing to path replaces: path with its symbolic links
// followed (the last one may name a file not there yet).
std::string Resolved(const std::string& path);

// DurastubError::E "cannot write PATH: it is a directory, not a regular
// file" (a device, FIFO, socket) when path exists and is no regular file:
// replacing it would destroy what it is, and writing into it may block or
// never end. `what`, when given, leads the message ("the dependency file").
void CheckTarget(const std::string& path, std::string_view what = {});

// Whether path is the system's null device, whatever it is spelt as.
bool IsNullDevice(const std::string& path);

class T : public PrettyPrinter::Writer {
 public:
  // Creates the temporary file beside the file path names (CheckTarget
  // first); DurastubError::E when that fails.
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

  // Commit in two steps, for a Transaction: Prepare closes the file and puts
  // it on disk (or finds the target unchanged); Publish renames it over the
  // target. Only Publish changes the target.
  void Prepare();
  void Publish();

 private:
  void Fail();
  void WriteOut(std::string_view text);
  void HandOff();
  void WritePieces();
  void StopWriter();
  void Discard();

  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced: path_ through its links
  std::string temp_;
  bool unchanged_ = false;  // Prepare found the target holding the text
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

// The files of one run, written whole or not at all: each output is
// prepared in full (written, on disk) before any target is replaced, and a
// failure before the renames leaves every target as it was. The renames go
// in the order the outputs were added, the Last one after all others: the
// module is last, so that a rename failing half-way leaves the module older
// than its inputs and the build runs the tool again.
class Transaction {
 public:
  enum class Order : unsigned char { InTurn, Last };

  // A new output, owned by the transaction; DurastubError::E as for T.
  T& Add(std::string path, Order order = Order::InTurn);
  // DurastubError::E naming the target when one cannot be written; the
  // outputs not yet renamed are then discarded.
  void Commit();

 private:
  std::vector<std::unique_ptr<T>> inTurn_;
  std::vector<std::unique_ptr<T>> last_;
};

}  // namespace OutputFile
