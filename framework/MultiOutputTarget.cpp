// Two-output render target.
#include "TwoOutputTarget.h"

#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace fx {

bool TwoOutputTarget::Initialise(GLsizei width, GLsizei height, GLenum internalFormat) {
  if (fbo_ != 0 || width <= 0 || height <= 0) return false;
  glGenTextures(2, textures_);
  for (GLuint texture : textures_) {
    ffglex::ScopedSamplerActivation bind(0, texture);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    ffglex::SetSingleLevelParameters(GL_LINEAR);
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
