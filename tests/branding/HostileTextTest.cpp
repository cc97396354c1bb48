// Long and malformed caption lines: a megabyte of text costs what its first kMaxLineCharacters
// characters cost, and bytes that are not text (invalid UTF-8, NULs, format directives) are drawn
// as characters or the replacement glyph.
#include <gtest/gtest.h>

#include <string>

#include "CaptionLimits.h"
#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "PixelLineRasteriser.h"
#include "TrueTypeLineRasteriser.h"
#include "Utf8.h"

using namespace brand;

namespace {

std::string Repeat(const std::string& unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out += unit;
  return out.substr(0, bytes);
}

// The first n characters of valid UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size(); ++end) {
    if ((uint8_t(text[end]) & 0xC0) != 0x80 && count++ == n) break;
  }
  return text.substr(0, end);
}

TEST(HostileText, MegabyteLineIsDrawnAsItsFirstCharacters) {
  const std::string megabyte = Repeat("W\xC3\xA9{TIME}%n ", 1 << 20);
  const std::string head = FirstCharacters(megabyte, kMaxLineCharacters);
  EXPECT_EQ(DecodeUtf8(megabyte, kMaxLineCharacters).size(), kMaxLineCharacters);

  const LineBitmap pixel = RasterisePixelLine(megabyte, 64);
  EXPECT_EQ(pixel.width, 36 * int(kMaxLineCharacters) + 6);
  EXPECT_EQ(pixel.pixels, RasterisePixelLine(head, 64).pixels);

  const std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  for (std::size_t i = 1; i < catalogue.size(); ++i) {
    LineBitmap line, prefix;
    ASSERT_TRUE(RasteriseTrueTypeLine(catalogue[i], megabyte, 52, line));
    ASSERT_TRUE(RasteriseTrueTypeLine(catalogue[i], head, 52, prefix));
    EXPECT_LE(line.width, kMaxLineBitmapWidth) << catalogue[i].name;
    EXPECT_EQ(line.pixels, prefix.pixels) << catalogue[i].name;
  }
}

TEST(HostileText, CaptionsOfOrdinaryLengthAreNotCut) {
  const std::string line120 = Repeat("CCTV 04 NORTH ENTRANCE ", 120);
  EXPECT_EQ(RasterisePixelLine(line120, 64).width, 36 * 120 + 6);
  EXPECT_EQ(DecodeUtf8(line120, kMaxLineCharacters).size(), 120u);
}

TEST(HostileText, BytesThatAreNotTextDrawAsCharacters) {
  // NUL and other code points the pixel font lacks draw as "?"; directives are plain characters.
  EXPECT_EQ(RasterisePixelLine(std::string("A\0B", 3), 64).pixels, RasterisePixelLine("A?B", 64).pixels);
  // A lead byte with one byte after it is one (two-byte) code point.
  EXPECT_EQ(RasterisePixelLine("\xFF\xFE", 64).pixels, RasterisePixelLine("?", 64).pixels);
  EXPECT_EQ(RasterisePixelLine("%s%n", 64).width, 36 * 4 + 6);
  const std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  for (const std::string& text : {std::string("A\0B", 3), std::string("\xFF\xFE\xF8\x88\x80\x80\x80\xC0"),
                                  std::string("%s%n%x%999999999d"), std::string("\xF4\x90\x80\x80")}) {
    LineBitmap line;
    EXPECT_TRUE(RasteriseTrueTypeLine(catalogue[2], text, 52, line));
    EXPECT_GE(line.width, 8);
  }
}

}  // namespace
