// Catalogue building (once per process) and selection by the "Font" value.
#include "FontCatalogue.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "EmbeddedFonts.h"
#include "FontFileScan.h"
#include "Platform.h"

namespace brand {

// Builds the font list once and maps a "Font" number to an entry of it. Build puts the built-in
// fonts first, so their indices do not depend on what is installed, and appends the sorted,
// deduplicated faces of the folders.
const std::vector<FontEntry>& FontCatalogue::Entries() {
  static std::once_flag built;
  static std::vector<FontEntry> entries;
  std::call_once(built, [] { entries = Build(platform::FontFolders()); });
  return entries;
}

std::vector<FontEntry> FontCatalogue::Build(const std::vector<std::string>& fontFolders) {
  std::vector<FontEntry> entries;
  entries.push_back({kPixelFontName, {}, 0, nullptr, 0});
  for (const EmbeddedFont& font : EmbeddedFonts()) {
    entries.push_back({std::string(font.family) + kEmbeddedSuffix, {}, 0, font.data, font.size});
  }

  std::vector<FontEntry> found;
  for (const std::string& folder : fontFolders) ScanFontFolder(folder, found);
  // std::string compares as unsigned bytes, a prefix first.
  std::sort(found.begin(), found.end(),
            [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });
  const std::string* previous = nullptr;
  for (const FontEntry& entry : found) {
    if (entries.size() >= kMaxEntries) break;
    // Sorting made equal names adjacent, so comparing with the last added face is enough. The
    // pointer refers to found, which no longer changes, and not to entries, which may reallocate.
    if (previous != nullptr && *previous == entry.name) continue;
    entries.push_back(entry);
    previous = &entry.name;
  }
  return entries;
}

const FontEntry& SelectFontEntry(const std::vector<FontEntry>& catalogue, std::optional<double> fontValue) {
  const double index = std::round(fontValue.value_or(0.0));
  const double last = static_cast<double>(catalogue.size() - 1);
  // Written as a negation so that NaN also picks the first entry. The catalogue must not be empty.
  if (!(index > 0.0)) return catalogue.front();
  if (index >= last) return catalogue.back();
  return catalogue[static_cast<std::size_t>(index)];
}

}  // namespace brand
