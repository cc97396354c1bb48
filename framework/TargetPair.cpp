// Ping-pong target pair.
#include "TargetPair.h"

#include "ScopedBindings.h"

namespace fx {

void ClearTarget(const ffglex::RenderTarget& target) {
  ffglex::ScopedFBOBinding bind(target.GetFBOID());
  ffglex::ScopedViewport viewport(0, 0, target.GetWidth(), target.GetHeight());
  GLfloat previous[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(previous[0], previous[1], previous[2], previous[3]);
}

bool TargetPair::Allocate(GLsizei width, GLsizei height, GLenum format, bool clear) {
  Release();
  if (!targets_[0].Initialise(width, height, format) || !targets_[1].Initialise(width, height, format)) {
    Release();
    return false;
  }
  if (clear) {
    ClearTarget(targets_[0]);
    ClearTarget(targets_[1]);
  }
  return true;
}

void TargetPair::Release() {
  targets_[0].Release();
  targets_[1].Release();
  index_ = 0;
}

}  // namespace fx
