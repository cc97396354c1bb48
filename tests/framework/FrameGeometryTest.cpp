// Field size, render scale and the frame step: plain rules, checked without GL.
#include <gtest/gtest.h>

#include "FrameGeometry.h"
#include "FrameStep.h"

namespace {

TEST(FrameGeometry, FieldSizeFollowsTheAspectRatioWithinBoundsAndTinyOutputsDown) {
  const struct {
    int w, h, fieldW, fieldH;
  } cases[] = {
      {1920, 1080, 480, 270}, {1080, 1920, 480, 853}, {1000, 10, 480, 16},
      {640, 360, 480, 270},   {1080, 1921, 480, 853},  // just past 9:16: the height stays, the width barely moves
      {34, 1080, 27, 853},    {64, 1080, 51, 853},     // very tall: the width narrows in proportion
      {16, 1024, 16, 853},    {1, 100000, 16, 853},    // narrowest: at least 16 texels wide
      // Outputs with fewer pixels than the field along a side: the field follows them down.
      {320, 240, 320, 240},   {479, 270, 479, 270},    {200, 900, 190, 853}, {100, 8, 100, 16},
      {1, 1, 16, 16},         {0, 0, 16, 16},          {5, 3, 16, 16},
  };
  for (const auto& c : cases) {
    const fx::TargetSize s = fx::FieldSizeFor(c.w, c.h);
    EXPECT_EQ(s.width, c.fieldW) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.fieldH) << c.w << "x" << c.h;
  }
}

TEST(FrameGeometry, RenderScaleOptionsAndAuto) {
  const struct {
    int option, w, h;
    float scale;
    int scaledW, scaledH;
  } cases[] = {
      {fx::kScaleAuto, 3840, 2160, 1.0f, 3840, 2160},
      {fx::kScaleAuto, 4096, 2160, 1.0f, 4096, 2160},  // c ~ 0.969: no scaling below 1.18x the area
      {fx::kScaleAuto, 7680, 4320, 0.5f, 3840, 2160},
      {fx::kScaleAuto, 0, 0, 1.0f, 16, 16},
      {fx::kScaleFull, 7680, 4320, 1.0f, 7680, 4320},
      {fx::kScale75, 1920, 1080, 0.75f, 1440, 810},
      {fx::kScale50, 1920, 1080, 0.5f, 960, 540},
      {fx::kScale50, 20, 20, 0.5f, 16, 16},
      {7, 1920, 1080, 1.0f, 1920, 1080},  // unknown option behaves as Auto
  };
  for (const auto& c : cases) {
    const float s = fx::RenderScale(c.option, c.w, c.h);
    EXPECT_FLOAT_EQ(s, c.scale) << c.option << " " << c.w << "x" << c.h;
    EXPECT_EQ(fx::ScaledSide(c.w, s), c.scaledW);
    EXPECT_EQ(fx::ScaledSide(c.h, s), c.scaledH);
  }
}

TEST(FrameGeometry, WarmUpSideKeepsWhetherTheSideAndItsCellCountArePowersOfTwo) {
  const auto pot = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  const struct {
    int side, cell, smallest;
  } cases[] = {
      {1920, 16, 33}, {1080, 16, 33}, {1280, 16, 33}, {720, 16, 33},  // neither: 3 cells of a side
      {1024, 16, 1},  {2048, 16, 1},                                  // both
      {54, 16, 3},    {17, 16, 3},                                    // 4 and 2 cells: only the count
      {48, 16, 33},   {33, 16, 33},                                   // 33: the side itself
      {480, 8, 17},   {270, 8, 17},   {853, 8, 17},   {16, 8, 1},    {1, 16, 1}, {0, 16, 0}, {-5, 16, 0},
  };
  for (const auto& c : cases) {
    const int n = fx::WarmUpSide(c.side, c.cell);
    EXPECT_EQ(n, c.smallest) << c.side << " in cells of " << c.cell;
    if (c.side < 1) continue;
    EXPECT_LE(n, c.side);
    EXPECT_EQ(pot(n), pot(c.side)) << c.side;
    EXPECT_EQ(pot((n + c.cell - 1) / c.cell), pot((c.side + c.cell - 1) / c.cell)) << c.side;
  }
}

TEST(FrameGeometry, FrameStepFromHostTime) {
  EXPECT_FLOAT_EQ(fx::FrameStep(1.0, -1.0), 1.0f / 60.0f);  // no previous time
  EXPECT_FLOAT_EQ(fx::FrameStep(1.0, 1.0), 1.0f / 60.0f);   // time stands still
  EXPECT_FLOAT_EQ(fx::FrameStep(1.0, 2.0), 1.0f / 60.0f);   // time went back
  EXPECT_FLOAT_EQ(fx::FrameStep(1.5, 1.0), 1.0f / 15.0f);   // 0.5 s clamped
  EXPECT_FLOAT_EQ(fx::FrameStep(1.001, 1.0), 1.0f / 240.0f);
  EXPECT_NEAR(fx::FrameStep(1.0 + 1.0 / 30.0, 1.0), 1.0f / 30.0f, 1e-6);
}

}  // namespace
