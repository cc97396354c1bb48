// The user's QorFX folders, cached for the process.
#include "UserFolders.h"

#include "Platform.h"

const std::vector<std::string>& UserFolders() {
  static std::vector<std::string> folders;
  if (folders.empty()) folders = platform::UserFolderCandidates();
  return folders;
}
