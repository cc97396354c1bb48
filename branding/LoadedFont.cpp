// The loaded-font cache: keyed by name (embedded) or path#face (on disk), never evicted. One mutex
// guards the map only; reading and checking a file happen outside it, so a frame asking whether
// a font is ready never waits behind a load.
#include "LoadedFont.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BackgroundLoader.h"
#include "FileAccess.h"
#include "FontCheck.h"

namespace brand {

namespace {

struct Slot {
  std::atomic<const LoadedFont*> font{nullptr};  // set once, by the first load to finish
  std::atomic<bool> loading{false};              // the background loader has it under way
};

// The map is guarded by the mutex and only touched by the threads that ask for fonts; the
// background loader never takes the mutex: it fills a slot it was handed (map entries stay where
// they are) through the slot's atomics.
struct FontCache {
  std::mutex mutex;
  std::map<std::string, Slot> slots;
};

FontCache& Cache() {
  // Never destroyed: a background load may finish while static objects are destroyed.
  static FontCache* cache = new FontCache;
  return *cache;
}

std::string KeyOf(const FontEntry& entry) {
  return entry.data != nullptr ? entry.name : entry.path + "#" + std::to_string(entry.faceIndex);
}

Slot& SlotOf(const FontEntry& entry) {
  FontCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.slots[KeyOf(entry)];
}

std::unique_ptr<LoadedFont> Load(const FontEntry& entry) {
  auto font = std::make_unique<LoadedFont>();
  if (entry.data != nullptr) {
    SetUpLoadedFont(*font, entry.data, std::size_t(entry.size), entry.faceIndex);
  } else if (ReadWholeFile(entry.path, kMaxFontFileBytes, font->ownedBytes)) {
    SetUpLoadedFont(*font, font->ownedBytes.data(), font->ownedBytes.size(), entry.faceIndex);
  }
  return font;
}

// Keeps `font` in the slot unless another load got there first; the font the slot keeps.
const LoadedFont& Publish(Slot& slot, std::unique_ptr<LoadedFont> font) {
  const LoadedFont* kept = nullptr;
  if (slot.font.compare_exchange_strong(kept, font.get())) return *font.release();
  return *kept;
}

}  // namespace

int LoadedFont::GlyphIndex(uint32_t codePoint) const {
  if (codePoint > 0x10FFFF) return 0;
  const int glyph = stbtt_FindGlyphIndex(&info, int(codePoint));
  return glyph > 0 && glyph < glyphCount ? glyph : 0;
}

void SetUpLoadedFont(LoadedFont& font, const unsigned char* bytes, std::size_t size, int faceIndex) {
  font.bytes = bytes;
  font.ok = SetUpCheckedFont(bytes, size, faceIndex, font.info, font.glyphCount);
}

const LoadedFont& LoadFont(const FontEntry& entry) {
  Slot& slot = SlotOf(entry);
  if (const LoadedFont* font = slot.font.load()) return *font;
  return Publish(slot, Load(entry));
}

const LoadedFont* LoadedFontIfReady(const FontEntry& entry) {
  if (entry.data != nullptr) return &LoadFont(entry);
  Slot& slot = SlotOf(entry);
  if (const LoadedFont* font = slot.font.load()) return font;
  if (slot.loading.exchange(true)) return nullptr;
  BackgroundLoader::Instance().Post([&slot, entry](bool cancelled) {
    if (!cancelled) Publish(slot, Load(entry));
    slot.loading = false;
  });
  return nullptr;
}

}  // namespace brand
