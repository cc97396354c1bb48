// Debris state textures and atlas.
#include "DebrisState.h"

#include "HostGLState.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"

namespace fx {

namespace {
// Keeps two sets of four state textures, each set on its own framebuffer, beside a two-sided
// atlas, so a pass can read one side while it writes the other. Allocate has to succeed before
// either side is used, and Flip afterwards swaps the roles of state and atlas together.
GLuint MakeStateTexture() {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  ffglex::ScopedSamplerActivation bind(0, tex);
  ffglex::glstate::ScopedUnpackDefaults unpack(4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, DebrisState::kPieces, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
  ffglex::SetSingleLevelParameters(GL_NEAREST);
  return tex;
}
}  // namespace

bool DebrisState::Allocate() {
  Release();
  for (int i = 0; i < 2; ++i) {
    for (GLuint& tex : textures_[i]) tex = MakeStateTexture();
    fbo_[i] = ffglex::MakeColourFramebuffer(textures_[i], kStateTextures);
    if (!fbo_[i]) {
      Release();
      return false;
    }
    // glTexImage2D with a null pointer leaves the contents undefined, so without this clear the
    // first simulation would read garbage as pieces.
    ClearFramebuffer(fbo_[i], kPieces, 1);
  }
  if (!atlas_.Allocate(kAtlasWidth, kAtlasHeight, GL_RGBA8, true)) {
    Release();
    return false;
  }
  return true;
}

void DebrisState::Release() {
  for (int i = 0; i < 2; ++i) {
    ffglex::glstate::DeleteFramebuffer(fbo_[i]);
    for (GLuint& tex : textures_[i]) ffglex::glstate::DeleteTexture(tex);
  }
  atlas_.Release();
  index_ = 0;
}

void DebrisState::Flip() {
  // 1 - index_ alternates between 0 and 1. The atlas must turn in the same call, or state and
  // pictures would come from different frames.
  index_ = 1 - index_;
  atlas_.Flip();
}

std::vector<GLuint> DebrisState::TextureNames() const {
  std::vector<GLuint> names;
  for (const auto& pair : textures_)
    for (GLuint tex : pair)
      if (tex) names.push_back(tex);
  if (atlas_.Ready()) {
    names.push_back(atlas_.Current().GetTextureID());
    names.push_back(atlas_.Other().GetTextureID());
  }
  return names;
}

std::vector<GLuint> DebrisState::FramebufferNames() const {
  std::vector<GLuint> names;
  for (GLuint fbo : fbo_)
    if (fbo) names.push_back(fbo);
  if (atlas_.Ready()) {
    names.push_back(atlas_.Current().GetFBOID());
    names.push_back(atlas_.Other().GetFBOID());
  }
  return names;
}

}  // namespace fx
