#include "emit/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "base/FileKind.h"
#include "base/DurastubError.h"

namespace OutputFile {
namespace {

// The names of the temporary files of the outputs open in the process, for
// RemoveTemporaries. A signal handler reads them, so they are plain
// pointers in atomic slots: no lock, no allocation.
std::array<std::atomic<const char*>, 16> temporaries;

void Register(const char* name) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return;
  }
}

void Unregister(const char* name) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* mine = name;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

// Creates the temporary file: the template's last six characters become
// random ones until the name is new. The name is registered before the file
// exists, so a signal finds every file that was created.
int CreateRegistered(std::string& name) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kChars[random() % 62];
    Register(name.c_str());
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    int error = errno;
    Unregister(name.c_str());
    if (error != EEXIST) {
      errno = error;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

[[noreturn]] void Throw(const std::string& path, int error) {
  throw DurastubError::E("cannot write " + path + ": " + std::strerror(error));
}

std::string TempTemplate(const std::string& path) {
  std::filesystem::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + ".XXXXXX")).string();
}

// The mode a file of that name would get when simply created or truncated.
mode_t TargetMode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Reads up to size bytes at offset, retrying short reads; false on an error.
bool ReadAt(int fd, char* buffer, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = pread(fd, buffer, size, offset);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Whether the regular file at path holds exactly the bytes of the open file fd.
bool SameContents(int fd, const std::string& path) {
  struct stat mine, theirs;
  if (fstat(fd, &mine) != 0 || stat(path.c_str(), &theirs) != 0) return false;
  if (!S_ISREG(theirs.st_mode) || mine.st_size != theirs.st_size) return false;
  int other = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (other < 0) return false;
  // Buffers no larger than the file and not zeroed: for a small module,
  // zeroing two full chunks cost a third of the run's page faults.
  const std::size_t chunk =
      static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(1 << 16), mine.st_size));
  const std::unique_ptr<char[]> a(new char[chunk]), b(new char[chunk]);
  bool same = true;
  for (off_t at = 0; same && at < mine.st_size; at += static_cast<off_t>(chunk)) {
    std::size_t n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(chunk), mine.st_size - at));
    same = ReadAt(fd, a.get(), n, at) && ReadAt(other, b.get(), n, at) &&
           std::memcmp(a.get(), b.get(), n) == 0;
  }
  close(other);
  return same;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  // Absolute first: a relative path that does not exist yet stays relative
  // otherwise, and "x" and "./x" would be two files.
  auto where = [](const std::string& path, std::error_code& ec) {
    return fs::weakly_canonical(fs::absolute(Resolved(path), ec), ec);
  };
  std::error_code ea, eb;
  const fs::path pa = where(a, ea), pb = where(b, eb);
  return !ea && !eb && pa == pb;
}

void RefuseSource(std::string_view what, const std::string& path, std::string_view module,
                  const std::vector<std::string>& inputs) {
  const std::string file = "the " + std::string(what) + " " + path;
  if (SameFile(path, std::string(module))) throw DurastubError::E(file + " would replace the module");
  for (const std::string& p : inputs)
    if (SameFile(path, p)) throw DurastubError::E(file + " would replace " + p + ", which the run reads");
}

std::string Resolved(const std::string& path) {
  namespace fs = std::filesystem;
  std::string at = path;
  // As many links as the system itself follows (its ELOOP limit).
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::error_code ec;
    const fs::path link = fs::read_symlink(at, ec);
    if (ec) Throw(path, ec.value());
    at = link.is_absolute() ? link.string() : (fs::path(at).parent_path() / link).string();
  }
  Throw(path, ELOOP);
}

void CheckTarget(const std::string& path, std::string_view what) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
  throw DurastubError::E("cannot write " + (what.empty() ? "" : std::string(what) + " ") + path +
                         ": it is " + FileKind::Of(st.st_mode) + ", not a regular file");
}

bool IsNullDevice(const std::string& path) {
  struct stat mine, null;
  return stat(path.c_str(), &mine) == 0 && S_ISCHR(mine.st_mode) &&
         stat("/dev/null", &null) == 0 && mine.st_rdev == null.st_rdev;
}

void RemoveTemporaries() noexcept {
  for (std::atomic<const char*>& slot : temporaries)
    if (const char* name = slot.load()) unlink(name);
}

T::T(std::string path)
    : path_(std::move(path)), target_(Resolved(path_)), temp_(TempTemplate(target_)) {
  CheckTarget(path_);
  // Before the file exists: running out of memory here leaves nothing behind.
  filling_.reserve(kPiece);
  int fd = CreateRegistered(temp_);
  if (fd < 0) Throw(path_, errno);
  if (fchmod(fd, TargetMode(target_)) != 0) {
    int error = errno;
    close(fd);
    Discard();
    Throw(path_, error);
  }
  fd_ = fd;
}

T::~T() {
  StopWriter();
  if (!done_) Discard();
}

void T::Fail() {
  int none = 0;
  error_.compare_exchange_strong(none, errno != 0 ? errno : EIO);
}

// A module of many megabytes takes a few dozen system calls.
void T::Write(std::string_view text) {
  if (fd_ < 0 || error_ != 0) return;
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kPiece - filling_.size());
    filling_.append(text.substr(0, n));
    text.remove_prefix(n);
    if (filling_.size() == kPiece) HandOff();
  }
}

// Waits for the writer to finish the piece before, then gives it this one.
void T::HandOff() {
  if (!writer_.joinable() && !threadless_) {
    try {
      writing_.reserve(kPiece);
      writer_ = std::thread([this] { WritePieces(); });
    } catch (const std::system_error&) {
      threadless_ = true;  // not asked for again
    }
  }
  if (threadless_) {  // no thread to be had: the pieces are written here
    WriteOut(filling_);
    filling_.clear();
    return;
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !full_; });
    filling_.swap(writing_);
    full_ = true;
  }
  changed_.notify_all();
  filling_.clear();
}

// The writer thread: each piece handed off, until StopWriter.
void T::WritePieces() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return full_ || stop_; });
    if (!full_) return;
    lock.unlock();
    WriteOut(writing_);
    lock.lock();
    full_ = false;
    changed_.notify_all();
  }
}

// Returns once the writer has written every piece handed off to it.
void T::StopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  writer_.join();
  stop_ = false;
}

// Each piece written is also handed to the disk at once (without waiting),
// so that the fsync of Commit finds little left to do.
void T::WriteOut(std::string_view text) {
  const off_t start = written_;
  while (!text.empty() && error_ == 0) {
    ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail();
    text.remove_prefix(static_cast<std::size_t>(n));
    written_ += n;
  }
#ifdef __linux__
  if (written_ > start) sync_file_range(fd_, start, written_ - start, SYNC_FILE_RANGE_WRITE);
#endif
}

// The temporary file is nobody's to read before Commit, so the buffer is
// written out only when it fills and at Close.
void T::Flush() {}

// The file stays open: Commit still compares it with the target.
void T::Close() {
  StopWriter();
  errno = 0;
  if (fd_ >= 0 && error_ == 0) WriteOut(filling_);
  filling_.clear();
}

void T::Commit() {
  Prepare();
  Publish();
}

void T::Prepare() {
  Close();
  // An unchanged target keeps its inode and modification time, so that what
  // depends on it in a build is not rebuilt.
  if (error_ == 0 && fd_ >= 0 && SameContents(fd_, target_)) {
    Discard();
    unchanged_ = true;
    return;
  }
  if (fd_ >= 0) {
    // On disk before the rename, so a crash cannot leave an empty module in place.
    if (error_ == 0 && fsync(fd_) != 0) Fail();
    if (close(fd_) != 0) Fail();
    fd_ = -1;
  }
  if (error_ != 0) {
    int error = error_;
    Discard();
    Throw(path_, error);
  }
}

void T::Publish() {
  if (unchanged_) return;
  if (done_) Throw(path_, EIO);  // discarded by a failed Prepare
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    int error = errno;
    Discard();
    Throw(path_, error);
  }
  Unregister(temp_.c_str());
  done_ = true;
}

void T::Discard() {
  StopWriter();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  std::remove(temp_.c_str());
  Unregister(temp_.c_str());
  done_ = true;
}

T& Transaction::Add(std::string path, Order order) {
  std::vector<std::unique_ptr<T>>& list = order == Order::Last ? last_ : inTurn_;
  list.push_back(std::make_unique<T>(std::move(path)));
  return *list.back();
}

void Transaction::Commit() {
  for (auto* list : {&inTurn_, &last_})
    for (std::unique_ptr<T>& file : *list) file->Prepare();
  // Every file is whole and on disk; what is left are renames in one folder
  // each, which fail only when the folder itself does.
  for (auto* list : {&inTurn_, &last_})
    for (std::unique_ptr<T>& file : *list) file->Publish();
}

}  // namespace OutputFile
