// Overlay tiles.
#include "OverlayTiles.h"

#include <string>
#include <vector>

#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"

namespace fxsrc {
// Limits an overlay pass to the tiles that were marked. Prepare sizes two small targets, one texel
// per tile, and builds an index buffer with one quad per run of tiles; DrawMask fills the marks
// and derives the mask from them; DrawTiles then draws the runs with the mask bound. Each frame
// needs that order, and the index count drawn must match the one Prepare uploaded for the same
// grid.
extern const char tile_runs[];
}

namespace fx {

bool OverlayTiles::Compile() {
  return CompilePass(runsProgram_, fxsrc::tile_runs,
                     "#define FX_TILE_RUN " + std::to_string(kTileRun) + "\n");
}

bool OverlayTiles::Prepare(int width, int height) {
  if (width < 1 || height < 1 || !runsProgram_.IsReady()) return false;
  if (marks_.IsReady() && mask_.IsReady() && width == width_ && height == height_) return true;
  ReleaseTargets();
  // Rounds up so that a partial tile at the edge is covered: 1920 x 1080 gives 120 across and
  // (1080 + 15) / 16 = 68 up.
  const int across = (width + kTilePx - 1) / kTilePx, up = (height + kTilePx - 1) / kTilePx;
  if (!vao_) glGenVertexArrays(1, &vao_);
  if (!indices_) glGenBuffers(1, &indices_);
  if (!vao_ || !indices_ || !marks_.Initialise(across, up, GL_RGBA8) ||
      !mask_.Initialise(across, up, GL_RGBA16)) {
    ReleaseTargets();
    return false;
  }
  // Two triangles over each run's four corners: vertices shared by both are worked out once.
  const int quads = up * ((across + kTileRun - 1) / kTileRun);
  // Six indices per run: a grid of 120 x 68 has 8 runs a row, the last one half full, so 544 quads
  // and 3264 indices.
  std::vector<GLuint> indices;
  indices.reserve(size_t(quads) * 6);
  for (GLuint q = 0; q < GLuint(quads); ++q)
    indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
  {
    ffglex::ScopedVAOBinding vao(vao_);
    // The element buffer binding is stored in the bound vertex array, so binding it inside this
    // scope is what lets DrawTiles bind vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
  }
  width_ = width;
  height_ = height;
  across_ = across;
  up_ = up;
  return true;
}

void OverlayTiles::DrawMask(const ffglex::ScreenQuad& quad, ffglex::Shader& tileProgram, GLuint unit) {
  ffglex::glstate::BindDrawFramebuffer(marks_.GetFBOID());
  ffglex::glstate::Viewport(0, 0, across_, up_);
  // These uniforms go to tileProgram before any Use call here, so the caller must already have
  // made it current.
  tileProgram.Set("fxTileGrid", 0.0f, 0.0f);
  tileProgram.Set("fxTilePx", float(kTilePx));
  quad.Draw();
  ffglex::glstate::BindTexture(unit, marks_.GetTextureID());
  runsProgram_.Use();
  runsProgram_.Set("marks", int(unit));
  DrawIntoFramebuffer(mask_.GetFBOID(), across_, up_, quad);
}

void OverlayTiles::DrawTiles(ffglex::Shader& overlayProgram, GLuint unit,
                             const std::array<float, 4>& channels) {
  ffglex::glstate::BindTexture(unit, mask_.GetTextureID());
  overlayProgram.Set("fxTileMask", int(unit));
  overlayProgram.Set("fxTileGrid", float(across_), float(up_));
  // One tile as a fraction of the main target, per axis. The last row or column may reach past 1,
  // as 68 tiles of 16 pixels do over a height of 1080, and is clipped there.
  overlayProgram.Set("fxTileScale", float(kTilePx) / float(width_), float(kTilePx) / float(height_));
  overlayProgram.Set("fxTileRun", float(kTileRun));
  overlayProgram.Set("fxTileChannels", channels[0], channels[1], channels[2], channels[3]);
  ffglex::glstate::EnsureRasterState();
  {
    ffglex::ScopedVAOBinding vao(vao_);
    glDrawElements(GL_TRIANGLES, 6 * up_ * ((across_ + kTileRun - 1) / kTileRun), GL_UNSIGNED_INT, nullptr);
  }
  // The same program draws the whole quad when the tiles are not used.
  overlayProgram.Set("fxTileGrid", 0.0f, 0.0f);
}

void OverlayTiles::ReleaseTargets() {
  marks_.Release();
  mask_.Release();
  ffglex::glstate::DeleteVertexArray(vao_);
  ffglex::glstate::DeleteBuffer(indices_);
  width_ = height_ = across_ = up_ = 0;
}

void OverlayTiles::Release() {
  runsProgram_.Release();
  ReleaseTargets();
}

}  // namespace fx
