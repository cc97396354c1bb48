// Scoped GL bindings: each binds on construction and puts back what was bound before on
// destruction. They go through the tracked host state (HostGLState.h), so inside a host call
// nothing is queried twice and the host's values come back when the call ends.
#pragma once

#include <GL/glew.h>

namespace ffglex {

// Binds a framebuffer for drawing and reading; restores both previous bindings.
class ScopedFBOBinding {
 public:
  explicit ScopedFBOBinding(GLuint fbo);
  ~ScopedFBOBinding();
  ScopedFBOBinding(const ScopedFBOBinding&) = delete;
  ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

 private:
  GLint prevDraw_ = 0, prevRead_ = 0;
};

// Binds a framebuffer for drawing only; restores the previous draw binding.
class ScopedDrawFBOBinding {
 public:
  explicit ScopedDrawFBOBinding(GLuint fbo);
  ~ScopedDrawFBOBinding();
  ScopedDrawFBOBinding(const ScopedDrawFBOBinding&) = delete;
  ScopedDrawFBOBinding& operator=(const ScopedDrawFBOBinding&) = delete;

 private:
  GLuint prev_;
};

// Activates a texture unit and binds a 2D texture on it; restores the texture of that unit and
// the previously active unit.
class ScopedSamplerActivation {
 public:
  ScopedSamplerActivation(GLuint unit, GLuint texture);
  ~ScopedSamplerActivation();
  ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
  ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;

 private:
  GLint prevActive_ = 0, prevTexture_ = 0;
  GLuint unit_;
};

// Binds a 2D texture on the active unit (the unit is left alone); re-binds the previous one.
class ScopedTexture2DBinding {
 public:
  explicit ScopedTexture2DBinding(GLuint texture);
  ~ScopedTexture2DBinding();
  ScopedTexture2DBinding(const ScopedTexture2DBinding&) = delete;
  ScopedTexture2DBinding& operator=(const ScopedTexture2DBinding&) = delete;

 private:
  GLint previous_ = 0;
};

// Sets a pixel-store parameter (GL_PACK_ALIGNMENT, GL_UNPACK_ALIGNMENT, ...); restores it.
class ScopedPixelStore {
 public:
  ScopedPixelStore(GLenum parameter, GLint value);
  ~ScopedPixelStore();
  ScopedPixelStore(const ScopedPixelStore&) = delete;
  ScopedPixelStore& operator=(const ScopedPixelStore&) = delete;

 private:
  GLenum parameter_;
  GLint previous_ = 4;
};

// Binds a buffer to GL_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER or GL_PIXEL_UNPACK_BUFFER; restores the
// previous buffer of that target.
class ScopedBufferBinding {
 public:
  ScopedBufferBinding(GLenum target, GLuint buffer);
  ~ScopedBufferBinding();
  ScopedBufferBinding(const ScopedBufferBinding&) = delete;
  ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

 private:
  GLenum target_;
  GLint prev_ = 0;
};

class ScopedVAOBinding {
 public:
  explicit ScopedVAOBinding(GLuint vao);
  ~ScopedVAOBinding();
  ScopedVAOBinding(const ScopedVAOBinding&) = delete;
  ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;

 private:
  GLint prev_ = 0;
};

// Sets the viewport; restores the previous one.
class ScopedViewport {
 public:
  ScopedViewport(GLint x, GLint y, GLsizei w, GLsizei h);
  ~ScopedViewport();
  ScopedViewport(const ScopedViewport&) = delete;
  ScopedViewport& operator=(const ScopedViewport&) = delete;

 private:
  GLint prev_[4] = {0, 0, 0, 0};
};

}  // namespace ffglex
