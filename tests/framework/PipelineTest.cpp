// The frame pipeline on the real GL context, driven in-process: fields, physics, render scale
// with shared targets and the blit, the studio 3D switch, hooks and the GL lifecycle.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "FXBase.h"
#include "FrameDriver.h"
#include "SharedTargetRegistry.h"
#include "TestHost.h"

namespace {

using ffglqs::ParamRange;
using testhost::Image;
using namespace framedriver;

// A framework effect with a chosen body; records what its hooks saw.
class ProbeEffect : public fx::FXBase {
 public:
  ProbeEffect(const char* body, int scopePreset, bool ownMotionControls = true, bool make3D = true) {
    if (ownMotionControls) AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect(body, make3D, 0, scopePreset);
  }
  void OnFieldsReady() override {
    ++fieldsReady;
    glGetIntegerv(GL_VIEWPORT, viewportInHook);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fboInHook);
  }
  void Set(const char* name, float v) { GetParam(name)->SetValue(v); }

  int fieldsReady = 0;
  GLint viewportInHook[4] = {};
  GLint fboInHook = -1;
};

constexpr const char* kPassBody = "void main() { fragColor = texture(inputTexture, fxUV0); }\n";

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
};

TEST_F(Pipeline, FullFrameScopeGivesAFieldOfOnesAndRestoresHostState) {
  ProbeEffect e(kPassBody, 2);
  ASSERT_TRUE(Start(e, 96, 54));
  Image input(96, 54, Picture(96, 54, [](int x, int) { return x / 96.0f; }).data());
  Image output(96, 54);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(e, input, output, i / 60.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(e.FieldWidth(), 96);  // no finer than the output
  EXPECT_EQ(e.FieldHeight(), 54);
  EXPECT_EQ(e.fieldsReady, 3);
  EXPECT_EQ(e.viewportInHook[2], 96);
  EXPECT_EQ(GLuint(e.fboInHook), output.fbo);
  const auto field = ReadTexture(e.MaskFieldTexture(), 96, 54);
  for (size_t i = 0; i < field.size(); i += 4) {
    ASSERT_NEAR(field[i], 1.0f, 1e-3);
    ASSERT_NEAR(field[i + 1], 1.0f, 1e-3);
    ASSERT_NEAR(field[i + 2], 1.0f, 1e-3);
  }
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 96);
  EXPECT_EQ(vp[3], 54);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

TEST_F(Pipeline, LumaKeyThresholdsAndTransparentPixels) {
  ProbeEffect e(kPassBody, 1);  // "Person" scope, "Luma Key" source
  e.Set("Edge_Smooth", 0.0f);
  ASSERT_TRUE(Start(e, 480, 270));
  // Left third: straight luma 0.08; middle: 0.16; right third: transparent.
  const auto px = Picture(
      480, 270, [](int x, int) { return x < 160 ? 0.08f : 0.16f; },
      [](int x, int) { return x < 320 ? 1.0f : 0.0f; });
  Image input(480, 270, px.data());
  Image output(480, 270);
  ASSERT_EQ(Frame(e, input, output, 0.0), ffgl::FF_SUCCESS);
  const auto field = ReadTexture(e.MaskFieldTexture(), 480, 270);
  auto at = [&](int x, int ch) { return field[(size_t(135) * 480 + x) * 4 + ch]; };
  EXPECT_NEAR(at(80, 0), 0.0f, 0.02);
  EXPECT_NEAR(at(240, 0), 1.0f, 0.02);
  EXPECT_NEAR(at(400, 0), 0.0f, 0.02);
  EXPECT_NEAR(at(400, 3), 0.0f, 0.02);  // luminance x alpha of a transparent pixel
  EXPECT_NEAR(at(240, 3), 0.16f, 0.02);
  e.DeInitGL();
}

TEST_F(Pipeline, MotionFieldReportsNothingDuringWarmUp) {
  ProbeEffect e(kPassBody, 2, false);  // the framework's own motion controls and motion field
  ASSERT_TRUE(e.MotionFieldFlag());
  ASSERT_TRUE(Start(e, 96, 54));
  Image input(96, 54);
  Image output(96, 54);
  auto maxRaw = [&] {
    const auto m = ReadTexture(e.MotionFieldTexture(), e.FieldWidth(), e.FieldHeight());
    float best = 0.0f;
    for (size_t i = 1; i < m.size(); i += 4) best = std::max(best, m[i]);
    return best;
  };
  for (int f = 0; f < 4; ++f) {
    Upload(input, Picture(96, 54, [f](int x, int) { return (x / 8 + f) % 2 ? 0.9f : 0.1f; }));
    ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS);
    if (f < 2)
      EXPECT_EQ(maxRaw(), 0.0f) << "frame " << f + 1;
    else
      EXPECT_GT(maxRaw(), 0.5f) << "frame " << f + 1;
  }
  e.DeInitGL();
}

TEST_F(Pipeline, PhysicsStaysBoundedAndAStillSubjectRelaxes) {
  ProbeEffect e(kPassBody, 1);  // person scope, luma key: a bright square on black is the body
  e.Set("Edge_Smooth", 0.0f);
  ASSERT_TRUE(Start(e, 160, 90));
  Image input(160, 90);
  Image output(160, 90);
  auto square = [](int cx) {
    return [cx](int x, int y) { return std::abs(x - cx) < 14 && std::abs(y - 45) < 20 ? 0.9f : 0.0f; };
  };
  auto maxAbs = [&](int from, int to) {
    const auto p = ReadTexture(e.PhysFieldTexture(), e.FieldWidth(), e.FieldHeight());
    float best = 0.0f;
    for (size_t i = 0; i < p.size(); i += 4)
      for (int c = from; c < to; ++c) best = std::max(best, std::abs(p[i + c]));
    return best;
  };
  double t = 0.0;
  float peakVelocity = 0.0f;
  for (int f = 0; f < 40; ++f, t += 1.0 / 60.0) {  // a fast back-and-forth move
    Upload(input, Picture(160, 90, square(30 + (f % 20) * 5)));
    ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
    EXPECT_LE(maxAbs(2, 4), 0.08f + 1e-3) << "frame " << f;
    peakVelocity = std::max(peakVelocity, maxAbs(0, 2));
  }
  EXPECT_GT(peakVelocity, 0.05f);  // the move was seen
  for (int f = 0; f < 240; ++f, t += 1.0 / 60.0) ASSERT_EQ(Frame(e, input, output, t), ffgl::FF_SUCCESS);
  EXPECT_LT(maxAbs(0, 2), 1e-3);
  EXPECT_LT(maxAbs(2, 4), 1e-3);
  e.DeInitGL();
}

TEST_F(Pipeline, HalfScaleRendersIntoASharedTargetAndBlits) {
  const char* body = "void main() { fragColor = vec4(resolution / 1000.0, 0.0, 1.0); }\n";
  ProbeEffect a(body, 2), b(body, 2);
  a.Set("Render_Scale", 3.0f);
  b.Set("Render_Scale", 3.0f);
  ASSERT_TRUE(Start(a, 200, 100));
  ASSERT_TRUE(Start(b, 200, 100));
  Image input(200, 100);
  Image output(200, 100);
  const size_t before = fx::SharedTargetRegistry::Instance().Size();
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);  // the host's clear colour survives the target clears
  ASSERT_EQ(Frame(a, input, output, 0.0), ffgl::FF_SUCCESS);
  ASSERT_EQ(Frame(b, input, output, 0.0), ffgl::FF_SUCCESS);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  EXPECT_FLOAT_EQ(clear[2], 0.75f);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), before + 1);  // one target, two holders
  const auto px = output.Read();
  EXPECT_NEAR(px[0], 0.1 * 255, 1.5);   // the main pass saw 100 x 50
  EXPECT_NEAR(px[1], 0.05 * 255, 1.5);
  EXPECT_NEAR(px[(size_t(99) * 200 + 199) * 4], 0.1 * 255, 1.5);  // stretched over the viewport
  a.DeInitGL();
  ASSERT_EQ(Frame(b, input, output, 0.1), ffgl::FF_SUCCESS);  // still alive for the other holder
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), before + 1);
  b.DeInitGL();
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), before);
}

TEST_F(Pipeline, StudioZeroLeavesTheOutputUntouchedAndReinitialisationRebuilds) {
  ProbeEffect e(kPassBody, 1);
  ASSERT_TRUE(Start(e, 64, 64));
  const auto px = Picture(64, 64, [](int x, int y) { return std::abs(x - 32) + std::abs(y - 32) < 20 ? 0.8f : 0.3f; });
  Image input(64, 64, px.data());
  Image output(64, 64);
  for (int f = 0; f < 3; ++f) ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(output.Read(), px);
  e.Set("Studio_3D", 1.0f);
  ASSERT_EQ(Frame(e, input, output, 0.1), ffgl::FF_SUCCESS);
  EXPECT_NE(output.Read(), px);

  e.DeInitGL();  // Clean returns to the first-frame state; a new GL initialisation rebuilds
  EXPECT_EQ(e.FieldHeight(), 0);
  ASSERT_TRUE(Start(e, 64, 32));
  e.Set("Studio_3D", 0.0f);
  Image input2(64, 32, px.data());
  Image output2(64, 32);
  ASSERT_EQ(Frame(e, input2, output2, 0.2), ffgl::FF_SUCCESS);
  EXPECT_EQ(e.FieldWidth(), 64);  // a field no finer than the output
  EXPECT_EQ(e.FieldHeight(), 32);
  EXPECT_EQ(output2.Read(), std::vector<uint8_t>(px.begin(), px.begin() + 64 * 32 * 4));
  e.DeInitGL();
}

TEST_F(Pipeline, GLInitialisationDrawsEveryProgramOnceAndLeavesNoFrameStateOrParameterBehind) {
  // The warm-up at GL initialisation switches the mask source, the studio, debris and the
  // render scale; the host's values and the first frame must not notice.
  ProbeEffect e(kPassBody, 1);
  const std::pair<const char*, float> values[] = {
      {"Studio_3D", 0.4f}, {"Scope", 0.0f},    {"Mask_Source", 1.0f},  {"Edge_Smooth", 0.3f},
      {"Debris", 0.2f},    {"Material", 0.0f}, {"Render_Scale", 1.0f}, {"Luma_Key", 0.5f}};
  for (const auto& [name, v] : values) e.Set(name, v);
  const size_t sharedTargets = fx::SharedTargetRegistry::Instance().Size();
  ASSERT_TRUE(Start(e, 200, 120));
  for (const auto& [name, v] : values) EXPECT_EQ(e.ParamValue(name, -1.0f), v) << name;
  EXPECT_EQ(e.fieldsReady, 0);
  EXPECT_EQ(e.FieldWidth(), 0);
  EXPECT_EQ(e.MaskFieldTexture(), 0u);
  EXPECT_TRUE(e.Debris().TextureNames().empty());
  EXPECT_EQ(e.Debris().EffectTexture(), 0u);
  EXPECT_EQ(e.Debris().Clock().counter, 0);
  EXPECT_EQ(fx::SharedTargetRegistry::Instance().Size(), sharedTargets);

  // The first frames are first frames: the motion-free field of the full frame, the input drawn.
  const auto px = Picture(200, 120, [](int x, int y) { return float((x * 3 + y) % 11) / 11.0f; });
  Image input(200, 120, px.data());
  Image output(200, 120);
  e.Set("Studio_3D", 0.0f);
  ASSERT_EQ(Frame(e, input, output, 0.0), ffgl::FF_SUCCESS);
  EXPECT_EQ(e.fieldsReady, 1);
  EXPECT_EQ(output.Read(), px);
  const auto phys = ReadTexture(e.PhysFieldTexture(), e.FieldWidth(), e.FieldHeight());
  EXPECT_EQ(*std::max_element(phys.begin(), phys.end()), 0.0f);
  EXPECT_EQ(*std::min_element(phys.begin(), phys.end()), 0.0f);
  e.DeInitGL();
}

TEST_F(Pipeline, ExtremeAndTinyViewportsKeepTheFieldWithinBoundsAndRender) {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  const struct {
    int w, h, fieldW, fieldH;
  } cases[] = {
      {16, 1024, 16, 853}, {34, 1080, 27, 853}, {1080, 1920, 480, 853}, {1, 1, 16, 16}, {100, 8, 100, 16}};
  for (const auto& c : cases) {
    ProbeEffect e(kPassBody, 1);
    ASSERT_TRUE(Start(e, c.w, c.h));
    const auto px = Picture(c.w, c.h, [](int x, int y) { return float((x + y) % 7) / 7.0f; });
    Image input(c.w, c.h, px.data());
    Image output(c.w, c.h);
    for (int f = 0; f < 3; ++f) ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS) << c.w << "x" << c.h;
    EXPECT_EQ(e.FieldWidth(), c.fieldW);
    EXPECT_EQ(e.FieldHeight(), c.fieldH);
    EXPECT_LE(std::max(e.FieldWidth(), e.FieldHeight()), maxSide);
    EXPECT_EQ(output.Read(), px) << c.w << "x" << c.h;  // the pass-through body drew the frame
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    e.DeInitGL();
  }
}

// The studio treatment and the volume shading take what depends only on the fields from shading
// fields worked out once per field texel. Against the same formulas evaluated at every pixel (an
// effect that calls them itself), over a moving coloured subject at twice the field's resolution
// (read between its texels), the pictures agree within a few levels.
TEST_F(Pipeline, ShadingFieldsMatchTheFormulasEvaluatedAtEveryPixel) {
  constexpr int kW = 960, kH = 540;
  const struct {
    const char* name;
    const char* viaField;
    const char* perPixel;
    bool studio;
  } cases[] = {
      {"studio", kPassBody,
       "void main() {\n  vec4 c = texture(inputTexture, fxUV0);\n"
       "  fragColor = make3DPM(c, fxUV0 / maxUV, 0.9, 0.6, 0.7);\n}\n",
       true},
      {"volume",
       "void main() {\n  vec4 c = texture(inputTexture, fxUV0);\n"
       "  fragColor = vec4(vol3DField(c.rgb, fxUV0 / maxUV, 1.0), 1.0);\n}\n",
       "void main() {\n  vec4 c = texture(inputTexture, fxUV0);\n"
       "  fragColor = vec4(vol3D(c.rgb, fxUV0 / maxUV, 1.0), 1.0);\n}\n",
       false},
  };
  // A warm disc with a striped face on a dark ground, moving right: the luma key makes it the body.
  auto scene = [](int f) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float dx = float(x - 360 - 12 * f), dy = float(y - 270);
        const bool inside = dx * dx + dy * dy < 150.0f * 150.0f;
        uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
        p[0] = inside ? 230 : 10;
        p[1] = inside ? uint8_t(120 + 60 * ((x / 24 + y / 24) % 2)) : 12;
        p[2] = inside ? 60 : 14;
        p[3] = 255;
      }
    return px;
  };
  for (const auto& c : cases) {
    ProbeEffect viaField(c.viaField, 1, true, c.studio);
    ProbeEffect perPixel(c.perPixel, 1, true, false);
    if (c.studio) viaField.Set("Studio_3D", 1.0f);
    ASSERT_TRUE(Start(viaField, kW, kH));
    ASSERT_TRUE(Start(perPixel, kW, kH));
    Image input(kW, kH);
    Image a(kW, kH), b(kW, kH);
    for (int f = 0; f < 6; ++f) {
      Upload(input, scene(f));
      ASSERT_EQ(Frame(viaField, input, a, f / 60.0), ffgl::FF_SUCCESS);
      ASSERT_EQ(Frame(perPixel, input, b, f / 60.0), ffgl::FF_SUCCESS);
    }
    // Mean level difference, and the share of pixels beyond 8 and 32 levels in a colour channel:
    // highlights that peak between two field texels move by up to one of them along the outline.
    const auto got = a.Read(), want = b.Read();
    double sum = 0;
    int beyond8 = 0, beyond32 = 0;
    for (size_t i = 0; i < got.size(); i += 4) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(got[i + k]) - int(want[i + k])));
      for (int k = 0; k < 4; ++k) sum += std::abs(int(got[i + k]) - int(want[i + k]));
      beyond8 += d > 8;
      beyond32 += d > 32;
    }
    const double pixels = double(kW) * kH;
    EXPECT_LT(sum / double(got.size()), 1.0) << c.name;
    EXPECT_LT(beyond8 / pixels, 0.03) << c.name;
    EXPECT_LT(beyond32 / pixels, 0.01) << c.name;
    EXPECT_NE(got, scene(5)) << c.name << ": the shading changed the picture";
    viaField.DeInitGL();
    perPixel.DeInitGL();
  }
}

}  // namespace
