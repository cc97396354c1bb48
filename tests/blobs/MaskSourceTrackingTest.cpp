// The call-out effect with "Person" scope and the "Background" or "Person Model" mask source,
// created in-process over the synthetic walker: once the background is learned (or the network's
// first mask is out), the head region of the first track's box (the region the call-out shader
// frames first) lies on the walker's true silhouette in at least nine frames out of ten.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Kest_PinpointBox.h"
#include "SyntheticClip.h"
#include "TestHost.h"

namespace {

using testhost::Image;

constexpr int kW = 480, kH = 270;

// Rows of a top-row-first clip frame, bottom row first as GL textures hold them.
std::vector<uint8_t> Flipped(std::vector<uint8_t> px) {
  const size_t row = size_t(kW) * 4;
  for (int y = 0; y < kH / 2; ++y)
    std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (kH - 1 - y) * row);
  return px;
}

// Share of the head region of a box (x0, y0, x1, y1, picture coordinates, y up) covered by the
// matte: the region's centre lies at (0.5, 0.9) of the box, its half size is (0.16, 0.08) of it.
float HeadOnSubject(const float box[4], const std::vector<uint8_t>& matte) {
  const float w = box[2] - box[0], h = box[3] - box[1];
  const float cx = box[0] + 0.5f * w, cy = box[1] + 0.9f * h;
  const int x0 = std::max(0, int((cx - 0.16f * w) * kW)), x1 = std::min(kW - 1, int((cx + 0.16f * w) * kW));
  const int y0 = std::max(0, int((cy - 0.08f * h) * kH)), y1 = std::min(kH - 1, int((cy + 0.08f * h) * kH));
  int on = 0, all = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      on += matte[(size_t(y) * kW + x) * 4 + 3] > 127;
      ++all;
    }
  return all > 0 ? float(on) / float(all) : 0.0f;
}

struct SourceCase {
  const char* name;
  float maskSource;
  float blobSmooth;
  SyntheticClip::Pace pace;
};

TEST(MaskSourceTracking, TheHeadBoxLiesOnTheWalker) {
  testhost::EnsureGLContext();
  // The learned background with the recommended box smoothing: its mask does not trail, so the
  // boxes need little (the default 0.6 keeps them about four frames behind a walker this fast).
  // The person model's mask is one or two frames old and moved along with him: the walker at a
  // walking pace, with the same smoothing (left where its input frame saw him, the mask put the
  // head region on him in 71 of 120 frames).
  const SourceCase cases[] = {{"Background", 2.0f, 0.2f, SyntheticClip::Pace::kFast},
                              {"Person Model", 3.0f, 0.2f, SyntheticClip::Pace::kNatural}};
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Kest_PinpointBox e;
    e.GetParam("Scope")->SetValue(1.0f);  // "Person"
    e.GetParam("Mask_Source")->SetValue(c.maskSource);
    e.GetParam("Blob_Smooth")->SetValue(c.blobSmooth);
    ffgl::FFGLViewportStruct vp{0, 0, kW, kH};
    ASSERT_EQ(e.InitGL(vp), ffgl::FF_SUCCESS);
    Image input(kW, kH);
    Image output(kW, kH);
    constexpr int kFrames = 150, kJudgedFrom = 30;  // 30 frames per second
    int judged = 0, onSubject = 0;
    for (int f = 0; f < kFrames; ++f) {
      const auto pixels = Flipped(SyntheticClip::Frame(f, kW, kH, false, c.pace));
      glBindTexture(GL_TEXTURE_2D, input.texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      glBindTexture(GL_TEXTURE_2D, 0);
      ffgl::FFGLTextureStruct tex{kW, kH, kW, kH, input.texture};
      ffgl::FFGLTextureStruct* list[1] = {&tex};
      ffgl::ProcessOpenGLStruct frame{1, list, output.fbo};
      e.SetHostTime(f / 30.0);
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      ASSERT_EQ(e.ProcessOpenGL(&frame), ffgl::FF_SUCCESS);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glFinish();  // the host shows the frame
      if (f < kJudgedFrom) continue;
      ++judged;
      if (e.Tracks().empty() || e.Tracks()[0].alpha <= 0.05f) continue;  // no call-out drawn
      onSubject +=
          HeadOnSubject(e.Tracks()[0].box, Flipped(SyntheticClip::Frame(f, kW, kH, true, c.pace))) >= 0.25f;
    }
    e.DeInitGL();
    std::printf("%s: head region on the walker in %d of %d frames\n", c.name, onSubject, judged);
    EXPECT_GE(float(onSubject), 0.9f * float(judged));
  }
}

}  // namespace
