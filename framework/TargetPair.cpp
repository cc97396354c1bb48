// Ping-pong target pair.
#include "TargetPair.h"

#include "ScopedBindings.h"

namespace fx {

void ClearFramebuffer(GLuint fbo, GLsizei width, GLsizei height) {
  ffglex::ScopedFBOBinding bind(fbo);
  ffglex::ScopedViewport viewport(0, 0, width, height);
  GLfloat previous[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

}  // namespace fx
