// Full-screen quad: two triangles, position at attribute 0 and UV at attribute 1.
#pragma once

#include <GL/glew.h>

namespace ffglex {

class ScreenQuad {
 public:
  ScreenQuad() = default;
  ScreenQuad(const ScreenQuad&) = delete;
  ScreenQuad& operator=(const ScreenQuad&) = delete;

  bool Initialise();
  void Draw() const;
  void Release();
  bool IsReady() const { return vao_ != 0; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
};

}  // namespace ffglex
