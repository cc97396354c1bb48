// The mask mode chosen by `Scope` and `Mask_Source`, and the "Background" mask source on the real
// GL context, driven in-process: the learned background separates the synthetic walker from its
// brick wall; nothing is reported while it learns; a subject that stops stays in the mask while a
// new static object is absorbed after 15 seconds; a cut to another picture is relearned within
// about a second without a frame of whole-picture subject, a brief flash is not; and the model is
// forgotten when its mode is left or GL is released, which leaves none of its targets behind.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "FXBase.h"
#include "FrameDriver.h"
#include "SyntheticClip.h"
#include "TestHost.h"

namespace {

using ffglqs::ParamRange;
using testhost::Image;
using namespace framedriver;

constexpr const char* kPassBody = "void main() { fragColor = texture(inputTexture, fxUV0); }\n";
constexpr int kFieldW = 480, kFieldH = 270;  // the field of a 16:9 viewport

// A pass-through effect with "Person" scope and the "Background" mask source.
class BackgroundEffect : public fx::FXBase {
 public:
  BackgroundEffect() {
    AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect(kPassBody, false, 0, 0);
    Set("Mask_Source", 2.0f);
  }
  void Set(const char* name, float v) { GetParam(name)->SetValue(v); }
  // Mask coverage (r) of every field texel, bottom row first.
  struct Map {
    int width, height;
    std::vector<float> r;
  };
  Map Coverage() const {
    const auto field = ReadTexture(MaskFieldTexture(), FieldWidth(), FieldHeight());
    Map m{FieldWidth(), FieldHeight(), std::vector<float>(field.size() / 4)};
    for (size_t i = 0; i < m.r.size(); ++i) m.r[i] = field[i * 4];
    return m;
  }
};

// A rectangle in picture coordinates 0..1, y up.
struct Box {
  float x0, y0, x1, y1;
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Mean coverage inside and outside a box, over field texel centres; the outside leaves a margin
// of two field texels for the soft edge.
struct Split {
  float inside, outside;
};
Split CoverageSplit(const BackgroundEffect::Map& m, const Box& b) {
  const float w = float(m.width), h = float(m.height);
  const Box grown{b.x0 - 2.0f / w, b.y0 - 2.0f / h, b.x1 + 2.0f / w, b.y1 + 2.0f / h};
  double in = 0, out = 0;
  int nIn = 0, nOut = 0;
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      const float c = m.r[size_t(y) * size_t(m.width) + size_t(x)];
      if (b.Contains(u, v)) {
        in += c;
        ++nIn;
      } else if (!grown.Contains(u, v)) {
        out += c;
        ++nOut;
      }
    }
  return {float(in / std::max(nIn, 1)), float(out / std::max(nOut, 1))};
}

float Mean(const std::vector<float>& r) {
  double sum = 0;
  for (float v : r) sum += v;
  return float(sum / double(r.size()));
}

// A textured wall: 6 x 6-pixel tiles of hashed colours with a little per-pixel noise; `seed`
// gives another wall. Bottom row first, opaque.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

constexpr int kW = 160, kH = 90;

std::vector<uint8_t> Scene(uint32_t seed, const std::vector<Box>& blocks) {
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      const uint32_t tile = Hash(seed * 7919u + uint32_t(y / 6) * 131u + uint32_t(x / 6));
      const int noise = int(Hash(uint32_t(y * kW + x) + seed * 104729u) % 7u) - 3;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(60 + int((tile >> (8 * c)) % 120u) + noise, 0, 255));
      p[3] = 255;
      for (const Box& b : blocks) {
        if (!b.Contains((x + 0.5f) / kW, (y + 0.5f) / kH)) continue;
        p[0] = 235;
        p[1] = 40;
        p[2] = 215;
      }
    }
  return px;
}

// A 0.1 x 0.2 block with its bottom-left corner at (x, 0.4).
Box BlockAt(float x) { return {x, 0.4f, x + 0.1f, 0.6f}; }

TEST(MaskMode, ScopeAndSourceOptions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    bool fullFrame;
    float source;
    int want;
  } cases[] = {{false, 0.0f, fx::kMaskAlpha},      {false, 1.0f, fx::kMaskLumaKey},
               {false, 2.0f, fx::kMaskBackground}, {false, 1.6f, fx::kMaskBackground},
               {false, 1.4f, fx::kMaskLumaKey},    {false, 3.0f, fx::kMaskPerson},
               {false, 2.6f, fx::kMaskPerson},     {false, 4.0f, fx::kMaskAlpha},
               {false, -1.0f, fx::kMaskAlpha},     {false, nan, fx::kMaskAlpha},
               {true, 2.0f, fx::kMaskFullFrame},   {true, 3.0f, fx::kMaskFullFrame},
               {true, 0.0f, fx::kMaskFullFrame}};
  for (const auto& c : cases)
    EXPECT_EQ(fx::MaskModeFor(c.fullFrame, c.source), float(c.want)) << c.fullFrame << " " << c.source;
}

class BackgroundMask : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    input_ = std::make_unique<Image>(kW, kH);
    output_ = std::make_unique<Image>(kW, kH);
  }
  // One frame of `pixels` at `fps`; the host time advances by one frame.
  void Show(BackgroundEffect& e, const std::vector<uint8_t>& pixels, double fps) {
    Upload(*input_, pixels);
    ASSERT_EQ(Frame(e, *input_, *output_, time_), ffgl::FF_SUCCESS);
    time_ += 1.0 / fps;
  }
  std::unique_ptr<Image> input_, output_;
  double time_ = 0.0;
};

TEST_F(BackgroundMask, TheWalkerIsMaskedAfterLearningAndNothingBefore) {
  BackgroundEffect e;
  ASSERT_TRUE(Start(e, kFieldW, kFieldH));
  Image input(kFieldW, kFieldH);
  Image output(kFieldW, kFieldH);
  // The clip is top row first; the input texture bottom row first.
  auto flipped = [](std::vector<uint8_t> px) {
    const size_t row = size_t(kFieldW) * 4;
    for (int y = 0; y < kFieldH / 2; ++y)
      std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (kFieldH - 1 - y) * row);
    return px;
  };
  double iouSum = 0, iouMin = 1;
  int judged = 0;
  for (int f = 0; f < 180; ++f) {  // three seconds at 60 frames per second: a crossing and a half
    Upload(input, flipped(SyntheticClip::Frame(f, kFieldW, kFieldH, false)));
    ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS);
    const auto r = e.Coverage().r;
    if (f < 36) {  // learning: 0.6 s
      ASSERT_EQ(*std::max_element(r.begin(), r.end()), 0.0f) << "frame " << f;
      continue;
    }
    if (f < 45) continue;
    const auto matte = flipped(SyntheticClip::Frame(f, kFieldW, kFieldH, true));
    int both = 0, either = 0;
    for (size_t i = 0; i < r.size(); ++i) {
      const bool masked = r[i] > 0.5f, subject = matte[i * 4 + 3] > 127;
      both += masked && subject;
      either += masked || subject;
    }
    const double iou = double(both) / std::max(either, 1);
    iouSum += iou;
    iouMin = std::min(iouMin, iou);
    ++judged;
  }
  const double iouMean = iouSum / judged;
  RecordProperty("iou_mean", std::to_string(iouMean));
  std::printf("walker: intersection over union mean %.3f, lowest %.3f over %d frames\n", iouMean, iouMin, judged);
  EXPECT_GE(iouMean, 0.6);
  EXPECT_GE(iouMin, 0.4);
  e.DeInitGL();
}

TEST_F(BackgroundMask, AStoppedSubjectStaysAndAStaticObjectIsAbsorbedAfterFifteenSeconds) {
  BackgroundEffect e;
  ASSERT_TRUE(Start(e, kW, kH));
  constexpr double kFps = 15.0;  // the frame step follows the host's time
  for (int f = 0; f < 15; ++f) Show(e, Scene(1, {}), kFps);
  // A subject walks in, stops for 2 s and walks on.
  for (int f = 0; f < 15; ++f) {
    Show(e, Scene(1, {BlockAt(0.05f + 0.02f * f)}), kFps);
    if (f > 0) {
      EXPECT_GT(CoverageSplit(e.Coverage(), BlockAt(0.05f + 0.02f * f)).inside, 0.9f) << "walking " << f;
    }
  }
  const Box stop = BlockAt(0.35f);
  for (int f = 0; f < 30; ++f) {
    Show(e, Scene(1, {stop}), kFps);
    const Split s = CoverageSplit(e.Coverage(), stop);
    EXPECT_GT(s.inside, 0.9f) << "stopped, frame " << f;
    EXPECT_LT(s.outside, 0.01f) << "stopped, frame " << f;
  }
  for (int f = 1; f <= 10; ++f) {
    const Box walking = BlockAt(0.35f + 0.04f * f);
    Show(e, Scene(1, {walking}), kFps);
    EXPECT_LT(CoverageSplit(e.Coverage(), walking).outside, 0.01f) << "walked on, frame " << f;  // no trail
  }
  // A new object put down for good: subject until it has stayed 15 s, then background.
  const Box parked = BlockAt(0.7f);
  int lastCovered = -1;
  for (int f = 0; f < 17 * 15; ++f) {
    Show(e, Scene(1, {parked}), kFps);
    if (CoverageSplit(e.Coverage(), parked).inside > 0.5f) lastCovered = f;
  }
  const double absorbedAfter = (lastCovered + 1) / kFps;
  std::printf("static object absorbed after %.2f s\n", absorbedAfter);
  EXPECT_GE(absorbedAfter, 14.5);
  EXPECT_LE(absorbedAfter, 15.5);
  EXPECT_LT(Mean(e.Coverage().r), 0.001f);
  e.DeInitGL();
}

TEST_F(BackgroundMask, ACutIsRelearnedWithinASecondWithoutAFrameOfWholePictureSubject) {
  BackgroundEffect e;
  ASSERT_TRUE(Start(e, kW, kH));
  constexpr double kFps = 60.0;
  auto moving = [](int f) { return BlockAt(0.05f + 0.01f * float(f % 80)); };
  int f = 0;
  for (; f < 60; ++f) Show(e, Scene(1, {moving(f)}), kFps);
  ASSERT_GT(CoverageSplit(e.Coverage(), moving(f - 1)).inside, 0.9f);
  int relearned = -1;
  for (int after = 0; after < 90; ++after, ++f) {
    Show(e, Scene(2, {moving(f)}), kFps);
    const auto r = e.Coverage();
    const Split s = CoverageSplit(r, moving(f));
    EXPECT_LT(s.outside, 0.01f) << after << " frames after the cut";
    if (relearned < 0 && s.inside > 0.9f) relearned = after;
  }
  std::printf("cut relearned after %.3f s\n", relearned / kFps);
  EXPECT_GT(relearned, 0);
  EXPECT_LE(relearned / kFps, 1.1);
  e.DeInitGL();
}

TEST_F(BackgroundMask, ABriefFlashKeepsTheLearnedBackground) {
  BackgroundEffect e;
  ASSERT_TRUE(Start(e, kW, kH));
  constexpr double kFps = 60.0;
  for (int f = 0; f < 60; ++f) Show(e, Scene(1, {}), kFps);
  for (int f = 0; f < 6; ++f) {  // 0.1 s of another picture: nothing reported
    Show(e, Scene(3, {}), kFps);
    EXPECT_LT(Mean(e.Coverage().r), 0.01f) << "flash frame " << f;
  }
  Show(e, Scene(1, {BlockAt(0.5f)}), kFps);  // reported at once: nothing was relearned
  EXPECT_GT(CoverageSplit(e.Coverage(), BlockAt(0.5f)).inside, 0.9f);
  e.DeInitGL();
}

// Names of the textures and framebuffers alive in the context.
std::vector<GLuint> LiveObjects() {
  std::vector<GLuint> live;
  for (GLuint n = 1; n < 4096; ++n) {
    if (glIsTexture(n)) live.push_back(n);
    if (glIsFramebuffer(n)) live.push_back(n | 0x80000000u);
  }
  return live;
}

TEST_F(BackgroundMask, LeavingTheModeOrReleasingGLForgetsTheModelAndFullFrameScopeIsUnchanged) {
  const auto before = LiveObjects();
  BackgroundEffect e;
  ASSERT_TRUE(Start(e, kW, kH));
  constexpr double kFps = 60.0;
  const auto withBlock = Scene(1, {BlockAt(0.5f)});
  // Learns the picture with the block in it; then a relearning run sees nothing for 0.6 s.
  auto framesUntilReported = [&](const std::vector<uint8_t>& learnt) {
    for (int f = 0; f < 60; ++f) {
      Show(e, f < 20 ? learnt : withBlock, kFps);
      if (CoverageSplit(e.Coverage(), BlockAt(0.5f)).inside > 0.9f) return f;
    }
    return -1;
  };
  const int learning = framesUntilReported(Scene(1, {}));
  EXPECT_GE(learning, 36);  // 0.6 s
  EXPECT_LE(learning, 38);

  // Luminance x alpha (a) is the same in every mask mode.
  auto luminance = [&] {
    const auto field = ReadTexture(e.MaskFieldTexture(), e.FieldWidth(), e.FieldHeight());
    std::vector<float> a(field.size() / 4);
    for (size_t i = 0; i < a.size(); ++i) a[i] = field[i * 4 + 3];
    return a;
  };
  const auto backgroundLuminance = luminance();
  e.Set("Mask_Source", 0.0f);  // the alpha of an opaque input: everything is subject
  Show(e, withBlock, kFps);
  EXPECT_GT(Mean(e.Coverage().r), 0.99f);
  const auto alphaLuminance = luminance();
  for (size_t i = 0; i < alphaLuminance.size(); ++i)
    ASSERT_NEAR(backgroundLuminance[i], alphaLuminance[i], 1e-3) << "texel " << i;
  e.Set("Mask_Source", 2.0f);
  EXPECT_EQ(framesUntilReported(Scene(1, {})), learning);

  // "Full Frame": ones, whatever the source, once the edge smoothing has settled (its half-float
  // field stops a few steps of 1/2048 short of 1).
  e.Set("Scope", 0.0f);
  for (int f = 0; f < 20; ++f) Show(e, withBlock, kFps);
  const auto full = e.Coverage().r;
  EXPECT_NEAR(*std::min_element(full.begin(), full.end()), 1.0f, 2e-3);
  e.Set("Scope", 1.0f);

  e.DeInitGL();
  ASSERT_TRUE(Start(e, kW, kH));
  EXPECT_EQ(framesUntilReported(Scene(1, {})), learning);
  e.DeInitGL();
  EXPECT_EQ(LiveObjects(), before) << "textures or framebuffers left after the GL clean-up";
}

}  // namespace
