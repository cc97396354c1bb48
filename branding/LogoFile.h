// Choosing the logo file: the cleaned "Logo" text, the file stamp and the folder search.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brand {

// Search names tried in each user folder, in order.
extern const char* const kLogoSearchNames[6];

// Strips trailing LF, CR, spaces and quotes, leading spaces and quotes, then one "file://" prefix.
std::string CleanLogoPath(const std::string& text);

// modification time in seconds x 1000003 + size + 1 when the file's status can be read, else 0.
int64_t FileStamp(const std::string& path);

// The first folder + search name (folders outer, names inner) that exists; empty when none does.
std::string FindLogoInFolders(const std::vector<std::string>& folders);

}  // namespace brand
