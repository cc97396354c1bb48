// Debris through plugMain on the shipped module and the real GL context: with "Sparks" a subject
// moving over a transparent background sheds glowing pieces into the empty picture around it,
// the output stays valid premultiplied, and "None" (the default) draws none.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::Image;

constexpr int kW = 192;
constexpr int kH = 108;
constexpr int kFrames = 30;

// An opaque block that sweeps left and right by 4 pixels a frame, on a transparent background.
std::vector<uint8_t> Input(int frame) {
  std::vector<uint8_t> px(size_t(kW) * kH * 4, 0);
  const int phase = frame % 20;
  const int left = 60 + 4 * (phase < 10 ? phase : 20 - phase);
  for (int y = 30; y < 80; ++y)
    for (int x = left; x < left + 24; ++x) {
      uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      p[0] = 220, p[1] = 180, p[2] = 120, p[3] = 255;
    }
  return px;
}

class DebrisEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    FFGLViewportStruct vp{0, 0, kW, kH};
    FFMixed m;
    m.PointerValue = &vp;
    inst_ = testhost::PinpointBox().Call(FF_INSTANTIATE_GL, m).PointerValue;
    ASSERT_NE(inst_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(testhost::PinpointBox().CallValue(FF_DEINSTANTIATE_GL, 0, inst_), FF_SUCCESS);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  void Set(const std::string& name, float value) {
    const auto& m = testhost::PinpointBox();
    const uint32_t count = m.CallValue(FF_GET_NUM_PARAMETERS, 0);
    for (uint32_t i = 0; i < count; ++i) {
      if (name != m.CallText(FF_GET_PARAMETER_NAME, i)) continue;
      SetParameterStruct set{i, {}};
      set.NewParameterValue.UIntValue = FloatBits(value);
      ASSERT_EQ(m.CallPtr(FF_SET_PARAMETER, &set, inst_), FF_SUCCESS);
      return;
    }
    FAIL() << "no parameter " << name;
  }

  // Runs the clip at 30 fps with the person mask from the input's alpha and `Mix` 0 (the effect
  // gives its input back, so only debris draws beside the subject); returns the last output.
  std::vector<uint8_t> Run() {
    Set("Mix", 0.0f);
    Set("Scope", 1.0f);  // "Person"
    Image output(kW, kH);
    for (int i = 0; i < kFrames; ++i) {
      const auto px = Input(i);
      Image input(kW, kH, px.data());
      FFGLTextureStruct tex{kW, kH, kW, kH, input.texture};
      FFGLTextureStruct* list[1] = {&tex};
      ProcessOpenGLStruct frame{1, list, output.fbo};
      const double time = i / 30.0;
      testhost::PinpointBox().CallPtr(FF_SET_TIME, &time, inst_);
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      EXPECT_EQ(testhost::PinpointBox().CallPtr(FF_PROCESS_OPENGL, &frame, inst_), FF_SUCCESS);
    }
    return output.Read();
  }

  void* inst_ = nullptr;
};

// Pixels with any coverage away from where the block ever goes.
int CoveredBesideTheSubject(const std::vector<uint8_t>& px) {
  int covered = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const bool nearBlock = x >= 56 && x < 128 && y >= 26 && y < 84;
      covered += !nearBlock && px[(size_t(y) * kW + x) * 4 + 3] > 0;
    }
  return covered;
}

TEST_F(DebrisEndToEnd, SparksFlyOffAMovingSubjectAndNoneDrawsNoPieces) {
  const auto none = Run();
  EXPECT_EQ(CoveredBesideTheSubject(none), 0);

  TearDown();
  SetUp();
  Set("Material", 9.0f);  // "Sparks"
  Set("Debris", 0.8f);
  const auto sparks = Run();
  EXPECT_GT(CoveredBesideTheSubject(sparks), 100);
  int invalid = 0;
  for (size_t i = 0; i < sparks.size(); i += 4)
    invalid += sparks[i] > sparks[i + 3] || sparks[i + 1] > sparks[i + 3] || sparks[i + 2] > sparks[i + 3];
  EXPECT_EQ(invalid, 0);
}

}  // namespace
