// Process-wide cache of rasterised TrueType glyphs, shared by every instance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

#include "LineBitmap.h"
#include "LoadedFont.h"

namespace brand {

class GlyphCache {
 public:
  static constexpr std::size_t kFlushBytes = 48u * 1024 * 1024;
  static constexpr std::size_t kEntryOverheadBytes = 104;
  static constexpr int kSubpixelBuckets = 8;

  // The cache of this process.
  static GlyphCache& Instance();

  // Emptied whole before an insertion once the cached bytes exceed flushBytes.
  explicit GlyphCache(std::size_t flushBytes = kFlushBytes) : flushBytes_(flushBytes) {}

  // A copy of the glyph of `codePoint` at `scale`, shifted right by the subpixel offset (0 to 1)
  // rounded to an eighth of a pixel; rasterised on the first request for that key.
  GlyphBitmap Lookup(const LoadedFont& font, float scale, uint32_t codePoint, float subpixelOffset);

  // Cached bitmap bytes plus the per-entry overhead.
  std::size_t CachedBytes() const;
  std::size_t EntryCount() const;

 private:
  using Key = std::tuple<const LoadedFont*, float, uint32_t, int>;

  const std::size_t flushBytes_;
  mutable std::mutex mutex_;
  std::map<Key, GlyphBitmap> glyphs_;
  std::size_t cachedBytes_ = 0;
};

}  // namespace brand
