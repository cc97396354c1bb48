// The plug-in's stb_image translation unit: PNG, JPEG, BMP and GIF only, with static functions so
// no stb symbol leaves this file.
#if defined(__GNUC__) && !defined(__clang__)
// GCC's optimiser reports stb_image's memory reader context as maybe uninitialised once it is
// inlined here; the decoder initialises every field it reads before use.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include "StbImageDecode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include <stb_image.h>

#include "BigEndian.h"

namespace brand {

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// stb_image copies each PNG data chunk into a buffer it allocates at the first non-empty one, so an
// empty data chunk before that is a zero-length copy to a null pointer (undefined behaviour). Empty
// data chunks carry nothing: a copy of the PNG without them decodes to the same picture. Returns
// false (and leaves `out` alone) when the bytes have none, so the usual file is not copied.
bool WithoutEmptyPngData(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& out) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0)
    return false;
  // Chunks: 4-byte length, 4-byte type, data, 4-byte CRC. The decoder copies the data as soon as
  // it has read length and type, so an empty data chunk cut short before its CRC counts too. A
  // chunk cut short ends the walk; the decoder reports the damage.
  std::vector<std::pair<std::size_t, std::size_t>> empty;  // offset, bytes
  std::size_t at = sizeof kPngSignature;
  while (bytes.size() - at >= 8) {
    const std::size_t length = Be32(&bytes[at]), left = bytes.size() - at;
    if (length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) empty.emplace_back(at, std::min<std::size_t>(12, left));
    if (left < 12 || length > left - 12) break;
    at += 12 + length;
  }
  if (empty.empty()) return false;
  out.clear();
  std::size_t from = 0;
  for (const auto& [chunk, size] : empty) {
    out.insert(out.end(), bytes.begin() + from, bytes.begin() + chunk);
    from = chunk + size;
  }
  out.insert(out.end(), bytes.begin() + from, bytes.end());
  return true;
}

}  // namespace

bool ReadPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
  if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) return false;
  int channels = 0;
  return stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) != 0;
}

PixelBuffer DecodeRgba8(const std::vector<unsigned char>& bytes, int& width, int& height) {
  if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) return nullptr;
  std::vector<unsigned char> cleaned;
  const std::vector<unsigned char>& input = WithoutEmptyPngData(bytes, cleaned) ? cleaned : bytes;
  int w = 0, h = 0, channels = 0;
  PixelBuffer pixels(stbi_load_from_memory(input.data(), int(input.size()), &w, &h, &channels, 4));
  if (!pixels) return nullptr;
  width = w;
  height = h;
  return pixels;
}

}  // namespace brand
