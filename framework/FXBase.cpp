// FXBase: framework parameters, program assembly and the frame.
#include "FXBase.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "FrameGeometry.h"
#include "PassDraw.h"
#include "PassTimes.h"
#include "ScopedBindings.h"
#include "ShaderAssembly.h"
#include "TargetPair.h"

namespace fxsrc {
extern const char blit[];
}

namespace fx {

using namespace ffgl;
using ffglqs::ParamOption;
using ffglqs::ParamRange;

namespace {
// Above this many scaled pixels the inertia low-pass is precomputed at field resolution.
constexpr double kInertiaPrefilterArea = 4000000.0;
}  // namespace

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

uint32_t FXBase::Init() {
  const bool ok = fields_.CompileFieldPrograms(motionFieldFlag_) && physics_.CompilePhysics() &&
                  stabilise_.Compile() && fields_.CompileSmoothing() &&
                  (!genericInertia_ || physics_.CompileInertiaPrefilter());
  return ok ? FF_SUCCESS : FF_FAIL;
}

uint32_t FXBase::MaskFieldTexture() const { return fieldHeight_ ? fields_.MaskTexture() : 0; }
uint32_t FXBase::MotionFieldTexture() const { return fieldHeight_ ? fields_.MotionTexture() : 0; }
uint32_t FXBase::PhysFieldTexture() const { return fieldHeight_ ? physics_.PhysTexture() : 0; }
int FXBase::FieldWidth() const { return fieldHeight_ ? kFieldWidth : 0; }
int FXBase::FieldHeight() const { return fieldHeight_; }

bool FXBase::AllocateFields(int height) {
  if (height == fieldHeight_ && fields_.Matches(height)) return true;
  fieldHeight_ = 0;
  if (!fields_.Allocate(height, motionFieldFlag_) || !physics_.Allocate(height, genericInertia_)) return false;
  fieldHeight_ = height;
  return true;
}

GLuint FXBase::RunFieldStages(const FFGLTextureStruct& input, float maxU, float maxV, float scale,
                              int scaledW, int scaledH, bool inertiaPrefilter, const GLint* viewport) {
  PassTimes& times = PassTimes::Get();
  const float edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
  const auto scope = GetParam("Scope");
  const float frameStep = physics_.CurrentFrameStep();

  // [stab] Input stabilisation and the motion reveal detector.
  if (times.Enabled()) times.BeginStage(kStab);
  StabiliseSettings stab;
  stab.stabOn = (!scope || scope->GetValue() >= 0.5f) && edgeSmooth > 0.001f;
  stab.revealOn = genericMotionReveal_ && ParamValue("Motion_Mode", 0.0f) > 0.5f &&
                  ParamValue("Motion", 1.0f) > 0.001f;
  stab.edgeSmooth = edgeSmooth;
  stab.motionSens = ParamValue("Motion_Sens", 0.6f);
  stab.motionDecay = ParamValue("Motion_Decay", 0.92f);
  int stabW = int(std::max(1u, input.HardwareWidth)), stabH = int(std::max(1u, input.HardwareHeight));
  if (scale < 0.999f) {
    stabW = std::min(stabW, scaledW);
    stabH = std::min(stabH, scaledH);
  }
  GLuint source = stabilise_.Run(quad, input.Handle, stabW, stabH, stab, frameStep);
  if (!source) source = input.Handle;
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

  // [fields] Mask, motion and physics fields.
  if (times.Enabled()) times.BeginStage(kFields);
  MaskSettings mask;
  mask.maskMode = scope && scope->GetValue() < 0.5f ? 2.0f : ParamValue("Mask_Source", 0.0f);
  mask.lumaKey = ParamValue("Luma_Key", 0.12f);
  mask.edgeSmooth = edgeSmooth;
  fields_.RunMask(quad, source, maxU, maxV, mask, frameStep);
  if (motionFieldFlag_) {
    fields_.RunMotion(quad, source, maxU, maxV,
                      MotionSettings{ParamValue("Motion_Sens", 0.5f), ParamValue("Motion_Decay", 0.9f)},
                      frameStep);
  }
  physics_.UpdateFrameStep(GetHostTime());
  const float inertia = ParamValue("Inertia", 1.0f);
  physics_.Run(quad, fields_.MaskTexture(), inertia);
  if (inertiaPrefilter && inertia > 0.0f && physics_.InertiaReady()) {
    physics_.RunInertiaPrefilter(quad, float(GetViewport().height) / float(std::max(1u, GetViewport().width)));
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  OnFieldsReady();

  // Stages this effect leaves dormant keep their brackets so every stage is counted.
  for (int stage : {kHist, kPre, kState})
    if (times.Enabled()) times.BeginStage(stage);
  return source;
}

bool FXBase::BeginScaledTarget(int scaledW, int scaledH) {
  if (!blitProgram_.IsReady() && !blitLatch_ && !CompilePass(blitProgram_, fxsrc::blit)) blitLatch_ = true;
  if (!blitProgram_.IsReady() || !scaledMain_.Acquire(scaledW, scaledH)) return false;
  // Every user of a shared target clears it first (the host's clear colour is kept).
  ClearTarget(scaledMain_.Get()->target);
  glBindFramebuffer(GL_FRAMEBUFFER, scaledMain_.Get()->target.GetFBOID());
  glViewport(0, 0, scaledW, scaledH);
  return true;
}

void FXBase::DrawMainPass(GLuint input, float maxU, float maxV, bool offscreen, int targetW, int targetH,
                          bool inertiaPrefilter) {
  using ffglex::ScopedSamplerActivation;
  shader.Use();
  ScopedSamplerActivation unit0(0, input);
  ScopedSamplerActivation unit1(1, fields_.MaskTexture());
  ScopedSamplerActivation unit3(3, motionFieldFlag_ ? fields_.MotionTexture() : 0);
  ScopedSamplerActivation unit5(5, physics_.PhysTexture());
  ScopedSamplerActivation unit6(6, genericMotionReveal_ ? stabilise_.RevealTexture() : 0);
  ScopedSamplerActivation unit15(15, genericInertia_ && inertiaPrefilter ? physics_.InertiaTexture() : 0);
  shader.Set("inputTexture", 0);
  shader.Set("maskField", 1);
  shader.Set("motionField", 3);
  shader.Set("physField", 5);
  shader.Set("revealField", 6);
  shader.Set("inertiaField", 15);
  shader.Set("maxUV", maxU, maxV);
  shader.Set("fieldTexel", 1.0f / float(kFieldWidth), 1.0f / float(fieldHeight_));
  if (offscreen) shader.Set("resolution", float(targetW), float(targetH));
  shader.Set("beatClock", beat_.Advance(GetBarPhase()));
  if (genericInertia_) shader.Set("fxInertiaPre", inertiaPrefilter ? 1.0f : 0.0f);
  if (brandFlag_) BeginBrandPass(shader.GetGLID());
  SendEffectUniforms();
  quad.Draw();
  AfterEffectDraw();
  if (brandFlag_) EndBrandPass();
}

void FXBase::BlitScaledTarget(const GLint* viewport) {
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  ffglex::ScopedSamplerActivation src(0, scaledMain_.Get()->target.GetTextureID());
  blitProgram_.Use();
  blitProgram_.Set("src", 0);
  quad.Draw();
}

uint32_t FXBase::Render(ProcessOpenGLStruct* frame) {
  const FFGLTextureStruct* input = ffglqs::FirstInput(frame);
  if (!input) return FF_FAIL;
  const FFGLViewportStruct& declared = GetViewport();
  if (!AllocateFields(fx::FieldHeight(int(declared.width), int(declared.height)))) return FF_FAIL;

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const auto scaleParam = GetParam("Render_Scale");
  const float scale = RenderScale(scaleParam ? int(std::lround(scaleParam->GetValue())) : kScaleAuto,
                                  viewport[2], viewport[3]);
  const int scaledW = ScaledSide(viewport[2], scale), scaledH = ScaledSide(viewport[3], scale);
  const bool inertiaPrefilter = genericInertia_ && double(scaledW) * scaledH > kInertiaPrefilterArea;
  const float maxU = float(input->Width) / float(input->HardwareWidth);
  const float maxV = float(input->Height) / float(input->HardwareHeight);

  GLint hostDraw = 0, hostRead = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostDraw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &hostRead);
  const GLuint source =
      RunFieldStages(*input, maxU, maxV, scale, scaledW, scaledH, inertiaPrefilter, viewport);

  // [main] Into the debris target when debris runs, else into the scaled shared target below
  // full scale, else straight into the host's.
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kMain);
  const DebrisParams debris =
      ResolveDebrisParams(ParamValue("Debris", 0.0f), ParamValue("Material", 0.0f), ParamValue("Collide", 1.0f),
                          ParamValue("Ground", 1.0f), ParamValue("Inertia", 1.0f), defaultDebrisMaterial_);
  const bool debrisOn =
      debris.row >= 0 && debris_.Prepare(kDebrisMaterials[debris.row], scaledW, scaledH, viewport[2], viewport[3]);
  if (debrisOn) debris_.BeginEffectTarget(shader.GetGLID());
  const bool scaled = !debrisOn && scale < 0.999f && BeginScaledTarget(scaledW, scaledH);
  DrawMainPass(source, maxU, maxV, scaled || debrisOn, scaledW, scaledH, inertiaPrefilter);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(hostDraw));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(hostRead));

  // [blit] Stretch the scaled result over the host viewport.
  if (times.Enabled()) times.BeginStage(kBlit);
  if (scaled) BlitScaledTarget(viewport);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  // [debris] Simulation, atlas and the composite of the pieces into the host framebuffer.
  if (times.Enabled()) times.BeginStage(kDebris);
  if (debrisOn) {
    const GLuint motion = motionFieldFlag_ ? fields_.MotionTexture() : 0;
    const DebrisFields debrisFields{fields_.MaskTexture(), physics_.PhysTexture(),
                                    motion ? motion : fields_.MaskTexture(), motion != 0};
    debris_.Run(quad, debrisFields, debris, physics_.CurrentFrameStep(), viewport);
  }
  if (times.Enabled()) times.EndFrame();
  return FF_SUCCESS;
}

void FXBase::Clean() {
  fields_.Release();
  physics_.Release();
  stabilise_.Release();
  blitProgram_.Release();
  blitLatch_ = false;
  scaledMain_.Release();
  debris_.Release();
  fieldHeight_ = 0;
}

}  // namespace fx
