// Tiles of the overlay pass. A split frame draws its overlays only where they may reach; on a
// software rasteriser a discarded pixel still runs the whole program, so the pass is drawn as
// tiles instead: a small mask (one texel per tile, written by the effect's tile program, which
// asks the effect's own overlay test at the tile's centre with the tile's reach) chooses the
// tiles, and the main vertex program turns each run of tiles in a row into one quad over its
// marked stretch.
//   --- Prepare(width, height) each frame: the mask target for that main target size
//   --- DrawMask(quad, program): the tile program into the mask (framebuffer and viewport left
//       for the caller to put back); DrawTiles(program, unit): the overlay program over the tiles
//       (or the overlay layer's program over the tiles of one group)
//   --- Release in GL clean-up
#pragma once

#include <GL/glew.h>

#include <array>

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

class OverlayTiles {
 public:
  static constexpr int kTilePx = 16;
  // Tiles of a row drawn by one quad, from the first marked one to the last.
  static constexpr int kTileRun = 16;

  // False when the mask target cannot be made: the caller then draws the overlay pass whole.
  bool Prepare(int width, int height);
  void DrawMask(const ffglex::ScreenQuad& quad, ffglex::Shader& tileProgram);
  // Draws over the tiles marked in any of the mask channels that `channels` selects (1 each).
  void DrawTiles(ffglex::Shader& overlayProgram, GLuint unit, const std::array<float, 4>& channels = {1, 1, 1, 1});
  void Release();

 private:
  ffglex::RenderTarget mask_;
  GLuint vao_ = 0;  // no attributes: the tiles come from the vertex index
  int width_ = 0, height_ = 0;
  int across_ = 0, up_ = 0;
};

}  // namespace fx
