// The host's GL objects on a real context, checked by reading pixels back: the input texture's
// orientation and padding, and the host framebuffer's clear, state check and read-back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "GLContext.h"
#include "HostFramebuffer.h"
#include "InputTexture.h"
#include "SyntheticClip.h"

namespace {

class GLHostObjects : public ::testing::Test {
 protected:
  // The context lives to the end of the process, as in the other GL suites: terminating the display
  // unloads the driver, and LeakSanitizer can then no longer attribute the driver's one-time
  // allocations to it (the suppression names the driver's module).
  static void SetUpTestSuite() {
    if (context_ == nullptr) context_ = GLContext::CreateHeadless().release();
  }

  static GLContext* context_;
};

GLContext* GLHostObjects::context_ = nullptr;

std::vector<uint8_t> ReadPixels(GLuint framebuffer, int x, int y, int width, int height) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

TEST_F(GLHostObjects, InputGoesUpBottomUpAndComesBackTopDownThroughTheHostFramebuffer) {
  struct Case {
    int width, height;
    bool pad;
    uint32_t hardwareWidth, hardwareHeight;
  };
  for (const Case& c :
       {Case{37, 23, false, 37, 23}, Case{37, 23, true, 64, 64}, Case{128, 65, true, 128, 128}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.pad ? " padded" : ""));
    const std::vector<uint8_t> frame = SyntheticClip::Frame(40, c.width, c.height, true);
    InputTexture input(c.width, c.height, c.pad);
    const ffgl::FFGLTextureStruct& texture = input.Description();
    EXPECT_EQ(texture.Width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(texture.Height, static_cast<uint32_t>(c.height));
    EXPECT_EQ(texture.HardwareWidth, c.hardwareWidth);
    EXPECT_EQ(texture.HardwareHeight, c.hardwareHeight);
    input.Upload(frame);

    GLuint textureFramebuffer = 0;
    glGenFramebuffers(1, &textureFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, textureFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Handle, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

    // Texture row 0 (GL's bottom) holds the frame's last (top-down) row.
    const size_t rowBytes = static_cast<size_t>(c.width) * 4;
    const std::vector<uint8_t> bottomRow = ReadPixels(textureFramebuffer, 0, 0, c.width, 1);
    EXPECT_TRUE(std::equal(bottomRow.begin(), bottomRow.end(), frame.end() - rowBytes));
    if (c.pad) {
      const std::vector<uint8_t> whole =
          ReadPixels(textureFramebuffer, 0, 0, texture.HardwareWidth, texture.HardwareHeight);
      size_t nonZeroPadding = 0;
      for (uint32_t y = 0; y < texture.HardwareHeight; ++y) {
        for (uint32_t x = 0; x < texture.HardwareWidth; ++x) {
          if (x < texture.Width && y < texture.Height) continue;
          const size_t i = (static_cast<size_t>(y) * texture.HardwareWidth + x) * 4;
          nonZeroPadding += whole[i] | whole[i + 1] | whole[i + 2] | whole[i + 3] ? 1 : 0;
        }
      }
      EXPECT_EQ(nonZeroPadding, 0u);
    }

    HostFramebuffer host(c.width, c.height);
    host.BindAndClear();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, textureFramebuffer);
    glBlitFramebuffer(0, 0, c.width, c.height, 0, 0, c.width, c.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    EXPECT_EQ(host.ReadTopDown(), frame);
    glDeleteFramebuffers(1, &textureFramebuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(GLHostObjects, HostFramebufferClearsThroughLeftoverStateAndReportsWhatMoved) {
  HostFramebuffer host(16, 8);
  host.BindAndClear();
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // State a plug-in might leave behind must not limit the next clear.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 1, 1);
  glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
  host.BindAndClear();
  EXPECT_EQ(host.ReadTopDown(), std::vector<uint8_t>(16 * 8 * 4, 0));
  EXPECT_EQ(host.StateChanges(), "");

  glViewport(0, 0, 4, 4);
  EXPECT_EQ(host.StateChanges(), "viewport 0,0 4x4 instead of 0,0 16x8");
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const std::string changes = host.StateChanges();
  EXPECT_NE(changes.find("draw framebuffer 0 bound"), std::string::npos) << changes;
  EXPECT_EQ(changes.find("read framebuffer"), std::string::npos) << changes;
  glDisable(GL_SCISSOR_TEST);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
