// Ping-pong target pair.
#include "TargetPair.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fx {

void ClearTarget(const ffglex::RenderTarget& target) {
  ffglex::ScopedDrawFBOBinding bind(target.GetFBOID());
  ffglex::ScopedViewport viewport(0, 0, target.GetWidth(), target.GetHeight());
  ffglex::glstate::EnsureRasterState();
  // glClearBuffer leaves the host's clear colour alone.
  const GLfloat transparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 0, transparent);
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
