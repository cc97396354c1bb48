// Debris through FXBase frames on the real GL context: state that survives frames without debris
// and output-size changes, the main pass at a reduced render scale, colour kept within alpha,
// Clean releasing every debris object, the program-failure latch and the host's blend state left
// as found.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "FXBase.h"
#include "ProgramCache.h"
#include "SharedTargetRegistry.h"
#include "TestHost.h"

namespace {

using ffglqs::ParamRange;
using testhost::Image;

constexpr const char* kPassBody = "void main() { fragColor = texture(inputTexture, fxUV0); }\n";
constexpr float kFragment = 2.0f;  // `Material` option values
constexpr float kNone = 0.0f;

class DebrisEffect : public fx::FXBase {
 public:
  explicit DebrisEffect(const char* body = kPassBody) {
    AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect(body, false, 0, 1);  // "Person" scope from a luma key
    Set("Edge_Smooth", 0.0f);
    Set("Debris", 1.0f);
    Set("Material", kFragment);
  }
  void Set(const char* name, float v) { GetParam(name)->SetValue(v); }
};

class DebrisLifecycle : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
  void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

  static bool Start(DebrisEffect& e, int w, int h) {
    return e.InitGL(ffgl::FFGLViewportStruct{0, 0, uint32_t(w), uint32_t(h)}) == ffgl::FF_SUCCESS;
  }
  // A bright square on black that sweeps back and forth: a moving subject for the luma key.
  static std::vector<uint8_t> Square(int w, int h, int frame) {
    std::vector<uint8_t> px(size_t(w) * h * 4, 0);
    const int cx = w / 5 + (frame % 20) * w / 32, cy = h / 2, half = h / 5;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        const bool in = std::abs(x - cx) < half && std::abs(y - cy) < half;
        p[0] = p[1] = p[2] = in ? 230 : 0;
        p[3] = 255;
      }
    return px;
  }
  // One frame of the moving square into a fresh host framebuffer; returns the output.
  std::vector<uint8_t> Frame(DebrisEffect& e, int w, int h) {
    const auto px = Square(w, h, frame_);
    Image input(w, h, px.data());
    Image output(w, h);
    ffgl::FFGLTextureStruct tex{uint32_t(w), uint32_t(h), uint32_t(w), uint32_t(h), input.texture};
    ffgl::FFGLTextureStruct* list[1] = {&tex};
    ffgl::ProcessOpenGLStruct frame{1, list, output.fbo};
    e.SetHostTime(frame_ / 60.0);
    ++frame_;
    glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
    glViewport(0, 0, w, h);
    EXPECT_EQ(e.ProcessOpenGL(&frame), ffgl::FF_SUCCESS);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    lastInput_ = px;
    return output.Read();
  }

  // The four state textures, read back.
  static std::vector<float> State(DebrisEffect& e) {
    std::vector<float> all, texels(size_t(fx::DebrisState::kPieces) * 4);
    for (int k = 0; k < fx::DebrisState::kStateTextures; ++k) {
      glBindTexture(GL_TEXTURE_2D, e.Debris().State().Current(k));
      glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
      all.insert(all.end(), texels.begin(), texels.end());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return all;
  }
  static int LivePieces(const std::vector<float>& state) {
    int live = 0;
    for (int i = 0; i < fx::DebrisState::kPieces; ++i) live += state[size_t(fx::DebrisState::kPieces + i) * 4] > 0.0f;
    return live;
  }

  int frame_ = 0;
  std::vector<uint8_t> lastInput_;
};

TEST_F(DebrisLifecycle, StateSurvivesFramesWithoutDebrisAndOutputSizeChanges) {
  DebrisEffect e;
  ASSERT_TRUE(Start(e, 160, 90));
  for (int f = 0; f < 30; ++f) Frame(e, 160, 90);
  const auto state = State(e);
  ASSERT_GT(LivePieces(state), 5);
  const int counter = e.Debris().Clock().counter;
  const GLuint s0 = e.Debris().State().Current(0);

  // "None", and an amount too small: no step, no drawing; the frame is the plain main pass.
  for (auto [material, amount] : {std::pair{kNone, 1.0f}, std::pair{kFragment, 0.0005f}}) {
    e.Set("Material", material);
    e.Set("Debris", amount);
    const auto out = Frame(e, 160, 90);
    EXPECT_EQ(out, lastInput_);
    EXPECT_EQ(State(e), state);
    EXPECT_EQ(e.Debris().Clock().counter, counter);
  }

  // A new output size keeps the particle state.
  ASSERT_EQ(e.Resize(ffgl::FFGLViewportStruct{0, 0, 200, 100}), ffgl::FF_SUCCESS);
  Frame(e, 200, 100);
  EXPECT_EQ(e.Debris().State().Current(0), s0);
  EXPECT_EQ(State(e), state);

  // Debris resumes where it was, at the new size.
  e.Set("Debris", 1.0f);
  Frame(e, 200, 100);
  EXPECT_EQ(e.Debris().Clock().counter, counter + 1);
  EXPECT_EQ(e.Debris().EffectWidth(), 200);
  EXPECT_NE(State(e), state);
  e.DeInitGL();
}

TEST_F(DebrisLifecycle, AtHalfScaleTheCompositeFillsTheHostViewportWithoutABlit) {
  DebrisEffect e("void main() { fragColor = vec4(resolution / 1000.0, 0.0, 1.0); }\n");
  e.Set("Render_Scale", 3.0f);  // "50%"
  ASSERT_TRUE(Start(e, 200, 100));
  const size_t before = fx::SharedTargetRegistry::Instance().Size();
  const auto out = Frame(e, 200, 100);
  EXPECT_EQ(e.Debris().EffectWidth(), 100);
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), before + 1);  // fxTex only, no scaled target
  for (size_t corner : {size_t(0), (size_t(99) * 200 + 199) * 4}) {
    EXPECT_NEAR(out[corner], 0.1 * 255, 1.5);  // the main pass saw 100 x 50
    EXPECT_NEAR(out[corner + 1], 0.05 * 255, 1.5);
    EXPECT_EQ(out[corner + 3], 255);
  }
  e.DeInitGL();
}

TEST_F(DebrisLifecycle, ColourAboveAlphaIsClampedOnlyWhileDebrisRuns) {
  DebrisEffect e("void main() { fragColor = vec4(0.8, 0.5, 0.2, 0.4); }\n");
  ASSERT_TRUE(Start(e, 64, 36));
  const auto clamped = Frame(e, 64, 36);
  EXPECT_EQ(std::vector<uint8_t>(clamped.begin(), clamped.begin() + 4), (std::vector<uint8_t>{102, 102, 51, 102}));
  e.Set("Material", kNone);
  const auto plain = Frame(e, 64, 36);  // as the effect drew it
  EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 4), (std::vector<uint8_t>{204, 128, 51, 102}));
  e.DeInitGL();
}

TEST_F(DebrisLifecycle, CleanReleasesEveryDebrisObject) {
  const size_t targets = fx::SharedTargetRegistry::Instance().Size();
  const size_t programs = ffglex::ProgramCache::Instance().Size();
  DebrisEffect e;
  ASSERT_TRUE(Start(e, 160, 90));
  for (int f = 0; f < 3; ++f) Frame(e, 160, 90);
  const auto textures = e.Debris().TextureNames();
  const auto framebuffers = e.Debris().FramebufferNames();
  const GLuint vao = e.Debris().VertexArrayName();
  const GLuint effect = e.Debris().EffectTexture();
  ASSERT_EQ(textures.size(), 8u + 2u + 4u);  // state pairs, atlas pair, layers
  ASSERT_EQ(framebuffers.size(), 2u + 2u + 1u);
  for (GLuint t : textures) ASSERT_TRUE(glIsTexture(t));
  for (GLuint f : framebuffers) ASSERT_TRUE(glIsFramebuffer(f));
  ASSERT_TRUE(glIsVertexArray(vao));
  ASSERT_TRUE(glIsTexture(effect));

  e.DeInitGL();
  for (GLuint t : textures) EXPECT_FALSE(glIsTexture(t));
  for (GLuint f : framebuffers) EXPECT_FALSE(glIsFramebuffer(f));
  EXPECT_FALSE(glIsVertexArray(vao));
  EXPECT_FALSE(glIsTexture(effect));
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), targets);
  EXPECT_EQ(ffglex::ProgramCache::Instance().Size(), programs);
  EXPECT_TRUE(e.Debris().TextureNames().empty());
  EXPECT_EQ(e.Debris().Clock().counter, 0);
}

TEST_F(DebrisLifecycle, AFailedProgramBuildLatchesDebrisOffUntilGLIsReleased) {
  DebrisEffect e;
  // The programs are built at GL initialisation, whose warm-up runs debris; it still succeeds.
  e.Debris().InjectBuildFailure();
  ASSERT_TRUE(Start(e, 160, 90));
  EXPECT_TRUE(e.Debris().Latched());
  const size_t targets = fx::SharedTargetRegistry::Instance().Size();
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(Frame(e, 160, 90), lastInput_);  // rendered, without debris
    EXPECT_TRUE(e.Debris().Latched());
  }
  EXPECT_EQ(e.Debris().EffectTexture(), 0u);
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), targets);
  e.DeInitGL();

  EXPECT_FALSE(e.Debris().Latched());
  ASSERT_TRUE(Start(e, 160, 90));
  Frame(e, 160, 90);
  EXPECT_NE(e.Debris().EffectTexture(), 0u);
  EXPECT_EQ(e.Debris().Clock().counter, 1);
  e.DeInitGL();
}

TEST_F(DebrisLifecycle, TheHostsBlendStateIsLeftAsFound) {
  struct Blend {
    GLboolean enabled;
    std::array<GLint, 6> values;
    bool operator==(const Blend& o) const { return enabled == o.enabled && values == o.values; }
  };
  auto read = [] {
    std::vector<Blend> all(8);
    const GLenum names[6] = {GL_BLEND_SRC_RGB,  GL_BLEND_DST_RGB,      GL_BLEND_SRC_ALPHA,
                             GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA};
    for (GLuint i = 0; i < 8; ++i) {
      all[i].enabled = glIsEnabledi(GL_BLEND, i);
      for (int k = 0; k < 6; ++k) glGetIntegeri_v(names[k], i, &all[i].values[k]);
    }
    return all;
  };
  // Something unusual on every buffer the stage draws into, blending itself left off on the
  // host's output so the main pass is not blended.
  glEnablei(GL_BLEND, 1);
  glEnablei(GL_BLEND, 3);
  glBlendFuncSeparatei(0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
  glBlendFuncSeparatei(2, GL_DST_COLOR, GL_ZERO, GL_ONE, GL_ONE);
  glBlendEquationSeparatei(1, GL_FUNC_SUBTRACT, GL_MIN);
  glBlendEquationSeparatei(3, GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
  const auto before = read();

  DebrisEffect e;
  ASSERT_TRUE(Start(e, 160, 90));
  for (int f = 0; f < 25; ++f) Frame(e, 160, 90);
  EXPECT_GT(LivePieces(State(e)), 0);
  EXPECT_TRUE(read() == before);
  e.DeInitGL();

  for (GLuint i = 0; i < 8; ++i) {
    glDisablei(GL_BLEND, i);
    glBlendFuncSeparatei(i, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparatei(i, GL_FUNC_ADD, GL_FUNC_ADD);
  }
}

}  // namespace
