// Debris state: the particle state of 96 pieces in four ping-pong pairs of 96 x 1 RGBA32F
// textures (s0Tex..s3Tex; each index's four textures hang on one framebuffer, so the simulation
// writes all four in one pass) and the 384 x 256 RGBA8 atlas pair of piece pictures. All pairs
// share one index. Created and cleared once; kept across output-size changes.
#pragma once

#include <vector>

#include "TargetPair.h"

namespace fx {

class DebrisState {
 public:
  static constexpr int kPieces = 96;
  static constexpr int kStateTextures = 4;
  static constexpr int kAtlasWidth = 384;  // 12 tiles of 32 x 32
  static constexpr int kAtlasHeight = 256;  // 8 tiles

  // Creates and clears all ten targets; false (nothing held) when any cannot be created.
  bool Allocate();
  void Release();
  bool Ready() const { return fbo_[0] != 0 && atlas_.Ready(); }

  GLuint Current(int k) const { return textures_[index_][k]; }
  // The framebuffer holding the other member of each state pair, outputs 0..3 = s0..s3.
  GLuint OtherFramebuffer() const { return fbo_[1 - index_]; }
  GLuint OtherTexture(int k) const { return textures_[1 - index_][k]; }
  const ffglex::RenderTarget& CurrentAtlas() const { return atlas_.Current(); }
  const ffglex::RenderTarget& OtherAtlas() const { return atlas_.Other(); }
  void Flip();

  // Every GL texture and framebuffer name held (for release checks).
  std::vector<GLuint> TextureNames() const;
  std::vector<GLuint> FramebufferNames() const;

 private:
  GLuint textures_[2][kStateTextures] = {};
  GLuint fbo_[2] = {0, 0};
  TargetPair atlas_;
  int index_ = 0;
};

}  // namespace fx
