// Input stabilisation on the real GL context, the stage driven directly: the input's alpha is
// low-passed over time (small changes follow at the rate Edge_Smooth sets, large ones pass at
// once), a nearly transparent pixel takes its colour from the previous frame, and the first two
// frames pass the input through; the same whether the input has the stabilised size (read texel
// by texel) or is larger (resampled to it). Drawn over its tiles (the input copied elsewhere) the
// pass gives the frames it gives drawn whole.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FrameDriver.h"
#include "ScreenQuad.h"
#include "TestHost.h"
#include "passes/StabiliseStage.h"

namespace fxsrc {
extern const char main_vertex[];
}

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
    ASSERT_TRUE(stage.Compile(fxsrc::main_vertex));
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

// A picture over several tiles (the last column and row of them partial) in frame `frame`: a disc
// that moves 3 pixels a frame, its alpha 0 or 1 or ramping over `edge` pixels, on a background of
// alpha `ground` (with colour under alpha 0 in its right part when `hidden`); `swizzled`: the
// texture gives its red and blue swapped (the copy must not bypass that).
struct Scene {
  const char* name;
  float edge;
  float ground;
  bool hidden;
  bool swizzled = false;
};

std::vector<uint8_t> ScenePicture(const Scene& scene, int w, int h, int frame) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = std::hypot(float(x - 12 - 3 * frame), float(y - 20)) - 10.0f;
      float a = scene.edge > 0.0f ? std::clamp(0.5f - d / scene.edge, 0.0f, 1.0f) : (d < 0.0f ? 1.0f : 0.0f);
      a = std::max(a, scene.ground);
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      const uint8_t alpha = uint8_t(std::lround(a * 255));
      p[0] = uint8_t(std::lround(0.9f * alpha));
      p[1] = uint8_t(std::lround(0.3f * alpha * float(x) / float(w)));
      p[2] = uint8_t(std::lround(0.6f * alpha));
      p[3] = alpha;
      if (scene.hidden && alpha == 0 && x > w / 2 && y % 3 == 0) p[0] = 40;
    }
  return px;
}

TEST(Stabilise, OverItsTilesThePassGivesTheFramesItGivesWhole) {
  testhost::EnsureGLContext();
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  constexpr int w = 70, h = 40;  // 5 x 3 tiles of 16 pixels
  const Scene scenes[] = {
      {"hard-edged matte", 0.0f, 0.0f, false},  // only copies: every alpha 0 or 1
      {"soft edge", 4.0f, 0.0f, false},
      {"colour under zero alpha", 0.0f, 0.0f, true},
      {"opaque", 0.0f, 1.0f, false},
      {"translucent everywhere", 3.0f, 0.4f, false},
      {"swizzled opaque texture", 0.0f, 1.0f, false, true},
  };
  const fx::StabiliseSettings s{true, false, 0.8f, 0.6f, 0.9f};
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    fx::StabiliseStage tiled, whole;
    ASSERT_TRUE(tiled.Compile(fxsrc::main_vertex));
    ASSERT_TRUE(whole.Compile(fxsrc::main_vertex));
    whole.SetTiles(false);
    for (int frame = 0; frame < 6; ++frame) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      Image input(w, h, ScenePicture(scene, w, h, frame).data());
      if (scene.swizzled) {
        glBindTexture(GL_TEXTURE_2D, input.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
        glBindTexture(GL_TEXTURE_2D, 0);
      }
      const GLuint a = tiled.Run(quad, input.texture, w, h, true, s, kStep);
      const GLuint b = whole.Run(quad, input.texture, w, h, true, s, kStep);
      ASSERT_NE(a, 0u);
      ASSERT_NE(b, 0u);
      const std::vector<float> got = framedriver::ReadTexture(a, w, h);
      const std::vector<float> want = framedriver::ReadTexture(b, w, h);
      const auto differs = std::mismatch(got.begin(), got.end(), want.begin());
      EXPECT_TRUE(differs.first == got.end()) << "texel " << (differs.first - got.begin()) / 4 % w << ", "
                                              << (differs.first - got.begin()) / 4 / w;
    }
    tiled.Release();
    whole.Release();
  }
  quad.Release();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
