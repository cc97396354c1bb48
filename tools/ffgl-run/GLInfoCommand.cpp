// `ffgl-run gl-info`: creates the headless GL context and prints what it is.
#include <GL/glew.h>

#include <cstdio>
#include <stdexcept>

#include "Commands.h"
#include "GLContext.h"

namespace {

// Prints the identity strings and the profile of a freshly created headless context. A null from
// glGetString is replaced by "(none)", because passing null to printf's %s is undefined.
const char* GLString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "(none)";
}

}  // namespace

int RunGLInfo(const std::vector<std::string>& args) {
  if (!args.empty()) throw std::invalid_argument("gl-info takes no arguments");
  // Must stay alive until the last query, since the GL calls below need a current context.
  const auto context = GLContext::CreateHeadless();
  GLint profile = 0;
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  std::printf("GL_VENDOR: %s\n", GLString(GL_VENDOR));
  std::printf("GL_RENDERER: %s\n", GLString(GL_RENDERER));
  std::printf("GL_VERSION: %s\n", GLString(GL_VERSION));
  std::printf("GL_SHADING_LANGUAGE_VERSION: %s\n", GLString(GL_SHADING_LANGUAGE_VERSION));
  std::printf("profile: %s\n", profile & GL_CONTEXT_CORE_PROFILE_BIT ? "core" : "compatibility");
  return 0;
}
