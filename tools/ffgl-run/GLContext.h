// A headless OpenGL 4.1 core-profile context, current on the calling thread for its lifetime,
// with GL entry points loaded.
#pragma once

#include <memory>

class GLContext {
 public:
  // Creates the context and makes it current; throws std::runtime_error on failure.
  static std::unique_ptr<GLContext> CreateHeadless();

  virtual ~GLContext() = default;
};
