// Overlay layer.
#include "OverlayLayer.h"

#include "HostGLState.h"

namespace fx {

bool OverlayLayer::Prepare(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (target_.IsReady() && width == width_ && height == height_) return true;
  Release();
  // One half-float channel: coverage as the effect worked it out, without 8-bit rounding.
  if (!target_.Initialise(width, height, GL_R16F)) return false;
  width_ = width;
  height_ = height;
  return true;
}

void OverlayLayer::Draw(OverlayTiles& tiles, ffglex::Shader& layerProgram, GLuint tileMaskUnit) {
  ffglex::glstate::BindDrawFramebuffer(target_.GetFBOID());
  ffglex::glstate::Viewport(0, 0, width_, height_);
  // glClearBuffer leaves the host's clear colour alone.
  const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  glClearBufferfv(GL_COLOR, 0, zero);
  tiles.DrawTiles(layerProgram, tileMaskUnit, {0.0f, 0.0f, 1.0f, 0.0f});
}

void OverlayLayer::Accept(std::vector<float> key) {
  key_ = std::move(key);
  drawn_ = true;
}

void OverlayLayer::Release() {
  target_.Release();
  width_ = height_ = 0;
  drawn_ = false;
  key_.clear();
}

}  // namespace fx
