// Debris layers: four RGBA16F textures at the host viewport size on one framebuffer, into which
// the composite splats the pieces (outputs 0 front layer, 1 back layer, 2 front glow + floor
// shadow in alpha, 3 back glow). Only the pixels under the pieces' quads are ever written and
// read, so the layers are never cleared as a whole.
#pragma once

#include <vector>

#include <GL/glew.h>

namespace fx {

class DebrisLayers {
 public:
  static constexpr int kLayers = 4;

  // Keeps the layers when the size matches, else recreates them; false (nothing held) on failure.
  bool Ensure(int width, int height);
  void Release();

  GLuint Framebuffer() const { return fbo_; }
  GLuint Texture(int k) const { return textures_[k]; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  std::vector<GLuint> TextureNames() const;

 private:
  GLuint textures_[kLayers] = {};
  GLuint fbo_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace fx
