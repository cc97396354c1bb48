// The caption rasteriser for outline fonts (embedded or installed), with the embedded
// "Be Vietnam Pro Black" drawing the characters the chosen font lacks.
#pragma once

#include <string>

#include "CaptionLimits.h"
#include "FontEntry.h"
#include "GlyphCache.h"
#include "LineBitmap.h"
#include "LoadedFont.h"

namespace brand {

// Draws a UTF-8 line with the entry's font at `pixelHeight` (ascent to descent). The bitmap has
// 4 pixels of margin left and above and 8 in total across each direction; glyphs keep their
// subpixel pen positions; only the first kMaxLineCharacters characters are drawn. The bitmap is
// at most `fitWidth` (itself at most kMaxLineBitmapWidth) pixels wide: a wider line is drawn
// smaller, by the factor that makes it fit, centred in the full height. False (and `bitmap`
// untouched) when the entry's font does not load.
bool RasteriseTrueTypeLine(const FontEntry& entry, const std::string& text, int pixelHeight, LineBitmap& bitmap,
                           int fitWidth = kMaxLineBitmapWidth);

// The same with fonts already loaded (`main` ok; `fallback` ok or null) and glyphs from `glyphs`.
void RasteriseLoadedLine(const LoadedFont& main, const LoadedFont* fallback, const std::string& text,
                         int pixelHeight, GlyphCache& glyphs, LineBitmap& bitmap, int fitWidth = kMaxLineBitmapWidth);

}  // namespace brand
