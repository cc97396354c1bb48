// The pixel-font rasteriser (sizes, dot placement, glyph choice) and the accent-folding table.
#include <gtest/gtest.h>

#include "PixelLineRasteriser.h"
#include "fonts/PixelGlyphs.h"

using namespace brand;

namespace {

// Draws short strings with RasterisePixelLine and checks the bitmap's size, where its ink lies and
// which glyph each character gets, using the PixelGlyphs rows or the drawing of a plain ASCII
// string as the reference. The remaining tests compare FoldTable, which maps accented letters to
// base letters, with a list of code point ranges and with sample letters. All sizes follow from
// one dot size, which grows with the requested height.
struct InkBox {
  // The start values lie beyond any pixel, so the first inked one sets all four edges. A bitmap
  // without ink keeps right and bottom at -1.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

InkBox Ink(const LineBitmap& b) {
  InkBox box;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (b.pixels[static_cast<std::size_t>(y) * b.width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

}  // namespace

TEST(PixelLine, SizesAtAtlasHeight) {
  const LineBitmap a = RasterisePixelLine("A", 64);
  // The sizes here fit a dot of height / 10 pixels, 6 for 64. A line of n characters is 6n + 1
  // dots wide, five for each glyph plus a blank one, and a blank one in front: 7 x 6 = 42 for "A"
  // and 13 x 6 = 78 for "AB". The height is 10 dots.
  EXPECT_EQ(a.width, 42);
  EXPECT_EQ(a.height, 60);
  const InkBox ink = Ink(a);
  EXPECT_EQ(ink.left, 6);
  EXPECT_EQ(ink.top, 12);
  // Box edges are inclusive, hence the - 1: five dot columns from pixel 6 end at pixel 35.
  EXPECT_EQ(ink.right, 6 + 5 * 6 - 1);
  EXPECT_EQ(ink.bottom, 12 + 7 * 6 - 1);
  EXPECT_EQ(RasterisePixelLine("AB", 64).width, 78);
}

TEST(PixelLine, DotsMatchTheGlyphRows) {
  // Every 6x6 dot of "A" is either fully inked or empty, as its row bytes say.
  const LineBitmap a = RasterisePixelLine("A", 64);
  // The glyph table starts at the space character, code 32, so 'A' is entry 33.
  const uint8_t* rows = PixelGlyphs['A' - 32];
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // One blank dot lies left of the glyph and two above it. Bit 4 of a row byte is the leftmost
      // column: pixel (13, 20) gives c = 1 and r = 1, so bit 3 of rows[1]. The range checks come
      // first, so the margins never index rows.
      const int r = y / 6 - 2, c = x / 6 - 1;
      const bool dot = r >= 0 && r < 7 && c >= 0 && c < 5 && (rows[r] >> (4 - c) & 1);
      ASSERT_EQ(a.pixels[static_cast<std::size_t>(y) * a.width + x], dot ? 255 : 0) << x << "," << y;
    }
  }
}

TEST(PixelLine, SmallHeightsUseOnePixelDots) {
  const LineBitmap b = RasterisePixelLine("A", 15);
  EXPECT_EQ(b.height, 10);
  EXPECT_EQ(b.width, 8);
  const InkBox ink = Ink(b);
  EXPECT_EQ(ink.left, 1);
  EXPECT_EQ(ink.top, 2);
  EXPECT_EQ(ink.bottom, 8);
  // An empty line would be one dot, 6 pixels, wide, and "A" at height 15 would be 7. Both come out
  // as 8, the least width.
  EXPECT_EQ(RasterisePixelLine("", 64).width, 8);
  EXPECT_EQ(RasterisePixelLine("AB", 20).width, 2 * 13);
}

TEST(PixelLine, GlyphChoice) {
  struct Case {
    const char* text;
    const char* drawnAs;
  };
  // Equal pixels also mean equal length, so each code point must fill exactly one cell, even a
  // ligature such as U+00E6.
  const Case cases[] = {
      {"\xC4\x90\xC6\xB0\xE1\xBB\x9Dng", "Duong"},  // U+0110 U+01B0 U+1EDD n g
      {"\xC3\xA6\xC3\x9F\xC3\x98", "asO"},          // ae, sharp s, O with stroke
      {"\xE2\x82\xAC\t", "??"},                     // U+20AC and a tab
      {"\xC2\xB5\xCE\xBC", "uu"},
      {"\xC2\xB7\xE2\x80\xA2", ".."},
      {"\xE2\x80\x93\xE2\x80\x94", "--"},
      {"\xE2\x80\x98\xE2\x80\x99", "''"},
      {"\xE2\x80\x9C\xE2\x80\x9D", "\"\""},
      {"\xC8\xB4", "?"},  // U+0234 lies just past the folded ranges
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RasterisePixelLine(c.text, 64).pixels, RasterisePixelLine(c.drawnAs, 64).pixels) << c.drawnAs;
  }
}

TEST(PixelLine, DegreeSign) {
  const LineBitmap degree = RasterisePixelLine("\xC2\xB0K", 15);
  // U+00B0 and the ordinal sign U+00BA share one glyph.
  EXPECT_EQ(degree.pixels, RasterisePixelLine("\xC2\xBAK", 15).pixels);
  // Cell 0 holds glyph 95, cell 1 the letter K.
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5; ++c) {
      const int row = (2 + r) * degree.width;
      EXPECT_EQ(degree.pixels[row + 1 + c] != 0, (PixelGlyphs[kDegreeGlyph][r] >> (4 - c) & 1) != 0);
      // Dots are one pixel at this height and a cell is six wide, so cell 1 starts at 1 + 6 = 7.
      EXPECT_EQ(degree.pixels[row + 7 + c] != 0, (PixelGlyphs['K' - 32][r] >> (4 - c) & 1) != 0);
    }
  }
}

TEST(FoldTable, HoldsExactlyTheFoldedRanges) {
  // Both ends are inclusive. The gaps are code points with no entry, such as the multiplication
  // sign U+00D7 and the division sign U+00F7.
  const std::pair<uint16_t, uint16_t> ranges[] = {
      {0x00C0, 0x00CF}, {0x00D1, 0x00D6}, {0x00D8, 0x00DD}, {0x00DF, 0x00EF}, {0x00F1, 0x00F6},
      {0x00F8, 0x00FD}, {0x00FF, 0x0125}, {0x0128, 0x0130}, {0x0134, 0x0137}, {0x0139, 0x013E},
      {0x0143, 0x0148}, {0x014C, 0x0151}, {0x0154, 0x0165}, {0x0168, 0x017E}, {0x01A0, 0x01A1},
      {0x01AF, 0x01B0}, {0x01CD, 0x01DC}, {0x01DE, 0x01E1}, {0x01E6, 0x01ED}, {0x01F0, 0x01F0},
      {0x01F4, 0x01F5}, {0x01F8, 0x01FB}, {0x0200, 0x021B}, {0x021E, 0x021F}, {0x0226, 0x0233},
      {0x1EA0, 0x1EF9}};
  std::vector<uint16_t> expected;
  for (const auto& [lo, hi] : ranges) {
    for (uint32_t cp = lo; cp <= hi; ++cp) expected.push_back(static_cast<uint16_t>(cp));
  }
  ASSERT_EQ(expected.size(), kFoldTableSize);
  for (std::size_t i = 0; i < kFoldTableSize; ++i) {
    // Comparing by index also proves that the table is in ascending order without duplicates.
    ASSERT_EQ(FoldTable[i].codePoint, expected[i]) << i;
    ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(FoldTable[i].letter))) << i;
  }
}

TEST(FoldTable, BaseLettersAndExceptions) {
  // Letters such as U+00D8, U+00DF and U+0110 have no Unicode decomposition to a base letter, so
  // their entries cannot be derived from one.
  const std::pair<uint16_t, char> samples[] = {
      {0x00C6, 'A'}, {0x00E6, 'a'}, {0x00D8, 'O'}, {0x00F8, 'o'}, {0x00DF, 's'}, {0x0110, 'D'},
      {0x0111, 'd'}, {0x00C0, 'A'}, {0x00FF, 'y'}, {0x01A0, 'O'}, {0x01B0, 'u'}, {0x01D5, 'U'},
      {0x01F0, 'j'}, {0x0218, 'S'}, {0x1EA4, 'A'}, {0x1EC7, 'e'}, {0x1EF9, 'y'}};
  for (const auto& [cp, letter] : samples) {
    // The capture copies cp under its own name because C++17 lambdas cannot capture a structured
    // binding directly.
    const FoldEntry* e = std::find_if(FoldTable, FoldTable + kFoldTableSize,
                                      [cp = cp](const FoldEntry& f) { return f.codePoint == cp; });
    // Must stop the test when nothing is found, since the next line dereferences e.
    ASSERT_NE(e, FoldTable + kFoldTableSize) << std::hex << cp;
    EXPECT_EQ(e->letter, letter) << std::hex << cp;
  }
}
