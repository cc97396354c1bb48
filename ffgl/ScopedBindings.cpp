// Scoped GL bindings over the tracked host state: no query is made for a value the current host
// call already knows.
#include "ScopedBindings.h"

#include "HostGLState.h"

namespace ffglex {

// Each class reads the current binding in its constructor, sets the new one, and writes the old
// one back in its destructor, so an early return or exception restores it too. Nested objects must
// end in reverse order of creation, as locals do, or an older value would overwrite a newer one.
// Draw and read framebuffers are saved separately because they may differ.
ScopedFBOBinding::ScopedFBOBinding(GLuint fbo)
    : prevDraw_(GLint(glstate::DrawFramebuffer())), prevRead_(GLint(glstate::ReadFramebuffer())) {
  glstate::BindFramebuffer(fbo);
}

ScopedFBOBinding::~ScopedFBOBinding() {
  glstate::BindDrawFramebuffer(GLuint(prevDraw_));
  glstate::BindReadFramebuffer(GLuint(prevRead_));
}

// The read binding is untouched, so a source framebuffer bound for reading stays in place.
ScopedDrawFBOBinding::ScopedDrawFBOBinding(GLuint fbo) : prev_(glstate::DrawFramebuffer()) {
  glstate::BindDrawFramebuffer(fbo);
}

ScopedDrawFBOBinding::~ScopedDrawFBOBinding() { glstate::BindDrawFramebuffer(prev_); }

// The active unit is saved before anything that names a unit. The argument `unit` is used
// throughout, since unit_ is initialised last.
ScopedSamplerActivation::ScopedSamplerActivation(GLuint unit, GLuint texture)
    : prevActive_(GLint(glstate::ActiveTexture())), prevTexture_(GLint(glstate::BoundTexture(unit))), unit_(unit) {
  glstate::BindTexture(unit, texture);
}

ScopedSamplerActivation::~ScopedSamplerActivation() {
  glstate::BindTexture(unit_, GLuint(prevTexture_));
  // The active unit comes last because the texture is restored on unit_. If unit 3 was active and
  // this object used unit 0, unit 0 gets its old texture back, then unit 3 is active again.
  glstate::ActiveTexture(GLuint(prevActive_));
}

ScopedTexture2DBinding::ScopedTexture2DBinding(GLuint texture) : previous_(GLint(glstate::BoundTexture())) {
  glstate::BindTexture(texture);
}

// This acts on the unit active now, so code in the scope must leave the same unit active as at
// construction.
ScopedTexture2DBinding::~ScopedTexture2DBinding() { glstate::BindTexture(GLuint(previous_)); }

ScopedPixelStore::ScopedPixelStore(GLenum parameter, GLint value)
    : parameter_(parameter), previous_(glstate::PixelStoreValue(parameter)) {
  glstate::PixelStore(parameter, value);
}

ScopedPixelStore::~ScopedPixelStore() { glstate::PixelStore(parameter_, previous_); }

ScopedBufferBinding::ScopedBufferBinding(GLenum target, GLuint buffer)
    : target_(target), prev_(GLint(glstate::BoundBuffer(target))) {
  glstate::BindBuffer(target, buffer);
}

// The target is kept because each one has its own binding.
ScopedBufferBinding::~ScopedBufferBinding() { glstate::BindBuffer(target_, GLuint(prev_)); }

ScopedVAOBinding::ScopedVAOBinding(GLuint vao) : prev_(GLint(glstate::VertexArray())) {
  glstate::BindVertexArray(vao);
}

ScopedVAOBinding::~ScopedVAOBinding() { glstate::BindVertexArray(GLuint(prev_)); }

ScopedViewport::ScopedViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  // The old rectangle must be read before the new one is set, or the destructor would restore the
  // new one.
  glstate::GetViewport(prev_);
  glstate::Viewport(x, y, w, h);
}

ScopedViewport::~ScopedViewport() { glstate::Viewport(prev_[0], prev_[1], prev_[2], prev_[3]); }

}  // namespace ffglex
