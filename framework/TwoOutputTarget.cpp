// Two-output render target.
#include "TwoOutputTarget.h"

#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace fx {

// Creates two textures of the same size and format and attaches both to one framebuffer, so a
// single pass can write two outputs. Initialise refuses a target that still holds a framebuffer,
// so Release has to come before a resize. If the framebuffer cannot be made, the textures are
// released again.
bool TwoOutputTarget::Initialise(GLsizei width, GLsizei height, GLenum internalFormat) {
  if (fbo_ != 0 || width <= 0 || height <= 0) return false;
  glGenTextures(2, textures_);
  for (GLuint texture : textures_) {
    ffglex::ScopedSamplerActivation bind(0, texture);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    // The null pointer reserves storage without an upload, so the texels are undefined until a
    // clear or a pass writes them.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);  // complete under any host sampler
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  fbo_ = ffglex::MakeColourFramebuffer(textures_, 2);
  if (!fbo_) {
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
