// Debris splat layers.
#include "DebrisLayers.h"

#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace fx {

bool DebrisLayers::Ensure(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return true;
  Release();
  if (width <= 0 || height <= 0) return false;
  for (int k = 0; k < kLayers; ++k) {
    glGenTextures(1, &textures_[k]);
    ffglex::ScopedSamplerActivation tex(0, textures_[k]);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    ffglex::SetSingleLevelParameters(GL_NEAREST);
  }
  fbo_ = ffglex::MakeColourFramebuffer(textures_, kLayers);
  if (!fbo_) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void DebrisLayers::Release() {
  ffglex::glstate::DeleteFramebuffer(fbo_);
  for (GLuint& tex : textures_) ffglex::glstate::DeleteTexture(tex);
  width_ = height_ = 0;
}

std::vector<GLuint> DebrisLayers::TextureNames() const {
  std::vector<GLuint> names;
  for (GLuint tex : textures_)
    if (tex) names.push_back(tex);
  return names;
}

}  // namespace fx
