// The process-wide list of caption fonts behind the "Font" option: the pixel font, the embedded
// fonts, then the installed fonts by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FontEntry.h"

namespace brand {

class FontCatalogue {
 public:
  static constexpr std::size_t kMaxEntries = 700;
  static constexpr const char* kPixelFontName = "Built-in Pixel";
  static constexpr const char* kEmbeddedSuffix = " (Qor)";

  // The catalogue of this process, built from platform::FontFolders() on first use (thread-safe).
  static const std::vector<FontEntry>& Entries();

  // Builds a catalogue from the given font folders: the nine built-in entries, then the faces
  // found there, sorted by name as byte strings, one per name, up to kMaxEntries in all.
  static std::vector<FontEntry> Build(const std::vector<std::string>& fontFolders);
};

// The entry picked by a "Font" value (none when the parameter is missing): the nearest integer,
// halves away from zero, clamped to the catalogue; entry 0 for values of 0 or less.
const FontEntry& SelectFontEntry(const std::vector<FontEntry>& catalogue, std::optional<double> fontValue);

}  // namespace brand
