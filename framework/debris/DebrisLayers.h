// Debris layers: four RGBA16F textures at the host viewport size on one framebuffer, into which
// the composite splats the pieces (outputs 0 front layer, 1 back layer, 2 front glow + floor
// shadow in alpha, 3 back glow). Only the pixels under the pieces' quads are ever written and
// read, so the layers are never cleared as a whole.
#pragma once

#include <vector>

#include <GL/glew.h>

#include "MultiOutputTarget.h"

namespace fx {

class DebrisLayers {
 public:
  static constexpr int kLayers = 4;

  // Keeps the layers when the size matches, else recreates them; false (nothing held) on failure.
  bool Ensure(int width, int height);
  void Release();

  GLuint Framebuffer() const { return target_.GetFBOID(); }
  GLuint Texture(int k) const { return target_.GetTextureID(k); }
  int Width() const { return target_.GetWidth(); }
  int Height() const { return target_.GetHeight(); }

  std::vector<GLuint> TextureNames() const;

 private:
  MultiOutputTarget<kLayers> target_;
};

}  // namespace fx
