// Lenient UTF-8 decoder.
#include "Utf8.h"

namespace brand {

std::vector<uint32_t> DecodeUtf8(const std::string& text, std::size_t maxCodePoints) {
  std::vector<uint32_t> codePoints;
  const std::size_t n = text.size();
  std::size_t i = 0;
  // Each pass consumes at least one byte, so the loop ends on any input; empty text gives an empty
  // vector.
  while (i < n && codePoints.size() < maxCodePoints) {
    const auto byte = [&](std::size_t k) {
      return static_cast<uint32_t>(static_cast<unsigned char>(text[i + k]));
    };
    const uint32_t a = byte(0);
    if (a >= 0xF0 && i + 3 < n) {
      codePoints.push_back((a & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 |
                           (byte(3) & 0x3F));
      i += 4;
    } else if (a >= 0xE0 && i + 2 < n) {
      // Bytes E2 82 AC give 0x2000 | 0x80 | 0x2C = 0x20AC. If the text ends after E2 82, the next
      // branch takes both bytes instead.
      codePoints.push_back((a & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
      i += 3;
    } else if (a >= 0xC0 && i + 1 < n) {
      codePoints.push_back((a & 0x1F) << 6 | (byte(1) & 0x3F));
      i += 2;
    } else {
      codePoints.push_back(a);
      i += 1;
    }
  }
  return codePoints;
}

}  // namespace brand
