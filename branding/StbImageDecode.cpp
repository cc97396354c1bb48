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
#include "StbImageDecode.h"

#include <stb_image.h>

bool DecodeRgba8(const std::vector<unsigned char>& bytes, int& width, int& height,
                 std::vector<uint8_t>& rgba) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return false;
  rgba.assign(pixels, pixels + std::size_t(w) * h * 4);
  stbi_image_free(pixels);
  width = w;
  height = h;
  return true;
}
