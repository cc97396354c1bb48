// Settings and target sizes of the history, PRE and STATE passes.
#include "OptionalPassSettings.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {
// Turns raw effect parameters into bounded settings, and those settings into render target sizes.
// The Make functions start from the struct defaults and overwrite them with clamped values, so the
// size functions can rely on finite, positive scales. History and state sizes share one path,
// viewport times scale and then an area cap, while PRE sizing works from the output's line counts
// and can skip the cap with a fixed size. Nothing here keeps state between calls.
constexpr float kMinScale = 0.05f;
constexpr float kMaxScale = 1.0f;
constexpr double kMaxInterval = 60.0;  // seconds
constexpr int kMinTargetSide = 8;
constexpr int kPreMinLines = 720;

float ClampScale(float scale, float fallback) {
  // The finite test comes first because std::clamp would pass a NaN through; an infinity also
  // takes the fallback rather than a limit.
  return std::isfinite(scale) ? std::clamp(scale, kMinScale, kMaxScale) : fallback;
}

TargetSize ScaledViewport(int viewportWidth, int viewportHeight, float scale) {
  return {std::max(kMinTargetSide, int(std::lround(double(viewportWidth) * scale))),
          std::max(kMinTargetSide, int(std::lround(double(viewportHeight) * scale)))};
}
}  // namespace

HistorySettings MakeHistorySettings(int count, float scale, double interval) {
  HistorySettings s;
  s.count = std::clamp(count, 0, kMaxHistorySlots);
  s.scale = ClampScale(scale, s.scale);
  if (std::isfinite(interval)) s.interval = std::clamp(interval, 0.0, kMaxInterval);
  return s;
}

PreSettings MakePreSettings(float scale, int pixelBudget, int fixedWidth, int fixedHeight) {
  PreSettings s;
  s.scale = ClampScale(scale, s.scale);
  s.pixelBudget = std::clamp(pixelBudget, kPreMinBudget, kPreMaxBudget);
  // The width alone selects a fixed size. A height of 0 is then raised to 1, so 256 x 0 becomes
  // 256 x 1.
  if (fixedWidth > 0)
    s.fixedSize = {std::min(fixedWidth, kPreMaxFixedSide), std::clamp(fixedHeight, 1, kPreMaxFixedSide)};
  return s;
}

StateSettings MakeStateSettings(float scale, int iterations) {
  StateSettings s;
  s.scale = ClampScale(scale, s.scale);
  s.iterations = std::clamp(iterations, 1, kMaxStateIterations);
  return s;
}

TargetSize CapArea(TargetSize size, double maxPixels) {
  const double area = double(size.width) * double(size.height);
  if (area <= maxPixels) return size;
  // For 3840 x 2160 with a cap of 2073600 the ratio is 4, f is 0.5 and the result is 1920 x 1080.
  const double f = 1.0 / std::sqrt(area / maxPixels);
  return {std::max(kMinTargetSide, int(size.width * f)), std::max(kMinTargetSide, int(size.height * f))};
}

TargetSize HistorySize(int viewportWidth, int viewportHeight, const HistorySettings& s) {
  return CapArea(ScaledViewport(viewportWidth, viewportHeight, s.scale), kHistoryStateMaxPixels);
}

TargetSize StateSize(int viewportWidth, int viewportHeight, const StateSettings& s) {
  return CapArea(ScaledViewport(viewportWidth, viewportHeight, s.scale), kHistoryStateMaxPixels);
}

TargetSize PreSize(int scaledWidth, int scaledHeight, int unclampedScaledHeight, const PreSettings& s) {
  if (s.fixedSize.width > 0) return s.fixedSize;
  double scale = s.scale;
  double h = scaledHeight * scale;
  // An output of 1080 lines at scale 0.5 would give 540, so scale becomes 720 / 1080. The
  // unclamped height picks the branch but scaledHeight sets the ratio: if it was limited to 600,
  // scale is 1.2.
  if (unclampedScaledHeight > kPreMinLines && h < kPreMinLines) {
    scale = double(kPreMinLines) / scaledHeight;
    h = kPreMinLines;
  } else if (unclampedScaledHeight <= kPreMinLines && scaledHeight > h) {
    scale = 1.0;
    h = scaledHeight;
  }
  const TargetSize size{std::max(kMinTargetSide, int(std::lround(scaledWidth * scale))),
                        std::max(kMinTargetSide, int(std::lround(h)))};
  return CapArea(size, std::max(kPreMinBudget, s.pixelBudget));
}

}  // namespace fx
