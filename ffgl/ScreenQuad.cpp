// Full-screen quad.
#include "ScreenQuad.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace ffglex {

// Builds one vertex array and buffer holding two triangles, which Draw then replays as six
// vertices. Initialise must succeed in a current GL context before Draw, and a repeat call returns
// at once while a vertex array exists.
bool ScreenQuad::Initialise() {
  if (vao_) return true;
  // x, y, u, v for two triangles covering clip space.
  static const float kVertices[] = {
      -1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1,
      -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1,
  };
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  if (!vao_ || !vbo_) {
    Release();
    return false;
  }
  ScopedVAOBinding vao(vao_);
  ScopedBufferBinding vbo(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  // Each vertex takes 16 bytes, so the UV pair starts 8 bytes in, after the two position floats.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  return true;
}

void ScreenQuad::Draw() const {
  glstate::EnsureRasterState();
  ScopedVAOBinding vao(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void ScreenQuad::Release() {
  glstate::DeleteBuffer(vbo_);
  glstate::DeleteVertexArray(vao_);
}

}  // namespace ffglex
