// Kit GL utilities on the real context: program sharing and release, compile-error logging,
// render targets and scoped bindings.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "ProgramCache.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "Shader.h"
#include "TestHost.h"

namespace {

const char* kVertex = "#version 410 core\nlayout(location=0) in vec4 p; void main(){gl_Position=p;}\n";
const char* kFragment = "#version 410 core\nout vec4 c; uniform float k; void main(){c=vec4(k);}\n";

class KitGL : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
};

TEST_F(KitGL, IdenticalTextsShareOneProgramUntilTheLastRelease) {
  const size_t before = ffglex::ProgramCache::Instance().Size();
  ffglex::Shader a, b, c;
  ASSERT_TRUE(a.Compile(kVertex, kFragment));
  ASSERT_TRUE(b.Compile(kVertex, kFragment));
  ASSERT_TRUE(c.Compile(kVertex, std::string(kFragment) + "// other\n"));
  EXPECT_EQ(a.GetGLID(), b.GetGLID());
  EXPECT_NE(a.GetGLID(), c.GetGLID());
  EXPECT_EQ(ffglex::ProgramCache::Instance().Size(), before + 2);
  const GLuint shared = a.GetGLID();
  a.Release();
  EXPECT_EQ(a.GetGLID(), 0u);
  EXPECT_TRUE(glIsProgram(shared));
  b.Use();
  EXPECT_GE(b.Location("k"), 0);
  glUseProgram(0);
  b.Release();
  EXPECT_FALSE(glIsProgram(shared));
  c.Release();
  EXPECT_EQ(ffglex::ProgramCache::Instance().Size(), before);
}

TEST_F(KitGL, ProgramDeletedBehindOurBackIsCompiledAfresh) {
  ffglex::Shader a, b;
  ASSERT_TRUE(a.Compile(kVertex, kFragment));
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
  EXPECT_EQ(out.rfind("Fragment Shader error: ", 0), 0u) << out;
  EXPECT_FALSE(s.IsReady());
  EXPECT_FALSE(s.Compile("", kFragment));
  EXPECT_FALSE(s.Compile(kVertex, ""));
}

TEST_F(KitGL, RenderTargetsAndScopedBindingsRestoreState) {
  ffglex::RenderTarget rgba8, half;
  GLuint hostTex = 0;
  glGenTextures(1, &hostTex);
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
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(1, &hostTex);
}

}  // namespace
