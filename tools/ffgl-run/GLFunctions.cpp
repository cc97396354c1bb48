// GL entry-point loading through GLEW.
#include "GLFunctions.h"

#include <GL/glew.h>

#include <stdexcept>
#include <string>

#include "GLErrors.h"

void LoadGLFunctions() {
  // Core profiles need GLEW's experimental mode to load every entry point.
  glewExperimental = GL_TRUE;
  const GLenum result = glewInit();
  // A GLEW built for GLX reports "no GLX display" under EGL after it has loaded every GL entry
  // point; only its GLX extension query failed.
  if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
    throw std::runtime_error(std::string("glewInit failed: ") +
                             reinterpret_cast<const char*>(glewGetErrorString(result)));
  }
  // glewInit may leave GL_INVALID_ENUM behind from a legacy extension query on a core context.
  DrainGLErrors();
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < 4 || (major == 4 && minor < 1)) {
    throw std::runtime_error("OpenGL 4.1 needed, the context has " + std::to_string(major) + "." +
                             std::to_string(minor));
  }
}
