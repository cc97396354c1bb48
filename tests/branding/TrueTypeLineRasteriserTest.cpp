// The TrueType line rasteriser: bitmap size rules, lines fitted to a width, fallback glyphs on the
// main baseline, kerning only inside one font, and failure for fonts that do not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FontCatalogue.h"
#include "CaptionRowImage.h"
#include "GlyphCache.h"
#include "LoadedFont.h"
#include "TrueTypeLineRasteriser.h"

using namespace brand;

namespace {

constexpr int kHeight = 52;
constexpr uint32_t kEDotCircumflex = 0x1EC7;  // Vietnamese e with circumflex and dot below
const char* const kEDotCircumflexUtf8 = "\xE1\xBB\x87";

// "Bebas Neue (Qor)": kerns "AV" but lacks Vietnamese letters such as U+1EC7.
const FontEntry& Bebas() {
  static const std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  return catalogue[3];
}
const FontEntry& Fallback() {
  static const std::vector<FontEntry> catalogue = FontCatalogue::Build({});
  return catalogue[4];
}

struct Metrics {
  const LoadedFont* font;
  float scale;
  int ascent, descent;
};

Metrics MetricsOf(const FontEntry& entry, float pixelHeight) {
  const LoadedFont& font = LoadFont(entry);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);
  return {&font, stbtt_ScaleForPixelHeight(&font.info, pixelHeight), ascent, descent};
}

float Advance(const Metrics& m, uint32_t cp) {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&m.font->info, static_cast<int>(cp), &advance, &bearing);
  return advance * m.scale;
}

float Kern(const Metrics& m, uint32_t a, uint32_t b) {
  return stbtt_GetCodepointKernAdvance(&m.font->info, static_cast<int>(a), static_cast<int>(b)) * m.scale;
}

}  // namespace

TEST(TrueTypeLine, SpacesGiveAnEmptyBitmapOfTheLineSize) {
  const Metrics m = MetricsOf(Bebas(), kHeight);
  LineBitmap line;
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), "   ", kHeight, line));
  EXPECT_EQ(line.height, static_cast<int>((m.ascent - m.descent) * m.scale) + 8);
  EXPECT_EQ(line.width, std::max(8, static_cast<int>(4 + 3 * Advance(m, ' ')) + 8));
  EXPECT_GE(line.width, 8);
  EXPECT_EQ(line.pixels.size(), static_cast<std::size_t>(line.width) * line.height);
  EXPECT_EQ(*std::max_element(line.pixels.begin(), line.pixels.end()), 0);
}

TEST(TrueTypeLine, WideLineIsDrawnSmallerToFitItsWidth) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "WM ";
  LineBitmap whole, fitted, narrow;
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), text, kHeight, whole));
  ASSERT_GT(whole.width, 1000);
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), text, kHeight, fitted, 500));
  EXPECT_LE(fitted.width, 500);
  EXPECT_GE(fitted.width, 480);
  EXPECT_EQ(fitted.height, whole.height);

  // Much like the whole line shrunk with a box filter: ink in the same rows, about as much of it.
  const LineBitmap shrunk = ShrinkLineToWidth(whole, fitted.width);
  const auto rowInk = [](const LineBitmap& b, int y) {
    long sum = 0;
    for (int x = 0; x < b.width; ++x) sum += b.pixels[std::size_t(y) * b.width + x];
    return sum;
  };
  long fittedInk = 0, shrunkInk = 0;
  for (int y = 0; y < fitted.height; ++y) {
    const long a = rowInk(fitted, y), b = rowInk(shrunk, y);
    fittedInk += a;
    shrunkInk += b;
    if (y < 2 || y >= fitted.height - 2) {
      EXPECT_EQ(a, 0) << "row " << y;
    }
  }
  EXPECT_NEAR(double(fittedInk) / double(shrunkInk), 1.0, 0.15);
  int top = 0, bottom = fitted.height - 1;
  while (rowInk(fitted, top) == 0) ++top;
  while (rowInk(fitted, bottom) == 0) --bottom;
  EXPECT_NEAR(top + bottom, fitted.height - 1, 4) << "the smaller line sits in the middle";

  // A line that fits is drawn as it is.
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), text, kHeight, narrow, whole.width));
  EXPECT_EQ(narrow.pixels, whole.pixels);
}

TEST(TrueTypeLine, FailsWhenTheFontDoesNotLoad) {
  LineBitmap line;
  line.width = 3;
  EXPECT_FALSE(RasteriseTrueTypeLine({"Gone", "/nonexistent/gone.ttf", 0, nullptr, 0}, "Hi", kHeight, line));
  EXPECT_EQ(line.width, 3);
}

TEST(TrueTypeLine, MissingLetterComesFromTheFallbackOnTheSameBaseline) {
  const Metrics main = MetricsOf(Bebas(), kHeight);
  const Metrics fallback = MetricsOf(Fallback(), 0.92f * kHeight);
  ASSERT_EQ(stbtt_FindGlyphIndex(&main.font->info, kEDotCircumflex), 0);
  ASSERT_NE(stbtt_FindGlyphIndex(&fallback.font->info, kEDotCircumflex), 0);

  LineBitmap line;
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), kEDotCircumflexUtf8, kHeight, line));
  EXPECT_EQ(line.width, static_cast<int>(4 + Advance(fallback, kEDotCircumflex)) + 8);
  // The fallback glyph at 92 % sits at pen x 4 on the main font's baseline; nothing else is inked.
  const GlyphBitmap glyph =
      GlyphCache::Instance().Lookup(*fallback.font, fallback.scale, kEDotCircumflex, 0.0f);
  ASSERT_GT(glyph.width, 0);
  const int baseline = static_cast<int>(main.ascent * main.scale) + 4;
  std::vector<uint8_t> expected(line.pixels.size(), 0);
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      const int px = 4 + glyph.xOffset + x, py = baseline + glyph.yOffset + y;
      if (px >= 0 && px < line.width && py >= 0 && py < line.height) {
        expected[static_cast<std::size_t>(py) * line.width + px] =
            glyph.pixels[static_cast<std::size_t>(y) * glyph.width + x];
      }
    }
  }
  EXPECT_EQ(line.pixels, expected);
}

TEST(TrueTypeLine, KernsOnlyWithinOneFont) {
  const Metrics main = MetricsOf(Bebas(), kHeight);
  const Metrics fallback = MetricsOf(Fallback(), 0.92f * kHeight);
  ASSERT_LT(Kern(main, 'A', 'V'), -0.5f);

  // Eight letters of the main font: seven kerned pairs.
  LineBitmap kerned;
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), "AVAVAVAV", kHeight, kerned));
  const float plain = 4 * (Advance(main, 'A') + Advance(main, 'V'));
  const float kerns = 4 * Kern(main, 'A', 'V') + 3 * Kern(main, 'V', 'A');
  EXPECT_EQ(kerned.width, static_cast<int>(4 + plain + kerns) + 8);
  ASSERT_NE(static_cast<int>(4 + plain + kerns), static_cast<int>(4 + plain));

  // Alternating main and fallback letters: plain advances only. "L" and U+1EEE were chosen because
  // kerning looked up with the other font's glyph index would move them (by -88 and +60 units).
  const uint32_t uTilde = 0x1EEE;
  ASSERT_EQ(stbtt_FindGlyphIndex(&main.font->info, uTilde), 0);
  LineBitmap mixed;
  ASSERT_TRUE(RasteriseTrueTypeLine(Bebas(), "L\xE1\xBB\xAEL\xE1\xBB\xAE", kHeight, mixed));
  EXPECT_EQ(mixed.width, static_cast<int>(4 + 2 * Advance(main, 'L') + 2 * Advance(fallback, uTilde)) + 8);
}

TEST(TrueTypeLine, FontOnDisk) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "DejaVu fonts are not installed";
  LineBitmap line;
  ASSERT_TRUE(RasteriseTrueTypeLine({"DejaVu Sans", path, 0, nullptr, 0}, "Qor 12:00", kHeight, line));
  EXPECT_GT(line.width, 8);
  EXPECT_EQ(line.height, kHeight + 8);
  EXPECT_EQ(*std::max_element(line.pixels.begin(), line.pixels.end()), 255);
}
