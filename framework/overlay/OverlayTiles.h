// Tiles of the overlay pass. A split frame draws its overlays only where they may reach; on a
// software rasteriser a discarded pixel still runs the whole program, so the pass is drawn as
// tiles instead: the effect's tile program marks, one texel per tile, the overlay groups that may
// have ink in the tile (asking the effect's own overlay test at the tile's centre with the tile's
// reach); the tile runs pass turns the marks into the tile mask, which keeps each tile's marks and
// adds, for each run of tiles in a row, the first and last tile each group marks; and the main
// vertex program turns each run into one quad over its marked stretch.
//   --- Compile in GL initialisation (the tile runs program)
//   --- Prepare(width, height) each frame: the targets for that main target size
//   --- DrawMask(quad, program, unit): the tile program's marks, then the tile mask from them
//       (framebuffer and viewport left for the caller to put back); DrawTiles(program, unit): the
//       overlay program over the tiles (or the overlay layer's program over the tiles of one
//       group)
//   --- ReleaseTargets when the frame state is forgotten; Release in GL clean-up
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
  static_assert(kTileRun <= 16, "a run's first and last marked tile are kept in 4 bits each");

  bool Compile();
  // False when the targets cannot be made: the caller then draws the overlay pass whole.
  bool Prepare(int width, int height);
  // The tile program's marks are read from `unit` by the tile runs pass.
  void DrawMask(const ffglex::ScreenQuad& quad, ffglex::Shader& tileProgram, GLuint unit);
  // Draws over the tiles marked in any of the mask channels that `channels` selects (1 each).
  void DrawTiles(ffglex::Shader& overlayProgram, GLuint unit,
                 const std::array<float, 4>& channels = {1, 1, 1, 1});
  void ReleaseTargets();
  void Release();

 private:
  ffglex::Shader runsProgram_;
  ffglex::RenderTarget marks_;  // the tile program's marks, 8 bits a group
  ffglex::RenderTarget mask_;   // the marks and the runs' stretches, 16 bits a group
  GLuint vao_ = 0;              // no attributes: the tiles come from the vertex index
  GLuint indices_ = 0;          // its element buffer: each run's four corners as two triangles
  int width_ = 0, height_ = 0;
  int across_ = 0, up_ = 0;
};

}  // namespace fx
