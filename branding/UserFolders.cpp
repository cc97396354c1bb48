// The user's QorFX folders, built once for the process.
#include "UserFolders.h"

#include <mutex>

#include "Platform.h"

namespace brand {

const std::vector<std::string>& UserFolders() {
  static std::once_flag built;
  static std::vector<std::string> folders;
  std::call_once(built, [] { folders = platform::UserFolderCandidates(); });
  return folders;
}

}  // namespace brand
