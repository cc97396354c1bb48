// Settings of the optional history, PRE and STATE passes (set by an effect's constructor through
// FXBase's enable calls, clamped here), and the rules that size their targets. Plain functions so
// the rules are tested without GL.
#pragma once

#include "FrameGeometry.h"

namespace fx {

constexpr int kMaxHistorySlots = 4;
constexpr double kHistoryStateMaxPixels = 2073600.0;  // 1920 x 1080
constexpr int kPreMinBudget = 4096;                   // pixels
constexpr int kPreMaxBudget = 8294400;                // 3840 x 2160 pixels
constexpr int kPreMaxFixedSide = 4096;                // texels
constexpr int kMaxStateIterations = 8;

struct HistorySettings {
  int count = 0;          // slots 0..4; 0 = no history
  float scale = 0.5f;     // slot size as a fraction of the viewport
  double interval = 0.1;  // seconds between captures (a `Delay` parameter overrides it)
};

struct PreSettings {
  float scale = 0.5f;           // PRE height as a fraction of the scaled output height
  int pixelBudget = 1036800;    // 1440 x 720
  TargetSize fixedSize;         // exact size (per-cell data) when its width is > 0
};

struct StateSettings {
  float scale = 1.0f;  // state size as a fraction of the viewport
  int iterations = 1;  // STATE passes per frame
};

// Clamped settings: counts and sizes to their ranges, scales to 0.05..1, the interval to
// 0..60 s; a value that is not finite takes its default.
HistorySettings MakeHistorySettings(int count, float scale, double interval);
PreSettings MakePreSettings(float scale, int pixelBudget, int fixedWidth, int fixedHeight);
StateSettings MakeStateSettings(float scale, int iterations);

// A size within `maxPixels`: above it both sides shrink by 1 / sqrt(area / maxPixels), each
// truncated and at least 8.
TargetSize CapArea(TargetSize size, double maxPixels);

// History slots: the viewport x scale (each side at least 8), capped at 1920 x 1080 pixels.
TargetSize HistorySize(int viewportWidth, int viewportHeight, const HistorySettings& s);
// STATE targets: the same rule with the STATE scale.
TargetSize StateSize(int viewportWidth, int viewportHeight, const StateSettings& s);
// PRE target from the scaled output size and the unclamped scaled height: never fewer than 720
// lines when the output has more, never fewer than the output's own lines when it has fewer; capped
// at the pixel budget; the fixed size when there is one.
TargetSize PreSize(int scaledWidth, int scaledHeight, int unclampedScaledHeight, const PreSettings& s);

}  // namespace fx
