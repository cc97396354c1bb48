// Inputs of the PRE and STATE passes.
#include "EffectPassInputs.h"

#include "TextureUnits.h"

namespace fx {

// Binds the textures in the member initialisers, then points each sampler uniform at its unit
// number, since samplers take units and not texture names.
ScopedEffectPassInputs::ScopedEffectPassInputs(ffglex::Shader& program, const EffectPassInputs& in)
    : input_(kInputUnit, in.input), mask_(kMaskUnit, in.maskField), phys_(kPhysUnit, in.physField) {
  program.Set("inputTexture", int(kInputUnit));
  program.Set("maxUV", in.maxU, in.maxV);
  program.Set("maskField", int(kMaskUnit));
  // One field texel in UV: a field 200 wide gives 0.005, so neither side may be 0.
  program.Set("fieldTexel", 1.0f / float(in.fieldSize.width), 1.0f / float(in.fieldSize.height));
  program.Set("beatClock", in.beatClock);
  program.Set("physField", int(kPhysUnit));
  if (in.motionField) {
    motion_.emplace(kMotionUnit, in.motionField);
    program.Set("motionField", int(kMotionUnit));
  }
}

}  // namespace fx
