// A render target with N colour textures of one size and format on one framebuffer (outputs 0 to
// N - 1), so one pass writes all of them; the same wrapping as the kit's render target.
#pragma once

#include <GL/glew.h>

namespace fx {

template <int N>
class MultiOutputTarget {
 public:
  MultiOutputTarget() = default;
  MultiOutputTarget(const MultiOutputTarget&) = delete;
  MultiOutputTarget& operator=(const MultiOutputTarget&) = delete;

  // Creates the textures (float data, sampled with `filter`) and the framebuffer drawing into all
  // of them. Fails when already initialised or when the framebuffer is incomplete (then released).
  bool Initialise(GLsizei width, GLsizei height, GLenum internalFormat, GLenum filter = GL_LINEAR);
  void Release();

  bool IsReady() const { return fbo_ != 0; }
  GLuint GetFBOID() const { return fbo_; }
  GLuint GetTextureID(int output) const { return textures_[output]; }
  GLsizei GetWidth() const { return width_; }
  GLsizei GetHeight() const { return height_; }

 private:
  GLuint fbo_ = 0;
  GLuint textures_[N] = {};
  GLsizei width_ = 0, height_ = 0;
};

// The physics pass's pair members (spring state and physField), the studio shading field, and
// the debris layers.
using TwoOutputTarget = MultiOutputTarget<2>;
using ThreeOutputTarget = MultiOutputTarget<3>;

}  // namespace fx
