// The host's RGBA8 framebuffer that the plug-in renders into (passed as HostFBO); its texture
// can feed the next plug-in of a chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

class HostFramebuffer {
 public:
  // Needs a current context. Throws std::runtime_error when the framebuffer is incomplete.
  HostFramebuffer(int width, int height);
  ~HostFramebuffer();
  HostFramebuffer(const HostFramebuffer&) = delete;
  HostFramebuffer& operator=(const HostFramebuffer&) = delete;

  uint32_t Name() const { return framebuffer_; }
  // The colour texture, as an input record for a plug-in later in a chain.
  ffgl::FFGLTextureStruct AsInput() const {
    return {uint32_t(width_), uint32_t(height_), uint32_t(width_), uint32_t(height_), texture_};
  }

  // Clears to transparent black, then leaves the framebuffer bound (draw and read) with the
  // viewport covering it, as hosts do before PROCESS_OPENGL.
  void BindAndClear();

  // What differs from the state BindAndClear left (framebuffer bindings, viewport), as a
  // readable list; empty when nothing does.
  std::string StateChanges() const;

  // The pixels as top-down RGBA8.
  std::vector<uint8_t> ReadTopDown();

 private:
  int width_, height_;
  uint32_t texture_ = 0;
  uint32_t framebuffer_ = 0;
};
