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

#include <climits>

#include <stb_image.h>

#include "PictureGuards.h"

namespace brand {

bool ReadPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height) {
  if (bytes.empty() || bytes.size() > std::size_t(INT_MAX) || !JpegHuffmanTablesFit(bytes)) return false;
  int channels = 0;
  return stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels) != 0;
}

PixelBuffer DecodeRgba8(const std::vector<unsigned char>& bytes, int& width, int& height) {
  if (bytes.empty() || bytes.size() > std::size_t(INT_MAX) || !JpegHuffmanTablesFit(bytes)) return nullptr;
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
