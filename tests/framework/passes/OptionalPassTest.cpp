// The history, PRE and STATE passes on the real GL context, through host frames of a test effect
// that enables all three: capture schedule and ring order, refill after a pause, PRE and STATE
// sizes, the STATE memory and its restarts, a failed target creation, and Init failures.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <vector>

#include "FXBase.h"
#include "FrameDriver.h"
#include "TestHost.h"

namespace fxtest {
extern const char optional_pass_probe[];
}

namespace {

using ffglqs::ParamRange;
using testhost::Image;
using namespace framedriver;
using Pixel = std::array<int, 4>;

// What the probe body shows (optional_pass_probe.glsl).
enum Probe { kEchoes, kAges, kState, kPre, kPreSize, kEchoSize, kStateSize };

// History 3 (interval 0.1 s), PRE, STATE with 2 iterations. Target creation can be made to fail.
class OptionalPassEffect : public fx::FXBase {
 public:
  OptionalPassEffect() {
    AddParam(ParamRange::Create("Probe", 0.0f, {0.0f, 10.0f}));
    EnableHistory(3, 0.5f, 0.1);
    EnablePre();
    EnableState(1.0f, 2);
    SetupEffect(fxtest::optional_pass_probe, false, 0, 2);
    SetPassTargetFactory([this](ffglex::RenderTarget& t, GLsizei w, GLsizei h, GLenum format) {
      return !failCreation && t.Initialise(w, h, format);
    });
  }
  void Show(Probe p) { GetParam("Probe")->SetValue(float(p)); }
  bool failCreation = false;
};

// A body whose optional pass functions are missing.
class MissingPassFunctionEffect : public fx::FXBase {
 public:
  explicit MissingPassFunctionEffect(bool pre) {
    if (pre)
      EnablePre();
    else
      EnableState();
    SetupEffect("void main() { fragColor = vec4(1.0); }\n", false, 0, 2);
  }
};

std::vector<uint8_t> Uniform(int w, int h, int byte) {
  return Picture(w, h, [byte](int, int) { return float(byte) / 255.0f; });
}

// Width low, width high, height low, height high.
Pixel SizeBytes(int w, int h) { return {w & 255, w >> 8, h & 255, h >> 8}; }

class OptionalPasses : public ::testing::Test {
 protected:
  // Before the fixture is built: its images need the context.
  static void SetUpTestSuite() { testhost::EnsureGLContext(); }
  Image input{64, 36};
  Image output{64, 36};
};

TEST_F(OptionalPasses, HistoryCapturesAboutEverySixthFrameNewestFirst) {
  OptionalPassEffect e;
  ASSERT_TRUE(Start(e, 64, 36));
  std::vector<int> captures;  // frames in which echoTex0 changed
  int newest = -1;
  for (int k = 0; k <= 24; ++k) {
    Upload(input, Uniform(64, 36, 10 + k));
    ASSERT_EQ(Frame(e, input, output, k / 60.0), ffgl::FF_SUCCESS);
    const Pixel px = CentrePixel(output);
    if (px[0] != newest) captures.push_back(k);
    newest = px[0];
  }
  EXPECT_EQ(captures, (std::vector<int>{0, 6, 12, 18, 24}));
  // Newest first; with three slots echoTex3 repeats the oldest, echoTex2.
  EXPECT_EQ(CentrePixel(output), (Pixel{34, 28, 22, 22}));
  e.Show(kAges);
  ASSERT_EQ(Frame(e, input, output, 27 / 60.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(output), (Pixel{3, 9, 15, 15}));  // frames since each capture
  EXPECT_EQ(e.HistoryTargetSize(), (fx::TargetSize{32, 18}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

TEST_F(OptionalPasses, PauseAndGLReleaseRefillEverySlot) {
  OptionalPassEffect e;
  ASSERT_TRUE(Start(e, 64, 36));
  double t = 0.0;
  for (int k = 0; k < 20; ++k, t += 1.0 / 60.0) {
    Upload(input, Uniform(64, 36, 10 + k));
    ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
  }
  t += 2.0;
  Upload(input, Uniform(64, 36, 99));
  ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(output), (Pixel{99, 99, 99, 99}));
  e.Show(kAges);
  ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(output), (Pixel{0, 0, 0, 0}));

  // GL release: the next frame refills the history at once, 0.05 s later.
  e.DeInitGL();
  ASSERT_TRUE(Start(e, 64, 36));
  e.Show(kEchoes);
  Upload(input, Uniform(64, 36, 77));
  ASSERT_EQ(Frame(e, input, output, t + 0.05), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(output), (Pixel{77, 77, 77, 77}));
  e.DeInitGL();
}

TEST_F(OptionalPasses, StateCountsThroughItsFeedbackAndRestarts) {
  OptionalPassEffect e;
  e.Show(kState);
  ASSERT_TRUE(Start(e, 64, 36));
  // Pixel: passes so far, last pass number, stateDt in ms, echoCount.
  double t = 0.0;
  for (int n = 1; n <= 5; ++n, t += 1.0 / 60.0) {
    ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
    EXPECT_EQ(CentrePixel(output), (Pixel{2 * n, 1, 17, 3})) << "frame " << n;
  }
  EXPECT_EQ(e.StateTargetSize(), (fx::TargetSize{64, 36}));
  const struct {
    double step;
    Pixel expected;
  } steps[] = {
      {1.5, {2, 1, 17, 3}},   // a pause of more than a second restarts the memory
      {0.5, {4, 1, 67, 3}},   // half a second does not; stateDt is clamped to 1/15 s
      {0.01, {6, 1, 10, 3}},  // a 10 ms frame
  };
  for (const auto& s : steps) {
    t += s.step;
    ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
    EXPECT_EQ(CentrePixel(output), s.expected) << "after " << s.step << " s";
  }
  // A new viewport size restarts the memory too.
  ASSERT_EQ(e.Resize({0, 0, 48, 48}), ffgl::FF_SUCCESS);
  Image square(48, 48);
  ASSERT_EQ(Frame(e, input, square, t + 1.0 / 60.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(square), (Pixel{2, 1, 17, 3}));
  EXPECT_EQ(e.StateTargetSize(), (fx::TargetSize{48, 48}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

TEST_F(OptionalPasses, TargetSizesAtAFullHDOutput) {
  OptionalPassEffect e;
  ASSERT_TRUE(Start(e, 1920, 1080));
  Image full(1920, 1080);
  const struct {
    Probe probe;
    Pixel expected;
  } cases[] = {
      {kPreSize, SizeBytes(1280, 720)},  // 540 lines would be fewer than 720
      {kEchoSize, SizeBytes(960, 540)},
      {kStateSize, SizeBytes(1920, 1080)},
  };
  double t = 0.0;
  for (const auto& c : cases) {
    e.Show(c.probe);
    ASSERT_EQ(Frame(e, input, full, t += 1.0 / 60.0), ffgl::FF_SUCCESS);
    EXPECT_EQ(CentrePixel(full), c.expected) << int(c.probe);
  }
  EXPECT_EQ(e.PreTargetSize(), (fx::TargetSize{1280, 720}));
  e.Show(kPre);  // the PRE output at the centre: its own coordinates
  ASSERT_EQ(Frame(e, input, full, t += 1.0 / 60.0), ffgl::FF_SUCCESS);
  const Pixel pre = CentrePixel(full);
  EXPECT_NEAR(pre[0], 128, 1);
  EXPECT_NEAR(pre[1], 128, 1);
  EXPECT_EQ(pre[2], 64);
  EXPECT_EQ(pre[3], 255);
  e.DeInitGL();
}

TEST_F(OptionalPasses, FailedTargetCreationSkipsThePassesForThatFrameOnly) {
  OptionalPassEffect e;
  e.Show(kState);
  ASSERT_TRUE(Start(e, 64, 36));
  e.failCreation = true;
  ASSERT_EQ(Frame(e, input, output, 0.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(e.HistoryTargetSize(), fx::TargetSize{});
  EXPECT_EQ(e.PreTargetSize(), fx::TargetSize{});
  EXPECT_EQ(e.StateTargetSize(), fx::TargetSize{});
  EXPECT_EQ(CentrePixel(output), (Pixel{0, 0, 0, 0}));  // nothing bound; echoCount 0
  e.failCreation = false;
  ASSERT_EQ(Frame(e, input, output, 1.0 / 60.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(CentrePixel(output), (Pixel{2, 1, 17, 3}));
  EXPECT_FALSE(e.PreTargetSize().Empty());
  EXPECT_EQ(e.HistoryTargetSize(), (fx::TargetSize{32, 18}));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

TEST_F(OptionalPasses, MissingPassFunctionFailsInit) {
  for (bool pre : {true, false}) {
    MissingPassFunctionEffect e(pre);
    EXPECT_FALSE(Start(e, 64, 36)) << (pre ? "fxPre" : "fxState");
  }
}

}  // namespace
