// One row of the caption atlas on the CPU.
#include "CaptionRowImage.h"

#include <algorithm>
#include <cstring>

#include "PixelLineRasteriser.h"
#include "TrueTypeLineRasteriser.h"

namespace brand {

// Averages the block of source pixels under each output pixel, with one factor for both axes so
// the letters keep their proportions. Expects a line wider than `width`. A 4096 x 64 line shrunk
// to 2048 has f = 0.5 and n = 32, and sits 16 rows down in a bitmap still 64 high.
LineBitmap ShrinkLineToWidth(const LineBitmap& line, int width) {
  const double f = double(width) / double(line.width);
  const int n = std::max(1, int(line.height * f));
  LineBitmap out;
  out.width = width;
  out.height = line.height;
  out.pixels.assign(std::size_t(width) * line.height, 0);
  const int top = (line.height - n) / 2;
  for (int r = 0; r < n; ++r) {
    const int r0 = int(r / f);
    // At least one source row is read, and none past the bitmap's end; the columns below follow
    // the same rule.
    const int r1 = std::min(line.height, std::max(r0 + 1, int((r + 1) / f)));
    for (int c = 0; c < width; ++c) {
      const int c0 = int(c / f);
      const int c1 = std::min(line.width, std::max(c0 + 1, int((c + 1) / f)));
      unsigned sum = 0, count = 0;
      for (int y = r0; y < r1; ++y)
        for (int x = c0; x < c1; ++x, ++count) sum += line.pixels[std::size_t(y) * line.width + x];
      out.pixels[std::size_t(top + r) * width + c] = uint8_t(count ? sum / count : 0);
    }
  }
  return out;
}

CaptionRowImage RenderCaptionRowImage(const FontEntry& entry, const std::string& text, int width,
                                      int rowHeight) {
  CaptionRowImage row;
  row.pixels.assign(std::size_t(width) * rowHeight, 0);
  if (text.empty()) return row;
  LineBitmap line;
  if (entry.IsPixelFont()) {
    line = RasterisePixelLine(text, rowHeight);
  } else if (!RasteriseTrueTypeLine(entry, text, int(rowHeight * 0.82), line, width)) {
    // The row stays blank with ink width 0.
    return row;
  }
  if (line.width <= 0 || line.height <= 0) return row;
  // Shrinking comes before the copy, which would otherwise cut off the end of a long line.
  if (line.width > width) line = ShrinkLineToWidth(line, width);
  // A taller bitmap loses its bottom rows; a lower one leaves zeros beneath it.
  const int rows = std::min(rowHeight, line.height);
  const int cols = std::min(line.width, width);
  for (int y = 0; y < rows; ++y)
    std::memcpy(&row.pixels[std::size_t(y) * width], &line.pixels[std::size_t(y) * line.width],
                std::size_t(cols));
  row.inkWidth = float(cols);
  return row;
}

}  // namespace brand
