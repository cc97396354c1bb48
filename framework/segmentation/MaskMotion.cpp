// The person mask's centroid and velocity.
#include "MaskMotion.h"

#include "PassDraw.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
// Reduces a mask to a column one texel wide, then to a 2 x 1 state texture, using two programs
// built from one source with different defines. Update feeds the previous state into the new one
// and flips, so the state carries over between calls. Init must succeed before the first Update.
extern const char mask_motion[];
}  // namespace fxsrc

namespace fx::seg {

bool MaskMotion::Init(int maskWidth, int maskHeight) {
  Release();
  if (!CompilePass(rowsProgram_, fxsrc::mask_motion, "#define SEG_MOTION_PASS 0\n") ||
      !CompilePass(stateProgram_, fxsrc::mask_motion, "#define SEG_MOTION_PASS 1\n") ||
      !rows_.Initialise(1, maskHeight, GL_RGBA32F) || !state_.Allocate(2, 1, GL_RGBA32F, true)) {
    // A failure at any step releases what the earlier steps created, leaving nothing half built.
    Release();
    return false;
  }
  maskWidth_ = maskWidth;
  return true;
}

void MaskMotion::Update(const ffglex::ScreenQuad& quad, GLuint mask, int framesBetween) {
  {
    ffglex::ScopedSamplerActivation in(kPassUnit, mask);
    rowsProgram_.Use();
    rowsProgram_.Set("maskTex", int(kPassUnit));
    rowsProgram_.Set("maskWidth", maskWidth_);
    DrawInto(rows_, quad);
  }
  // The first pass's binding has gone out of scope, so its unit is free for the rows.
  ffglex::ScopedSamplerActivation rows(kPassUnit, rows_.GetTextureID());
  ffglex::ScopedSamplerActivation previous(kPassUnit + 1, state_.Current().GetTextureID());
  stateProgram_.Use();
  stateProgram_.Set("rowsTex", int(kPassUnit));
  stateProgram_.Set("previousTex", int(kPassUnit + 1));
  stateProgram_.Set("hasPrevious", hasPrevious_ ? 1 : 0);
  stateProgram_.Set("framesBetween", float(framesBetween));
  stateProgram_.Set("mostSpeed", kMostSpeed);
  DrawInto(state_.Other(), quad);
  state_.Flip();
  hasPrevious_ = true;
}

void MaskMotion::Release() {
  rowsProgram_.Release();
  stateProgram_.Release();
  rows_.Release();
  state_.Release();
  maskWidth_ = 0;
  hasPrevious_ = false;
}

}  // namespace fx::seg
