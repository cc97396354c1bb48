// Frame driver of the framework tests.
#include "FrameDriver.h"

#include <cmath>

namespace framedriver {

// Plays the host's part for an effect under test: Start prepares it, then Frame runs it once per
// call on an input that Upload can fill with bytes from Picture. Results come back through
// ReadTexture or CentrePixel. The functions share nothing but the current GL context, and the
// upload and readback helpers leave their binding at zero instead of restoring the earlier one.
bool Start(ffglqs::Plugin& effect, int w, int h) {
  ffgl::FFGLViewportStruct vp{0, 0, uint32_t(w), uint32_t(h)};
  return effect.InitGL(vp) == ffgl::FF_SUCCESS;
}

uint32_t Frame(ffglqs::Plugin& effect, const testhost::Image& input, const testhost::Image& output, double time) {
  ffgl::FFGLTextureStruct tex{uint32_t(input.width), uint32_t(input.height), uint32_t(input.width),
                              uint32_t(input.height), input.texture};
  ffgl::FFGLTextureStruct* list[1] = {&tex};
  ffgl::ProcessOpenGLStruct frame{1, list, output.fbo};
  effect.SetHostTime(time);
  glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
  glViewport(0, 0, output.width, output.height);
  return effect.ProcessOpenGL(&frame);
}

// The size must match level 0 of the texture: GL writes the whole level, so too small a w or h
// would overrun the vector.
std::vector<float> ReadTexture(GLuint texture, int w, int h) {
  std::vector<float> px(size_t(w) * h * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return px;
}

// Grey and alpha must stay within 0 to 1 to fit a byte. Grey 0.5 at alpha 0.5 gives 63.75, stored
// as 64, with alpha 127.5 stored as 128.
std::vector<uint8_t> Picture(int w, int h, const std::function<float(int, int)>& grey,
                             const std::function<float(int, int)>& alpha) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float a = alpha ? alpha(x, y) : 1.0f;
      const uint8_t v = uint8_t(std::lround(grey(x, y) * a * 255.0f));
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = uint8_t(std::lround(a * 255.0f));
    }
  return px;
}

void Upload(const testhost::Image& image, const std::vector<uint8_t>& pixels) {
  glBindTexture(GL_TEXTURE_2D, image.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

std::array<int, 4> CentrePixel(const testhost::Image& output) {
  uint8_t px[4] = {};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, output.fbo);
  glReadPixels(output.width / 2, output.height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return {px[0], px[1], px[2], px[3]};
}

}  // namespace framedriver
