// Two-output render target.
#include "TwoOutputTarget.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fx {

bool TwoOutputTarget::Initialise(GLsizei width, GLsizei height, GLenum internalFormat) {
  if (fbo_ != 0 || width <= 0 || height <= 0) return false;
  glGenTextures(2, textures_);
  for (GLuint texture : textures_) {
    ffglex::ScopedSamplerActivation bind(0, texture);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glGenFramebuffers(1, &fbo_);
  GLenum status;
  {
    ffglex::ScopedDrawFBOBinding bind(fbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[0], 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures_[1], 0);
    const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, outputs);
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

void TwoOutputTarget::Release() {
  ffglex::glstate::DeleteFramebuffer(fbo_);
  ffglex::glstate::DeleteTexture(textures_[0]);
  ffglex::glstate::DeleteTexture(textures_[1]);
  width_ = height_ = 0;
}

}  // namespace fx
