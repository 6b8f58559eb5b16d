// What a file that is not a regular file is, for the messages that refuse
// to read or replace it.
#pragma once

#include <sys/stat.h>

namespace FileKind {

inline const char* Of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace FileKind
