// Fonts ready for rasterisation, loaded once per process and shared by every instance.
#pragma once

#include <stb_truetype.h>

#include <vector>

#include "FontEntry.h"

struct LoadedFont {
  std::vector<unsigned char> ownedBytes;  // the file's bytes for a font on disk; empty when embedded
  const unsigned char* bytes = nullptr;   // the font file: ownedBytes or the embedded data
  stbtt_fontinfo info{};                  // stb_truetype's view of the entry's face
  bool ok = false;
};

// The loaded font for a TrueType entry, from the process-wide cache or loaded now. Failures are
// cached too (ok false), so a damaged file is read once. The reference stays valid for the process.
const LoadedFont& LoadFont(const FontEntry& entry);
