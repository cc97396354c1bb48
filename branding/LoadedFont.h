// Fonts ready for rasterisation, loaded once per process and shared by every instance. Every font
// passes the checks of FontCheck.h before stb_truetype sees it.
#pragma once

#include <stb_truetype.h>

#include <cstdint>
#include <vector>

#include "FontEntry.h"

namespace brand {

// Font files from disk are read only up to this size.
constexpr int64_t kMaxFontFileBytes = 64LL * 1024 * 1024 - 1;

struct LoadedFont {
  std::vector<unsigned char> ownedBytes;  // the file's bytes for a font on disk; empty when embedded
  const unsigned char* bytes = nullptr;   // the font file: ownedBytes or the embedded data
  stbtt_fontinfo info{};                  // stb_truetype's view of the entry's face
  int glyphCount = 0;                     // glyphs of the face
  bool ok = false;

  // The glyph that draws a code point: 0 when the font lacks it or maps it past its glyphs.
  int GlyphIndex(uint32_t codePoint) const;
};

// Checks and sets up face `faceIndex` of the font file in `bytes` (referenced, not copied).
void SetUpLoadedFont(LoadedFont& font, const unsigned char* bytes, std::size_t size, int faceIndex);

// The loaded font for a TrueType entry, from the process-wide cache or loaded now on the calling
// thread (also when the background loader has it under way: the first load to finish is kept).
// Failures are cached too (ok false), so a damaged file is read once. The reference stays valid
// for the process.
const LoadedFont& LoadFont(const FontEntry& entry);

// Never waits on a file: the loaded font when it is in the cache; otherwise null, after asking
// the background loader to load a font from disk (embedded fonts are set up at once).
const LoadedFont* LoadedFontIfReady(const FontEntry& entry);

}  // namespace brand
