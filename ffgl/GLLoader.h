// GL entry-point loading (GLEW), done once per process at the first GL instantiation.
#pragma once

namespace ffglex {

// Loads the GL entry points the first time it is called with a context current; later calls
// return the first result. Not thread-safe by design: every host call arrives on one thread.
bool LoadGLOnce();

}  // namespace ffglex
