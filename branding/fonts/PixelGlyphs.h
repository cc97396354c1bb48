// The built-in 5x7 dot-matrix font and the table that folds accented Latin letters to plain ones.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brand {

constexpr std::size_t kPixelGlyphCount = 96;
constexpr std::size_t kPixelGlyphRows = 7;
constexpr std::size_t kDegreeGlyph = 95;

// Glyphs 0 to 94 are ASCII 32 to 126, glyph 95 the degree sign. One byte per row from the top;
// bit 4 is the leftmost of the five dots.
extern const uint8_t PixelGlyphs[kPixelGlyphCount][kPixelGlyphRows];

struct FoldEntry {
  uint16_t codePoint;
  char letter;  // the plain ASCII letter drawn for the code point
};

constexpr std::size_t kFoldTableSize = 341;
// Accented Latin code points in ascending order, each with its base letter.
extern const FoldEntry FoldTable[kFoldTableSize];

}  // namespace brand
