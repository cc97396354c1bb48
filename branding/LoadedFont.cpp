// The loaded-font cache: keyed by name (embedded) or path#face (on disk), never evicted. One mutex
// guards the map only; reading and checking a file happen outside it, so a frame asking whether
// a font is ready never waits behind a load.
#include "LoadedFont.h"

#include <condition_variable>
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
  std::unique_ptr<LoadedFont> font;  // set once the load finished
  bool loading = false;              // a thread is loading it
};

struct FontCache {
  std::mutex mutex;
  std::condition_variable loaded;
  std::map<std::string, Slot> slots;
};

FontCache& Cache() {
  static FontCache cache;
  return cache;
}

std::string KeyOf(const FontEntry& entry) {
  return entry.data != nullptr ? entry.name : entry.path + "#" + std::to_string(entry.faceIndex);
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

void Publish(const std::string& key, std::unique_ptr<LoadedFont> font) {
  FontCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  Slot& slot = cache.slots[key];
  slot.font = std::move(font);
  slot.loading = false;
  cache.loaded.notify_all();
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
  const std::string key = KeyOf(entry);
  FontCache& cache = Cache();
  {
    std::unique_lock<std::mutex> lock(cache.mutex);
    Slot& slot = cache.slots[key];
    cache.loaded.wait(lock, [&] { return !slot.loading; });
    if (slot.font) return *slot.font;
    slot.loading = true;
  }
  std::unique_ptr<LoadedFont> font = Load(entry);
  const LoadedFont& result = *font;
  Publish(key, std::move(font));
  return result;
}

const LoadedFont* LoadedFontIfReady(const FontEntry& entry) {
  if (entry.data != nullptr) return &LoadFont(entry);
  const std::string key = KeyOf(entry);
  FontCache& cache = Cache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    Slot& slot = cache.slots[key];
    if (slot.font) return slot.font.get();
    if (slot.loading) return nullptr;
    slot.loading = true;
  }
  BackgroundLoader::Instance().Post([key, entry](bool cancelled) {
    if (cancelled) {
      FontCache& c = Cache();
      std::lock_guard<std::mutex> lock(c.mutex);
      c.slots[key].loading = false;
      c.loaded.notify_all();
      return;
    }
    Publish(key, Load(entry));
  });
  return nullptr;
}

}  // namespace brand
