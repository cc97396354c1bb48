// Render target: one framebuffer with one RGBA 2D colour texture (linear filtering unless asked
// otherwise, clamped; nearest for the unsigned integer format, which cannot be filtered).
#pragma once

#include <GL/glew.h>

namespace ffglex {

// Makes a framebuffer with `count` (1 to 8) colour textures as its draw buffers 0..count-1, in
// order. Returns the framebuffer, or 0 when it is incomplete (then deleted).
GLuint MakeColourFramebuffer(const GLuint* textures, int count);

// Parameters of the 2D texture bound on the active unit: `filter` for minification and
// magnification, one level (complete under any sampler a host leaves on the unit, mipmapped
// filters too), clamped to the edge.
void SetSingleLevelParameters(GLint filter);

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Creates the texture (unsigned bytes for GL_RGBA8, unsigned integers for GL_RGBA32UI, floats
  // otherwise) and the framebuffer; `filter` is the texture's filtering (GL_LINEAR or GL_NEAREST).
  // Fails when already initialised, or when the framebuffer is incomplete (then released).
  bool Initialise(GLsizei width, GLsizei height, GLenum internalFormat, GLint filter = GL_LINEAR);
  void Release();

  bool IsReady() const { return fbo_ != 0; }
  GLuint GetFBOID() const { return fbo_; }
  GLuint GetTextureID() const { return texture_; }
  GLsizei GetWidth() const { return width_; }
  GLsizei GetHeight() const { return height_; }

 private:
  GLuint fbo_ = 0;
  GLuint texture_ = 0;
  GLsizei width_ = 0, height_ = 0;
};

}  // namespace ffglex
