// A render target with two colour textures of one size and format on one framebuffer (outputs 0
// and 1), so one pass writes both; same filtering and wrapping as the kit's render target.
#pragma once

#include <GL/glew.h>

namespace fx {

class TwoOutputTarget {
 public:
  TwoOutputTarget() = default;
  TwoOutputTarget(const TwoOutputTarget&) = delete;
  TwoOutputTarget& operator=(const TwoOutputTarget&) = delete;

  // Creates both textures (float data) and the framebuffer drawing into both. Fails when already
  // initialised or when the framebuffer is incomplete (then released).
  bool Initialise(GLsizei width, GLsizei height, GLenum internalFormat);
  void Release();

  bool IsReady() const { return fbo_ != 0; }
  GLuint GetFBOID() const { return fbo_; }
  GLuint GetTextureID(int output) const { return textures_[output]; }
  GLsizei GetWidth() const { return width_; }
  GLsizei GetHeight() const { return height_; }

 private:
  GLuint fbo_ = 0;
  GLuint textures_[2] = {0, 0};
  GLsizei width_ = 0, height_ = 0;
};

}  // namespace fx
