// The loaded-font cache: keyed by name (embedded) or path#face (on disk), one mutex, never evicted.
#include "LoadedFont.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform.h"

namespace {

constexpr long kMaxFontFileBytes = 64L * 1024 * 1024;
// Shorter files cannot hold an sfnt or collection header; stb_truetype reads that much unchecked.
constexpr std::size_t kMinFontFileBytes = 12;

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = platform::OpenFile(path, "rb");
  if (f == nullptr) return bytes;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= 1 && size < kMaxFontFileBytes && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    }
  }
  std::fclose(f);
  return bytes;
}

std::unique_ptr<LoadedFont> Load(const FontEntry& entry) {
  auto font = std::make_unique<LoadedFont>();
  if (entry.data != nullptr) {
    font->bytes = entry.data;
  } else {
    font->ownedBytes = ReadWholeFile(entry.path);
    if (font->ownedBytes.size() < kMinFontFileBytes) return font;
    font->bytes = font->ownedBytes.data();
  }
  // A collection accepts face indices below its face count; a single font only face 0.
  if (entry.faceIndex < 0) return font;
  const int offset = stbtt_GetFontOffsetForIndex(font->bytes, entry.faceIndex);
  font->ok = offset >= 0 && stbtt_InitFont(&font->info, font->bytes, offset) != 0;
  return font;
}

}  // namespace

const LoadedFont& LoadFont(const FontEntry& entry) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<LoadedFont>> cache;
  const std::string key =
      entry.data != nullptr ? entry.name : entry.path + "#" + std::to_string(entry.faceIndex);
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<LoadedFont>& slot = cache[key];
  if (!slot) slot = Load(entry);
  return *slot;
}
