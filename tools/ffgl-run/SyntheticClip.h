// The built-in test clip: a brick wall over a tiled floor with a person walking across the frame
// and back. Generated with integer arithmetic only, so every platform produces the same bytes.
// The clip knows where its walker is: FigureBox gives the figure's box in each frame, so tools
// can measure how well a tracker follows it.
#pragma once

#include <cstdint>
#include <vector>

namespace SyntheticClip {

constexpr int kMaxSize = 8192;

// How fast the figure walks. kNatural: a walking pace at 30 frames per second (one crossing in
// 120 frames, a stride cycle every 30, the walk repeating every 240 frames). kFast: the clip's
// first pace, a crossing every 60 frames and a stride cycle every 24 (the walk repeats every 120
// frames); recorded test fixtures were made with it.
enum class Pace { kNatural, kFast };

// Frames per crossing of the frame and per full walk cycle (two steps) at `pace`.
int CrossingFrames(Pace pace);
int StrideFrames(Pace pace);

// Frame `index` (any integer; the walk repeats every 2 * CrossingFrames) as top-down RGBA8,
// `width` * `height` * 4 bytes. Opaque by default; with `alphaMatte` the alpha is the figure's
// matte (255 on the figure, 0 elsewhere) and RGB is premultiplied by it. Sizes run from 1 to
// kMaxSize; throws std::invalid_argument otherwise.
std::vector<uint8_t> Frame(int index, int width, int height, bool alphaMatte, Pace pace = Pace::kNatural);

// A box in pixels, top-down: columns x0 .. x1 - 1 and rows y0 .. y1 - 1. Empty when x0 >= x1.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The bounding box of the figure's matte in frame `index`: exactly the pixels Frame marks as
// figure. Same size rules as Frame.
Box FigureBox(int index, int width, int height, Pace pace = Pace::kNatural);

}  // namespace SyntheticClip
