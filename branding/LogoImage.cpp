// The logo picture on the CPU.
#include "LogoImage.h"

#include <algorithm>

#include "FileAccess.h"

namespace brand {

// Takes a logo from file bytes to texture-ready levels. Decoding yields straight alpha; ReduceLogo
// premultiplies it and brings it within the side limit, and BuildLogoMips then averages those
// premultiplied pixels, so the steps must run in that order. Pictures are moved from step to step,
// so one owner holds each buffer.
LogoPixels AllocateLogoPixels(int width, int height) {
  LogoPixels out;
  out.width = width;
  out.height = height;
  // At least one byte is requested because malloc(0) may return null; malloc matches the free in
  // PixelBuffer's deleter.
  out.rgba.reset(static_cast<uint8_t*>(std::malloc(std::max<std::size_t>(out.Bytes(), 1))));
  return out;
}

bool LogoPictureSizeAccepted(int width, int height) {
  // The product is taken in 64 bits so it cannot overflow. Both limits matter: 8192 x 4096 is
  // exactly the pixel limit and passes, while 8192 x 8192 passes the side test but fails this one.
  return width >= 1 && height >= 1 && width <= kMaxLogoPictureSide && height <= kMaxLogoPictureSide &&
         int64_t(width) * height <= kMaxLogoPicturePixels;
}

bool DecodeLogoFile(const std::string& utf8Path, LogoPixels& picture) {
  std::vector<unsigned char> bytes;
  return ReadWholeFile(utf8Path, kMaxLogoFileBytes, bytes) && DecodeLogoBytes(bytes, picture);
}

bool DecodeLogoBytes(const std::vector<unsigned char>& bytes, LogoPixels& picture) {
  int width = 0, height = 0;
  // The header's size is tested before decoding, so an oversized picture costs no pixel buffer.
  if (!ReadPictureSize(bytes, width, height) || !LogoPictureSizeAccepted(width, height)) return false;
  picture.rgba = DecodeRgba8(bytes, picture.width, picture.height);
  // The decoder reports its own size, which is tested again because later steps index by it.
  return picture.rgba && LogoPictureSizeAccepted(picture.width, picture.height);
}

int LogoReductionFactor(int width, int height) {
  // Division rounds down, so 2049 gives factor 2 (1024), while 3000 needs 3 (1000).
  int i = 1;
  while (width / i > kMaxLogoSide || height / i > kMaxLogoSide) ++i;
  return i;
}

LogoPixels ReduceLogo(LogoPixels straight) {
  const int i = LogoReductionFactor(straight.width, straight.height);
  if (i == 1) {
    uint8_t* p = straight.rgba.get();
    for (std::size_t k = 0; k < straight.Bytes(); k += 4) {
      // Alpha is left as it is and only the colours are scaled: 200 at alpha 128 becomes 100.
      const float a = float(p[k + 3]);
      for (int c = 0; c < 3; ++c) p[k + c] = uint8_t(std::min(255, int(float(p[k + c]) * a / 255.0f + 0.5f)));
    }
    return straight;
  }
  // A side shorter than the factor would divide to 0, as 2000 x 1 does with factor 2, so it is
  // held at 1.
  LogoPixels out = AllocateLogoPixels(std::max(1, straight.width / i), std::max(1, straight.height / i));
  const float blockArea = float(i) * float(i);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (int sy = y * i; sy < std::min(y * i + i, straight.height); ++sy) {
        const uint8_t* row = &straight.rgba[std::size_t(sy) * straight.width * 4];
        for (int sx = x * i; sx < std::min(x * i + i, straight.width); ++sx) {
          const uint8_t* p = row + std::size_t(sx) * 4;
          const float a = float(p[3]);
          // Colours are weighted by alpha before summing, so transparent pixels do not tint the
          // average.
          sum[0] += float(p[0]) * a / 255.0f;
          sum[1] += float(p[1]) * a / 255.0f;
          sum[2] += float(p[2]) * a / 255.0f;
          sum[3] += a;
        }
      }
      uint8_t* o = &out.rgba[(std::size_t(y) * out.width + x) * 4];
      for (int c = 0; c < 4; ++c) o[c] = uint8_t(std::min(255, int(sum[c] / blockArea + 0.5f)));
    }
  }
  return out;
}

std::vector<LogoPixels> BuildLogoMips(LogoPixels base) {
  std::vector<LogoPixels> levels;
  levels.push_back(std::move(base));
  while (levels.back().width > 1 || levels.back().height > 1) {
    // This reference points into the vector, so it must not be used after the push_back below,
    // which may move the elements.
    const LogoPixels& src = levels.back();
    LogoPixels dst = AllocateLogoPixels(std::max(1, src.width / 2), std::max(1, src.height / 2));
    for (int y = 0; y < dst.height; ++y) {
      // For a side of 1 both indices clamp to 0 and the same row counts twice; an odd side such as
      // 5 gives 2 and leaves its last row out.
      const int y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
      for (int x = 0; x < dst.width; ++x) {
        const int x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
        const auto at = [&](int sx, int sy) { return &src.rgba[(std::size_t(sy) * src.width + sx) * 4]; };
        uint8_t* o = &dst.rgba[(std::size_t(y) * dst.width + x) * 4];
        for (int c = 0; c < 4; ++c)
          o[c] = uint8_t((at(x0, y0)[c] + at(x1, y0)[c] + at(x0, y1)[c] + at(x1, y1)[c] + 2) / 4);
      }
    }
    levels.push_back(std::move(dst));
  }
  return levels;
}

}  // namespace brand
