// Render target.
#include "RenderTarget.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace ffglex {

bool RenderTarget::Initialise(GLsizei width, GLsizei height, GLenum internalFormat) {
  if (fbo_ != 0 || texture_ != 0 || width <= 0 || height <= 0) return false;
  const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
  glGenTextures(1, &texture_);
  {
    ScopedSamplerActivation bind(0, texture_);
    glstate::ScopedUnpackDefaults unpack(4);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glGenFramebuffers(1, &fbo_);
  GLenum status;
  {
    ScopedDrawFBOBinding bind(fbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void RenderTarget::Release() {
  glstate::DeleteFramebuffer(fbo_);
  glstate::DeleteTexture(texture_);
  width_ = height_ = 0;
}

}  // namespace ffglex
