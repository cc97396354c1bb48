// Operations on tightly packed RGBA8 pixel buffers.
#pragma once

#include <cstdint>
#include <vector>

namespace pixels {

// Straight alpha to premultiplied alpha, rounded; opaque pixels are unchanged.
void Premultiply(std::vector<uint8_t>& rgba);

// Premultiplied alpha to straight alpha, rounded and clamped; opaque pixels are unchanged.
void Unpremultiply(std::vector<uint8_t>& rgba);

// Premultiplied alpha to the same picture composited over black: the colours stay, alpha becomes 255.
void MakeOpaque(std::vector<uint8_t>& rgba);

// Reverses the row order (top-down <-> bottom-up).
void FlipRows(std::vector<uint8_t>& rgba, int width, int height);

}  // namespace pixels
