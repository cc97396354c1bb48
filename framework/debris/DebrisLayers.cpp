// Debris splat layers.
#include "DebrisLayers.h"

namespace fx {

// Holds the layer target at the requested size, releasing the old one before creating the next, so
// nothing is held when creation fails.
bool DebrisLayers::Ensure(int width, int height) {
  if (target_.IsReady() && width == Width() && height == Height()) return true;
  target_.Release();
  return target_.Initialise(width, height, GL_RGBA16F, GL_NEAREST);
}

void DebrisLayers::Release() { target_.Release(); }

std::vector<GLuint> DebrisLayers::TextureNames() const {
  std::vector<GLuint> names;
  for (int k = 0; k < kLayers; ++k)
    if (Texture(k)) names.push_back(Texture(k));
  return names;
}

}  // namespace fx
