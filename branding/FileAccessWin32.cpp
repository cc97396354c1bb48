// File status and opening on Windows: _wstat64 on the path converted by ToWide; only files that
// it reports as regular are opened (folders, pipes and devices are refused before any open).
#include <sys/stat.h>
#include <sys/types.h>

#include "FileAccess.h"
#include "Platform.h"

namespace brand {

bool ReadFileStatus(const std::string& utf8Path, FileStatus& status) {
  struct _stat64 st {};
  if (_wstat64(platform::ToWide(utf8Path).c_str(), &st) != 0) return false;
  status.modifiedSeconds = int64_t(st.st_mtime);
  status.size = int64_t(st.st_size);
  status.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
  return true;
}

FileHandle OpenRegularFile(const std::string& utf8Path) {
  FileStatus status;
  if (!ReadFileStatus(utf8Path, status) || !status.regular) return nullptr;
  return FileHandle(platform::OpenFile(utf8Path, "rb"));
}

}  // namespace brand
