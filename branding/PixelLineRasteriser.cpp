// Pixel-font rasteriser: glyph choice (ASCII, look-alike symbols, folded letters) and dot drawing.
#include "PixelLineRasteriser.h"

#include <algorithm>

#include "CaptionLimits.h"
#include "Utf8.h"
#include "fonts/PixelGlyphs.h"

namespace brand {

namespace {

// Draws a line of text as square dots in a one-byte-per-pixel bitmap. The text is decoded to code
// points, each is mapped to a glyph index, and the glyph's set bits are filled as blocks in a
// fixed-width cell. All measures are in dots and are multiplied by the dot size.
constexpr int kMinWidth = 8;
constexpr int kCellDots = 6;         // five dot columns and one empty column
constexpr int kLineDots = 10;        // bitmap height in dots
constexpr int kTopDots = 2;          // empty dot rows above the glyphs
constexpr int kDotsFromHeight = 20;  // smaller heights draw 1-pixel dots

// The glyph table starts at the space, so 'A' (65) is index 33; characters below 32 must not be
// passed.
std::size_t GlyphOf(char c) { return static_cast<std::size_t>(c - 32); }

std::size_t ChooseGlyph(uint32_t cp) {
  if (cp >= 32 && cp <= 126) return cp - 32;
  switch (cp) {
    case 0x00B0:
    case 0x00BA:
      return kDegreeGlyph;
    case 0x00B5:
    case 0x03BC:
      return GlyphOf('u');
    case 0x00B7:
    case 0x2022:
      return GlyphOf('.');
    case 0x2013:
    case 0x2014:
      return GlyphOf('-');
    case 0x2018:
    case 0x2019:
      return GlyphOf('\'');
    case 0x201C:
    case 0x201D:
      return GlyphOf('"');
    default:
      break;
  }
  const FoldEntry* end = FoldTable + kFoldTableSize;
  const FoldEntry* it =
      std::lower_bound(FoldTable, end, cp, [](const FoldEntry& e, uint32_t v) { return e.codePoint < v; });
  // The end test comes first because the search returns end when every entry is smaller.
  return it != end && it->codePoint == cp ? GlyphOf(it->letter) : GlyphOf('?');
}

}  // namespace

LineBitmap RasterisePixelLine(const std::string& text, int pixelHeight) {
  // Rounded down, so height 47 gives 4-pixel dots; the fixed 1 keeps heights below 10 from
  // dividing to 0.
  const int d = pixelHeight >= kDotsFromHeight ? pixelHeight / 10 : 1;
  const std::vector<uint32_t> codePoints = DecodeUtf8(text, kMaxLineCharacters);
  const int n = static_cast<int>(codePoints.size());
  LineBitmap bitmap;
  bitmap.height = kLineDots * d;
  // Three characters with 2-pixel dots are 38 wide; an empty text still gives a blank bitmap 8
  // wide.
  bitmap.width = std::max(kMinWidth, d * (kCellDots * n + 1));
  bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);

  for (int i = 0; i < n; ++i) {
    const uint8_t* rows = PixelGlyphs[ChooseGlyph(codePoints[i])];
    // One dot of left margin, then six per character: with 2-pixel dots the second cell starts at
    // 14.
    const int cellX = d + kCellDots * d * i;
    for (int r = 0; r < static_cast<int>(kPixelGlyphRows); ++r) {
      for (int c = 0; c < 5; ++c) {
        // Bit 4 is the leftmost column; clear bits keep the zero background.
        if ((rows[r] >> (4 - c) & 1) == 0) continue;
        const int x0 = cellX + c * d, y0 = (kTopDots + r) * d;
        for (int y = y0; y < std::min(y0 + d, bitmap.height); ++y) {
          for (int x = x0; x < std::min(x0 + d, bitmap.width); ++x) {
            bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x] = 255;
          }
        }
      }
    }
  }
  return bitmap;
}

}  // namespace brand
