// File status and opening on POSIX systems: stat, and open with O_NONBLOCK so that a FIFO or a
// device swapped in after the status check cannot block; the type is checked again on the
// open descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileAccess.h"

namespace brand {

bool ReadFileStatus(const std::string& utf8Path, FileStatus& status) {
  struct stat st {};
  if (stat(utf8Path.c_str(), &st) != 0) return false;
  status.modifiedSeconds = int64_t(st.st_mtime);
  status.size = int64_t(st.st_size);
  status.regular = S_ISREG(st.st_mode);
  return true;
}

FileHandle OpenRegularFile(const std::string& utf8Path) {
  FileStatus status;
  if (!ReadFileStatus(utf8Path, status) || !status.regular) return nullptr;
  const int fd = open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return FileHandle(file);
}

}  // namespace brand
