// The frame benchmark's baseline: the cheapest effect pass a host could run, one textured
// full-screen triangle copying the input into the host framebuffer.
#pragma once

#include <cstdint>

#include "ffgl/FFGLTypes.h"

class CopyPass {
 public:
  // Builds the program and an empty vertex array; needs a current context. Throws
  // std::runtime_error when the program does not build.
  CopyPass();
  ~CopyPass();
  CopyPass(const CopyPass&) = delete;
  CopyPass& operator=(const CopyPass&) = delete;

  // Draws the visible part of `input` over the framebuffer's whole `width` x `height`.
  void Draw(const ffgl::FFGLTextureStruct& input, uint32_t framebuffer, int width, int height) const;

 private:
  uint32_t program_ = 0;
  uint32_t vertexArray_ = 0;
  int maxUVLocation_ = -1;
};
