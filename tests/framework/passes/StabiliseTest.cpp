// Input stabilisation on the real GL context, the stage driven directly: the input's alpha is
// low-passed over time (small changes follow at the rate Edge_Smooth sets, large ones pass at
// once), a nearly transparent pixel takes its colour from the previous frame, and the first two
// frames pass the input through; the same whether the input has the stabilised size (read texel
// by texel) or is larger (resampled to it).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "FrameDriver.h"
#include "ScreenQuad.h"
#include "TestHost.h"
#include "passes/StabiliseStage.h"

namespace {

using testhost::Image;

constexpr int kW = 4, kH = 2;  // the stabilised size
constexpr float kStep = 1.0f / 60.0f;

// Premultiplied RGBA of column x (every row alike) in frame `frame`: column 0 alpha 1 then 0.9
// (a small change), column 1 alpha 1 then 0.3 (a large one), column 2 alpha 0.1 then 0.01 with
// another colour (nearly transparent), column 3 opaque throughout.
std::vector<float> Column(int x, int frame) {
  const bool later = frame >= 3;
  switch (x) {
    case 0: return {0.5f * (later ? 0.9f : 1.0f), 0.0f, 0.0f, later ? 0.9f : 1.0f};
    case 1: return {0.0f, 0.8f * (later ? 0.3f : 1.0f), 0.0f, later ? 0.3f : 1.0f};
    case 2: return later ? std::vector<float>{0.0f, 0.0f, 0.01f, 0.01f} : std::vector<float>{0.1f, 0.0f, 0.0f, 0.1f};
    default: return {0.2f, 0.4f, 0.6f, 1.0f};
  }
}

// The input at `scale` times the stabilised size, each stabilised texel a uniform block.
std::vector<uint8_t> Input(int scale, int frame) {
  std::vector<uint8_t> px(size_t(kW * scale) * kH * scale * 4);
  for (int y = 0; y < kH * scale; ++y)
    for (int x = 0; x < kW * scale; ++x) {
      const std::vector<float> c = Column(x / scale, frame);
      for (int ch = 0; ch < 4; ++ch) px[(size_t(y) * kW * scale + x) * 4 + ch] = uint8_t(std::lround(c[ch] * 255));
    }
  return px;
}

TEST(Stabilise, AlphaIsLowPassedLargeChangesPassAndNearlyTransparentPixelsKeepTheirColour) {
  testhost::EnsureGLContext();
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  // Edge_Smooth 0.8 at 60 frames a second: a small change moves 0.28 of the way each frame.
  const float amin = 1.0f - 0.9f * 0.8f;
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "input " << scale << " x the stabilised size");
    fx::StabiliseStage stage;
    ASSERT_TRUE(stage.Compile());
    const fx::StabiliseSettings s{true, false, 0.8f, 0.6f, 0.9f};
    std::vector<float> out;
    for (int frame = 0; frame < 4; ++frame) {
      Image input(kW * scale, kH * scale, Input(scale, frame).data());
      glBindTexture(GL_TEXTURE_2D, input.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glBindTexture(GL_TEXTURE_2D, 0);
      const GLuint result = stage.Run(quad, input.texture, kW, kH, scale == 1, s, kStep);
      ASSERT_NE(result, 0u);
      out = framedriver::ReadTexture(result, kW, kH);
      if (frame == 1) {
        // Warming up: the input itself.
        for (int x = 0; x < kW; ++x)
          for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out[size_t(x) * 4 + ch], Column(x, 1)[ch], 1.5 / 255) << x;
      }
    }
    const auto at = [&](int x, int ch) { return out[size_t(kW + x) * 4 + ch]; };  // the second row
    const float small = 1.0f + (0.9f - 1.0f) * amin;
    EXPECT_NEAR(at(0, 3), small, 2.0 / 255);
    EXPECT_NEAR(at(0, 0), 0.5f * small, 2.0 / 255);  // its straight colour kept
    EXPECT_NEAR(at(1, 3), 0.3f, 1.5 / 255);
    EXPECT_NEAR(at(1, 1), 0.8f * 0.3f, 1.5 / 255);
    // Alpha 0.01 after 0.1 (a small change); the colour is the previous frame's red.
    const float faint = 0.1f + (0.01f - 0.1f) * amin;
    EXPECT_NEAR(at(2, 3), faint, 2.0 / 255);
    EXPECT_NEAR(at(2, 0), faint, 2.0 / 255);
    EXPECT_NEAR(at(2, 2), 0.0f, 1.0 / 255);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(at(3, ch), Column(3, 3)[ch], 1.5 / 255);
    stage.Release();
  }
  quad.Release();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
