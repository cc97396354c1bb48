// Physics and inertia fields.
#include "PhysicsStage.h"

#include "FrameStep.h"
#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
// Advances a feedback simulation by one step per Run. A preparation pass reads the mask field and
// the pair's current side into flowPrep_, then the physics pass combines that result with the same
// side, draws into the other one and flips. Allocate must succeed first, since Run divides by
// size_, and UpdateFrameStep belongs before Run, which sends the stored step as dt. The inertia
// pre-filter reads whichever side is current, so it follows Run to see the new step.
extern const char flow_prep[];
extern const char physics[];
extern const char inertia_prefilter[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

bool PhysicsStage::CompilePhysics() {
  return CompilePass(flowPrepProgram_, fxsrc::flow_prep) && CompilePass(physicsProgram_, fxsrc::physics);
}

bool PhysicsStage::CompileInertiaPrefilter() {
  return CompilePass(inertiaProgram_, fxsrc::inertia_prefilter);
}

bool PhysicsStage::Allocate(TargetSize size, bool genericInertia) {
  ReleaseTargets();
  // The chain stops at the first failure, and the release below drops whatever was already made.
  // Without the flag inertia_ stays unallocated, so InertiaReady remains false.
  if (!physics_.Allocate(size.width, size.height, GL_RGBA16F, true) ||
      !flowPrep_.Initialise(size.width, size.height, GL_RGBA32UI) ||
      (genericInertia && !inertia_.Initialise(size.width, size.height, GL_RGBA16F))) {
    ReleaseTargets();
    return false;
  }
  size_ = size;
  warm_ = kWarmUpFrames;
  lastTime_ = -1.0;
  frameStep_ = kDefaultFrameStep;
  return true;
}

float PhysicsStage::UpdateFrameStep(double hostTime) {
  // FrameStep needs the previous time, so lastTime_ is overwritten only afterwards; a second call
  // with the same host time would measure from that time itself.
  frameStep_ = FrameStep(hostTime, lastTime_);
  lastTime_ = hostTime;
  return frameStep_;
}

void PhysicsStage::Run(const ffglex::ScreenQuad& quad, GLuint maskField, float inertia) {
  const float texelX = 1.0f / float(size_.width), texelY = 1.0f / float(size_.height);
  // Both passes sample this side, the last finished step. The new step has to go to the other
  // side, because sampling a texture while rendering into it is undefined in OpenGL.
  const TwoOutputTarget& previous = physics_.Current();
  {
    ScopedSamplerActivation field(0, maskField);
    ScopedSamplerActivation spring(1, previous.GetTextureID(kSpringOutput));
    ScopedSamplerActivation phys(2, previous.GetTextureID(kPhysOutput));
    flowPrepProgram_.Use();
    flowPrepProgram_.Set("fieldTex", 0);
    flowPrepProgram_.Set("physVTex", 1);
    flowPrepProgram_.Set("physTex", 2);
    flowPrepProgram_.Set("fieldTexel", texelX, texelY);
    DrawInto(flowPrep_, quad);
  }
  {
    // The flow preparation is an integer texture: it goes on the input unit, whose sampler binding
    // is reset for the frame (a host sampler with linear filtering would leave it incomplete).
    ScopedSamplerActivation flow(kInputUnit, flowPrep_.GetTextureID());
    ScopedSamplerActivation phys(1, previous.GetTextureID(kPhysOutput));
    ScopedSamplerActivation spring(2, previous.GetTextureID(kSpringOutput));
    ScopedSamplerActivation field(3, maskField);
    physicsProgram_.Use();
    physicsProgram_.Set("flowTex", int(kInputUnit));
    physicsProgram_.Set("physTex", 1);
    physicsProgram_.Set("physVTex", 2);
    physicsProgram_.Set("fieldTex", 3);
    physicsProgram_.Set("fieldTexel", texelX, texelY);
    physicsProgram_.Set("dt", frameStep_);
    // Stays 0 until the warm-up has counted down: if kWarmUpFrames were 2, the first two runs
    // after Allocate would send 0 and the third 1.
    physicsProgram_.Set("warm", warm_ < 1 ? 1.0f : 0.0f);
    physicsProgram_.Set("inertia", inertia);
    DrawInto(physics_.Other(), quad);
  }
  // From here PhysTexture returns the step just drawn, and the next Run reads it as its previous
  // state.
  physics_.Flip();
  if (warm_ > 0) --warm_;
}

void PhysicsStage::RunInertiaPrefilter(const ffglex::ScreenQuad& quad, float aspYX) {
  ScopedSamplerActivation phys(0, PhysTexture());
  inertiaProgram_.Use();
  inertiaProgram_.Set("physTex", 0);
  inertiaProgram_.Set("aspYX", aspYX);
  DrawInto(inertia_, quad);
}

void PhysicsStage::ReleaseTargets() {
  physics_.Release();
  flowPrep_.Release();
  inertia_.Release();
  size_ = TargetSize{};
}

void PhysicsStage::Release() {
  flowPrepProgram_.Release();
  physicsProgram_.Release();
  inertiaProgram_.Release();
  ReleaseTargets();
}

}  // namespace fx
