// Overlay tiles.
#include "OverlayTiles.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fx {

bool OverlayTiles::Prepare(int width, int height) {
  if (width < 1 || height < 1) return false;
  if (mask_.IsReady() && width == width_ && height == height_) return true;
  mask_.Release();
  const int across = (width + kTilePx - 1) / kTilePx, up = (height + kTilePx - 1) / kTilePx;
  if (!vao_) glGenVertexArrays(1, &vao_);
  if (!vao_ || !mask_.Initialise(across, up, GL_RGBA8)) return false;
  width_ = width;
  height_ = height;
  across_ = across;
  up_ = up;
  return true;
}

void OverlayTiles::DrawMask(const ffglex::ScreenQuad& quad, ffglex::Shader& tileProgram) {
  ffglex::glstate::BindDrawFramebuffer(mask_.GetFBOID());
  ffglex::glstate::Viewport(0, 0, across_, up_);
  tileProgram.Set("fxTileGrid", 0.0f, 0.0f);
  tileProgram.Set("fxTilePx", float(kTilePx));
  quad.Draw();
}

void OverlayTiles::DrawTiles(ffglex::Shader& overlayProgram, GLuint unit, const std::array<float, 4>& channels) {
  ffglex::glstate::BindTexture(unit, mask_.GetTextureID());
  overlayProgram.Set("fxTileMask", int(unit));
  overlayProgram.Set("fxTileGrid", float(across_), float(up_));
  overlayProgram.Set("fxTileScale", float(kTilePx) / float(width_), float(kTilePx) / float(height_));
  overlayProgram.Set("fxTileRun", float(kTileRun));
  overlayProgram.Set("fxTileChannels", channels[0], channels[1], channels[2], channels[3]);
  ffglex::glstate::EnsureRasterState();
  {
    ffglex::ScopedVAOBinding vao(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 6 * up_ * ((across_ + kTileRun - 1) / kTileRun));
  }
  // The same program draws the whole quad when the tiles are not used.
  overlayProgram.Set("fxTileGrid", 0.0f, 0.0f);
}

void OverlayTiles::Release() {
  mask_.Release();
  ffglex::glstate::DeleteVertexArray(vao_);
  width_ = height_ = across_ = up_ = 0;
}

}  // namespace fx
