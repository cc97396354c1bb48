// FXBase: framework parameters, program assembly and the frame.
#include "FXBase.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "FrameGeometry.h"
#include "PassTimes.h"
#include "Platform.h"
#include "ScopedBindings.h"
#include "ShaderAssembly.h"
#include "TextureUnits.h"

namespace fxsrc {
extern const char blit[];
extern const char main_vertex[];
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

void FXBase::EnableHistory(int count, float scale, double interval) {
  history_ = MakeHistorySettings(count, scale, interval);
}

void FXBase::EnablePre(float scale, int pixelBudget, int fixedWidth, int fixedHeight) {
  preFlag_ = true;
  pre_ = MakePreSettings(scale, pixelBudget, fixedWidth, fixedHeight);
}

void FXBase::EnableState(float scale, int iterations) {
  stateFlag_ = true;
  state_ = MakeStateSettings(scale, iterations);
}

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

  make3D_ = make3D;
  volumeShading_ = effectCode.find("vol3DField") != std::string::npos;
  if (make3D) {
    AddParam(ParamRange::Create("Studio_3D", 0.0f, {0.0f, 1.0f}));
    variants_.AddSwitch("FX_STUDIO_ON", "Studio_3D");
  }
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
  AddParam(ParamOption::Create("Mask_Source", {"Alpha (QorAlpha)", "Luma Key", "Background", "Person Model"},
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
  mainText_ = AssembleMainProgram(effectCode, switches);
  SetFragmentShader(variants_.KitPrefix() + mainText_);
  if (preFlag_) preText_ = AssemblePreProgram(effectCode);
  if (stateFlag_) stateText_ = AssembleStateProgram(effectCode);
}

uint32_t FXBase::Init() {
  const bool ok =
      fields_.CompileFieldPrograms(motionFieldFlag_) &&
      (!stateFlag_ || stateStage_.Compile(VertexProgram(), BuildProgramText(stateText_))) &&
      (!preFlag_ || preStage_.Compile(VertexProgram(), BuildProgramText(preText_))) &&
      (history_.count < 1 || historyStage_.Compile()) && physics_.CompilePhysics() &&
      stabilise_.Compile(VertexProgram()) && fields_.CompileSmoothing() &&
      (!genericInertia_ || physics_.CompileInertiaPrefilter()) &&
      shading_.Compile(VertexProgram(),
                       make3D_ ? BuildProgramText(AssembleShadingProgram(true)) : std::string(),
                       volumeShading_ ? BuildProgramText(AssembleShadingProgram(false)) : std::string()) &&
      variants_.Compile(
          VertexProgram(), [this](const std::string& code) { return BuildProgramText(code); }, mainText_,
          shader) &&
      (!variants_.TileProgram() || overlayTiles_.Compile());
  if (!ok) return FF_FAIL;
  std::string tiles;
  overlayTilesOn_ = !platform::GetEnv("FX_OVERLAY_TILES", tiles) || tiles != "0";
  // FX_STAB_TILES=0 likewise: the stabilisation is drawn over the whole target.
  stabilise_.SetTiles(!platform::GetEnv("FX_STAB_TILES", tiles) || tiles != "0");
  // The person model is optional: without it its mask source reads the input's alpha.
  fields_.InitPersonModel();
  WarmUp();
  return FF_SUCCESS;
}

uint32_t FXBase::MaskFieldTexture() const { return fieldSize_.Empty() ? 0 : fields_.MaskTexture(); }
uint32_t FXBase::MotionFieldTexture() const { return fieldSize_.Empty() ? 0 : fields_.MotionTexture(); }
uint32_t FXBase::PhysFieldTexture() const { return fieldSize_.Empty() ? 0 : physics_.PhysTexture(); }

bool FXBase::AllocateFields(TargetSize size) {
  if (size == fieldSize_ && fields_.Matches(size)) return true;
  fieldSize_ = TargetSize{};
  if (!fields_.Allocate(size, motionFieldFlag_) || !physics_.Allocate(size, genericInertia_)) return false;
  fieldSize_ = size;
  return true;
}

FrameContext FXBase::BeginFrameContext(const FFGLTextureStruct& input) const {
  FrameContext ctx;
  ctx.input = input.Handle;
  ctx.inputHardwareWidth = int(input.HardwareWidth);
  ctx.inputHardwareHeight = int(input.HardwareHeight);
  ctx.inputWidth = ctx.inputHardwareWidth;
  ctx.inputHeight = ctx.inputHardwareHeight;
  ctx.maxU = float(input.Width) / float(input.HardwareWidth);
  ctx.maxV = float(input.Height) / float(input.HardwareHeight);
  ffglex::glstate::GetViewport(ctx.viewport);
  const auto scaleParam = GetParam("Render_Scale");
  ctx.scale = RenderScale(scaleParam ? int(std::lround(scaleParam->GetValue())) : kScaleAuto, ctx.viewport[2],
                          ctx.viewport[3]);
  ctx.scaledWidth = ScaledSide(ctx.viewport[2], ctx.scale);
  ctx.scaledHeight = ScaledSide(ctx.viewport[3], ctx.scale);
  ctx.unclampedScaledHeight = int(std::lround(double(ctx.viewport[3]) * ctx.scale));
  ctx.inertiaPrefilter = genericInertia_ && double(ctx.scaledWidth) * ctx.scaledHeight > kInertiaPrefilterArea;
  ctx.hostTime = GetHostTime();
  return ctx;
}

EffectPassInputs FXBase::PassInputs(const FrameContext& ctx) {
  EffectPassInputs in;
  in.input = ctx.input;
  in.maxU = ctx.maxU;
  in.maxV = ctx.maxV;
  in.maskField = fields_.MaskTexture();
  in.motionField = motionFieldFlag_ ? fields_.MotionTexture() : 0;
  in.physField = physics_.PhysTexture();
  in.fieldSize = fieldSize_;
  in.beatClock = beat_.Peek(GetBarPhase());
  return in;
}

void FXBase::SendKitUniforms(ffglex::Shader& program) {
  SendDefaultUniforms(program);
  SendParams(program);
}

void FXBase::RunStabiliseStage(FrameContext& ctx) {
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kStab);
  StabiliseInput(ctx);
  if (times.Enabled()) times.EndStage();
}

void FXBase::StabiliseInput(FrameContext& ctx) {
  const float edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
  const auto scope = GetParam("Scope");
  StabiliseSettings stab;
  stab.stabOn = (!scope || scope->GetValue() >= 0.5f) && edgeSmooth > 0.001f;
  stab.revealOn = genericMotionReveal_ && ParamValue("Motion_Mode", 0.0f) > 0.5f &&
                  ParamValue("Motion", 1.0f) > 0.001f;
  stab.edgeSmooth = edgeSmooth;
  stab.motionSens = ParamValue("Motion_Sens", 0.6f);
  stab.motionDecay = ParamValue("Motion_Decay", 0.92f);
  int stabW = std::max(1, ctx.inputHardwareWidth), stabH = std::max(1, ctx.inputHardwareHeight);
  if (ctx.scale < 0.999f) {
    stabW = std::min(stabW, ctx.scaledWidth);
    stabH = std::min(stabH, ctx.scaledHeight);
  }
  // The stabilised input replaces the input for every later pass of the frame.
  const bool inputTexels = stabW == ctx.inputHardwareWidth && stabH == ctx.inputHardwareHeight;
  const GLuint stabilised =
      stabilise_.Run(quad, ctx.input, stabW, stabH, inputTexels, stab, physics_.CurrentFrameStep());
  if (stabilised) {
    ctx.input = stabilised;
    ctx.inputWidth = stabW;
    ctx.inputHeight = stabH;
  }
  ctx.RestoreViewport();
}

void FXBase::RunFieldsStage(const FrameContext& ctx) {
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kFields);
  ComputeFields(ctx);
  if (times.Enabled()) times.EndStage();
}

void FXBase::ComputeFields(const FrameContext& ctx) {
  const auto scope = GetParam("Scope");
  const float frameStep = physics_.CurrentFrameStep();
  MaskSettings mask;
  mask.maskMode = MaskModeFor(scope && scope->GetValue() < 0.5f, ParamValue("Mask_Source", 0.0f));
  mask.lumaKey = ParamValue("Luma_Key", 0.12f);
  mask.edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
  const MotionSettings motion{ParamValue("Motion_Sens", 0.5f), ParamValue("Motion_Decay", 0.9f)};
  fields_.RunMask(quad, ctx.input, ctx.maxU, ctx.maxV, mask, motionFieldFlag_ ? &motion : nullptr, frameStep,
                  createPassTarget_);
  physics_.UpdateFrameStep(ctx.hostTime);
  const float inertia = ParamValue("Inertia", 1.0f);
  physics_.Run(quad, fields_.MaskTexture(), inertia);
  if (ctx.inertiaPrefilter && inertia > 0.0f && physics_.InertiaReady()) {
    physics_.RunInertiaPrefilter(quad, float(GetViewport().height) / float(std::max(1u, GetViewport().width)));
  }
  ctx.RestoreViewport();
  if (warmUp_.active) {
    WarmUpFieldReaders();
  } else {
    OnFieldsReady();
  }
}

void FXBase::RunHistoryStage(const FrameContext& ctx) {
  // A dormant stage has no bracket and counts 0.
  if (history_.count < 1) return;
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kHist);
  double interval = ParamValue("Delay", float(history_.interval));
  if (!std::isfinite(interval)) interval = history_.interval;
  historyStage_.Run(quad, ctx, history_, interval, createPassTarget_);
  ctx.RestoreViewport();
  if (times.Enabled()) times.EndStage();
}

void FXBase::RunPreStage(const FrameContext& ctx) {
  // A dormant stage has no bracket and counts 0.
  if (!preFlag_) return;
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kPre);
  preStage_.Run(quad, ctx, pre_, PassInputs(ctx), [this](ffglex::Shader& p) { SendKitUniforms(p); },
                createPassTarget_);
  ctx.RestoreViewport();
  if (times.Enabled()) times.EndStage();
}

void FXBase::RunStateStage(const FrameContext& ctx) {
  // A dormant stage has no bracket and counts 0.
  if (!stateFlag_) return;
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kState);
  const bool pre = preFlag_ && preStage_.Ready();
  stateStage_.Run(quad, ctx, state_, PassInputs(ctx), pre ? preStage_.Texture() : 0, preStage_.Size(),
                  [this](ffglex::Shader& p) { SendKitUniforms(p); }, createPassTarget_);
  ctx.RestoreViewport();
  if (times.Enabled()) times.EndStage();
}

DebrisParams FXBase::ReadDebrisParams() const {
  return ResolveDebrisParams(ParamValue("Debris", 0.0f), ParamValue("Material", 0.0f), ParamValue("Collide", 1.0f),
                             ParamValue("Ground", 1.0f), ParamValue("Inertia", 1.0f), defaultDebrisMaterial_);
}

FXBase::MainTarget FXBase::ChooseMainTarget(const FrameContext& ctx, const DebrisParams& debris) {
  if (debris.row >= 0 && debris_.Prepare(kDebrisMaterials[debris.row], ctx.scaledWidth, ctx.scaledHeight,
                                         ctx.viewport[2], ctx.viewport[3])) {
    debris_.BeginEffectTarget();
    return MainTarget::kDebris;
  }
  if (ctx.scale >= 0.999f) return MainTarget::kHost;
  if (!blitProgram_.IsReady() && !blitLatch_ && !CompilePass(blitProgram_, fxsrc::blit)) blitLatch_ = true;
  if (!blitProgram_.IsReady() || !scaledMain_.Acquire(ctx.scaledWidth, ctx.scaledHeight)) return MainTarget::kHost;
  // Every user of a shared target clears it first (the host's clear colour is kept).
  ClearTarget(scaledMain_.Get()->target);
  ffglex::glstate::BindDrawFramebuffer(scaledMain_.Get()->target.GetFBOID());
  ffglex::glstate::Viewport(0, 0, ctx.scaledWidth, ctx.scaledHeight);
  return MainTarget::kScaled;
}

void FXBase::DrawMainPass(const FrameContext& ctx, MainTarget target, unsigned on) {
  using ffglex::ScopedSamplerActivation;
  const int targetWidth = target != MainTarget::kHost ? ctx.scaledWidth : ctx.viewport[2];
  const int targetHeight = target != MainTarget::kHost ? ctx.scaledHeight : ctx.viewport[3];
  // The background reads the input texel by texel while its texels and the target's pixels are
  // one to one (the warm-up also draws the twin that filters).
  const bool inputTexels = ctx.InputTexelsMatch(targetWidth, targetHeight) && !warmUp_.filteredInput;
  std::vector<ffglex::Shader*> programs = variants_.Select(on, inputTexels);
  if (programs.empty()) programs.push_back(&shader);
  // A split frame draws its overlay pass over the tiles its tile program marks, when the mask can
  // be had, and reads the overlay layer when the effect has one and its target can be had (the
  // overlay program built for it); else over the whole target, discarding what lies away from the
  // overlays.
  ffglex::Shader* tileProgram = variants_.TileProgram();
  ffglex::Shader* layerProgram = variants_.LayerProgram();
  const bool tiles = overlayTilesOn_ && programs.size() == 2 && tileProgram &&
                     overlayTiles_.Prepare(targetWidth, targetHeight);
  // With the layer, the background and the tiles are drawn by the variants without the switches
  // confined to the logo's tiles: the tiles where only screen-fixed overlays may have ink by a
  // twin without the moving ones, first, then the tiles of the moving ones. While a confined
  // switch is on, its tiles are drawn last by the overlay program with every switch on (a switch's
  // code changes nothing while its amount is 0, and those tiles are few): one program more to
  // build and warm up, not one for each combination of the other switches.
  const unsigned plain = on & ~variants_.Confined();
  ffglex::Shader* layered = tiles && layerProgram ? variants_.Layered(plain) : nullptr;
  ffglex::Shader* fixedProgram = layered ? variants_.FixedTwin(plain) : nullptr;
  ffglex::Shader* confinedProgram = plain != on ? variants_.Layered(variants_.AllOn()) : nullptr;
  const bool layer =
      fixedProgram && (plain == on || confinedProgram) && overlayLayer_.Prepare(targetWidth, targetHeight);
  // The overlay layer is drawn between the tile mask and the overlay pass when it is out of date.
  enum class Draw { kQuad, kTileMask, kLayer, kTiles, kFixedTiles, kMovingTiles, kLogoTiles };
  std::vector<std::pair<ffglex::Shader*, Draw>> draws;
  // The overlay program whose samplers the tiles' mask and the layer must leave their units to
  // (every other tile program reads a subset of its textures).
  ffglex::Shader* overlay = programs[1 % programs.size()];
  // The tile mask (and the layer) come first, so the background and the tiles are drawn into the
  // main target one after the other: llvmpipe starts its work on a target anew after every switch
  // to another, at a cost on the host's thread that grows with the target's size.
  if (tiles && layer) {
    draws = {{tileProgram, Draw::kTileMask},
             {layerProgram, Draw::kLayer},
             {variants_.Select(plain, inputTexels)[0], Draw::kQuad},
             {fixedProgram, Draw::kFixedTiles},
             {layered, Draw::kMovingTiles}};
    if (confinedProgram) draws.push_back({confinedProgram, Draw::kLogoTiles});
    overlay = confinedProgram ? confinedProgram : layered;
  } else if (tiles) {
    draws = {{tileProgram, Draw::kTileMask}, {programs[0], Draw::kQuad}, {programs[1], Draw::kTiles}};
  } else {
    for (ffglex::Shader* program : programs) draws.push_back({program, Draw::kQuad});
  }

  // The shading fields are drawn for the programs that read them, before their units are bound.
  std::vector<ffglex::Shader*> drawn;
  for (const auto& draw : draws) drawn.push_back(draw.first);
  const std::vector<GLuint> shadingUnits =
      DrawShadingFields(ctx, drawn, confinedProgram, targetWidth, targetHeight);
  std::optional<ScopedSamplerActivation> shadingBindings[4];
  const GLuint shadingTextures[4] = {shading_.StudioTexture(0), shading_.StudioTexture(1),
                                     shading_.StudioTexture(2), shading_.VolumeTexture()};
  const char* const shadingSamplers[4] = {"studioField0", "studioField1", "studioField2", "volumeField"};
  // They are read with their own linear filtering: a sampler object the host left there must not
  // change how.
  for (size_t i = 0; i < shadingUnits.size(); ++i) {
    if (!shadingUnits[i]) continue;
    ffglex::glstate::ResetSampler(shadingUnits[i]);
    shadingBindings[i].emplace(shadingUnits[i], shadingTextures[i]);
  }

  // A texture is bound only for a sampler one of this frame's programs reads: every unit touched
  // is a piece of host state to read and put back.
  const auto reads = [&drawn](const char* sampler) {
    for (ffglex::Shader* program : drawn)
      if (program->Location(sampler) >= 0) return true;
    return false;
  };
  std::optional<ScopedSamplerActivation> fieldUnits[6];
  const struct {
    const char* sampler;
    GLuint unit;
    GLuint texture;
  } framework[] = {
      {"inputTexture", kInputUnit, ctx.input},
      {"maskField", kMaskUnit, fields_.MaskTexture()},
      {"motionField", kMotionUnit, motionFieldFlag_ ? fields_.MotionTexture() : 0},
      {"physField", kPhysUnit, physics_.PhysTexture()},
      {"revealField", kRevealUnit, genericMotionReveal_ ? stabilise_.RevealTexture() : 0},
      {"inertiaField", kInertiaUnit, genericInertia_ && ctx.inertiaPrefilter ? physics_.InertiaTexture() : 0},
  };
  for (size_t i = 0; i < 6; ++i)
    if (reads(framework[i].sampler)) fieldUnits[i].emplace(framework[i].unit, framework[i].texture);
  // Optional passes: bound only while they ran this frame; released in reverse order.
  std::optional<ScopedSamplerActivation> preUnit, stateUnit;
  std::optional<ScopedSamplerActivation> echoUnits[kMaxHistorySlots];
  const bool pre = preFlag_ && preStage_.Ready();
  const bool state = stateFlag_ && stateStage_.Ready();
  const bool echoes = history_.count > 0 && historyStage_.Ready();
  if (pre) preUnit.emplace(kPreUnit, preStage_.Texture());
  if (state) stateUnit.emplace(kStateUnit, stateStage_.Texture());
  float ages[kMaxHistorySlots] = {};
  for (int i = 0; echoes && i < kMaxHistorySlots; ++i) {
    echoUnits[i].emplace(kEchoUnit + GLuint(i), historyStage_.EchoTexture(i));
    ages[i] = historyStage_.EchoAge(i, ctx.hostTime);
  }
  const float beatClock = beat_.Advance(GetBarPhase());

  for (const auto& [program, how] : draws) {
    std::vector<float> layerKey;
    if (how == Draw::kLayer) {
      layerKey = LayerKey(targetWidth, targetHeight);
      if (!overlayLayer_.OutOfDate(layerKey)) continue;
    }
    mainProgram_ = program;
    program->Use();
    // The kit sent its uniforms to its own program; the other variants get them here.
    if (program != &shader) SendKitUniforms(*program);
    program->Set("inputTexture", int(kInputUnit));
    program->Set("maskField", int(kMaskUnit));
    program->Set("motionField", int(kMotionUnit));
    program->Set("physField", int(kPhysUnit));
    program->Set("revealField", int(kRevealUnit));
    program->Set("inertiaField", int(kInertiaUnit));
    for (size_t i = 0; i < shadingUnits.size(); ++i)
      if (shadingUnits[i]) program->Set(shadingSamplers[i], int(shadingUnits[i]));
    program->Set("maxUV", ctx.maxU, ctx.maxV);
    program->Set("fieldTexel", 1.0f / float(fieldSize_.width), 1.0f / float(fieldSize_.height));
    if (target != MainTarget::kHost) program->Set("resolution", float(ctx.scaledWidth), float(ctx.scaledHeight));
    program->Set("beatClock", beatClock);
    if (genericInertia_) program->Set("fxInertiaPre", ctx.inertiaPrefilter ? 1.0f : 0.0f);
    if (pre) {
      program->Set("preTex", int(kPreUnit));
      program->Set("preTexel", 1.0f / float(preStage_.Size().width), 1.0f / float(preStage_.Size().height));
    }
    if (state) {
      program->Set("stateTex", int(kStateUnit));
      program->Set("stateTexel", 1.0f / float(stateStage_.Size().width), 1.0f / float(stateStage_.Size().height));
      program->Set("stateDt", stateStage_.Dt());
    }
    if (history_.count > 0) {
      // Without slots this frame the effect is told there are none.
      for (int i = 0; echoes && i < kMaxHistorySlots; ++i) program->Set("echoTex" + std::to_string(i), int(kEchoUnit) + i);
      program->Set("echoAge", ages[0], ages[1], ages[2], ages[3]);
      program->Set("echoCount", echoes ? history_.count : 0);
    }
    if (brandFlag_) {
      if (program == draws.front().first) {
        BeginBrandPass(program->GetGLID());
      } else {
        RepeatBrandPass(program->GetGLID());
      }
    }
    SendEffectUniforms();
    // fxTex reaches the host as drawn, so its colour is kept within alpha while debris runs.
    if (target == MainTarget::kDebris) program->Set("fxDebrisTarget", 1.0f);
    if (how == Draw::kTileMask || how == Draw::kLayer) {
      // Both draw into their own target; the main target and its viewport are put back after.
      const GLuint mainTarget = ffglex::glstate::DrawFramebuffer();
      GLint viewport[4];
      ffglex::glstate::GetViewport(viewport);
      if (how == Draw::kTileMask) {
        overlayTiles_.DrawMask(quad, *program, SpareUnit(*overlay, 0));
      } else {
        overlayLayer_.Draw(overlayTiles_, *program, SpareUnit(*program, 0));
        overlayLayer_.Accept(std::move(layerKey));
      }
      ffglex::glstate::BindDrawFramebuffer(mainTarget);
      ffglex::glstate::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    } else if (how == Draw::kTiles || how == Draw::kFixedTiles || how == Draw::kMovingTiles ||
               how == Draw::kLogoTiles) {
      // After the brand pass bound its textures for this program; every tile program takes the
      // units the overlay program leaves free.
      if (layer) {
        ffglex::glstate::BindTexture(SpareUnit(*overlay, 1), overlayLayer_.Texture());
        program->Set("fxLayerTex", int(SpareUnit(*overlay, 1)));
      }
      // The fixed tiles include the logo's unless the logo's tiles get their own draw.
      const float logoInFixed = confinedProgram ? 0.0f : 1.0f;
      const std::array<float, 4> channels = how == Draw::kFixedTiles    ? std::array<float, 4>{0, 1, 1, logoInFixed}
                                            : how == Draw::kMovingTiles ? std::array<float, 4>{1, 0, 0, 0}
                                            : how == Draw::kLogoTiles   ? std::array<float, 4>{0, 0, 0, 1}
                                                                        : std::array<float, 4>{1, 1, 1, 1};
      overlayTiles_.DrawTiles(*program, SpareUnit(*overlay, 0), channels);
    } else {
      quad.Draw();
    }
    if (target == MainTarget::kDebris) program->Set("fxDebrisTarget", 0.0f);
  }
  AfterEffectDraw();
  if (brandFlag_) EndBrandPass();
  mainProgram_ = &shader;
}

std::vector<GLuint> FXBase::DrawShadingFields(const FrameContext& ctx,
                                              const std::vector<ffglex::Shader*>& programs,
                                              const ffglex::Shader* confined, int targetWidth,
                                              int targetHeight) {
  const auto reads = [&programs](const char* sampler, const ffglex::Shader* besides) {
    for (ffglex::Shader* program : programs)
      if (program != besides && program->Location(sampler) >= 0) return true;
    return false;
  };
  // A field is drawn while a program drawn with the frame's switches reads it (the studio's only
  // while the treatment is on: programs with every switch on read it whatever it is); its texture
  // is bound, unused, while only such a program reads it.
  const auto use = [&reads, confined](const char* sampler, bool on) {
    return on && reads(sampler, confined) ? ShadingUse::kDrawn
           : reads(sampler, nullptr)      ? ShadingUse::kBound
                                          : ShadingUse::kNone;
  };
  const ShadingUse studio = use("studioField0", ParamValue("Studio_3D", 0.0f) > 0.001f);
  const ShadingUse volume = use("volumeField", true);
  if (studio == ShadingUse::kNone && volume == ShadingUse::kNone) return {};
  const GLuint mainTarget = ffglex::glstate::DrawFramebuffer();
  GLint viewport[4];
  ffglex::glstate::GetViewport(viewport);
  shading_.Run(
      quad, studio, volume, PassInputs(ctx), [this](ffglex::Shader& p) { SendKitUniforms(p); }, targetWidth,
      targetHeight);
  ffglex::glstate::BindDrawFramebuffer(mainTarget);
  ffglex::glstate::Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);

  // Units 0 stand for a field that is not bound this frame.
  std::vector<GLuint> units(4, 0);
  std::vector<GLuint> spare;
  for (size_t i = 0; i < std::size(kShadingUnits); ++i)
    if (!reads(kShadingUnitSamplers[i], nullptr)) spare.push_back(kShadingUnits[i]);
  for (GLuint unit = kShadingUnitsBeyond; spare.size() < 4; ++unit) spare.push_back(unit);
  if (studio != ShadingUse::kNone && shading_.StudioReady())
    for (int i = 0; i < 3; ++i) units[size_t(i)] = spare[size_t(i)];
  if (volume != ShadingUse::kNone && shading_.VolumeReady()) units[3] = spare[3];
  return units;
}

const std::string& FXBase::VertexProgram() const {
  static const std::string text = fxsrc::main_vertex;
  return text;
}

GLuint FXBase::SpareUnit(ffglex::Shader& overlay, int n) const {
  // The units a default frame binds come first.
  const std::pair<const char*, GLuint> candidates[] = {
      {"maskField", kMaskUnit}, {"brandLogo", kBrandLogoUnit}, {"brandTex", kBrandAtlasUnit},
      {"physField", kPhysUnit}, {"motionField", kMotionUnit}, {"revealField", kRevealUnit}};
  for (const auto& [sampler, unit] : candidates)
    if (overlay.Location(sampler) < 0 && n-- == 0) return unit;
  return kSpareUnit + GLuint(n);
}

std::vector<float> FXBase::LayerKey(int width, int height) const {
  std::vector<float> key = {float(width), float(height)};
  for (const std::string& name : layerParameters_) key.push_back(ParamValue(name, 0.0f));
  for (const std::string& name : layerSwitches_) key.push_back(ParamValue(name, 0.0f) > 0.0f ? 1.0f : 0.0f);
  AppendLayerKey(key);
  return key;
}

void FXBase::BlitScaledTarget(const FrameContext& ctx) {
  ctx.RestoreViewport();
  ffglex::ScopedSamplerActivation src(0, scaledMain_.Get()->target.GetTextureID());
  blitProgram_.Use();
  blitProgram_.Set("src", 0);
  quad.Draw();
}

void FXBase::RunDebrisStage(const FrameContext& ctx, const DebrisParams& debris) {
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kDebris);
  DrawDebris(ctx, debris);
  if (times.Enabled()) times.EndStage();
}

void FXBase::DrawDebris(const FrameContext& ctx, const DebrisParams& debris) {
  const GLuint motion = motionFieldFlag_ ? fields_.MotionTexture() : 0;
  const DebrisFields fields{fields_.MaskTexture(), physics_.PhysTexture(), motion ? motion : fields_.MaskTexture(),
                            motion != 0};
  debris_.Run(quad, fields, debris, physics_.CurrentFrameStep(), ctx.viewport);
  ctx.RestoreViewport();
}

uint32_t FXBase::Render(ProcessOpenGLStruct* frame) {
  const FFGLTextureStruct* input = ffglqs::FirstInput(frame, GetMaxTextureSize());
  if (!input) return FF_FAIL;
  const FFGLViewportStruct& declared = GetViewport();
  if (!AllocateFields(FieldSizeFor(int(declared.width), int(declared.height)))) return FF_FAIL;

  // The host's input is read with the texture functions, always on the input unit; a sampler
  // object the host left there must not change how.
  ffglex::glstate::ResetSampler(kInputUnit);
  FrameContext ctx = BeginFrameContext(*input);
  perfLog_.BeginFrame();
  const GLuint hostDraw = ffglex::glstate::DrawFramebuffer();
  RunStabiliseStage(ctx);
  RunFieldsStage(ctx);
  RunHistoryStage(ctx);
  RunPreStage(ctx);
  RunStateStage(ctx);

  // [main] Into fxTex when debris runs, else into the scaled shared target below full scale, else
  // straight into the host's.
  PassTimes& times = PassTimes::Get();
  if (times.Enabled()) times.BeginStage(kMain);
  const DebrisParams debris = ReadDebrisParams();
  const MainTarget target = ChooseMainTarget(ctx, debris);
  DrawMainPass(ctx, target, variants_.On([this](const std::string& name) { return SwitchValue(name); }));
  ffglex::glstate::BindDrawFramebuffer(hostDraw);
  if (times.Enabled()) times.EndStage();

  // [blit] Stretch the scaled result over the host viewport.
  if (target == MainTarget::kScaled) {
    if (times.Enabled()) times.BeginStage(kBlit);
    BlitScaledTarget(ctx);
    if (times.Enabled()) times.EndStage();
  }
  ctx.RestoreViewport();
  // [debris] Simulation, atlas and the composite of the pieces and fxTex into the host's.
  if (target == MainTarget::kDebris) RunDebrisStage(ctx, debris);
  if (times.Enabled()) times.EndFrame();
  perfLog_.EndFrame(ctx.viewport[2], ctx.viewport[3], ctx.scale);
  return FF_SUCCESS;
}

void FXBase::Clean() {
  fields_.Release();
  physics_.Release();
  stabilise_.Release();
  historyStage_.Release();
  preStage_.Release();
  stateStage_.Release();
  shading_.Release();
  blitProgram_.Release();
  blitLatch_ = false;
  scaledMain_.Release();
  overlayTiles_.Release();
  overlayLayer_.Release();
  debris_.Release();
  fieldSize_ = TargetSize{};
  perfLog_.Release();
  PassTimes::Get().ReleaseContext();
  variants_.Release();
  mainProgram_ = &shader;
}

}  // namespace fx
