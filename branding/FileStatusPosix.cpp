// File status on POSIX systems: stat on the UTF-8 path.
#include <sys/stat.h>

#include "FileStatus.h"

bool ReadFileStatus(const std::string& utf8Path, FileStatus& status) {
  struct stat st {};
  if (stat(utf8Path.c_str(), &st) != 0) return false;
  status.modifiedSeconds = int64_t(st.st_mtime);
  status.size = int64_t(st.st_size);
  return true;
}
