// Physics and inertia fields.
#include "PhysicsStage.h"

#include "FrameGeometry.h"
#include "FrameStep.h"
#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"

namespace fxsrc {
extern const char flow_prep[];
extern const char physics[];
extern const char inertia_prefilter[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

namespace {
constexpr int kWarmUpFrames = 2;

// Reserves a half-float texture without contents; the caller owns the returned name. Clamping to
// the edge keeps samples beyond the border from wrapping to the opposite side.
GLuint MakeFieldTexture(int height) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  ScopedSamplerActivation bind(0, tex);
  ffglex::glstate::ScopedUnpackDefaults unpack(4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kFieldWidth, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}
}  // namespace

bool PhysicsStage::CompilePhysics() {
  return CompilePass(flowPrepProgram_, fxsrc::flow_prep) && CompilePass(physicsProgram_, fxsrc::physics);
}

bool PhysicsStage::CompileInertiaPrefilter() {
  return CompilePass(inertiaProgram_, fxsrc::inertia_prefilter);
}

// Starts the simulation over: old targets go first, both state sets are cleared and the frame
// clock is reset. The programs are not touched, so a change of height needs no recompiling.
bool PhysicsStage::Allocate(int height, bool genericInertia) {
  ReleaseTargets();
  for (int i = 0; i < 2; ++i) {
    spring_[i] = MakeFieldTexture(height);
    phys_[i] = MakeFieldTexture(height);
    glGenFramebuffers(1, &fbo_[i]);
    ffglex::ScopedDrawFBOBinding bind(fbo_[i]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spring_[i], 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, phys_[i], 0);
    const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // A new framebuffer draws to attachment 0 only. The list is part of the framebuffer's own
    // state, so setting it once here lets each later physics draw write the spring state and the
    // phys field together.
    glDrawBuffers(2, outputs);
    if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      ReleaseTargets();
      return false;
    }
    ffglex::ScopedViewport viewport(0, 0, kFieldWidth, height);
    ffglex::glstate::EnsureRasterState();
    const GLfloat zero[4] = {0, 0, 0, 0};
    // The new textures hold undefined data and the first Run reads one set as its previous state,
    // so both sets start from zero.
    glClearBufferfv(GL_COLOR, 0, zero);
    glClearBufferfv(GL_COLOR, 1, zero);
  }
  if (!flowPrep_.Initialise(kFieldWidth, height, GL_RGBA32F) ||
      (genericInertia && !inertia_.Initialise(kFieldWidth, height, GL_RGBA16F))) {
    ReleaseTargets();
    return false;
  }
  height_ = height;
  index_ = 0;
  warm_ = kWarmUpFrames;
  // A negative time tells FrameStep that there is no previous frame, so the first step is the
  // default 1/60.
  lastTime_ = -1.0;
  frameStep_ = kDefaultFrameStep;
  return true;
}

// Call this before Run in each frame, as Run takes its dt from frameStep_. The raw host time is
// stored even when the step was clamped: after a gap of 0.5 s the step is 1/15, and the next frame
// measures from the new time.
float PhysicsStage::UpdateFrameStep(double hostTime) {
  frameStep_ = FrameStep(hostTime, lastTime_);
  lastTime_ = hostTime;
  return frameStep_;
}

// Advances the simulation by one step in two draws: the first derives flowPrep_ from the mask and
// the spring state, the second reads that with the previous state and writes the new one.
void PhysicsStage::Run(const ffglex::ScreenQuad& quad, GLuint maskField, float inertia) {
  // The set at index_ is read and the other one written, because sampling a texture that is also
  // being drawn into is undefined in GL.
  const int other = 1 - index_;
  {
    ScopedSamplerActivation field(0, maskField);
    ScopedSamplerActivation spring(1, spring_[index_]);
    flowPrepProgram_.Use();
    flowPrepProgram_.Set("fieldTex", 0);
    flowPrepProgram_.Set("physVTex", 1);
    flowPrepProgram_.Set("fieldTexel", 1.0f / float(kFieldWidth), 1.0f / float(height_));
    DrawInto(flowPrep_, quad);
  }
  {
    ScopedSamplerActivation field(0, maskField);
    ScopedSamplerActivation phys(1, phys_[index_]);
    ScopedSamplerActivation spring(2, spring_[index_]);
    // This reads what the draw above has just written, so the two draws cannot change places.
    ScopedSamplerActivation flow(3, flowPrep_.GetTextureID());
    physicsProgram_.Use();
    physicsProgram_.Set("fieldTex", 0);
    physicsProgram_.Set("physTex", 1);
    physicsProgram_.Set("physVTex", 2);
    physicsProgram_.Set("flowTex", 3);
    physicsProgram_.Set("fieldTexel", 1.0f / float(kFieldWidth), 1.0f / float(height_));
    physicsProgram_.Set("dt", frameStep_);
    // The shader gets 1 only once warm_ has counted down to 0; until then it gets 0.
    physicsProgram_.Set("warm", warm_ < 1 ? 1.0f : 0.0f);
    physicsProgram_.Set("inertia", inertia);
    ffglex::ScopedDrawFBOBinding bind(fbo_[other]);
    ffglex::glstate::Viewport(0, 0, kFieldWidth, height_);
    quad.Draw();
  }
  // The swap comes after the draw, so index_ names the newest state from here on, for the inertia
  // pass and for the next Run.
  index_ = other;
  if (warm_ > 0) --warm_;
}

// Belongs after Run in a frame, so that it filters the state just computed. It needs the inertia_
// target, which Allocate creates only with genericInertia set.
void PhysicsStage::RunInertiaPrefilter(const ffglex::ScreenQuad& quad, float aspYX) {
  ScopedSamplerActivation phys(0, phys_[index_]);
  inertiaProgram_.Use();
  inertiaProgram_.Set("physTex", 0);
  inertiaProgram_.Set("aspYX", aspYX);
  DrawInto(inertia_, quad);
}

void PhysicsStage::ReleaseTargets() {
  for (int i = 0; i < 2; ++i) {
    ffglex::glstate::DeleteFramebuffer(fbo_[i]);
    ffglex::glstate::DeleteTexture(phys_[i]);
    ffglex::glstate::DeleteTexture(spring_[i]);
  }
  flowPrep_.Release();
  inertia_.Release();
  // Allocate sets the height again only when it succeeds, so 0 stands for no targets, also after a
  // failed allocation.
  height_ = 0;
}

void PhysicsStage::Release() {
  flowPrepProgram_.Release();
  physicsProgram_.Release();
  inertiaProgram_.Release();
  ReleaseTargets();
}

}  // namespace fx
