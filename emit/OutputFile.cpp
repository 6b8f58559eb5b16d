#include "emit/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "driver/DurastubError.h"

namespace OutputFile {
namespace {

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

}  // namespace

T::T(std::string path) : path_(std::move(path)), temp_(TempTemplate(path_)) {
  int fd = mkstemp(temp_.data());
  if (fd < 0) Throw(path_, errno);
  std::string temp = temp_;
  DurastubError::SetFatalCleanup([temp] { std::remove(temp.c_str()); });
  if (fchmod(fd, TargetMode(path_)) != 0 || (file_ = fdopen(fd, "w")) == nullptr) {
    int error = errno;
    close(fd);
    Discard();
    Throw(path_, error);
  }
}

T::~T() {
  if (!done_) Discard();
}

void T::Fail() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void T::Write(std::string_view text) {
  if (file_ == nullptr || error_ != 0) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail();
}

void T::Flush() {
  if (file_ != nullptr && error_ == 0 && std::fflush(file_) != 0) Fail();
}

void T::Close() {
  if (file_ == nullptr) return;
  errno = 0;
  if (std::fflush(file_) != 0) Fail();
  // On disk before the rename, so a crash cannot leave an empty module in place.
  if (error_ == 0 && fsync(fileno(file_)) != 0) Fail();
  if (std::fclose(file_) != 0) Fail();
  file_ = nullptr;
}

void T::Commit() {
  Close();
  if (error_ == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) Fail();
  if (error_ != 0) {
    int error = error_;
    Discard();
    Throw(path_, error);
  }
  done_ = true;
  DurastubError::SetFatalCleanup({});
}

void T::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
  done_ = true;
  DurastubError::SetFatalCleanup({});
}

}  // namespace OutputFile
