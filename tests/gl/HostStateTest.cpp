// Host GL state through plugMain: whatever the host leaves set when it calls the plug-in, the
// picture is the one a host with default state gets, and every piece of that state is exactly as
// the host left it when the call returns; with the defaults, with debris, whose passes blend
// each draw buffer their own way, and with the person model's network passes. A multisampled host
// framebuffer gets the single-sampled picture on every path of the frame.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <stb_image_write.h>

#include "InputTexture.h"
#include "SyntheticClip.h"
#include "TestHost.h"

namespace {

using namespace ffgl;
using testhost::PinpointBox;

constexpr int kW = 160;
constexpr int kH = 90;
constexpr int kFrames = 14;

// Everything a host might leave non-default, read back as one comparable record.
struct Snapshot {
  std::vector<GLint> ints;
  bool operator==(const Snapshot& o) const { return ints == o.ints; }
};

Snapshot Read() {
  Snapshot s;
  auto get = [&s](GLenum e, int n = 1) {
    GLint v[4] = {};
    glGetIntegerv(e, v);
    s.ints.insert(s.ints.end(), v, v + n);
  };
  for (GLenum e : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB,
                   GL_RASTERIZER_DISCARD, GL_SAMPLE_COVERAGE, GL_COLOR_LOGIC_OP, GL_CLIP_DISTANCE0})
    s.ints.push_back(glIsEnabled(e));
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  s.ints.insert(s.ints.end(), mask, mask + 4);
  get(GL_POLYGON_MODE, 2);
  get(GL_CULL_FACE_MODE);
  get(GL_SCISSOR_BOX, 4);
  for (GLenum e : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB,
                   GL_BLEND_EQUATION_ALPHA})
    get(e);
  for (GLuint buffer = 0; buffer < 8; ++buffer) {
    s.ints.push_back(glIsEnabledi(GL_BLEND, buffer));
    for (GLenum e : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                     GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA}) {
      GLint v = 0;
      glGetIntegeri_v(e, buffer, &v);
      s.ints.push_back(v);
    }
  }
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  for (GLfloat c : clear) s.ints.push_back(GLint(c * 1000.0f));
  for (GLenum e : {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                   GL_UNPACK_SWAP_BYTES, GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH,
                   GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES, GL_PIXEL_PACK_BUFFER_BINDING,
                   GL_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_BINDING, GL_CURRENT_PROGRAM, GL_DRAW_FRAMEBUFFER_BINDING,
                   GL_READ_FRAMEBUFFER_BINDING, GL_ACTIVE_TEXTURE})
    get(e);
  get(GL_VIEWPORT, 4);
  get(GL_CLIP_ORIGIN);
  get(GL_CLIP_DEPTH_MODE);
  // The general uniform-buffer binding and binding point 0: buffer, start, size.
  get(GL_UNIFORM_BUFFER_BINDING);
  GLint uniformBuffer = 0;
  GLint64 range[2] = {};
  glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &uniformBuffer);
  glGetInteger64i_v(GL_UNIFORM_BUFFER_START, 0, &range[0]);
  glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, 0, &range[1]);
  s.ints.insert(s.ints.end(), {uniformBuffer, GLint(range[0]), GLint(range[1])});
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (GLuint unit = 0; unit < 16; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    get(GL_TEXTURE_BINDING_2D);
    get(GL_SAMPLER_BINDING);
  }
  glActiveTexture(GLenum(active));
  return s;
}

// GL objects of "the host", made before any hostile state is set.
struct HostObjects {
  HostObjects() {
    glGenTextures(16, textures);
    for (GLuint t : textures) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // A sampler left as made minifies with mipmaps: a texture without levels is incomplete under it.
    glGenSamplers(1, &defaultSampler);
    glGenBuffers(3, buffers);
    for (GLuint b : buffers) {
      glBindBuffer(GL_ARRAY_BUFFER, b);
      glBufferData(GL_ARRAY_BUFFER, 1 << 20, nullptr, GL_STREAM_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArrays(1, &vao);
    const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &vs, nullptr);
    glCompileShader(shader);
    program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glDeleteShader(shader);
  }
  ~HostObjects() {
    glDeleteTextures(16, textures);
    glDeleteSamplers(1, &sampler);
    glDeleteSamplers(1, &defaultSampler);
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
  }
  GLuint textures[16] = {};
  GLuint sampler = 0;
  GLuint defaultSampler = 0;
  GLuint buffers[3] = {};
  GLuint vao = 0;
  GLuint program = 0;
};

// The host's framebuffer: one colour renderbuffer of `format`, multisampled when `samples` > 0.
struct HostTarget {
  HostTarget(int width, int height, GLenum format, int samples)
      : width(width), height(height), format(format) {
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    GLint got = 0;
    glGetIntegerv(GL_SAMPLES, &got);
    EXPECT_EQ(got, samples) << "the driver made another sample count";
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  ~HostTarget() {
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
  }
  HostTarget(const HostTarget&) = delete;
  HostTarget& operator=(const HostTarget&) = delete;

  // The picture as RGBA8, bottom row first; a multisampled one resolved first, as a host shows it.
  std::vector<uint8_t> Read() const {
    HostTarget resolved(width, height, format, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    std::vector<uint8_t> px(size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.fbo);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "reading the host framebuffer";
    return px;
  }

  int width, height;
  GLenum format;
  GLuint colour = 0, fbo = 0;
};

// One piece of non-default host state.
struct Hostile {
  const char* name;
  std::function<void(const HostObjects&)> set;
};

std::vector<Hostile> HostileStates() {
  return {
      {"blending", [](const HostObjects&) {
         glEnable(GL_BLEND);
         glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
         glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_MAX);
       }},
      {"blending per draw buffer", [](const HostObjects&) {
         glEnable(GL_BLEND);
         const GLenum sources[4] = {GL_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR};
         const GLenum equations[4] = {GL_FUNC_SUBTRACT, GL_MIN, GL_FUNC_REVERSE_SUBTRACT, GL_MAX};
         for (GLuint buffer = 0; buffer < 8; ++buffer) {
           glBlendFuncSeparatei(buffer, sources[buffer % 4], GL_ONE_MINUS_SRC_COLOR, GL_ZERO, sources[(buffer + 1) % 4]);
           glBlendEquationSeparatei(buffer, equations[buffer % 4], equations[(buffer + 2) % 4]);
         }
       }},
      {"scissor", [](const HostObjects&) {
         glEnable(GL_SCISSOR_TEST);
         glScissor(3, 4, 20, 10);
       }},
      {"culling", [](const HostObjects&) {
         glEnable(GL_CULL_FACE);
         glCullFace(GL_FRONT);
       }},
      {"colour mask", [](const HostObjects&) { glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE); }},
      {"depth, stencil, sRGB, logic op, clip distance", [](const HostObjects&) {
         glEnable(GL_DEPTH_TEST);
         glEnable(GL_STENCIL_TEST);
         glEnable(GL_FRAMEBUFFER_SRGB);
         glEnable(GL_COLOR_LOGIC_OP);
         glLogicOp(GL_INVERT);
         glEnable(GL_CLIP_DISTANCE0);
         glEnable(GL_SAMPLE_COVERAGE);
       }},
      {"polygon mode", [](const HostObjects&) { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }},
      // As an engine ported from Direct3D draws.
      {"clip control", [](const HostObjects&) { glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE); }},
      {"samplers", [](const HostObjects& h) {
         for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, h.sampler);
       }},
      {"samplers at their defaults", [](const HostObjects& h) {
         for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, h.defaultSampler);
       }},
      {"unpack state", [](const HostObjects& h) {
         glBindBuffer(GL_PIXEL_UNPACK_BUFFER, h.buffers[0]);
         glPixelStorei(GL_UNPACK_ROW_LENGTH, 4096);
         glPixelStorei(GL_UNPACK_SKIP_ROWS, 3);
         glPixelStorei(GL_UNPACK_SKIP_PIXELS, 5);
         glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
       }},
      {"pack state", [](const HostObjects& h) {
         glBindBuffer(GL_PIXEL_PACK_BUFFER, h.buffers[1]);
         glPixelStorei(GL_PACK_ROW_LENGTH, 4096);
         glPixelStorei(GL_PACK_SKIP_ROWS, 2);
         glPixelStorei(GL_PACK_SKIP_PIXELS, 7);
         glPixelStorei(GL_PACK_SWAP_BYTES, GL_TRUE);
         glPixelStorei(GL_PACK_ALIGNMENT, 1);
       }},
      {"bindings", [](const HostObjects& h) {
         for (GLuint unit = 0; unit < 16; ++unit) {
           glActiveTexture(GL_TEXTURE0 + unit);
           glBindTexture(GL_TEXTURE_2D, h.textures[unit]);
         }
         glActiveTexture(GL_TEXTURE5);
         glBindBuffer(GL_ARRAY_BUFFER, h.buffers[2]);
         glBindVertexArray(h.vao);
         glUseProgram(h.program);
         glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
       }},
      {"uniform buffer ranges", [](const HostObjects& h) {
         glBindBufferRange(GL_UNIFORM_BUFFER, 0, h.buffers[0], 256, 4096);
         glBindBufferRange(GL_UNIFORM_BUFFER, 1, h.buffers[1], 0, 1024);
         glBindBuffer(GL_UNIFORM_BUFFER, h.buffers[2]);
       }},
      {"a whole uniform buffer", [](const HostObjects& h) {
         glBindBufferBase(GL_UNIFORM_BUFFER, 0, h.buffers[1]);
       }},
  };
}

class HostState : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    logo_ = std::string(QOR_TEST_TMP) + "/host-state-logo.png";
    const uint8_t px[4 * 4 * 4] = {255, 0, 0, 255, 0, 255, 0, 128};
    ASSERT_TRUE(stbi_write_png(logo_.c_str(), 4, 4, 4, px, 16));
  }

  // Renders the clip with the host state that `prepare` sets before every call; checks after each
  // call that the state is what `prepare` left. Returns the last frame.
  std::vector<uint8_t> Render(const std::function<void()>& prepare) {
    const auto& m = PinpointBox();
    InputTexture input(kW, kH, false);
    HostTarget output(kW, kH, hostFormat_, hostSamples_);
    FFGLViewportStruct vp{0, 0, kW, kH};
    FFMixed arg;
    arg.PointerValue = &vp;
    prepare();
    const Snapshot beforeInit = Read();
    // GL initialisation draws every program once (the warm-up).
    void* inst = m.Call(FF_INSTANTIATE_GL, arg).PointerValue;
    EXPECT_NE(inst, nullptr);
    if (!inst) return {};
    EXPECT_TRUE(Read() == beforeInit) << "host state changed by INSTANTIATE_GL";
    // Text uploads, a logo upload and three call-outs: every kind of pass and upload runs.
    SetText(inst, 23, logo_.c_str());
    SetText(inst, 18, "CAMERA|LIVE");
    SetValue(inst, 12, 3.0f);
    for (const auto& [name, value] : settings_) SetValue(inst, Index(name), value);
    for (int i = 0; i < kFrames; ++i) {
      ResetToDefaults();
      input.Upload(SyntheticClip::Frame(i, kW, kH, alphaMatte_, pace_));
      glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
      glViewport(0, 0, kW, kH);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      prepare();
      const Snapshot before = Read();
      FFGLTextureStruct tex = input.Description();
      FFGLTextureStruct* list[1] = {&tex};
      ProcessOpenGLStruct frame{1, list, output.fbo};
      const double time = i / 30.0;
      m.CallPtr(FF_SET_TIME, &time, inst);
      EXPECT_EQ(m.CallPtr(FF_PROCESS_OPENGL, &frame, inst), FF_SUCCESS);
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << i;
      EXPECT_TRUE(Read() == before) << "host state changed by frame " << i;
      glFinish();
      EXPECT_TRUE(testhost::WaitForBackgroundLoads());
    }
    ResetToDefaults();
    std::vector<uint8_t> px = output.Read();
    prepare();
    const Snapshot before = Read();
    EXPECT_EQ(m.CallValue(FF_DEINSTANTIATE_GL, 0, inst), FF_SUCCESS);
    EXPECT_TRUE(Read() == before) << "host state changed by DEINSTANTIATE_GL";
    ResetToDefaults();
    return px;
  }

  static void SetValue(void* inst, uint32_t index, float v) {
    SetParameterStruct set{index, {}};
    set.NewParameterValue.UIntValue = FloatBits(v);
    EXPECT_EQ(PinpointBox().CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS);
  }
  static uint32_t Index(const std::string& name) { return PinpointBox().ParameterIndex(name); }
  static void SetText(void* inst, uint32_t index, const char* text) {
    SetParameterStruct set{index, {}};
    set.NewParameterValue.PointerValue = const_cast<char*>(text);
    EXPECT_EQ(PinpointBox().CallPtr(FF_SET_PARAMETER, &set, inst), FF_SUCCESS);
  }

  static void ResetToDefaults() {
    for (GLenum e : {GL_BLEND, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB,
                     GL_COLOR_LOGIC_OP, GL_CLIP_DISTANCE0, GL_SAMPLE_COVERAGE})
      glDisable(e);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    for (GLuint unit = 0; unit < 16; ++unit) {
      glBindSampler(unit, 0);
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (GLuint index : {0, 1}) glBindBufferBase(GL_UNIFORM_BUFFER, index, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    for (GLenum e : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_ROW_LENGTH,
                     GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_SWAP_BYTES})
      glPixelStorei(e, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glClearColor(0, 0, 0, 0);
  }

  std::string logo_;
  // Parameters set by name after the call-out settings, in every rendered instance.
  std::vector<std::pair<std::string, float>> settings_;
  // The clip: opaque at a walking pace, or the walker's matte in alpha and walking fast.
  bool alphaMatte_ = false;
  SyntheticClip::Pace pace_ = SyntheticClip::Pace::kNatural;
  // The host's framebuffer.
  GLenum hostFormat_ = GL_RGBA8;
  int hostSamples_ = 0;
};

TEST_F(HostState, EveryNonDefaultHostStateGivesTheDefaultPictureAndIsPutBack) {
  HostObjects objects;
  const std::vector<uint8_t> reference = Render([] {});
  ASSERT_FALSE(reference.empty());
  for (const Hostile& h : HostileStates()) {
    SCOPED_TRACE(h.name);
    const std::vector<uint8_t> got = Render([&] { h.set(objects); });
    EXPECT_TRUE(got == reference) << "the picture depends on the host's " << h.name;
  }
  SCOPED_TRACE("all at once");
  const std::vector<uint8_t> got = Render([&] {
    for (const Hostile& h : HostileStates()) h.set(objects);
  });
  EXPECT_TRUE(got == reference);
}

TEST_F(HostState, DebrisUnderEveryNonDefaultHostStateGivesTheCleanPictureAndIsPutBack) {
  HostObjects objects;
  // Pieces break off where the body moves fast near its outline: a walker in a hurry, matted,
  // with the "Person" scope.
  alphaMatte_ = true;
  pace_ = SyntheticClip::Pace::kFast;
  settings_ = {{"Scope", 1.0f}};
  const std::vector<uint8_t> plain = Render([] {});
  settings_.insert(settings_.end(), {{"Material", 9.0f}, {"Debris", 1.0f}});  // "Sparks"
  const std::vector<uint8_t> reference = Render([] {});
  ASSERT_FALSE(reference.empty());
  EXPECT_FALSE(reference == plain) << "no debris drawn";
  for (const Hostile& h : HostileStates()) {
    SCOPED_TRACE(h.name);
    const std::vector<uint8_t> got = Render([&] { h.set(objects); });
    EXPECT_TRUE(got == reference) << "the picture depends on the host's " << h.name;
  }
}

TEST_F(HostState, MultisampledHostFramebufferGetsTheSingleSampledPictureOnEveryPath) {
  // The debris clip of the test above: pieces fly in the frames with debris.
  alphaMatte_ = true;
  pace_ = SyntheticClip::Pace::kFast;
  const struct {
    const char* name;
    GLenum format;
    float scale;  // Render_Scale: 1 "Full", 3 "50%"
    bool debris;
  } cases[] = {
      {"RGBA8, full scale", GL_RGBA8, 1.0f, false},
      {"RGBA8, full scale, debris", GL_RGBA8, 1.0f, true},
      {"RGBA8, 50%", GL_RGBA8, 3.0f, false},
      {"RGBA8, 50%, debris", GL_RGBA8, 3.0f, true},
      {"RGBA16F, full scale", GL_RGBA16F, 1.0f, false},
      {"RGBA16F, full scale, debris", GL_RGBA16F, 1.0f, true},
      {"RGBA16F, 50%", GL_RGBA16F, 3.0f, false},
      {"RGBA16F, 50%, debris", GL_RGBA16F, 3.0f, true},
  };
  std::vector<uint8_t> withoutDebris;  // the case before, of the same format and scale
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = {{"Scope", 1.0f}, {"Render_Scale", c.scale}};
    if (c.debris) settings_.insert(settings_.end(), {{"Material", 9.0f}, {"Debris", 1.0f}});  // "Sparks"
    hostFormat_ = c.format;
    hostSamples_ = 0;
    const std::vector<uint8_t> single = Render([] {});
    if (c.debris) {
      EXPECT_NE(single, withoutDebris) << "no debris drawn";
    } else {
      withoutDebris = single;
    }
    hostSamples_ = 4;
    const std::vector<uint8_t> multi = Render([] {});
    ASSERT_EQ(multi.size(), single.size());
    int worst = 0;
    for (size_t i = 0; i < single.size(); ++i)
      worst = std::max(worst, std::abs(int(multi[i]) - int(single[i])));
    // The rasteriser puts a multisampled pass's coordinates within a float step of the single-
    // sampled ones, and the GL blit filters with its own rounding: a read between the texels of
    // the half-size picture, or an overlay's smoothed edge in a half-float framebuffer, may come
    // out one 8-bit step apart. A lost or stale pixel is far more.
    EXPECT_LE(worst, 1);
  }
}

// The studio and volume shading fields are read with their own filtering on units the default frame
// leaves alone: the host's samplers and textures there change nothing, and are put back.
TEST_F(HostState, ShadingFieldsUnderHostSamplersAndBindingsGiveTheCleanPictureAndArePutBack) {
  HostObjects objects;
  // At half scale the main pass reads the fields between their texels, where filtering shows.
  settings_ = {{"Studio_3D", 1.0f}, {"Volume_3D", 1.0f}, {"Render_Scale", 3.0f}};
  const std::vector<uint8_t> reference = Render([] {});
  ASSERT_FALSE(reference.empty());
  for (const Hostile& h : HostileStates()) {
    if (std::string(h.name).find("sampler") == std::string::npos && std::string(h.name) != "bindings")
      continue;
    SCOPED_TRACE(h.name);
    const std::vector<uint8_t> got = Render([&] { h.set(objects); });
    EXPECT_TRUE(got == reference) << "the picture depends on the host's " << h.name;
  }
}

TEST_F(HostState, PersonModelUnderEveryNonDefaultHostStateGivesTheCleanPictureAndIsPutBack) {
  HostObjects objects;
  // The opaque walker: the alpha mask is the whole picture, the person model's only him.
  settings_ = {{"Scope", 1.0f}};
  const std::vector<uint8_t> alpha = Render([] {});
  settings_.push_back({"Mask_Source", 3.0f});  // "Person Model"
  const std::vector<uint8_t> reference = Render([] {});
  ASSERT_FALSE(reference.empty());
  EXPECT_FALSE(reference == alpha) << "the person model changed nothing";
  for (const Hostile& h : HostileStates()) {
    SCOPED_TRACE(h.name);
    const std::vector<uint8_t> got = Render([&] { h.set(objects); });
    EXPECT_TRUE(got == reference) << "the picture depends on the host's " << h.name;
  }
}

}  // namespace
