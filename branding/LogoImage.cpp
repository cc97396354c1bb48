// The logo picture on the CPU.
#include "LogoImage.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "Platform.h"
#include "StbImageDecode.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool ReadWholeFile(const std::string& utf8Path, std::vector<unsigned char>& bytes) {
  std::unique_ptr<FILE, FileCloser> file(platform::OpenFile(utf8Path, "rb"));
  if (!file) return false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file.get());
  if (size < 1 || int64_t(size) > kMaxLogoFileBytes) return false;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  bytes.resize(std::size_t(size));
  return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace

bool DecodeLogoFile(const std::string& utf8Path, LogoPixels& picture) {
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(utf8Path, bytes)) return false;
  return DecodeRgba8(bytes, picture.width, picture.height, picture.rgba);
}

int LogoReductionFactor(int width, int height) {
  int i = 1;
  while (width / i > kMaxLogoSide || height / i > kMaxLogoSide) ++i;
  return i;
}

LogoPixels ReduceLogo(const LogoPixels& straight) {
  const int i = LogoReductionFactor(straight.width, straight.height);
  LogoPixels out;
  out.width = std::max(1, straight.width / i);
  out.height = std::max(1, straight.height / i);
  out.rgba.assign(std::size_t(out.width) * out.height * 4, 0);
  const float blockArea = float(i) * float(i);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (int sy = y * i; sy < std::min(y * i + i, straight.height); ++sy) {
        const uint8_t* row = &straight.rgba[std::size_t(sy) * straight.width * 4];
        for (int sx = x * i; sx < std::min(x * i + i, straight.width); ++sx) {
          const uint8_t* p = row + std::size_t(sx) * 4;
          const float a = float(p[3]);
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
