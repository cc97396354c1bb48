// The built-in test clip: a brick wall over a tiled floor with a person walking across the frame
// and back (one crossing every 60 frames). Generated with integer arithmetic only, so every
// platform produces the same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace SyntheticClip {

constexpr int kMaxSize = 8192;

// Frame `index` (any integer; the walk repeats every 120 frames) as top-down RGBA8, `width` *
// `height` * 4 bytes. Opaque by default; with `alphaMatte` the alpha is the figure's matte (255
// on the figure, 0 elsewhere) and RGB is premultiplied by it. Sizes run from 1 to kMaxSize;
// throws std::invalid_argument otherwise.
std::vector<uint8_t> Frame(int index, int width, int height, bool alphaMatte);

}  // namespace SyntheticClip
