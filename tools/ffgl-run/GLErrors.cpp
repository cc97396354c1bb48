// OpenGL error queue helpers.
#include "GLErrors.h"

#include <GL/glew.h>

#include <cstdio>
#include <stdexcept>

// Empties the GL error queue, names the codes and turns them into one exception. At most 32 errors
// are taken per call. The queue also holds errors from earlier GL calls, so a check blames its own
// step for them unless the queue was drained before.
std::vector<unsigned> DrainGLErrors() {
  std::vector<unsigned> errors;
  for (int i = 0; i < 32; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    errors.push_back(error);
  }
  return errors;
}

std::string GLErrorName(unsigned error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    default: {
      char text[16];
      // "0x", up to eight hex digits and the terminator need 11 of the 16 bytes; 0x507 prints as
      // 0x0507.
      std::snprintf(text, sizeof text, "0x%04X", error);
      return text;
    }
  }
}

void ThrowOnGLError(const std::string& what) {
  const std::vector<unsigned> errors = DrainGLErrors();
  if (errors.empty()) return;
  std::string names;
  // Two pending errors read "what: GL_INVALID_ENUM, GL_INVALID_VALUE".
  for (unsigned error : errors) names += (names.empty() ? "" : ", ") + GLErrorName(error);
  throw std::runtime_error(what + ": " + names);
}
