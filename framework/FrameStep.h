// The frame step: seconds between frames from the host time, clamped to 1/240..1/15, and 1/60
// when the time stands still, goes back or has no previous value.
#pragma once

namespace fx {

constexpr float kDefaultFrameStep = 1.0f / 60.0f;

inline float FrameStep(double now, double last) {
  if (last < 0.0 || last >= now) return kDefaultFrameStep;
  const double step = now - last;
  if (step < 1.0 / 240.0) return float(1.0 / 240.0);
  if (step > 1.0 / 15.0) return float(1.0 / 15.0);
  return float(step);
}

}  // namespace fx
