// GL entry-point loading (GLEW), done once per process by a GL instantiation.
#pragma once

namespace ffglex {

// Loads the GL entry points with the calling thread's GL context, once: true when they are
// loaded. False without a current context, and when loading fails; a failure is not remembered,
// so a later call with a context tries again. Not thread-safe by design: every host call arrives
// on one thread.
bool EnsureGLLoaded();

}  // namespace ffglex
