// Scoped GL bindings.
#include "ScopedBindings.h"

namespace ffglex {

ScopedFBOBinding::ScopedFBOBinding(GLuint fbo) {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

ScopedFBOBinding::~ScopedFBOBinding() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(prevDraw_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(prevRead_));
}

ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit, GLuint texture)
    : unit_(GL_TEXTURE0 + unit) {
  glGetIntegerv(GL_ACTIVE_TEXTURE, &prevActive_);
  glActiveTexture(unit_);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &prevTexture_);
  glBindTexture(GL_TEXTURE_2D, texture);
}

ScopedSamplerActivation::~ScopedSamplerActivation() {
  glActiveTexture(unit_);
  glBindTexture(GL_TEXTURE_2D, GLuint(prevTexture_));
  glActiveTexture(GLenum(prevActive_));
}

ScopedTexture2DBinding::ScopedTexture2DBinding(GLuint texture) {
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
  glBindTexture(GL_TEXTURE_2D, texture);
}

ScopedTexture2DBinding::~ScopedTexture2DBinding() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }

ScopedPixelStore::ScopedPixelStore(GLenum parameter, GLint value) : parameter_(parameter) {
  glGetIntegerv(parameter, &previous_);
  glPixelStorei(parameter, value);
}

ScopedPixelStore::~ScopedPixelStore() { glPixelStorei(parameter_, previous_); }

namespace {
GLenum BindingQuery(GLenum target) {
  switch (target) {
    case GL_ELEMENT_ARRAY_BUFFER: return GL_ELEMENT_ARRAY_BUFFER_BINDING;
    case GL_UNIFORM_BUFFER: return GL_UNIFORM_BUFFER_BINDING;
    case GL_PIXEL_PACK_BUFFER: return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER: return GL_PIXEL_UNPACK_BUFFER_BINDING;
    default: return GL_ARRAY_BUFFER_BINDING;
  }
}
}  // namespace

ScopedBufferBinding::ScopedBufferBinding(GLenum target, GLuint buffer) : target_(target) {
  glGetIntegerv(BindingQuery(target), &prev_);
  glBindBuffer(target, buffer);
}

ScopedBufferBinding::~ScopedBufferBinding() { glBindBuffer(target_, GLuint(prev_)); }

ScopedVAOBinding::ScopedVAOBinding(GLuint vao) {
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prev_);
  glBindVertexArray(vao);
}

ScopedVAOBinding::~ScopedVAOBinding() { glBindVertexArray(GLuint(prev_)); }

ScopedViewport::ScopedViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  glGetIntegerv(GL_VIEWPORT, prev_);
  glViewport(x, y, w, h);
}

ScopedViewport::~ScopedViewport() { glViewport(prev_[0], prev_[1], prev_[2], prev_[3]); }

}  // namespace ffglex
