// The logo picture on the CPU: reading the file within the size limit, decoding it with
// stb_image, and the premultiplying integer box reduction to at most 2048 pixels a side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t kMaxLogoFileBytes = 64 * 1024 * 1024 - 1;
constexpr int kMaxLogoSide = 2048;

// RGBA8 pixels, first row at the top of the picture.
struct LogoPixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Reads and decodes the file (PNG, JPEG, BMP, GIF's first frame) as straight RGBA8. False for a
// missing file, a size outside 1 to kMaxLogoFileBytes, a short read or an undecodable picture.
bool DecodeLogoFile(const std::string& utf8Path, LogoPixels& picture);

// The smallest whole factor i >= 1 with width / i and height / i both at most kMaxLogoSide.
int LogoReductionFactor(int width, int height);

// Premultiplies and box-reduces by LogoReductionFactor: each output pixel averages an i x i block;
// the last columns and rows that do not fill a block are dropped.
LogoPixels ReduceLogo(const LogoPixels& straight);
