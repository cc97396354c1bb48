// Checks a font file before stb_truetype reads it. stb_truetype does no range checking, so every
// structure it will follow for this program's uses (face lookup, table directory, cmap lookup,
// advances, kerning, glyph boxes and outline decoding) is verified to lie inside the file, and
// outline decoding is bounded (no composite cycles, limited nesting and work per glyph).
#pragma once

#include <stb_truetype.h>

#include <cstddef>

namespace brand {

// Deepest composite-glyph nesting accepted.
constexpr int kMaxCompositeDepth = 8;
// Most outline points, contours and components that decoding one glyph may visit.
constexpr long kMaxGlyphWork = 200000;

// Sets up `info` for face `faceIndex` of the font file in `bytes` when every check passes;
// `glyphCount` receives the face's number of glyphs. False for anything stb_truetype could
// misread. Fonts with CFF outlines are refused: their charstrings have no bound on work.
bool SetUpCheckedFont(const unsigned char* bytes, std::size_t size, int faceIndex, stbtt_fontinfo& info,
                      int& glyphCount);

}  // namespace brand
