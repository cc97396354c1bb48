// GLEW initialisation with a tri-state: not tried, succeeded, failed.
#include "GLLoader.h"

#include <GL/glew.h>

namespace ffglex {

namespace {
enum class LoaderState { NotTried, Succeeded, Failed };
LoaderState gState = LoaderState::NotTried;

// GLEW's code for "no GLX display": a GLX build of GLEW reports it under an EGL context after it
// has loaded every core entry point, so it counts as success.
constexpr GLenum kGlewNoGlxDisplay = 4;
}  // namespace

bool LoadGLOnce() {
  if (gState == LoaderState::NotTried) {
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    const bool ok = (err == GLEW_OK || err == kGlewNoGlxDisplay) && glCreateProgram != nullptr;
    // glewInit may leave GL_INVALID_ENUM behind on core profiles; do not leak it to the host.
    while (ok && glGetError() != GL_NO_ERROR) {
    }
    gState = ok ? LoaderState::Succeeded : LoaderState::Failed;
  }
  return gState == LoaderState::Succeeded;
}

}  // namespace ffglex
