// FXBase: framework parameters, program assembly and the frame.
#include "FXBase.h"

#include <GL/glew.h>

#include <algorithm>

#include "ScopedBindings.h"
#include "ShaderAssembly.h"

namespace fx {

using namespace ffgl;
using ffglqs::ParamOption;
using ffglqs::ParamRange;

FXBase::FXBase() = default;

float FXBase::ParamValue(const std::string& name, float fallback) const {
  const auto p = GetParam(name);
  return p ? p->GetValue() : fallback;
}

void FXBase::SetupEffect(const std::string& effectCode, bool make3D, int defaultDebrisMaterial,
                         int scopePreset) {
  defaultDebrisMaterial_ = std::clamp(defaultDebrisMaterial, 0, 9);

  genericMotionReveal_ = !GetParam("Motion_Sens");
  if (genericMotionReveal_) {
    AddParam(ParamOption::Create("Motion_Mode", {"No Motion", "Motion"}, 0));
    AddParam(ParamRange::Create("Motion", 1.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Motion_Decay", 0.92f, {0.0f, 0.99f}));
    motionFieldFlag_ = true;
  }

  // An effect that mentions body velocity or inertia anywhere handles inertia itself.
  genericInertia_ = effectCode.find("bodyVel") == std::string::npos &&
                    effectCode.find("inertia") == std::string::npos;

  if (make3D) AddParam(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Debris", 0.35f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Collide", 1.0f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Ground", 1.0f, {0.0f, 1.0f}));
  AddParam(ParamOption::Create("Material",
                               {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water",
                                "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"},
                               0));
  AddParam(ParamRange::Create("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
  AddParam(ParamRange::Create("Inertia", 1.0f, {0.0f, 2.0f}));
  AddParam(ParamOption::Create("Scope", {"Full Frame", "Person"}, scopePreset == 2 ? 0 : 1));
  AddParam(ParamOption::Create("Mask_Source", {"Alpha (QorAlpha)", "Luma Key"},
                               scopePreset == 1 ? 1 : 0));
  AddParam(ParamRange::Create("Luma_Key", 0.12f, {0.0f, 1.0f}));
  AddParam(ParamOption::Create("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));

  for (size_t i = 0; i < GetNumParams(); ++i) {
    std::string shown = GetParam(i)->GetName();
    std::replace(shown.begin(), shown.end(), '_', ' ');
    SetParamDisplayName(i, std::move(shown), false);
  }

  ShaderSwitches switches;
  switches.genericInertia = genericInertia_;
  switches.make3D = make3D;
  switches.motionReveal = genericMotionReveal_;
  switches.brand = brandFlag_;
  SetFragmentShader(AssembleMainProgram(effectCode, switches));
  if (preFlag_) preText_ = AssemblePreProgram(effectCode);
  if (stateFlag_) stateText_ = AssembleStateProgram(effectCode);
}

uint32_t FXBase::Init() { return FF_SUCCESS; }

uint32_t FXBase::MaskFieldTexture() const { return 0; }
uint32_t FXBase::MotionFieldTexture() const { return 0; }
int FXBase::FieldWidth() const { return 0; }
int FXBase::FieldHeight() const { return 0; }

uint32_t FXBase::Render(ProcessOpenGLStruct* frame) {
  const FFGLTextureStruct* input = ffglqs::FirstInput(frame);
  if (!input) return FF_FAIL;

  OnFieldsReady();

  // Main pass: the effect program over the input, with the hooks in their fixed order.
  const float maxU = float(input->Width) / float(input->HardwareWidth);
  const float maxV = float(input->Height) / float(input->HardwareHeight);
  ffglex::ScopedSamplerActivation bindInput(0, input->Handle);
  shader.Set("inputTexture", 0);
  shader.Set("maxUV", maxU, maxV);
  shader.Set("beatClock", beat_.Advance(GetBarPhase()));
  if (brandFlag_) BeginBrandPass(shader.GetGLID());
  SendEffectUniforms();
  quad.Draw();
  AfterEffectDraw();
  if (brandFlag_) EndBrandPass();
  return FF_SUCCESS;
}

void FXBase::Clean() {}

}  // namespace fx
