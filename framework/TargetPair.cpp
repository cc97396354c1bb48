// Ping-pong target pair.
#include "TargetPair.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fx {

void ClearFramebuffer(GLuint fbo, GLsizei width, GLsizei height) {
  ffglex::ScopedDrawFBOBinding bind(fbo);
  ffglex::ScopedViewport viewport(0, 0, width, height);
  ffglex::glstate::EnsureRasterState();
  // glClearBuffer leaves the host's clear colour alone. Every draw buffer a framebuffer can have
  // (GL 4.1 guarantees 8); one set to GL_NONE is left as it is.
  const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (GLint buffer = 0; buffer < 8; ++buffer) glClearBufferfv(GL_COLOR, buffer, transparent);
}

}  // namespace fx
