// OpenGL error queue helpers.
#pragma once

#include <string>
#include <vector>

// Pops every pending GL error (bounded, in case the context is lost) and returns them.
std::vector<unsigned> DrainGLErrors();

// "GL_INVALID_OPERATION" and so on; unknown codes as hex.
std::string GLErrorName(unsigned error);

// Throws std::runtime_error naming the pending GL errors, prefixed by `what`.
void ThrowOnGLError(const std::string& what);
