// Glyph cache: key lookup, whole-cache flush, and stb_truetype rasterisation of misses.
#include "GlyphCache.h"

#include <algorithm>

namespace brand {

namespace {

// Serves glyph bitmaps from a map and rasterises the ones not there yet. A lookup rounds the
// subpixel offset to a bucket, so near offsets share one bitmap, and holds the mutex through
// rasterising, so a glyph is drawn once per key while it stays cached. The key holds the font's
// address, which must therefore stay valid and unchanged.
constexpr int kMaxGlyphSide = 4095;

// Draws the glyph with stb_truetype's anti-aliased rasteriser (curves flattened to 0.35 pixel).
GlyphBitmap RasteriseGlyph(const LoadedFont& font, float scale, uint32_t codePoint, float shiftX) {
  GlyphBitmap glyph;
  const stbtt_fontinfo& info = font.info;
  const int index = font.GlyphIndex(codePoint);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&info, index, scale, scale, shiftX, 0.0f, &x0, &y0, &x1, &y1);
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0 || w > kMaxGlyphSide || h > kMaxGlyphSide) return glyph;
  glyph = {x0, y0, w, h, std::vector<uint8_t>(static_cast<std::size_t>(w) * h)};
  stbtt_MakeGlyphBitmapSubpixel(&info, glyph.pixels.data(), w, h, w, scale, scale, shiftX, 0.0f, index);
  return glyph;
}

}  // namespace

GlyphCache& GlyphCache::Instance() {
  static GlyphCache cache;
  return cache;
}

GlyphBitmap GlyphCache::Lookup(const LoadedFont& font, float scale, uint32_t codePoint,
                               float subpixelOffset) {
  // Offset 0.3 gives 2.9, so bucket 2 and a shift of 0.25; 0.97 gives 8.26, clamped from 8 to 7, a
  // shift of 0.875.
  const int bucket =
      std::clamp(static_cast<int>(kSubpixelBuckets * subpixelOffset + 0.5f), 0, kSubpixelBuckets - 1);
  const Key key{&font, scale, codePoint, bucket};
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  if (cachedBytes_ > flushBytes_) {
    glyphs_.clear();
    cachedBytes_ = 0;
  }
  const float shiftX = static_cast<float>(bucket) / kSubpixelBuckets;
  const GlyphBitmap& glyph = glyphs_[key] = RasteriseGlyph(font, scale, codePoint, shiftX);
  // The overhead lets blank glyphs, which have no pixels, count towards the flush too.
  cachedBytes_ += glyph.pixels.size() + kEntryOverheadBytes;
  return glyph;
}

std::size_t GlyphCache::CachedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cachedBytes_;
}

std::size_t GlyphCache::EntryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return glyphs_.size();
}

}  // namespace brand
