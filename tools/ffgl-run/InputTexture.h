// The RGBA8 GL_TEXTURE_2D that carries each input frame to the plug-in. Its allocated (hardware)
// size may exceed the visible size, so that plug-ins must honour the visible fraction; the
// padding stays transparent black.
#pragma once

#include <cstdint>
#include <vector>

#include "ffgl/FFGLTypes.h"

class InputTexture {
 public:
  // `pad` rounds the allocated width and height up to multiples of 64. Needs a current context.
  InputTexture(int width, int height, bool pad);
  ~InputTexture();
  InputTexture(const InputTexture&) = delete;
  InputTexture& operator=(const InputTexture&) = delete;

  // Uploads a top-down RGBA8 frame of the visible size; it is stored bottom-up, the GL way.
  void Upload(const std::vector<uint8_t>& topDownRgba);

  // Width/Height visible, HardwareWidth/HardwareHeight allocated, Handle the texture name.
  const ffgl::FFGLTextureStruct& Description() const { return description_; }

 private:
  ffgl::FFGLTextureStruct description_ = {};
};
