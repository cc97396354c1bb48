// The `stab` stage: input alpha stabilisation over time (its output replaces the input for the
// rest of the frame) and the motion reveal detector that feeds revealField.
#pragma once

#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

struct StabiliseSettings {
  bool stabOn;
  bool revealOn;
  float edgeSmooth;
  float motionSens;
  float motionDecay;
};

class StabiliseStage {
 public:
  bool Compile();
  // Runs the stage; returns the stabilised input texture, or 0 when the raw input stays in use.
  // `width`/`height`: the stabilised size (the input's allocated size, limited when scaled);
  // `inputTexels`: it is the input's allocated size.
  GLuint Run(const ffglex::ScreenQuad& quad, GLuint input, int width, int height, bool inputTexels,
             const StabiliseSettings& s, float frameStep);
  // Current reveal history, or 0.
  GLuint RevealTexture() const { return reveal_.Ready() ? reveal_.Current().GetTextureID() : 0; }
  // Releases the targets and forgets the history: the next Run starts afresh.
  void ReleaseTargets();
  void Release();

 private:
  void RunReveal(const ffglex::ScreenQuad& quad, GLuint previous, const StabiliseSettings& s,
                 float frameStep);

  ffglex::Shader stabProgram_, stabTexelsProgram_, revealProgram_;
  bool revealLatch_ = false;
  TargetPair stab_, reveal_;
  int width_ = 0, height_ = 0;
  int stabWarm_ = 0, revealWarm_ = 0;
  bool stabActive_ = false, revealActive_ = false;
};

}  // namespace fx
