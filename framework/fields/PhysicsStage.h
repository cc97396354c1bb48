// Physics and inertia fields: body velocity and spring displacement (physField) and the spring
// state, written together by one pass into a pair of two-output targets (output 0 the spring
// state, output 1 physField) after a flow preparation pass. Plus the inertia pre-filter for very
// large outputs.
#pragma once

#include "FrameGeometry.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

class PhysicsStage {
 public:
  bool CompilePhysics();
  bool CompileInertiaPrefilter();
  // (Re)creates and clears the pair (and the inertia target with the generic inertia flag) at the
  // field size; restarts the warm-up and the clock.
  bool Allocate(TargetSize size, bool genericInertia);

  // Updates the frame step from the host time; returns it.
  float UpdateFrameStep(double hostTime);
  float CurrentFrameStep() const { return frameStep_; }

  void Run(const ffglex::ScreenQuad& quad, GLuint maskField, float inertia);
  // The golden-angle low-pass of the displacement into the inertia field.
  void RunInertiaPrefilter(const ffglex::ScreenQuad& quad, float aspYX);
  // Releases the targets: the next Allocate starts afresh.
  void ReleaseTargets();
  void Release();

  GLuint PhysTexture() const { return physics_.Current().GetTextureID(kPhysOutput); }
  GLuint InertiaTexture() const { return inertia_.GetTextureID(); }
  bool InertiaReady() const { return inertia_.IsReady() && inertiaProgram_.IsReady(); }

 private:
  static constexpr int kSpringOutput = 0;
  static constexpr int kPhysOutput = 1;

  ffglex::Shader flowPrepProgram_, physicsProgram_, inertiaProgram_;
  // Gradient and frame-to-frame change of the tracked signal, once per field texel.
  ffglex::RenderTarget flowPrep_;
  TwoOutputPair physics_;
  ffglex::RenderTarget inertia_;
  TargetSize size_;
  int warm_ = 0;
  double lastTime_ = -1.0;
  float frameStep_ = 1.0f / 60.0f;
};

}  // namespace fx
