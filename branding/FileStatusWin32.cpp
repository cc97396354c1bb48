// File status on Windows: _wstat64 on the path converted by ToWide.
#include <sys/stat.h>
#include <sys/types.h>

#include "FileStatus.h"
#include "Platform.h"

bool ReadFileStatus(const std::string& utf8Path, FileStatus& status) {
  struct _stat64 st {};
  if (_wstat64(platform::ToWide(utf8Path).c_str(), &st) != 0) return false;
  status.modifiedSeconds = int64_t(st.st_mtime);
  status.size = int64_t(st.st_size);
  return true;
}
