// GLEW initialisation, retried until it succeeds once.
#include "GLLoader.h"

#include <GL/glew.h>

#include "Platform.h"

namespace ffglex {

namespace {
bool gLoaded = false;

// GLEW's code for "no GLX display": a GLX build of GLEW reports it under an EGL context after it
// has loaded every core entry point, so it counts as success.
constexpr GLenum kGlewNoGlxDisplay = 4;
}  // namespace

bool EnsureGLLoaded() {
  // A host may call before its context is current (GLEW would find no GL version then): that
  // call fails, and the next one with a context loads.
  if (platform::CurrentGLContext() == 0) return false;
  if (gLoaded) return true;
  glewExperimental = GL_TRUE;
  const GLenum err = glewInit();
  // GL errors are left alone: glGetError would take an error the host raised and has not read
  // yet, and GLEW raises none of its own (it lists the extensions with glGetStringi on GL 3 and
  // later).
  gLoaded = (err == GLEW_OK || err == kGlewNoGlxDisplay) && glCreateProgram != nullptr;
  return gLoaded;
}

}  // namespace ffglex
