// Physics and inertia fields: body velocity and spring displacement (physField) and the spring
// state, ping-pong pairs that flip together; written by one pass with two outputs after a
// flow preparation pass. Plus the inertia pre-filter for very large outputs.
#pragma once

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

class PhysicsStage {
 public:
  bool CompilePhysics();
  bool CompileInertiaPrefilter();
  // (Re)creates and clears the pairs (and the inertia target with the generic inertia flag);
  // restarts the warm-up and the clock.
  bool Allocate(int height, bool genericInertia);

  // Updates the frame step from the host time; returns it.
  float UpdateFrameStep(double hostTime);
  float CurrentFrameStep() const { return frameStep_; }

  void Run(const ffglex::ScreenQuad& quad, GLuint maskField, float inertia);
  // The golden-angle low-pass of the displacement into the inertia field.
  void RunInertiaPrefilter(const ffglex::ScreenQuad& quad, float aspYX);
  void Release();

  GLuint PhysTexture() const { return phys_[index_]; }
  GLuint InertiaTexture() const { return inertia_.GetTextureID(); }
  bool InertiaReady() const { return inertia_.IsReady() && inertiaProgram_.IsReady(); }

 private:
  void ReleaseTargets();

  ffglex::Shader flowPrepProgram_, physicsProgram_, inertiaProgram_;
  // Gradient and frame-to-frame change of the tracked signal, once per field texel.
  ffglex::RenderTarget flowPrep_;
  // phys_[i] and spring_[i] are both attached to fbo_[i] (outputs 1 and 0).
  GLuint phys_[2] = {0, 0};
  GLuint spring_[2] = {0, 0};
  GLuint fbo_[2] = {0, 0};
  ffglex::RenderTarget inertia_;
  int index_ = 0;
  int height_ = 0;
  int warm_ = 0;
  double lastTime_ = -1.0;
  float frameStep_ = 1.0f / 60.0f;
};

}  // namespace fx
