// Finding installed fonts: recursive folder scan and the faces of one font file.
#pragma once

#include <string>
#include <vector>

#include "FontEntry.h"

namespace brand {

// Appends an entry for every listed face of the font file at `path` (a single font or a
// collection, at most 8 faces). Unreadable or malformed files add nothing.
void ScanFontFile(const std::string& path, std::vector<FontEntry>& list);

// Appends the faces of the .ttf, .otf and .ttc files in `folder` and its subfolders, descending at
// most four levels and no further once the list holds more than 4000 entries.
void ScanFontFolder(const std::string& folder, std::vector<FontEntry>& list);

}  // namespace brand
