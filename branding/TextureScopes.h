// Scoped GL state for texture uploads: the 2D texture of the active unit and the unpack
// alignment, each restored when the scope ends.
#pragma once

#include <GL/glew.h>

// Binds a 2D texture on the active unit; re-binds the previous one.
class ScopedTexture2D {
 public:
  explicit ScopedTexture2D(GLuint texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~ScopedTexture2D() { glBindTexture(GL_TEXTURE_2D, GLuint(previous_)); }
  ScopedTexture2D(const ScopedTexture2D&) = delete;
  ScopedTexture2D& operator=(const ScopedTexture2D&) = delete;

 private:
  GLint previous_ = 0;
};

// Sets GL_UNPACK_ALIGNMENT; restores the previous value.
class ScopedUnpackAlignment {
 public:
  explicit ScopedUnpackAlignment(GLint alignment) {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  }
  ~ScopedUnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous_); }
  ScopedUnpackAlignment(const ScopedUnpackAlignment&) = delete;
  ScopedUnpackAlignment& operator=(const ScopedUnpackAlignment&) = delete;

 private:
  GLint previous_ = 4;
};
