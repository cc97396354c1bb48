// Coverage bitmaps produced by the caption line rasterisers.
#pragma once

#include <cstdint>
#include <vector>

namespace brand {

// One caption line: width x height coverage bytes, rows from the top; 0 no ink, 255 full ink.
struct LineBitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

// One glyph: offsets from the pen position on the baseline to the top-left corner (y downwards).
// A glyph with nothing to draw has all four numbers 0 and no bytes.
struct GlyphBitmap {
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
};

}  // namespace brand
