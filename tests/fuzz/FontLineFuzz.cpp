// Fuzz target: a font file from disk as the caption font. The bytes go through the font checks;
// a font that passes draws a line covering ASCII, Latin, Vietnamese and unmapped characters
// (glyph lookup, advances, kerning, boxes and outlines) with the embedded fallback, at two
// sizes. The first byte picks the face index (a collection's later faces).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EmbeddedFonts.h"
#include "GlyphCache.h"
#include "LoadedFont.h"
#include "TrueTypeLineRasteriser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int face = data[0] % 4;
  // An owned copy, as a file read from disk would be.
  const std::vector<unsigned char> bytes(data + 1, data + size);
  brand::LoadedFont font;
  brand::SetUpLoadedFont(font, bytes.data(), bytes.size(), face);
  if (!font.ok) return 0;

  static brand::LoadedFont fallback = [] {
    brand::LoadedFont f;
    const brand::EmbeddedFont& e = brand::EmbeddedFonts()[brand::kFallbackFontIndex];
    brand::SetUpLoadedFont(f, e.data, e.size, 0);
    return f;
  }();
  brand::GlyphCache glyphs;
  const std::string text = "AVAWAY To 09:05:03 \xC3\xA9\xE1\xBB\x87\xC4\x91 \xE2\x82\xAC\xF0\x9F\x98\x80 |{}~";
  for (int height : {52, 13}) {
    brand::LineBitmap bitmap;
    brand::RasteriseLoadedLine(font, &fallback, text, height, glyphs, bitmap);
  }
  return 0;
}
