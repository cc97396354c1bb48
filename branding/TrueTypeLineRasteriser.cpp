// TrueType line rasteriser: font choice per character, advances with same-font kerning, and the
// glyphs laid down from the glyph cache.
#include "TrueTypeLineRasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "CaptionLimits.h"
#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "GlyphCache.h"
#include "LoadedFont.h"
#include "Utf8.h"

namespace brand {

namespace {

constexpr int kMargin = 4;
constexpr int kMinWidth = 8;
constexpr float kFallbackSize = 0.92f;

// The embedded fallback font, keyed by its catalogue name so that it shares catalogue entry 4's load.
const LoadedFont& FallbackFont() {
  const EmbeddedFont& font = EmbeddedFonts()[kFallbackFontIndex];
  FontEntry entry{std::string(font.family) + FontCatalogue::kEmbeddedSuffix, {}, 0, font.data, font.size};
  return LoadFont(entry);
}

struct PlacedChar {
  const LoadedFont* font;
  float scale;
  uint32_t codePoint;
  int glyph;
};

}  // namespace

bool RasteriseTrueTypeLine(const FontEntry& entry, const std::string& text, int pixelHeight, LineBitmap& bitmap,
                           int fitWidth) {
  const LoadedFont& main = LoadFont(entry);
  if (!main.ok) return false;
  const LoadedFont& fallbackFont = FallbackFont();
  RasteriseLoadedLine(main, fallbackFont.ok ? &fallbackFont : nullptr, text, pixelHeight, GlyphCache::Instance(),
                      bitmap, fitWidth);
  return true;
}

void RasteriseLoadedLine(const LoadedFont& main, const LoadedFont* fallback, const std::string& text,
                         int pixelHeight, GlyphCache& glyphs, LineBitmap& bitmap, int fitWidth) {
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&main.info, &ascent, &descent, &lineGap);
  const float scale = stbtt_ScaleForPixelHeight(&main.info, static_cast<float>(pixelHeight));
  const float fallbackScale =
      fallback != nullptr ? stbtt_ScaleForPixelHeight(&fallback->info, kFallbackSize * pixelHeight) : 0.0f;

  std::vector<PlacedChar> chars;
  for (uint32_t cp : DecodeUtf8(text, kMaxLineCharacters)) {
    const int glyph = main.GlyphIndex(cp);
    if (cp > 127 && fallback != nullptr && glyph == 0) {
      const int fallbackGlyph = fallback->GlyphIndex(cp);
      if (fallbackGlyph != 0) {
        chars.push_back({fallback, fallbackScale, cp, fallbackGlyph});
        continue;
      }
    }
    chars.push_back({&main, scale, cp, glyph});
  }

  std::vector<float> advances(chars.size());
  float total = 0.0f;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const PlacedChar& c = chars[i];
    int advanceWidth = 0, leftBearing = 0;
    stbtt_GetGlyphHMetrics(&c.font->info, c.glyph, &advanceWidth, &leftBearing);
    advances[i] = advanceWidth * c.scale;
    // Kerning only between two characters drawn with the same font.
    if (i + 1 < chars.size() && chars[i + 1].font == c.font) {
      advances[i] += stbtt_GetGlyphKernAdvance(&c.font->info, c.glyph, chars[i + 1].glyph) * c.scale;
    }
    total += advances[i];
  }

  // A line wider than fitWidth is drawn smaller by the factor that makes it fit, in the middle of
  // the full height: drawing it small costs far less than drawing it whole and shrinking the
  // picture. The factor is rounded down to 1/1024 so that lines of about the same width share
  // their glyphs in the cache.
  bitmap.height = static_cast<int>((ascent - descent) * scale) + 2 * kMargin;
  int baseline = static_cast<int>(ascent * scale) + kMargin;
  const int widest = std::clamp(fitWidth, kMinWidth, kMaxLineBitmapWidth);
  if (std::floor(kMargin + total) > float(widest - 2 * kMargin)) {
    const float exact = float(widest - 3 * kMargin) / total;
    const float fit = exact >= 1.0f / 1024.0f ? std::floor(exact * 1024.0f) / 1024.0f : exact;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      chars[i].scale *= fit;
      advances[i] *= fit;
    }
    total *= fit;
    const int shrunkHeight = static_cast<int>((ascent - descent) * scale * fit);
    baseline = (bitmap.height - shrunkHeight) / 2 + static_cast<int>(ascent * scale * fit);
  }
  // Advances come from the font file: the width is bounded whatever they say.
  const float width = std::clamp(kMargin + total, 0.0f, float(widest - 2 * kMargin));
  bitmap.width = std::max(kMinWidth, static_cast<int>(width) + 2 * kMargin);
  bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);

  float penX = kMargin;
  // Pens stay within int range: at most kMaxLineCharacters advances of bounded size.
  for (std::size_t i = 0; i < chars.size() && penX < float(bitmap.width); ++i) {
    const PlacedChar& c = chars[i];
    const int x0 = static_cast<int>(penX);
    const GlyphBitmap glyph = glyphs.Lookup(*c.font, c.scale, c.codePoint, penX - x0);
    const int left = x0 + glyph.xOffset, top = baseline + glyph.yOffset;
    for (int gy = 0; gy < glyph.height; ++gy) {
      const int y = top + gy;
      if (y < 0 || y >= bitmap.height) continue;
      for (int gx = 0; gx < glyph.width; ++gx) {
        const int x = left + gx;
        if (x < 0 || x >= bitmap.width) continue;
        uint8_t& dst = bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
        dst = std::max(dst, glyph.pixels[static_cast<std::size_t>(gy) * glyph.width + gx]);
      }
    }
    penX += advances[i];
  }
}

}  // namespace brand
