// Kit GL utilities on the real context: program sharing and release, compile-error logging,
// render targets and scoped bindings, per-buffer blending put back when a host-state scope closes.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <functional>
#include <vector>

#include "HostGLState.h"
#include "ProgramCache.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "Shader.h"
#include "TestHost.h"

namespace {

// These tests build kit objects on a live context and compare what they report with what GL itself
// answers to glIsProgram, glGet and glReadPixels. The shader tests compile the two sources below,
// whose exact text decides whether programs are shared. The render-target and blending tests first
// set unusual host state, then check it once the kit has run. The context and the program cache
// outlive a single test, so the tests release what they create.
const char* kVertex = "#version 410 core\nlayout(location=0) in vec4 p; void main(){gl_Position=p;}\n";
const char* kFragment = "#version 410 core\nout vec4 c; uniform float k; void main(){c=vec4(k);}\n";

class KitGL : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
};

TEST_F(KitGL, IdenticalTextsShareOneProgramUntilTheLastRelease) {
  // Later counts are relative to this, so entries already in the cache do not matter.
  const size_t before = ffglex::ProgramCache::Instance().Size();
  ffglex::Shader a, b, c;
  ASSERT_TRUE(a.Compile(kVertex, kFragment));
  ASSERT_TRUE(b.Compile(kVertex, kFragment));
  // The added line changes the text but not the behaviour, so c needs its own entry: a and b share
  // one, c adds one, giving before + 2.
  ASSERT_TRUE(c.Compile(kVertex, std::string(kFragment) + "// other\n"));
  EXPECT_EQ(a.GetGLID(), b.GetGLID());
  EXPECT_NE(a.GetGLID(), c.GetGLID());
  EXPECT_EQ(ffglex::ProgramCache::Instance().Size(), before + 2);
  // Kept in a local because the shaders report 0 once released.
  const GLuint shared = a.GetGLID();
  a.Release();
  EXPECT_EQ(a.GetGLID(), 0u);
  EXPECT_TRUE(glIsProgram(shared));
  b.Use();
  EXPECT_GE(b.Location("k"), 0);
  // GL only flags a program for deletion while it is current, so glIsProgram would still be true
  // after b.Release() without this.
  glUseProgram(0);
  b.Release();
  EXPECT_FALSE(glIsProgram(shared));
  c.Release();
  EXPECT_EQ(ffglex::ProgramCache::Instance().Size(), before);
}

TEST_F(KitGL, ProgramDeletedBehindOurBackIsCompiledAfresh) {
  ffglex::Shader a, b;
  ASSERT_TRUE(a.Compile(kVertex, kFragment));
  // GL may give the freed name to b's program, so a's stale id can equal b's live one.
  glDeleteProgram(a.GetGLID());
  ASSERT_TRUE(b.Compile(kVertex, kFragment));
  EXPECT_TRUE(glIsProgram(b.GetGLID()));
  a.Release();  // the stale entry goes without touching b's program
  EXPECT_TRUE(glIsProgram(b.GetGLID()));
  b.Release();
}

TEST_F(KitGL, CompileFailuresAreLoggedOnOneLineWithTheStagePrefix) {
  ffglex::Shader s;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.Compile(kVertex, "#version 410 core\nvoid main(){ nonsense; }\n"));
  const std::string out = testing::internal::GetCapturedStdout();
  // rfind from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(out.rfind("Fragment Shader error: ", 0), 0u) << out;
  EXPECT_FALSE(s.IsReady());
  EXPECT_FALSE(s.Compile("", kFragment));
  EXPECT_FALSE(s.Compile(kVertex, ""));
}

TEST_F(KitGL, RenderTargetsAndScopedBindingsRestoreState) {
  ffglex::RenderTarget rgba8, half;
  GLuint hostTex = 0;
  glGenTextures(1, &hostTex);
  // A non-default unit and texture tell restoring apart from resetting to defaults.
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, hostTex);
  ASSERT_TRUE(rgba8.Initialise(8, 4, GL_RGBA8));
  ASSERT_TRUE(half.Initialise(8, 4, GL_RGBA16F));
  EXPECT_FALSE(rgba8.Initialise(8, 4, GL_RGBA8));  // already initialised
  GLint active = 0, bound = 0, fbo = -1;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  EXPECT_EQ(active, GL_TEXTURE2);
  EXPECT_EQ(GLuint(bound), hostTex);
  EXPECT_EQ(fbo, 0);
  {
    ffglex::ScopedFBOBinding bindFbo(half.GetFBOID());
    ffglex::ScopedViewport vp(0, 0, 8, 4);
    // Half floats hold -2.0 and 3.5 exactly; a normalised target would clamp them to 0 and 1.
    glClearColor(0.25f, -2.0f, 3.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    float px[4] = {};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_FLOAT, px);
    EXPECT_FLOAT_EQ(px[1], -2.0f);  // a float target keeps values outside 0..1
    EXPECT_FLOAT_EQ(px[2], 3.5f);
  }
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
  EXPECT_EQ(fbo, 0);
  rgba8.Release();
  half.Release();
  EXPECT_EQ(rgba8.GetFBOID(), 0u);
  EXPECT_EQ(rgba8.GetTextureID(), 0u);
  // Unit 2 is still active, so its binding is cleared before the switch to unit 0.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(1, &hostTex);
}

// The blend switch, functions and equations of all eight draw buffers.
std::vector<GLint> BlendState() {
  // Seven values per buffer in a fixed order, 56 in all, so two snapshots compare with ==.
  std::vector<GLint> all;
  for (GLuint buffer = 0; buffer < 8; ++buffer) {
    all.push_back(glIsEnabledi(GL_BLEND, buffer));
    for (GLenum e : {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA,
                     GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA}) {
      GLint v = 0;
      glGetIntegeri_v(e, buffer, &v);
      all.push_back(v);
    }
  }
  return all;
}

TEST_F(KitGL, PerBufferBlendingComesBackAsTheHostLeftItWhenTheScopeCloses) {
  // Host blending: on for every buffer, or only for some; each buffer its own functions.
  const auto distinctFunctions = [] {
    const GLenum sources[4] = {GL_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR};
    const GLenum equations[4] = {GL_FUNC_SUBTRACT, GL_MIN, GL_FUNC_REVERSE_SUBTRACT, GL_MAX};
    for (GLuint buffer = 0; buffer < 8; ++buffer) {
      // Neighbouring buffers differ: buffer 5 gets GL_DST_COLOR as RGB source and
      // GL_ONE_MINUS_DST_ALPHA as alpha destination.
      glBlendFuncSeparatei(buffer, sources[buffer % 4], GL_ONE_MINUS_SRC_COLOR, GL_ZERO, sources[(buffer + 1) % 4]);
      glBlendEquationSeparatei(buffer, equations[buffer % 4], equations[(buffer + 2) % 4]);
    }
  };
  const std::function<void()> hosts[] = {
      [&] {
        distinctFunctions();
        glEnable(GL_BLEND);
      },
      [&] {
        distinctFunctions();
        // With only buffers 1 and 3 on, one switch for all buffers could not restore this.
        glEnablei(GL_BLEND, 1);
        glEnablei(GL_BLEND, 3);
      },
      [] {},
  };
  constexpr ffglex::glstate::BlendMode kOver{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA,
                                             GL_FUNC_ADD, GL_FUNC_ADD};
  // Only the alpha equation is GL_MAX, which identifies this mode when buffer 3 is read back.
  constexpr ffglex::glstate::BlendMode kMax{GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_MAX};
  for (size_t h = 0; h < std::size(hosts); ++h) {
    SCOPED_TRACE(h);
    hosts[h]();
    const std::vector<GLint> before = BlendState();
    {
      ffglex::HostGLScope scope;
      ffglex::glstate::EnsureRasterState();  // the first draw: blending off for every buffer
      for (GLuint buffer = 0; buffer < 4; ++buffer) ffglex::glstate::DisableBlend(buffer);
      for (GLuint buffer = 0; buffer < 4; ++buffer) ffglex::glstate::EnableBlend(buffer, buffer < 2 ? kOver : kMax);
      GLint equation = 0;
      glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, 3, &equation);
      EXPECT_EQ(equation, GL_MAX);
      EXPECT_TRUE(glIsEnabledi(GL_BLEND, 2));
      EXPECT_FALSE(glIsEnabledi(GL_BLEND, 4));  // untouched buffers keep the baseline
      // Indexed and unindexed calls are mixed, and buffer 6 joins in, so the scope closes on state
      // far from the host's.
      ffglex::glstate::DisableBlend(0);
      ffglex::glstate::EnableBlend(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD);
      ffglex::glstate::EnableBlend(6, kMax);
      ffglex::glstate::DisableBlend();
    }
    EXPECT_EQ(BlendState(), before);
    // Unindexed calls reset every buffer; the last host sets nothing and relies on these defaults.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
  }
  // GL keeps an error flag until it is read, so one check covers the whole loop.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
