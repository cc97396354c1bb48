// Choosing the logo file.
#include "LogoFile.h"

#include "FileAccess.h"

namespace brand {

// Resolves the logo's path from the user's text or by probing folders, and condenses a file's time
// and size into one number that a caller can compare to notice a change. The functions share no
// state.
const char* const kLogoSearchNames[6] = {"logo.png", "Logo.png",  "LOGO.png",
                                         "logo.jpg", "logo.jpeg", "Logo.jpg"};

std::string CleanLogoPath(const std::string& text) {
  auto trailing = [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '"' || c == '\''; };
  auto leading = [](char c) { return c == ' ' || c == '"' || c == '\''; };
  std::size_t end = text.size();
  while (end > 0 && trailing(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && leading(text[begin])) ++begin;
  std::string out = text.substr(begin, end - begin);
  const std::string prefix = "file://";
  if (out.compare(0, prefix.size(), prefix) == 0) out.erase(0, prefix.size());
  return out;
}

int64_t FileStamp(const std::string& path) {
  FileStatus status;
  if (path.empty() || !ReadFileStatus(path, status)) return 0;
  return status.modifiedSeconds * 1000003 + status.size + 1;
}

std::string FindLogoInFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    for (const char* name : kLogoSearchNames) {
      // Nothing is put between the two parts, so each folder must end with its separator.
      const std::string candidate = folder + name;
      FileStatus status;
      // A sum of -1 is the one FileStamp would turn into 0, its value for an unreadable file.
      if (ReadFileStatus(candidate, status) && status.modifiedSeconds * 1000003 + status.size != -1)
        return candidate;
    }
  }
  return {};
}

}  // namespace brand
