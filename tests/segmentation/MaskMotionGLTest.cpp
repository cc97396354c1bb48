// The person mask's motion on the real GL context: the centroid of a finished mask, and the
// velocity from one mask to the next (half of it the velocity before), which is 0 without a
// predecessor, when either mask is nearly empty or a second subject doubles the mass, and is held
// to the most speed a frame.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrameDriver.h"
#include "MaskMotion.h"
#include "ScreenQuad.h"
#include "TestHost.h"

namespace {

using fx::seg::MaskMotion;

constexpr int kW = 64, kH = 36;

struct Rect {
  int x, y, w, h;  // texels, y from the mask's first (top) row
};

// A mask of the mask's size, 1 inside the rectangles: r of an RGBA32F texture, first row first.
class MaskTexture {
 public:
  MaskTexture() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kW, kH, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  ~MaskTexture() { glDeleteTextures(1, &texture_); }
  GLuint Draw(const std::vector<Rect>& rects) {
    std::vector<float> texels(std::size_t(kW) * kH * 4, 0.0f);
    for (const Rect& r : rects)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) texels[(std::size_t(y) * kW + x) * 4] = 1.0f;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture_;
  }

 private:
  GLuint texture_ = 0;
};

// Texel 0 and texel 1 of the motion state.
struct State {
  float cx, cy, mass, vx, vy;
};

State Read(const MaskMotion& motion) {
  const std::vector<float> t = framedriver::ReadTexture(motion.Texture(), 2, 1);
  return {t[0], t[1], t[2], t[4], t[5]};
}

TEST(MaskMotion, CentroidAndVelocityFollowTheMask) {
  testhost::EnsureGLContext();
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  MaskMotion motion;
  ASSERT_TRUE(motion.Init(kW, kH));
  MaskTexture mask;

  // A 10 x 16 figure moving 4 texels right and 2 down per mask, masks 2 frames apart.
  const float vx = 4.0f / kW / 2.0f, vy = 2.0f / kH / 2.0f;
  motion.Update(quad, mask.Draw({{10, 8, 10, 16}}), 2);
  State s = Read(motion);
  EXPECT_NEAR(s.cx, 15.0f / kW, 1e-4f);
  EXPECT_NEAR(s.cy, 16.0f / kH, 1e-4f);
  EXPECT_NEAR(s.mass, 160.0f / (kW * kH), 1e-5f);
  EXPECT_EQ(s.vx, 0.0f) << "no predecessor";
  motion.Update(quad, mask.Draw({{14, 10, 10, 16}}), 2);
  s = Read(motion);
  EXPECT_NEAR(s.vx, 0.5f * vx, 1e-5f);
  EXPECT_NEAR(s.vy, 0.5f * vy, 1e-5f);
  motion.Update(quad, mask.Draw({{18, 12, 10, 16}}), 2);
  s = Read(motion);
  EXPECT_NEAR(s.vx, 0.75f * vx, 1e-5f);
  EXPECT_NEAR(s.vy, 0.75f * vy, 1e-5f);

  // Masks the velocity does not follow: each starts from the figure above with some velocity.
  const struct {
    const char* name;
    std::vector<Rect> next;
    bool restart;
  } stops[] = {
      {"restarted", {{22, 12, 10, 16}}, true},
      {"a second figure comes in", {{22, 12, 10, 16}, {40, 4, 10, 16}}, false},
      {"the figure leaves", {{60, 12, 2, 2}}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : stops) {
    SCOPED_TRACE(c.name);
    motion.Restart();
    motion.Update(quad, mask.Draw({{10, 8, 10, 16}}), 2);
    motion.Update(quad, mask.Draw({{14, 8, 10, 16}}), 2);
    ASSERT_GT(Read(motion).vx, 0.0f);
    if (c.restart) motion.Restart();
    motion.Update(quad, mask.Draw(c.next), 2);
    s = Read(motion);
    EXPECT_EQ(s.vx, 0.0f);
    EXPECT_EQ(s.vy, 0.0f);
  }

  // A jump across the mask in one frame is held to the most speed.
  motion.Restart();
  motion.Update(quad, mask.Draw({{0, 10, 10, 16}}), 1);
  motion.Update(quad, mask.Draw({{50, 10, 10, 16}}), 1);
  s = Read(motion);
  EXPECT_NEAR(std::hypot(s.vx, s.vy), MaskMotion::kMostSpeed, 1e-5f);
  motion.Release();
  EXPECT_EQ(motion.Texture(), 0u);
  quad.Release();
}

}  // namespace
