// Loads the OpenGL entry points for the current context and checks its version.
#pragma once

// Throws std::runtime_error when loading fails or the context is older than OpenGL 4.1.
void LoadGLFunctions();
