// RGBA8 buffer operations.
#include "Pixels.h"

#include <algorithm>

namespace pixels {

// Changes RGBA8 buffers in place, taking four bytes per pixel with alpha last. Integer division
// rounds by adding about half the divisor first: 200 at alpha 128 premultiplies to (25600 + 127) /
// 255 = 100, and back to (25500 + 64) / 128 = 199, so a round trip can lose a step.
void Premultiply(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * a + 127) / 255);
  }
}

void Unpremultiply(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    // Alpha 0 would divide by zero; such a pixel keeps its bytes.
    if (a == 255 || a == 0) continue;
    for (size_t c = 0; c < 3; ++c) {
      // A colour above its alpha needs the clamp: 200 at alpha 100 gives 510.
      rgba[i + c] = static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
  }
}

void MakeOpaque(std::vector<uint8_t>& rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

void FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  // With an odd height the middle row stays where it is.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(rgba.begin() + top * stride, rgba.begin() + (top + 1) * stride,
                     rgba.begin() + bottom * stride);
  }
}

}  // namespace pixels
