// One row of the caption atlas on the CPU: the line rasterised with its font, fitted to the
// atlas width when wider, and placed at the row's top-left corner.
#pragma once

#include <string>
#include <vector>

#include "FontEntry.h"
#include "LineBitmap.h"

namespace brand {

// Box-filters `line` down to exactly `width` columns, keeping its height; the shrunken picture is
// vertically centred. Only for lines wider than `width`.
LineBitmap ShrinkLineToWidth(const LineBitmap& line, int width);

struct CaptionRowImage {
  std::vector<uint8_t> pixels;  // width x rowHeight coverage bytes, rows from the top
  float inkWidth = 0.0f;        // pixels of the row the line uses; 0 for no line
};

// Rasterises `text` with the entry's font (TrueType at 82 % of the row height, drawn smaller when
// wider than the row; the pixel font at the full row height, shrunk when wider). Empty text or a
// failing rasteriser gives an empty row of width 0.
CaptionRowImage RenderCaptionRowImage(const FontEntry& entry, const std::string& text, int width,
                                      int rowHeight);

}  // namespace brand
