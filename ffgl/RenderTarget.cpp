// Render target.
#include "RenderTarget.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace ffglex {

GLuint MakeColourFramebuffer(const GLuint* textures, int count) {
  constexpr int kMostOutputs = 8;
  if (count < 1 || count > kMostOutputs) return 0;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  // Declared outside the block so that the previous draw binding is back before an incomplete
  // framebuffer is deleted.
  GLenum status;
  {
    ScopedDrawFBOBinding bind(fbo);
    GLenum outputs[kMostOutputs];
    for (int k = 0; k < count; ++k) {
      outputs[k] = GLenum(GL_COLOR_ATTACHMENT0 + k);
      glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, outputs[k], GL_TEXTURE_2D, textures[k], 0);
    }
    // A new framebuffer already draws to attachment 0, so one texture needs no call; with three,
    // outputs 1 and 2 would be discarded without it.
    if (count > 1) glDrawBuffers(count, outputs);
    status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
  }
  // The delete also sets `fbo` to 0, which is then the failure result.
  if (status != GL_FRAMEBUFFER_COMPLETE) glstate::DeleteFramebuffer(fbo);
  return fbo;
}

void SetSingleLevelParameters(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool RenderTarget::Initialise(GLsizei width, GLsizei height, GLenum internalFormat, GLint filter) {
  if (fbo_ != 0 || texture_ != 0 || width <= 0 || height <= 0) return false;
  const bool integer = internalFormat == GL_RGBA32UI;
  const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : integer ? GL_UNSIGNED_INT : GL_FLOAT;
  glGenTextures(1, &texture_);
  {
    ScopedSamplerActivation bind(0, texture_);
    // With an unpack buffer bound, the null pointer below would mean offset 0 in that buffer
    // instead of no data.
    glstate::ScopedUnpackDefaults unpack(4);
    // Integer formats need GL_RGBA_INTEGER even without data, or GL rejects the call.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), width, height, 0, integer ? GL_RGBA_INTEGER : GL_RGBA, type,
                 nullptr);
    SetSingleLevelParameters(integer ? GL_NEAREST : filter);
  }
  fbo_ = MakeColourFramebuffer(&texture_, 1);
  if (!fbo_) {
    // Frees the texture and zeroes both names, so a later Initialise passes its first check.
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

// Repeated calls are harmless, since names already 0 are skipped.
void RenderTarget::Release() {
  glstate::DeleteFramebuffer(fbo_);
  glstate::DeleteTexture(texture_);
  width_ = height_ = 0;
}

}  // namespace ffglex
