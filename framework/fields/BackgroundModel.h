// The learned background of the "Background" mask source, at field resolution on the GPU: per
// field texel a background colour and its variation, learned while the texel looks like
// background and frozen while it looks like subject; a texel that stays subject for 15 seconds
// becomes background. A 1 x 1 state texel, fed by a reduction of this frame's subject values,
// holds the learning phase and spots whole-picture changes, so every decision stays on the GPU.
//   --- Run (per frame in that mask mode): sample pass (colour and subject value per texel), two
//       reduction passes into the state texel, update pass; the mask pass then takes coverage and
//       luminance from the sample and the state instead of sampling the input itself
//   --- programs are built the first time the mode is used (a failure latches the mode off until
//       Release); targets are created when missing or when the field size changed
//   --- ReleaseTargets forgets the model (the next Run relearns); Release also drops the programs
#pragma once

#include "FrameGeometry.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

class BackgroundModel {
 public:
  // One frame of the model on the frame's input. False (and nothing to read) when its programs
  // or targets cannot be had this frame.
  bool Run(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV, TargetSize field,
           float lumaKey, float frameStep);

  // This frame's (colour, subject) per field texel, and the state texel (share of subject, cut
  // time, learning time, phase).
  GLuint SampleTexture() const { return sample_.GetTextureID(); }
  GLuint StateTexture() const { return state_.Current().GetTextureID(); }

  void ReleaseTargets();
  void Release();

 private:
  static constexpr int kMeanOutput = 0;
  static constexpr int kVarianceOutput = 1;

  // The model's (mean colour, hold time) and (variance, 0) textures.
  GLuint MeanTexture() const { return model_.Current().GetTextureID(kMeanOutput); }
  GLuint VarianceTexture() const { return model_.Current().GetTextureID(kVarianceOutput); }

  bool EnsurePrograms();
  bool EnsureTargets(TargetSize field);

  ffglex::Shader sampleProgram_, reduceProgram_, stateProgram_, updateProgram_;
  bool latch_ = false;
  ffglex::RenderTarget sample_;  // (colour, subject), field size
  ffglex::RenderTarget blocks_;  // (sum, count) of 8 x 8 field texels
  TargetPair state_;             // 1 x 1
  TwoOutputPair model_;          // mean and variance, field size
  TargetSize size_;
};

}  // namespace fx
