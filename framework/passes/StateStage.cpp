// STATE passes.
#include "StateStage.h"

#include <algorithm>
#include <optional>

#include "FrameStep.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fx {

namespace {
// Advances a feedback texture by a number of iterations per frame, with a time step taken from the
// host clock. Run settles the targets first, then the step, then draws. The host time is stored
// even when no target could be made, so the step is measured from the last call and not from the
// last draw.
constexpr double kMaxGap = 1.0;  // host seconds without a frame after which the memory restarts
constexpr double kMinDt = 1.0 / 240.0;
constexpr double kMaxDt = 1.0 / 15.0;
}  // namespace

bool StateStage::Compile(const std::string& vertex, const std::string& fragment) {
  return program_.Compile(vertex, fragment);
}

void StateStage::Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const StateSettings& s,
                     const EffectPassInputs& in, GLuint preTexture, TargetSize preSize,
                     const KitUniformSender& sendKit, const TargetFactory& create) {
  const TargetSize size = StateSize(ctx.viewport[2], ctx.viewport[3], s);
  const bool recreate = size != size_ || !pair_.Ready();
  if (recreate) {
    size_ = TargetSize{};
    if (pair_.AllocateWith(create, size.width, size.height, GL_RGBA16F, false)) size_ = size;
  }

  const double now = ctx.hostTime;
  // New targets have undefined contents, so they take the same restart path as a break in time,
  // and both members are cleared.
  if (recreate || last_ < 0.0 || now < last_ || now - last_ > kMaxGap) {
    dt_ = kDefaultFrameStep;
    if (Ready()) {
      ClearTarget(pair_.Current());
      ClearTarget(pair_.Other());
    }
  } else {
    // A gap of 2 ms counts as 1/240 s and one of 500 ms as 1/15 s, which bounds the step the
    // shader sees.
    dt_ = float(std::clamp(now - last_, kMinDt, kMaxDt));
  }
  last_ = now;
  if (!Ready()) return;

  program_.Use();
  sendKit(program_);
  program_.Set("resolution", float(ctx.viewport[2]), float(ctx.viewport[3]));
  ScopedEffectPassInputs inputs(program_, in);
  program_.Set("stateTex", int(kStateUnit));
  program_.Set("stateTexel", 1.0f / float(size_.width), 1.0f / float(size_.height));
  program_.Set("stateDt", dt_);
  std::optional<ffglex::ScopedSamplerActivation> pre;
  if (preTexture) {
    pre.emplace(kPreUnit, preTexture);
    program_.Set("preTex", int(kPreUnit));
    program_.Set("preTexel", 1.0f / float(preSize.width), 1.0f / float(preSize.height));
  }
  for (int k = 0; k < s.iterations; ++k) {
    // Bound anew in each iteration because the flip changes Current; sampling the texture being
    // drawn into is undefined in GL.
    ffglex::ScopedSamplerActivation state(kStateUnit, pair_.Current().GetTextureID());
    program_.Set("stateIter", k);
    DrawInto(pair_.Other(), quad);
    pair_.Flip();
  }
}

void StateStage::Release() {
  program_.Release();
  pair_.Release();
  size_ = TargetSize{};
  last_ = -1.0;
  dt_ = kDefaultFrameStep;
}

}  // namespace fx
