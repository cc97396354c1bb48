// Frame geometry: field size, render scale and scaled size from the host viewport. Plain
// functions so the rules are tested without GL.
#pragma once

namespace fx {

constexpr int kFieldWidth = 480;              // texels, at every aspect up to 9:16 portrait
constexpr int kMaxFieldHeight = 853;          // texels: the field height of 9:16 portrait
constexpr int kMinFieldSide = 16;             // texels
constexpr double kAutoScaleArea = 8294400.0;  // 3840 x 2160 pixels
constexpr int kMinScaledSide = 16;            // pixels

enum RenderScaleOption { kScaleAuto = 0, kScaleFull = 1, kScale75 = 2, kScale50 = 3 };

struct TargetSize {
  int width = 0;
  int height = 0;
  bool operator==(const TargetSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const TargetSize& o) const { return !(*this == o); }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Size of every field target: 480 x lround(480 x H / W) (W, H at least 1). A viewport taller than
// 9:16 portrait would ask for more than 853 lines: the height stays at 853 and the width narrows
// in proportion, lround(853 x W / H), so the field stays within the GL limits and costs no more
// than a portrait field at any aspect ratio. Each side is then at most the viewport's (a field
// finer than the output costs time and shows nothing more) and at least 16 texels.
TargetSize FieldSizeFor(int viewportWidth, int viewportHeight);

// Render scale for the `Render_Scale` option index (Auto for anything unknown).
float RenderScale(int option, int viewportWidth, int viewportHeight);

// max(16, lround(side x scale)).
int ScaledSide(int side, float scale);

// The smallest side (1 up to `side`) that is a power of two exactly when `side` is, and whose count
// of `cell`-texel cells (rounded up) is a power of two exactly when that of `side` is; 0 for a side
// below 1. A software rasteriser builds a program's machine code anew for each mix of textures
// whose sides are powers of two and textures whose sides are not, so a draw at this size builds
// what a draw at `side` (with textures of `side` and of its cells) needs.
int WarmUpSide(int side, int cell);

}  // namespace fx
