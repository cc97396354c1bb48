// The "Built-in Pixel" caption rasteriser: the 5x7 dot-matrix font scaled up by whole pixels.
#pragma once

#include <string>

#include "LineBitmap.h"

namespace brand {

// Draws a UTF-8 line. Dots are pixelHeight / 10 pixels square (1 below height 20); the bitmap is
// ten dots tall and 6 dots per character plus one wide (at least 8 pixels). Accented Latin letters
// are drawn as their plain letters, characters the font lacks as "?". Only the first
// kMaxLineCharacters characters are drawn.
LineBitmap RasterisePixelLine(const std::string& text, int pixelHeight);

}  // namespace brand
