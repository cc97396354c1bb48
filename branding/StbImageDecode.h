// The one use of stb_image: decoding a picture held in memory.
#pragma once

#include <cstdint>
#include <vector>

// Decodes PNG, JPEG, BMP or GIF (first frame) bytes into 8-bit RGBA, first row at the top.
bool DecodeRgba8(const std::vector<unsigned char>& bytes, int& width, int& height,
                 std::vector<uint8_t>& rgba);
