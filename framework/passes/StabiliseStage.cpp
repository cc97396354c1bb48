// Input stabilisation and motion reveal.
#include "StabiliseStage.h"

#include <algorithm>

#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"

namespace fxsrc {
extern const char stabilise[];
extern const char reveal[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

bool StabiliseStage::Compile() {
  return CompilePass(stabProgram_, fxsrc::stabilise, "#define FX_STAB_TEXELS 0\n") &&
         CompilePass(stabTexelsProgram_, fxsrc::stabilise, "#define FX_STAB_TEXELS 1\n");
}

GLuint StabiliseStage::Run(const ffglex::ScreenQuad& quad, GLuint input, int width, int height, bool inputTexels,
                           const StabiliseSettings& s, float frameStep) {
  if (!s.stabOn && !s.revealOn) {
    stabActive_ = revealActive_ = false;
    return 0;
  }
  if (!stabActive_) stabWarm_ = revealWarm_ = kWarmUpFrames;
  if (s.revealOn) {
    if (!revealActive_) revealWarm_ = kWarmUpFrames;
    revealActive_ = true;
  } else {
    revealActive_ = false;
  }
  stabActive_ = true;

  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width != width_ || height != height_ || !stab_.Ready()) {
    reveal_.Release();
    width_ = height_ = 0;
    if (!stab_.Allocate(width, height, GL_RGBA8, false)) return 0;
    width_ = width;
    height_ = height;
    stabWarm_ = revealWarm_ = kWarmUpFrames;
  }

  if (s.revealOn) {
    if (!revealProgram_.IsReady() && !revealLatch_ && !CompilePass(revealProgram_, fxsrc::reveal))
      revealLatch_ = true;
    if (revealProgram_.IsReady() && !reveal_.Ready()) {
      if (reveal_.Allocate(width_, height_, GL_RGBA8, false))
        revealWarm_ = kWarmUpFrames;
      else
        reveal_.Release();
    }
  }

  {
    ffglex::Shader& program = inputTexels ? stabTexelsProgram_ : stabProgram_;
    ScopedSamplerActivation in(0, input);
    ScopedSamplerActivation prev(1, stab_.Current().GetTextureID());
    program.Use();
    program.Set("inputTexture", 0);
    program.Set("prevTex", 1);
    program.Set("amin", 1.0f - PerFrame(0.9f * s.edgeSmooth, frameStep));
    program.Set("warm", stabWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(stab_.Other(), quad);
  }
  const GLuint previous = stab_.Current().GetTextureID();
  stab_.Flip();
  if (stabWarm_ > 0) --stabWarm_;

  if (s.revealOn && revealProgram_.IsReady() && reveal_.Ready()) RunReveal(quad, previous, s, frameStep);
  return stab_.Current().GetTextureID();
}

void StabiliseStage::RunReveal(const ffglex::ScreenQuad& quad, GLuint previous, const StabiliseSettings& s,
                               float frameStep) {
  {
    ScopedSamplerActivation cur(0, stab_.Current().GetTextureID());
    ScopedSamplerActivation prev(1, previous);
    ScopedSamplerActivation hist(2, reveal_.Current().GetTextureID());
    revealProgram_.Use();
    revealProgram_.Set("curTex", 0);
    revealProgram_.Set("prevTex", 1);
    revealProgram_.Set("histTex", 2);
    revealProgram_.Set("texel", 1.0f / float(width_), 1.0f / float(height_));
    revealProgram_.Set("thr", 0.14f - 0.11f * s.motionSens);
    revealProgram_.Set("decay", PerFrame(std::clamp(s.motionDecay, 0.0f, 0.999f), frameStep));
    revealProgram_.Set("warm", revealWarm_ < 1 && stabWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(reveal_.Other(), quad);
  }
  reveal_.Flip();
  if (revealWarm_ > 0) --revealWarm_;
}

void StabiliseStage::ReleaseTargets() {
  stab_.Release();
  reveal_.Release();
  width_ = height_ = 0;
  stabActive_ = revealActive_ = false;
}

void StabiliseStage::Release() {
  stabProgram_.Release();
  stabTexelsProgram_.Release();
  revealProgram_.Release();
  revealLatch_ = false;
  ReleaseTargets();
}

}  // namespace fx
