// Frame geometry.
#include "FrameGeometry.h"

#include <algorithm>
#include <cmath>

namespace fx {

TargetSize FieldSizeFor(int viewportWidth, int viewportHeight) {
  const double w = std::max(1, viewportWidth);
  const double h = std::max(1, viewportHeight);
  const long height = std::lround(kFieldWidth * h / w);
  if (height <= kMaxFieldHeight) return {kFieldWidth, std::max(kMinFieldSide, int(height))};
  return {std::max(kMinFieldSide, int(std::lround(kMaxFieldHeight * w / h))), kMaxFieldHeight};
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
    const double c = std::sqrt(kAutoScaleArea / area);
    if (c < 0.92) return float(c);
  }
  return 1.0f;
}

int ScaledSide(int side, float scale) {
  return std::max(kMinScaledSide, int(std::lround(double(side) * scale)));
}

}  // namespace fx
