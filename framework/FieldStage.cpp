// Mask and motion fields.
#include "FieldStage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "PassDraw.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
// Turns the input picture into a small mask field and, for effects that ask for it, a motion
// field. The mask is drawn raw, blurred along x then y, and blended with the previous frame's
// mask; motion takes one pass that also reads its own last result. Both results live in texture
// pairs that flip after each draw, so a run depends on the one before it. Programs must be
// compiled and Allocate must succeed before RunMask is called.
extern const char mask_field[];
extern const char field_blur[];
extern const char field_smooth[];
extern const char motion_field[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

// Full-frame scope wins over the mask source. Otherwise halves round up: 1.4 gives 1 (luma key),
// 1.5 gives 2 (background), and anything else, NaN included, gives alpha.
float MaskModeFor(bool fullFrameScope, float maskSource) {
  if (fullFrameScope) return float(kMaskFullFrame);
  // Nearest whole number; NaN and values far outside the list read as an index beyond it.
  const float rounded = std::trunc(maskSource + 0.5f);
  if (rounded == 1.0f) return float(kMaskLumaKey);
  if (rounded == 2.0f) return float(kMaskBackground);
  return float(kMaskAlpha);
}

// Stops at the first program that fails. The smoothing program is compiled separately by
// CompileSmoothing, yet RunMask needs it too.
bool FieldStage::CompileFieldPrograms(bool motionField) {
  return CompilePass(maskProgram_, fxsrc::mask_field) && CompilePass(blurProgram_, fxsrc::field_blur) &&
         (!motionField || CompilePass(motionProgram_, fxsrc::motion_field));
}

bool FieldStage::CompileSmoothing() { return CompilePass(smoothProgram_, fxsrc::field_smooth); }

// ReleaseTargets resets the stored size, so a released stage does not match a real field size and
// the caller knows to allocate.
bool FieldStage::Matches(TargetSize size) const {
  return size == size_ && raw_.IsReady() && scratch_.IsReady();
}

// All or nothing: a failure at any target releases those already made. Success restarts the
// warm-up counters, because the new targets hold no earlier frame.
bool FieldStage::Allocate(TargetSize size, bool motionField) {
  ReleaseTargets();
  if (!raw_.Initialise(size.width, size.height, GL_RGBA16F) ||
      !scratch_.Initialise(size.width, size.height, GL_RGBA16F) ||
      !maskField_.Allocate(size.width, size.height, GL_RGBA16F, false)) {
    ReleaseTargets();
    return false;
  }
  size_ = size;
  maskWarm_ = kWarmUpFrames;
  if (motionField) {
    if (!motionField_.Allocate(size.width, size.height, GL_RGBA16F, true)) {
      ReleaseTargets();
      return false;
    }
    motionWarm_ = kWarmUpFrames;
  }
  return true;
}

void FieldStage::RunMask(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV,
                         const MaskSettings& s, float frameStep) {
  const float texelX = 1.0f / float(size_.width), texelY = 1.0f / float(size_.height);
  // The model exists only while its mode is in use; leaving the mode forgets it.
  const bool background = int(s.maskMode + 0.5f) == kMaskBackground;
  if (!background) background_.ReleaseTargets();
  // False outside background mode, where the model is not run, and also when Run itself fails.
  const bool bgReady = background && background_.Run(quad, input, maxU, maxV, size_, s.lumaKey, frameStep);
  {
    ScopedSamplerActivation in(kInputUnit, input);
    // Optionals keep the two bindings alive until the draw at the end of this block; without a
    // ready model nothing is bound and bgReady tells the shader so.
    std::optional<ScopedSamplerActivation> bgSample, bgState;
    if (bgReady) {
      bgSample.emplace(kPassUnit, background_.SampleTexture());
      bgState.emplace(kPassUnit + 1, background_.StateTexture());
    }
    maskProgram_.Use();
    maskProgram_.Set("bgSample", int(kPassUnit));
    maskProgram_.Set("bgState", int(kPassUnit + 1));
    maskProgram_.Set("bgReady", bgReady ? 1.0f : 0.0f);
    maskProgram_.Set("inputTexture", int(kInputUnit));
    maskProgram_.Set("maxUV", maxU, maxV);
    maskProgram_.Set("fieldTexel", texelX, texelY);
    maskProgram_.Set("maskMode", s.maskMode);
    maskProgram_.Set("lumaKey", s.lumaKey);
    DrawInto(raw_, quad);
  }
  // Two passes through scratch_, since a texture cannot be read while it is drawn into; the
  // blurred mask ends up back in raw_.
  blurProgram_.Use();
  blurProgram_.Set("src", 0);
  {
    ScopedSamplerActivation src(0, raw_.GetTextureID());
    blurProgram_.Set("dir", 1.0f, 0.0f);
    blurProgram_.Set("passIndex", 0);
    DrawInto(scratch_, quad);
  }
  {
    ScopedSamplerActivation src(0, scratch_.GetTextureID());
    blurProgram_.Set("dir", 0.0f, 1.0f);
    blurProgram_.Set("passIndex", 1);
    DrawInto(raw_, quad);
  }
  {
    ScopedSamplerActivation cur(0, raw_.GetTextureID());
    ScopedSamplerActivation prev(1, maskField_.Current().GetTextureID());
    smoothProgram_.Use();
    smoothProgram_.Set("curTex", 0);
    smoothProgram_.Set("prevTex", 1);
    // With edgeSmooth 0.8, PerFrame gets 0.72 and amin is 1 minus its result; at or below 0.001
    // amin is exactly 1.
    smoothProgram_.Set("amin", s.edgeSmooth > 0.001f ? 1.0f - PerFrame(0.9f * s.edgeSmooth, frameStep) : 1.0f);
    // The counter drops only after the draw, so the first kWarmUpFrames runs after Allocate send
    // 0.
    smoothProgram_.Set("warm", maskWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(maskField_.Other(), quad);
  }
  // Makes the mask just drawn the current one, which the next run reads as prevTex.
  maskField_.Flip();
  if (maskWarm_ > 0) --maskWarm_;
}

void FieldStage::RunMotion(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV,
                           const MotionSettings& s, float frameStep) {
  // Does nothing when the effect has no motion field or its program was not compiled.
  if (!motionField_.Ready() || !motionProgram_.IsReady()) return;
  {
    ScopedSamplerActivation in(0, input);
    ScopedSamplerActivation prev(1, motionField_.Current().GetTextureID());
    motionProgram_.Use();
    motionProgram_.Set("inputTexture", 0);
    motionProgram_.Set("prevTex", 1);
    motionProgram_.Set("maxUV", maxU, maxV);
    motionProgram_.Set("fieldTexel", 1.0f / float(size_.width), 1.0f / float(size_.height));
    motionProgram_.Set("sens", s.sens);
    // Clamped before the frame-step conversion, so a decay of 1.2 goes in as 0.999 and a negative
    // one as 0.
    motionProgram_.Set("decay", PerFrame(std::min(std::max(s.decay, 0.0f), 0.999f), frameStep));
    motionProgram_.Set("warm", motionWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(motionField_.Other(), quad);
  }
  motionField_.Flip();
  if (motionWarm_ > 0) --motionWarm_;
}

// Programs stay compiled, so Allocate alone makes the stage usable again.
void FieldStage::ReleaseTargets() {
  background_.ReleaseTargets();
  raw_.Release();
  scratch_.Release();
  maskField_.Release();
  motionField_.Release();
  size_ = TargetSize{};
}

void FieldStage::Release() {
  maskProgram_.Release();
  blurProgram_.Release();
  smoothProgram_.Release();
  motionProgram_.Release();
  background_.Release();
  ReleaseTargets();
}

}  // namespace fx
