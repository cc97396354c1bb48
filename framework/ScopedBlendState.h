// The one place where the debris stage saves and restores the host's blend state: blend enable,
// functions and equations of draw buffers 0 to 3, the buffers its passes draw into. Everything
// else it touches (framebuffers, viewport, textures, program, vertex array) is restored by the
// kit's scoped bindings.
#pragma once

#include <GL/glew.h>

namespace fx {

class ScopedBlendState {
 public:
  static constexpr int kBuffers = 4;

  ScopedBlendState();
  ~ScopedBlendState();
  ScopedBlendState(const ScopedBlendState&) = delete;
  ScopedBlendState& operator=(const ScopedBlendState&) = delete;

 private:
  struct Buffer {
    GLboolean enabled;
    GLint srcRGB, dstRGB, srcAlpha, dstAlpha, equationRGB, equationAlpha;
  };
  Buffer saved_[kBuffers];
};

}  // namespace fx
