// Frame geometry.
#include "FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace fx {

// The height follows the viewport's aspect at a width of 480: 1920 x 1080 gives lround(480 x 1080
// / 1920) = 270 lines. At 1080 x 3840 the height would be 1707, so it becomes 853 and the width
// lround(853 x 1080 / 3840) = 240.
TargetSize FieldSizeFor(int viewportWidth, int viewportHeight) {
  const double w = std::max(1, viewportWidth);
  const double h = std::max(1, viewportHeight);
  const long height = std::lround(kFieldWidth * h / w);
  TargetSize size{kFieldWidth, int(std::min<long>(height, kMaxFieldHeight))};
  if (height > kMaxFieldHeight) size.width = int(std::lround(kMaxFieldHeight * w / h));
  // Never more texels than the output has pixels along a side: a tiny output gets a tiny field.
  size.width = std::max(kMinFieldSide, std::min(size.width, int(w)));
  size.height = std::max(kMinFieldSide, std::min(size.height, int(h)));
  return size;
}

float RenderScale(int option, int viewportWidth, int viewportHeight) {
  switch (option) {
    case kScaleFull: return 1.0f;
    case kScale75: return 0.75f;
    case kScale50: return 0.5f;
    default: break;
  }
  const double area = double(viewportWidth) * double(viewportHeight);
  if (area > 1.0) {
    // Scaling both sides by c brings the area down to kAutoScaleArea: 7680 x 4320 gives 0.5. A
    // reduction of 8% or less is not taken, so 4096 x 2160 (c about 0.97) stays at full size.
    const double c = std::sqrt(kAutoScaleArea / area);
    if (c < 0.92) return float(c);
  }
  return 1.0f;
}

int ScaledSide(int side, float scale) {
  return std::max(kMinScaledSide, int(std::lround(double(side) * scale)));
}

namespace {
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
}  // namespace

int WarmUpSide(int side, int cell) {
  const auto cells = [cell](int n) { return (n + cell - 1) / cell; };
  // Side 270 with cell 16 has 17 cells, neither a power of two; the first match is 33, with 3
  // cells. Side 256 gives 1.
  for (int n = 1; n < side; ++n)
    if (PowerOfTwo(n) == PowerOfTwo(side) && PowerOfTwo(cells(n)) == PowerOfTwo(cells(side))) return n;
  return std::max(side, 0);
}

}  // namespace fx
