// The one use of stb_image: reading a picture's header and decoding it, from memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace brand {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
// Pixels allocated with malloc (stb_image's own buffers and the logo's reduced levels).
using PixelBuffer = std::unique_ptr<uint8_t[], FreeDeleter>;

// The picture's size from its header alone; false when stb_image does not recognise it.
bool ReadPictureSize(const std::vector<unsigned char>& bytes, int& width, int& height);

// Decodes PNG, JPEG, BMP or GIF (first frame) bytes into 8-bit RGBA, first row at the top, in
// the buffer stb_image allocates (kept, not copied). Sides above 8192 are refused by the decoder
// as well. Null on failure.
PixelBuffer DecodeRgba8(const std::vector<unsigned char>& bytes, int& width, int& height);

}  // namespace brand
