// Mask and motion fields.
#include "FieldStage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "HostGLState.h"
#include "PassDraw.h"
#include "Platform.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
// Turns the input into a smoothed mask field and, if asked, a motion field. RunMask chooses one of
// three builds of the mask shader, depending on whether the background model or the person network
// has something to offer, then blurs the result in two passes, the second of which also blends
// with the previous field. Programs must be compiled and Allocate must have succeeded before
// RunMask, which divides by the stored size. Mask and motion each keep a two-sided history and a
// warm-up counter that Allocate restarts.
extern const char mask_field[];
extern const char field_blur[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

float MaskModeFor(bool fullFrameScope, float maskSource) {
  if (fullFrameScope) return float(kMaskFullFrame);
  // Nearest whole number; NaN and values far outside the list read as an index beyond it.
  const float rounded = std::trunc(maskSource + 0.5f);
  // Compared as floats because converting NaN or a huge value to int is undefined; such values
  // match nothing and end at alpha. 2.4 becomes trunc(2.9) = 2, the background, while 2.5 becomes
  // 3, the person.
  if (rounded == 1.0f) return float(kMaskLumaKey);
  if (rounded == 2.0f) return float(kMaskBackground);
  if (rounded == 3.0f) return float(kMaskPerson);
  return float(kMaskAlpha);
}

bool FieldStage::CompileFieldPrograms(bool motionField) {
  // Baked into all three mask programs, so turning the motion field on or off means compiling them
  // again.
  const std::string motion = std::string("#define FX_MASK_MOTION ") + (motionField ? "1" : "0") + "\n";
  return CompilePass(maskProgram_, fxsrc::mask_field,
                     motion + "#define FX_MASK_BACKGROUND 0\n#define FX_MASK_PERSON 0\n") &&
         CompilePass(maskBackgroundProgram_, fxsrc::mask_field,
                     motion + "#define FX_MASK_BACKGROUND 1\n#define FX_MASK_PERSON 0\n") &&
         CompilePass(maskPersonProgram_, fxsrc::mask_field,
                     motion + "#define FX_MASK_BACKGROUND 0\n#define FX_MASK_PERSON 1\n") &&
         CompilePass(blurProgram_, fxsrc::field_blur, "#define FX_BLUR_AXIS 0\n");
}

bool FieldStage::CompileSmoothing() {
  return CompilePass(blurSmoothProgram_, fxsrc::field_blur, "#define FX_BLUR_AXIS 1\n");
}

void FieldStage::InitPersonModel() {
  // A failure is only logged, not returned: RunMask checks person_.Ready() each frame and falls
  // back to alpha.
  if (person_.Init()) return;
  platform::DiagnosticLine(
      "Qor PinpointBox: the person model could not be set up on this GL context; \"Person Model\" reads the "
      "input's alpha as \"Alpha (QorAlpha)\" does");
}

bool FieldStage::Matches(TargetSize size) const {
  // Compares the size only; it does not tell whether a motion field was allocated.
  return size == size_ && raw_.IsReady() && scratch_.IsReady();
}

bool FieldStage::Allocate(TargetSize size, bool motionField) {
  ReleaseTargets();
  // The blurs read the two work targets texel by texel with plain samples: nearest filtering.
  if (!raw_.Initialise(size.width, size.height, GL_RGBA16F, GL_NEAREST) ||
      !scratch_.Initialise(size.width, size.height, GL_RGBA16F, GL_NEAREST) ||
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
    // The mask pass writes the work target and, as its second output, the side of the motion pair
    // that is written this frame: one framebuffer for each side.
    for (int side = 0; side < 2; ++side) {
      const GLuint textures[2] = {raw_.GetTextureID(), motionField_.Current().GetTextureID()};
      maskMotionFbo_[side] = ffglex::MakeColourFramebuffer(textures, 2);
      maskMotionTexture_[side] = textures[1];
      motionField_.Flip();
      if (!maskMotionFbo_[side]) {
        ReleaseTargets();
        return false;
      }
    }
    motionWarm_ = kWarmUpFrames;
  }
  return true;
}

void FieldStage::RunMask(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV,
                         const MaskSettings& s, const MotionSettings* motion, float frameStep,
                         const TargetFactory& create) {
  const float texelX = 1.0f / float(size_.width), texelY = 1.0f / float(size_.height);
  // The model exists only while its mode is in use; leaving the mode forgets it.
  const bool background = int(s.maskMode + 0.5f) == kMaskBackground;
  if (!background) background_.ReleaseTargets();
  const bool bgReady = background && background_.Run(quad, input, maxU, maxV, size_, s.lumaKey, frameStep);
  // The network runs a share of an inference each frame; its last finished mask is the coverage.
  // Its targets exist only while its mode is in use. Without the network (or its targets this
  // frame) the mode reads the alpha; before its first mask nothing is subject.
  float maskMode = s.maskMode;
  const bool person = int(s.maskMode + 0.5f) == kMaskPerson;
  if (!person) {
    person_.ReleaseTargets();
  } else if (person_.Ready() && person_.PrepareTargets(create)) {
    person_.Run(quad, input, maxU, maxV);
  } else {
    maskMode = float(kMaskAlpha);
  }
  const bool personReady = person && person_.HasMask();
  const bool withMotion = motion && motionField_.Ready();
  {
    ffglex::Shader& program = bgReady       ? maskBackgroundProgram_
                              : personReady ? maskPersonProgram_
                                            : maskProgram_;
    ScopedSamplerActivation in(kInputUnit, input);
    std::optional<ScopedSamplerActivation> bgSample, bgState, prevMotion, personMask, personMotion;
    program.Use();
    if (personReady) {
      personMask.emplace(kPassUnit, person_.MaskTexture());
      personMotion.emplace(kPassUnit + 1, person_.MotionTexture());
      program.Set("personMask", int(kPassUnit));
      program.Set("personMotion", int(kPassUnit + 1));
      program.Set("personAge", float(person_.MaskAge()));
    }
    if (bgReady) {
      bgSample.emplace(kPassUnit, background_.SampleTexture());
      bgState.emplace(kPassUnit + 1, background_.StateTexture());
      program.Set("bgSample", int(kPassUnit));
      program.Set("bgState", int(kPassUnit + 1));
    }
    program.Set("inputTexture", int(kInputUnit));
    program.Set("maxUV", maxU, maxV);
    program.Set("fieldTexel", texelX, texelY);
    program.Set("maskMode", maskMode);
    program.Set("lumaKey", s.lumaKey);
    if (withMotion) {
      prevMotion.emplace(kPassUnit + 2, motionField_.Current().GetTextureID());
      program.Set("prevMotion", int(kPassUnit + 2));
      program.Set("sens", motion->sens);
      program.Set("decay", PerFrame(std::min(std::max(motion->decay, 0.0f), 0.999f), frameStep));
      program.Set("motionWarm", motionWarm_ < 1 ? 1.0f : 0.0f);
      const int side = maskMotionTexture_[0] == motionField_.Other().GetTextureID() ? 0 : 1;
      DrawIntoFramebuffer(maskMotionFbo_[side], size_.width, size_.height, quad);
      motionField_.Flip();
      if (motionWarm_ > 0) --motionWarm_;
    } else {
      DrawInto(raw_, quad);
    }
  }
  {
    ScopedSamplerActivation src(0, raw_.GetTextureID());
    blurProgram_.Use();
    blurProgram_.Set("src", 0);
    blurProgram_.Set("fieldTexel", texelX, texelY);
    DrawInto(scratch_, quad);
  }
  // The vertical blur smooths against the previous field as it writes the next one.
  {
    ScopedSamplerActivation src(0, scratch_.GetTextureID());
    ScopedSamplerActivation prev(1, maskField_.Current().GetTextureID());
    blurSmoothProgram_.Use();
    blurSmoothProgram_.Set("src", 0);
    blurSmoothProgram_.Set("prevTex", 1);
    blurSmoothProgram_.Set("fieldTexel", texelX, texelY);
    blurSmoothProgram_.Set("amin",
                           s.edgeSmooth > 0.001f ? 1.0f - PerFrame(0.9f * s.edgeSmooth, frameStep) : 1.0f);
    blurSmoothProgram_.Set("warm", maskWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(maskField_.Other(), quad);
  }
  maskField_.Flip();
  if (maskWarm_ > 0) --maskWarm_;
}

void FieldStage::ReleaseTargets() {
  background_.ReleaseTargets();
  for (GLuint& fbo : maskMotionFbo_) ffglex::glstate::DeleteFramebuffer(fbo);
  // GL may hand out deleted names again, so a stale one could match a new texture when RunMask
  // looks for its side.
  maskMotionTexture_[0] = maskMotionTexture_[1] = 0;
  raw_.Release();
  scratch_.Release();
  maskField_.Release();
  motionField_.Release();
  size_ = TargetSize{};
}

void FieldStage::ReleaseFrameState() {
  // Allocate calls ReleaseTargets alone, which leaves the person network's targets in place when
  // the field size changes; they are dropped only here, on leaving the mode, or in Release.
  ReleaseTargets();
  person_.ReleaseTargets();
}

void FieldStage::Release() {
  maskProgram_.Release();
  maskBackgroundProgram_.Release();
  maskPersonProgram_.Release();
  person_.Release();
  blurProgram_.Release();
  blurSmoothProgram_.Release();
  background_.Release();
  ReleaseTargets();
}

}  // namespace fx
