// Synthetic clip generation. The figure is posed in "units" (1000 = figure height, x forward,
// y up from the ground) and drawn as capsules and ellipses in 1/16-pixel canvas coordinates.
#include "SyntheticClip.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace SyntheticClip {

namespace {

// Draws one frame of the clip into a Canvas, or just the figure to measure its box. Frame and
// FigureBox check the size, make a fresh Canvas and call DrawFigure, which derives the whole pose
// from the frame index; nothing is kept between calls, so frames can be asked for in any order.
// Shapes pass through ForBox, which clips to the canvas, then Put, which records colour and figure
// membership together. The background has to come first, because later pixels replace earlier
// ones, matte included. Changing any rounding step changes the output bytes.
constexpr int64_t kSub = 16;           // canvas subpixels per pixel
constexpr int64_t kLegLength = 470;    // hip to ankle, units
constexpr int64_t kArmLength = 300;    // shoulder to hand, units
constexpr int64_t kStrideReach = 170;  // largest forward or backward foot offset, units

struct Rgb {
  int r, g, b;
};

struct Point {
  int64_t x, y;
};

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Hashing b before mixing it with a makes the order of the arguments matter; negative inputs wrap
// to unsigned, which is well defined.
uint32_t Hash2(int a, int b) {
  return Hash(static_cast<uint32_t>(a) * 0x9E3779B1u ^ Hash(static_cast<uint32_t>(b)));
}

// Small signed noise in [-amplitude, amplitude].
int Noise(int x, int y, int amplitude) {
  return static_cast<int>(Hash2(x, y) % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
}

// Square root rounded down, found one binary digit at a time without floating point. For 10: bit
// starts at 4, root becomes 4 with 6 left, then bit 1 fits (6 >= 5) and root becomes 3. Zero and
// negative values give 0.
int64_t ISqrt(int64_t value) {
  if (value <= 0) return 0;
  int64_t root = 0;
  int64_t bit = int64_t{1} << 62;
  while (bit > value) bit >>= 2;
  while (bit != 0) {
    if (value >= root + bit) {
      value -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// Triangle wave over `period` frames between -amplitude and amplitude, rising in the first half.
int64_t Triangle(int phase, int period, int64_t amplitude) {
  // With period 30 and amplitude 170, phase 0 gives -170, phase 7 gives -12 and phase 15 gives
  // 170. The period must be at least 2, or half is zero and the division fails.
  const int half = period / 2;
  return phase < half ? -amplitude + 2 * amplitude * phase / half
                      : amplitude - 2 * amplitude * (phase - half) / half;
}

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::min(255, std::max(0, value))); }

// Holds the RGBA pixels and a parallel matte with one byte per pixel. Both start zeroed, so a
// canvas without a background has an empty matte until figure shapes are drawn.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        rgba_(static_cast<size_t>(width) * height * 4),
        matte_(static_cast<size_t>(width) * height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Does no bounds check: x and y must lie on the canvas. Passing false for figure also clears an
  // earlier matte mark.
  void Put(int x, int y, Rgb c, bool figure) {
    const size_t i = static_cast<size_t>(y) * width_ + x;
    rgba_[i * 4 + 0] = Clamp(c.r);
    rgba_[i * 4 + 1] = Clamp(c.g);
    rgba_[i * 4 + 2] = Clamp(c.b);
    rgba_[i * 4 + 3] = 255;
    matte_[i] = figure;
  }

  // Fills the pixels whose centres lie within `radius` of segment a-b with colour(x, y).
  template <typename Colour>
  void Capsule(Point a, Point b, int64_t radius, Colour colour) {
    const Point d = {b.x - a.x, b.y - a.y};
    const int64_t length2 = d.x * d.x + d.y * d.y;
    ForBox(std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::max(a.x, b.x) + radius,
           std::max(a.y, b.y) + radius, [&](int x, int y, int64_t px, int64_t py) {
             // t is the projection of the pixel centre onto the segment, scaled by length2 and
             // clamped to its ends, which rounds the caps. When a and b coincide, t stays 0 and
             // the shape is a disc around a.
             int64_t t = length2 > 0 ? (px - a.x) * d.x + (py - a.y) * d.y : 0;
             t = std::max<int64_t>(0, std::min(t, length2));
             const int64_t cx = length2 > 0 ? a.x + d.x * t / length2 : a.x;
             const int64_t cy = length2 > 0 ? a.y + d.y * t / length2 : a.y;
             const int64_t dx = px - cx, dy = py - cy;
             if (dx * dx + dy * dy <= radius * radius) Put(x, y, colour(x, y), true);
           });
  }

  template <typename Colour>
  void Ellipse(Point c, int64_t rx, int64_t ry, Colour colour) {
    ForBox(c.x - rx, c.y - ry, c.x + rx, c.y + ry, [&](int x, int y, int64_t px, int64_t py) {
      const int64_t dx = px - c.x, dy = py - c.y;
      // The ellipse equation multiplied through by rx² * ry², which avoids a division and its
      // rounding.
      if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry) Put(x, y, colour(x, y), true);
    });
  }

  Box MatteBounds() const {
    // Starts inverted, so the first figure pixel sets all four edges. The + 1 on x1 and y1 keeps
    // them exclusive; if no pixel is marked, x0 stays at the width and an all-zero box is
    // returned.
    Box box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!matte_[static_cast<size_t>(y) * width_ + x]) continue;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
      }
    }
    return box.x0 < box.x1 ? box : Box{};
  }

  // Moves the pixels out, so the canvas must not be drawn on afterwards. Figure pixels already
  // have alpha 255, so clearing the others is enough to make the result premultiplied.
  std::vector<uint8_t> Finish(bool alphaMatte) {
    if (alphaMatte) {
      for (size_t i = 0; i < matte_.size(); ++i) {
        if (!matte_[i]) std::fill(rgba_.begin() + i * 4, rgba_.begin() + i * 4 + 4, 0);
      }
    }
    return std::move(rgba_);
  }

 private:
  // Visits the pixels whose centres may lie in the subpixel box, with those centres.
  template <typename Visit>
  void ForBox(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Visit visit) {
    // The extra pixel on each side makes up for division rounding towards zero; the visitor does
    // the exact test. Clamping to the canvas is what keeps Put in range for shapes that are partly
    // or wholly outside.
    const int64_t left = std::max<int64_t>(0, x0 / kSub - 1);
    const int64_t top = std::max<int64_t>(0, y0 / kSub - 1);
    const int64_t right = std::min<int64_t>(width_ - 1, x1 / kSub + 1);
    const int64_t bottom = std::min<int64_t>(height_ - 1, y1 / kSub + 1);
    for (int64_t y = top; y <= bottom; ++y) {
      for (int64_t x = left; x <= right; ++x) {
        visit(static_cast<int>(x), static_cast<int>(y), x * kSub + kSub / 2, y * kSub + kSub / 2);
      }
    }
  }

  int width_, height_;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> matte_;
};

// Shared by the wall and the figure, so the feet meet the floor line. A height of 360 gives row
// 309.
int GroundY(int height) { return height * 86 / 100; }

void DrawBackground(Canvas& canvas) {
  const int width = canvas.Width(), height = canvas.Height();
  const int groundY = GroundY(height);
  // The minimums keep the divisors below from reaching zero on tiny frames. A height of 360 gives
  // bricks 25 high and 62 wide, mortar 3 and tiles 50.
  const int brickH = std::max(4, height / 14);
  const int brickW = brickH * 5 / 2;
  const int mortar = std::max(1, brickH / 8);
  const int tile = brickH * 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c;
      if (y < groundY) {
        const int row = y / brickH;
        // Odd rows shift by half a brick, so vertical joints don't line up between neighbouring
        // rows.
        const int bx = x + (row % 2 ? brickW / 2 : 0);
        if (y % brickH < mortar || bx % brickW < mortar) {
          c = {176, 170, 160};
        } else {
          // Hashing the brick's row and column gives one tint for the whole brick. Red varies by
          // up to 20 and green by half of that; blue uses higher hash bits.
          const uint32_t v = Hash2(row, bx / brickW);
          const int dv = static_cast<int>(v % 41) - 20;
          c = {150 + dv, 68 + dv / 2, 48 + static_cast<int>((v >> 8) % 13) - 6};
        }
        // Darker towards the top, warm light from the left, cool from the right.
        const int shade = 170 + 86 * y / std::max(1, groundY);
        c = {c.r * shade / 256 + 24 * (width - x) / width, c.g * shade / 256,
             c.b * shade / 256 + 24 * x / width};
      } else {
        const int ty = y - groundY;
        const bool grout = x % tile < mortar || ty % tile < mortar;
        const int base = grout ? 60 : ((x / tile + ty / tile) % 2 ? 120 : 92);
        // Floor brightness falls from 256/256 at the wall towards 176/256 at the bottom edge.
        const int shade = 256 - 80 * ty / std::max(1, height - groundY);
        c = {base * shade / 256, base * shade / 256, (base + 8) * shade / 256};
      }
      // The grain depends on position alone, so the background is identical in every frame.
      const int n = Noise(x, y, 6);
      canvas.Put(x, y, {c.r + n, c.g + n, c.b + n}, false);
    }
  }
}

// Used for the far arm and leg, to set them apart from the near ones.
Rgb Darker(Rgb c) { return {c.r * 3 / 4, c.g * 3 / 4, c.b * 3 / 4}; }

void DrawFigure(Canvas& canvas, int index, Pace pace) {
  const int crossingFrames = CrossingFrames(pace);
  const int strideFrames = StrideFrames(pace);
  const int width = canvas.Width(), height = canvas.Height();
  // A height of 360 gives 198 * 16 = 3168, so 1000 units span 198 pixels.
  const int64_t scale = int64_t{height} * 55 / 100 * kSub;  // subpixels per 1000 units
  // The second modulo brings negative indices into range: at the natural pace, index -1 becomes
  // 239, the last frame of the walk back.
  const int t = ((index % (2 * crossingFrames)) + 2 * crossingFrames) % (2 * crossingFrames);
  const int facing = t < crossingFrames ? 1 : -1;
  const int step = t % crossingFrames;
  const int64_t margin = scale * 30 / 100;
  const int64_t span = int64_t{width} * kSub - 2 * margin;
  // At 640x360 the margin is 950 and the span 8340, so step 60 of 120 gives 5120, the middle of
  // the frame (pixel 320). The way back starts at the right margin and mirrors this.
  const int64_t baseX = facing > 0 ? margin + span * step / crossingFrames
                                   : int64_t{width} * kSub - margin - span * step / crossingFrames;
  const int64_t groundY = int64_t{GroundY(height)} * kSub;
  // Converts units to canvas subpixels, mirroring x by the walking direction and turning y to
  // point down.
  auto at = [&](int64_t ux, int64_t uy) {
    return Point{baseX + facing * ux * scale / 1000, groundY - uy * scale / 1000};
  };
  auto units = [&](int64_t u) { return u * scale / 1000; };

  // Taken from index rather than t. Both stride lengths divide their full walk (240 / 30 and 120 /
  // 24), so the pose also matches where the walk repeats.
  const int phase = ((index % strideFrames) + strideFrames) % strideFrames;
  const int64_t swing = Triangle(phase, strideFrames, kStrideReach);
  // Keeps the straight hip-to-foot distance at the leg length, so the body bobs: 470 units high
  // with the feet together, 438 at the full reach of 170.
  const int64_t hipY = ISqrt(kLegLength * kLegLength - swing * swing);
  // The leg moving forward lifts its foot most in the middle of its swing.
  const int halfPhase = phase % (strideFrames / 2);
  const int quarter = strideFrames / 4;
  // At the natural pace quarter is 7, so the lift goes from 0 at halfPhase 0 to 60 at 7 and back
  // to 0 at 14.
  const int64_t lift = 60 * (quarter - std::abs(halfPhase - quarter)) / quarter;
  // swing rises in the first half of the cycle, which is when the near foot travels forward; the
  // far foot uses -swing and takes the second half.
  const bool nearSwings = phase < strideFrames / 2;

  const Rgb skin = {230, 178, 138}, shirt = {24, 140, 120}, stripe = {236, 228, 210};
  const Rgb denim = {46, 76, 168}, shoe = {40, 30, 24}, hair = {74, 44, 22}, eye = {20, 16, 16};
  auto flat = [](Rgb c) { return [c](int, int) { return c; }; };
  auto woven = [](Rgb c) {
    return [c](int x, int y) {
      const int n = Noise(x, y, 10);
      return Rgb{c.r + n, c.g + n, c.b + n};
    };
  };

  auto leg = [&](int64_t footX, bool swinging, Rgb trousers) {
    const int64_t footY = swinging ? lift : 0;
    const int64_t bend = 30 + (swinging ? lift : 0);
    const Point hip = at(0, hipY), knee = at(footX / 2 + bend, (hipY + footY) / 2);
    // The ankle sits 28 units up, the same as the shoe's radius, so a planted heel reaches down to
    // the ground line.
    const Point ankle = at(footX, footY + 28), toe = at(footX + 70, footY + 20);
    canvas.Capsule(hip, knee, units(50), woven(trousers));
    canvas.Capsule(knee, ankle, units(44), woven(trousers));
    canvas.Capsule(ankle, toe, units(28), flat(shoe));
  };
  auto arm = [&](int64_t handX, Rgb sleeve, Rgb hand) {
    const int64_t shoulderY = hipY + 330;
    // Keeps the hand at arm's length from the shoulder: at the largest offset used, 102, it hangs
    // 282 units below.
    const int64_t handY = shoulderY - ISqrt(kArmLength * kArmLength - handX * handX);
    const Point shoulder = at(0, shoulderY), elbow = at(handX / 2 - 15, (shoulderY + handY) / 2);
    const Point wrist = at(handX, handY);
    canvas.Capsule(shoulder, elbow, units(36), flat(sleeve));
    canvas.Capsule(elbow, wrist, units(30), flat(hand));
    canvas.Ellipse(wrist, units(32), units(32), flat(hand));
  };

  // Drawn from far to near, since later shapes cover earlier ones. Each arm swings against the leg
  // on its own side.
  arm(swing * 6 / 10, Darker(shirt), Darker(skin));
  leg(-swing, !nearSwings, Darker(denim));
  leg(swing, nearSwings, denim);
  const Point torso = at(0, hipY + 180);
  const int64_t stripePeriod = std::max<int64_t>(2, units(50));
  canvas.Ellipse(torso, units(105), units(210), [&](int, int y) {
    // Measured from the torso centre, so the stripes move with the body. Adding 1000 periods keeps
    // the value positive above the centre, where division would otherwise round the other way and
    // widen a band.
    const int64_t v = int64_t{y} * kSub + kSub / 2 - torso.y + 1000 * stripePeriod;
    return (v / stripePeriod) % 3 == 0 ? stripe : shirt;
  });
  canvas.Capsule(at(0, hipY + 360), at(0, hipY + 400), units(30), flat(skin));
  const int64_t headY = hipY + 455;
  // The hair goes first, set slightly back and up, so the face drawn over it leaves hair showing
  // at the back and top.
  canvas.Ellipse(at(-12, headY + 20), units(80), units(72), flat(hair));
  canvas.Ellipse(at(6, headY - 6), units(70), units(70), flat(skin));
  canvas.Ellipse(at(38, headY + 12), units(10), units(10), flat(eye));
  arm(-swing * 6 / 10, shirt, skin);
}

void CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
    throw std::invalid_argument("synthetic clip size must be 1.." + std::to_string(kMaxSize));
  }
}

}  // namespace

// DrawFigure divides by a quarter of the stride, so a new pace needs a stride of at least 4
// frames.
int CrossingFrames(Pace pace) { return pace == Pace::kFast ? 60 : 120; }
int StrideFrames(Pace pace) { return pace == Pace::kFast ? 24 : 30; }

std::vector<uint8_t> Frame(int index, int width, int height, bool alphaMatte, Pace pace) {
  CheckSize(width, height);
  Canvas canvas(width, height);
  DrawBackground(canvas);
  DrawFigure(canvas, index, pace);
  return canvas.Finish(alphaMatte);
}

// Runs the same DrawFigure as Frame, so the matte is identical; the background is skipped because
// it never marks a figure pixel.
Box FigureBox(int index, int width, int height, Pace pace) {
  CheckSize(width, height);
  Canvas canvas(width, height);
  DrawFigure(canvas, index, pace);
  return canvas.MatteBounds();
}

}  // namespace SyntheticClip
