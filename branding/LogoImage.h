// The logo picture on the CPU: reading the file within the size limits, checking the header's
// size before decoding with stb_image, the premultiplying integer box reduction to at most 1024
// pixels a side and the mip chain. All of it runs on the background loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "StbImageDecode.h"

namespace brand {

constexpr int64_t kMaxLogoFileBytes = 64 * 1024 * 1024 - 1;
// Largest texture side; bigger pictures are box-reduced by a whole factor. A texture is made in
// one frame on the rendering thread, and a software rasteriser fills all of its memory then: a
// 2048 x 1024 logo with its mips (11 MiB) took 36 to 48 ms of a frame on our test machine, a
// 1024 x 1024 one (5.3 MiB) 8 to 23 ms (large logos therefore reuse kept storage, LogoCache.h).
// The largest logo the effect draws is 0.64 of the output's height.
constexpr int kMaxLogoSide = 1024;
// Largest picture accepted for decoding, by its header: side and pixel count.
constexpr int kMaxLogoPictureSide = 8192;
constexpr int64_t kMaxLogoPicturePixels = 32LL * 1024 * 1024;

// RGBA8 pixels, first row at the top of the picture.
struct LogoPixels {
  int width = 0;
  int height = 0;
  PixelBuffer rgba;

  std::size_t Bytes() const { return std::size_t(width) * std::size_t(height) * 4; }
};

// A width x height picture in a new (uninitialised) buffer.
LogoPixels AllocateLogoPixels(int width, int height);

// True when a picture of this size may be decoded.
bool LogoPictureSizeAccepted(int width, int height);

// Reads and decodes the file (PNG, JPEG, BMP, GIF's first frame) as straight RGBA8. False for a
// file that is not a regular file of 1 to kMaxLogoFileBytes bytes, a short read, a header that
// is not a picture or whose size is not accepted, or a picture that does not decode.
bool DecodeLogoFile(const std::string& utf8Path, LogoPixels& picture);
// The same for a file already read.
bool DecodeLogoBytes(const std::vector<unsigned char>& bytes, LogoPixels& picture);

// The smallest whole factor i >= 1 with width / i and height / i both at most kMaxLogoSide.
int LogoReductionFactor(int width, int height);

// Premultiplies and box-reduces by LogoReductionFactor: each output pixel averages an i x i block;
// the last columns and rows that do not fill a block are dropped. With factor 1 the picture is
// premultiplied in its own buffer.
LogoPixels ReduceLogo(LogoPixels straight);

// The texture's levels: `base` first, then each level half the size of the one before (rounded
// down, at least 1) averaging 2 x 2 blocks, down to 1 x 1.
std::vector<LogoPixels> BuildLogoMips(LogoPixels base);

}  // namespace brand
