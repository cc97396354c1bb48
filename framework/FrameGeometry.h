// Frame geometry: field size, render scale and scaled size from the host viewport. Plain
// functions so the rules are tested without GL.
#pragma once

namespace fx {

constexpr int kFieldWidth = 480;             // texels, whatever the output size
constexpr int kMinFieldHeight = 16;          // texels
constexpr double kAutoScaleArea = 8294400.0;  // 3840 x 2160 pixels
constexpr int kMinScaledSide = 16;            // pixels

enum RenderScaleOption { kScaleAuto = 0, kScaleFull = 1, kScale75 = 2, kScale50 = 3 };

// 480 x max(16, lround(480 x max(1, H) / max(1, W))): the height of every field target.
int FieldHeight(int viewportWidth, int viewportHeight);

// Render scale for the `Render_Scale` option index (Auto for anything unknown).
float RenderScale(int option, int viewportWidth, int viewportHeight);

// max(16, lround(side x scale)).
int ScaledSide(int side, float scale);

}  // namespace fx
