// The motion of the person mask: the centroid of each finished mask (the mask-weighted mean
// position) and its velocity since the mask before, so that the mask pass can move a mask that is
// a few frames old to where its subject is now. Two small passes after each inference: the row
// sums of the mask (1 x H), then the centroid and the velocity (2 x 1 texels, into a pair whose
// other side holds the previous mask's).
//   --- Init (GL initialisation, with the mask's size): programs and targets; false leaves
//       nothing held
//   --- Update after each finished mask, `framesBetween` frames after the input of the one before
//   --- Restart: the next mask has no predecessor (its velocity is 0)
//   --- Texture: texel 0 (centroid x, centroid y, mass, 0), texel 1 (velocity x, velocity y, 0,
//       0) in mask coordinates per frame (0..1 across the mask, y down: the mask's top row first)
//   --- Release: every GL name released and zeroed
// The velocity is 0 when either mask is nearly empty or the masses differ by half (a person came
// or went), and at most kMostSpeed a frame.
#pragma once

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx::seg {

class MaskMotion {
 public:
  static constexpr float kMostSpeed = 0.05f;

  bool Init(int maskWidth, int maskHeight);
  void Update(const ffglex::ScreenQuad& quad, GLuint mask, int framesBetween);
  void Restart() { hasPrevious_ = false; }
  GLuint Texture() const { return state_.Current().GetTextureID(); }
  void Release();

 private:
  ffglex::Shader rowsProgram_, stateProgram_;
  ffglex::RenderTarget rows_;
  TargetPair state_;
  int maskWidth_ = 0;
  bool hasPrevious_ = false;
};

}  // namespace fx::seg
