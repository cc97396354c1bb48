// The overlay layer of a split frame: the part of an effect's overlays that changes only with a
// few inputs (the corner captions of the call-out effect change at most once a second), drawn
// once into a texture at the main target's size and read by the overlay pass as one texel per
// pixel, instead of being worked out for every pixel of every frame. The effect's layer program
// draws it over the tiles whose third overlay group (z of fxOverlayParts) may have ink; every
// other texel is 0. It is drawn again whenever its key (the target size and the inputs the
// effect names) differs from the one it was drawn with.
//   --- Prepare(width, height) each frame; OutOfDate(key), then Draw(...) and Accept(key)
//   --- Texture() for the overlay pass
//   --- Release in GL clean-up
#pragma once

#include <GL/glew.h>

#include <vector>

#include "OverlayTiles.h"
#include "RenderTarget.h"
#include "Shader.h"

namespace fx {

class OverlayLayer {
 public:
  // False when the target cannot be made: the overlay pass then works the layer out per pixel.
  bool Prepare(int width, int height);
  // True when the layer was never drawn at this size or `key` differs from the last drawn key.
  bool OutOfDate(const std::vector<float>& key) const { return !drawn_ || key != key_; }
  // Clears the layer and draws `layerProgram` over the tiles of the third overlay group; the
  // framebuffer and viewport are left for the caller to put back.
  void Draw(OverlayTiles& tiles, ffglex::Shader& layerProgram, GLuint tileMaskUnit);
  void Accept(std::vector<float> key);
  GLuint Texture() const { return target_.GetTextureID(); }
  void Release();

 private:
  ffglex::RenderTarget target_;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  std::vector<float> key_;
};

}  // namespace fx
