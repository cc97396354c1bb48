// A failure in the middle of a frame: an exception thrown from the brand pass (a test effect's
// hook) makes that frame answer FF_FAIL with the host's GL state exactly as the host had it, and
// the next frame renders normally.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

#include "Branded.h"
#include "FXBase.h"
#include "TestHost.h"

namespace {

using testhost::Image;

// Runs two frames through one effect, the first with its brand hook armed to throw, the second
// undisturbed. Both go through the same lambda, which sets up recognisable host state, takes a
// snapshot, renders and compares with a second snapshot. The flag failNext carries the order to
// fail from the test into the hook. A final pixel check shows that the second frame really drew.
constexpr const char* kBody = "void main() { fragColor = vec4(fxUV0 / maxUV, 0.25, 1.0); }\n";

class FailingBrandEffect : public brand::Branded<fx::FXBase> {
 public:
  FailingBrandEffect() {
    RegisterCaptions({{"Caption", "ONE|TWO", 2}}, true, 1, 0);
    SetupEffect(kBody, false, 0, 2);
  }
  // The flag is cleared before the throw, so one arming fails one frame; left set, it would make
  // the following frame fail too.
  void BeginBrandPass(uint32_t program) override {
    if (failNext) {
      failNext = false;
      throw std::runtime_error("brand pass failed");
    }
    brand::Branded<fx::FXBase>::BeginBrandPass(program);
  }
  bool failNext = false;
};

struct HostState {
  GLint program, drawFbo, readFbo, active, unit13, unit14, unpackAlignment, packAlignment, viewport[4];
  // Compares field by field, so a newly recorded value goes unchecked until it is added here as
  // well.
  bool operator==(const HostState& o) const {
    return program == o.program && drawFbo == o.drawFbo && readFbo == o.readFbo && active == o.active &&
           unit13 == o.unit13 && unit14 == o.unit14 && unpackAlignment == o.unpackAlignment &&
           packAlignment == o.packAlignment && viewport[0] == o.viewport[0] && viewport[1] == o.viewport[1] &&
           viewport[2] == o.viewport[2] && viewport[3] == o.viewport[3];
  }
};

// Texture bindings belong to a unit and can be queried only through the active one. The active
// unit is therefore read first and put back after the visits to 13 and 14, so that taking a
// snapshot doesn't alter the state it records.
HostState ReadHostState() {
  HostState s{};
  glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.drawFbo);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &s.readFbo);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
  glActiveTexture(GL_TEXTURE13);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unit13);
  glActiveTexture(GL_TEXTURE14);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.unit14);
  glActiveTexture(GLenum(s.active));
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &s.unpackAlignment);
  glGetIntegerv(GL_PACK_ALIGNMENT, &s.packAlignment);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  return s;
}

TEST(FrameFailure, AThrowingBrandPassFailsTheFrameAndLeavesTheHostStateAsFound) {
  testhost::EnsureGLContext();
  constexpr int kW = 64, kH = 36;
  FailingBrandEffect effect;
  ASSERT_EQ(effect.InitGL({0, 0, kW, kH}), ffgl::FF_SUCCESS);
  Image input(kW, kH);
  Image output(kW, kH);
  Image hostTextures(4, 4);
  // The host's own program, framebuffers, textures on units 13 and 14 and pixel-store values.
  const GLuint hostProgram = glCreateProgram();
  // A vertex stage is enough: the program is never drawn with and only has to be a valid current
  // program to find again afterwards.
  const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  glShaderSource(shader, 1, &vs, nullptr);
  glCompileShader(shader);
  glAttachShader(hostProgram, shader);
  glLinkProgram(hostProgram);
  // The shader lives on while attached and goes when the program is deleted.
  glDeleteShader(shader);

  auto frame = [&] {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output.fbo);
    // Draw and read framebuffers differ on purpose: a restore that bound one framebuffer to both
    // targets would show up in the comparison.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostTextures.fbo);
    glViewport(2, 3, kW - 4, kH - 6);
    glUseProgram(hostProgram);
    glActiveTexture(GL_TEXTURE14);
    glBindTexture(GL_TEXTURE_2D, hostTextures.texture);
    glActiveTexture(GL_TEXTURE13);
    glBindTexture(GL_TEXTURE_2D, input.texture);
    // Unit 7 is made active last, apart from the two recorded units, so an active unit left at 13
    // or 14 is noticed.
    glActiveTexture(GL_TEXTURE7);
    // Neither alignment is GL's default of 4, so resetting to defaults would not pass for
    // restoring.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    const HostState before = ReadHostState();
    ffgl::FFGLTextureStruct tex{kW, kH, kW, kH, input.texture};
    ffgl::FFGLTextureStruct* list[1] = {&tex};
    ffgl::ProcessOpenGLStruct record{1, list, output.fbo};
    const uint32_t result = effect.ProcessOpenGL(&record);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // returns the frame's result.
    EXPECT_TRUE(ReadHostState() == before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return result;
  };

  effect.failNext = true;
  EXPECT_EQ(frame(), ffgl::FF_FAIL);
  EXPECT_EQ(frame(), ffgl::FF_SUCCESS);
  // The frame after the failure drew the body into the host's viewport.
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  const std::vector<uint8_t> px = output.Read();
  // Pixel (32, 18), byte offset (18 * 64 + 32) * 4 = 4736, well inside the viewport that spans 2
  // to 62 across and 3 to 33 up.
  const uint8_t* centre = &px[(size_t(kH / 2) * kW + kW / 2) * 4];
  // The body writes blue 0.25, and 0.25 * 255 is about 64.
  EXPECT_NEAR(centre[2], 64, 2);
  EXPECT_EQ(centre[3], 255);

  effect.DeInitGL();
  glDeleteProgram(hostProgram);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace
