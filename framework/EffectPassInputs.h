// The framework inputs of a pass drawn with an effect program (PRE and STATE): the frame's input,
// maskField, motionField (with the motion field), physField and their uniforms, bound on the same
// units as in the main pass.
#pragma once

#include <functional>
#include <optional>

#include "FrameGeometry.h"
#include "ScopedBindings.h"
#include "Shader.h"

namespace fx {

struct EffectPassInputs {
  GLuint input = 0;
  float maxU = 1.0f, maxV = 1.0f;
  GLuint maskField = 0;
  GLuint motionField = 0;  // 0 without the motion field
  GLuint physField = 0;
  TargetSize fieldSize;
  float beatClock = 0.0f;  // the value of the last main pass; the bar counter is not advanced
};

// Sends the kit's standard and parameter uniforms to a bound effect program.
using KitUniformSender = std::function<void(ffglex::Shader&)>;

// Binds the inputs and sets their uniforms on `program` (which must be bound); unbinds them on
// destruction.
class ScopedEffectPassInputs {
 public:
  ScopedEffectPassInputs(ffglex::Shader& program, const EffectPassInputs& in);
  ScopedEffectPassInputs(const ScopedEffectPassInputs&) = delete;
  ScopedEffectPassInputs& operator=(const ScopedEffectPassInputs&) = delete;

 private:
  ffglex::ScopedSamplerActivation input_;
  ffglex::ScopedSamplerActivation mask_;
  ffglex::ScopedSamplerActivation phys_;
  std::optional<ffglex::ScopedSamplerActivation> motion_;  // bound last, released first
};

}  // namespace fx
