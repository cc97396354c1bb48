// The glyph cache: subpixel buckets, copies of cached glyphs, empty glyphs and the whole flush.
#include <gtest/gtest.h>

#include "EmbeddedFonts.h"
#include "FontCatalogue.h"
#include "GlyphCache.h"

using namespace brand;

namespace {

const LoadedFont& Anton() { return LoadFont(FontCatalogue::Build({})[1]); }

}  // namespace

TEST(GlyphCache, EightSubpixelBuckets) {
  GlyphCache cache;
  const LoadedFont& font = Anton();
  const float scale = stbtt_ScaleForPixelHeight(&font.info, 52.0f);
  struct Case {
    float offset;
    std::size_t entriesAfter;  // a new bucket adds an entry, a known one does not
  };
  const Case cases[] = {{0.0f, 1}, {0.06f, 1}, {0.07f, 2}, {0.5f, 3}, {0.99f, 4}, {0.875f, 4}};
  for (const Case& c : cases) {
    cache.Lookup(font, scale, 'A', c.offset);
    EXPECT_EQ(cache.EntryCount(), c.entriesAfter) << c.offset;
  }
  // Bucket 4 is the glyph shifted right by half a pixel: its coverage differs from bucket 0.
  EXPECT_NE(cache.Lookup(font, scale, 'A', 0.5f).pixels, cache.Lookup(font, scale, 'A', 0.0f).pixels);
  EXPECT_EQ(cache.EntryCount(), 4u);
}

TEST(GlyphCache, GlyphsAndTheirCost) {
  GlyphCache cache;
  const LoadedFont& font = Anton();
  const float scale = stbtt_ScaleForPixelHeight(&font.info, 52.0f);
  const GlyphBitmap space = cache.Lookup(font, scale, ' ', 0.0f);
  EXPECT_EQ(space.width, 0);
  EXPECT_EQ(space.height, 0);
  EXPECT_EQ(space.xOffset, 0);
  EXPECT_EQ(space.yOffset, 0);
  EXPECT_TRUE(space.pixels.empty());
  EXPECT_EQ(cache.CachedBytes(), GlyphCache::kEntryOverheadBytes);

  const GlyphBitmap a = cache.Lookup(font, scale, 'A', 0.0f);
  ASSERT_GT(a.width, 0);
  EXPECT_LT(a.yOffset, 0);  // above the baseline
  EXPECT_EQ(a.pixels.size(), static_cast<std::size_t>(a.width) * a.height);
  EXPECT_EQ(*std::max_element(a.pixels.begin(), a.pixels.end()), 255);
  EXPECT_EQ(cache.CachedBytes(), 2 * GlyphCache::kEntryOverheadBytes + a.pixels.size());

  // Boxes over 4095 pixels draw nothing.
  const GlyphBitmap huge = cache.Lookup(font, 200.0f, 'A', 0.0f);
  EXPECT_EQ(huge.width, 0);
  EXPECT_TRUE(huge.pixels.empty());
}

TEST(GlyphCache, FlushesWholeOncePastTheLimit) {
  const LoadedFont& font = Anton();
  const float scale = stbtt_ScaleForPixelHeight(&font.info, 52.0f);
  const std::size_t glyphBytes = GlyphCache().Lookup(font, scale, 'A', 0.0f).pixels.size();
  GlyphCache cache(glyphBytes + GlyphCache::kEntryOverheadBytes);  // one "A" fits, exactly at the limit
  cache.Lookup(font, scale, 'A', 0.0f);
  cache.Lookup(font, scale, 'B', 0.0f);
  EXPECT_EQ(cache.EntryCount(), 2u);  // at the limit: not yet past it
  const std::size_t aAndB = cache.CachedBytes();
  cache.Lookup(font, scale, 'A', 0.0f);
  EXPECT_EQ(cache.CachedBytes(), aAndB);  // a hit costs nothing
  const GlyphBitmap c = cache.Lookup(font, scale, 'C', 0.0f);
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_EQ(cache.CachedBytes(), c.pixels.size() + GlyphCache::kEntryOverheadBytes);
}
