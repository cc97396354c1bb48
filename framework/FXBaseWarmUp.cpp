// FXBase's warm-up at GL initialisation: every program a frame can pick draws once into small
// targets of the formats a frame uses, so no frame builds machine code (FXBase.h, WarmUp).
#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "FXBase.h"
#include "FrameGeometry.h"
#include "HostGLState.h"
#include "RenderTarget.h"

namespace fx {

namespace {

// Texels of the field cells the learned background reduces over, and pixels of an overlay tile:
// the warm-up keeps their counts powers of two where the frame's are.
constexpr int kFieldCell = 8;
constexpr int kTileCell = 16;

// Parameter values set for a while and put back, as the host had them.
class ScopedParamValues {
 public:
  ScopedParamValues(const ffglqs::Plugin& plugin, const std::vector<std::pair<std::string, float>>& values) {
    for (const auto& [name, value] : values) {
      if (const auto param = plugin.GetParam(name)) {
        kept_.emplace_back(param, param->GetValue());
        param->SetValue(value);
      }
    }
  }
  ~ScopedParamValues() {
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) it->first->SetValue(it->second);
  }
  ScopedParamValues(const ScopedParamValues&) = delete;
  ScopedParamValues& operator=(const ScopedParamValues&) = delete;

 private:
  std::vector<std::pair<std::shared_ptr<ffglqs::Param>, float>> kept_;
};

}  // namespace

int FXBase::WarmUpStandIn(const std::string& name) const {
  if (!warmUp_.active) return -1;
  for (int i = 0; i < variants_.SwitchCount(); ++i)
    if (variants_.SwitchParameter(i) == name) return (warmUp_.on >> i) & 1u ? warmUp_.standIn : -1;
  return -1;
}

FrameContext FXBase::WarmUpContext(GLuint input, int scaleOption) const {
  const int width = int(GetViewport().width), height = int(GetViewport().height);
  FrameContext ctx;
  ctx.input = input;
  // The host's input usually has the output's size.
  ctx.inputHardwareWidth = WarmUpSide(width, kTileCell);
  ctx.inputHardwareHeight = WarmUpSide(height, kTileCell);
  ctx.inputWidth = ctx.inputHardwareWidth;
  ctx.inputHeight = ctx.inputHardwareHeight;
  ctx.viewport[2] = ctx.inputHardwareWidth;
  ctx.viewport[3] = ctx.inputHardwareHeight;
  ctx.scale = RenderScale(scaleOption, width, height);
  ctx.scaledWidth = WarmUpSide(ScaledSide(width, ctx.scale), kTileCell);
  ctx.scaledHeight = WarmUpSide(ScaledSide(height, ctx.scale), kTileCell);
  ctx.unclampedScaledHeight = ctx.scaledHeight;
  // Whether the low-pass is precomputed follows the frame's own size.
  ctx.inertiaPrefilter =
      genericInertia_ && double(ScaledSide(width, ctx.scale)) * ScaledSide(height, ctx.scale) > 4000000.0;
  ctx.hostTime = GetHostTime();
  return ctx;
}

void FXBase::WarmUp() {
  const int width = int(GetViewport().width), height = int(GetViewport().height);
  // A host that declares no size gives it with its first frames.
  if (width < 1 || height < 1) return;
  warmUp_.active = true;
  {
    // Stand-ins for the host's input and framebuffer.
    ffglex::RenderTarget input, host;
    const FrameContext base = WarmUpContext(0, kScaleAuto);
    if (input.Initialise(base.viewport[2], base.viewport[3], GL_RGBA8) &&
        host.Initialise(base.viewport[2], base.viewport[3], GL_RGBA8)) {
      ffglex::glstate::BindDrawFramebuffer(host.GetFBOID());
      FrameContext ctx = WarmUpContext(input.GetTextureID(), kScaleAuto);
      ctx.RestoreViewport();
      const TargetSize field = FieldSizeFor(width, height);
      if (AllocateFields({WarmUpSide(field.width, kFieldCell), WarmUpSide(field.height, kFieldCell)})) {
        {
          // Below full scale the stabilisation resamples the input to the scaled size (first: the
          // passes below stabilise at full size again).
          const ScopedParamValues values(*this, {{"Scope", 1.0f}, {"Edge_Smooth", 0.8f}});
          FrameContext scaled = WarmUpContext(input.GetTextureID(), kScale50);
          StabiliseInput(scaled);
          ctx.RestoreViewport();
        }
        // The passes before the main pass with the stabilised input and each mask program: the
        // input's alpha, the learned background, the person model (its inference spread over
        // frames: each of its passes once, then its mask); the motion reveal where the effect has
        // one.
        const bool stabTiles = stabilise_.TilesOn();
        const struct {
          float option;
          int frames;
        } maskSources[] = {{0.0f, 1}, {2.0f, 1}, {3.0f, seg::PersonNetwork::kShares}};
        for (const auto& source : maskSources) {
          const ScopedParamValues values(*this, {{"Scope", 1.0f},
                                                 {"Mask_Source", source.option},
                                                 {"Edge_Smooth", 0.8f},
                                                 {"Motion_Mode", 1.0f},
                                                 {"Motion", 1.0f}});
          // The first source's frame draws the stabilisation whole, the others over its tiles.
          stabilise_.SetTiles(stabTiles && source.option != maskSources[0].option);
          for (int frame = 0; frame < source.frames; ++frame) {
            ctx.input = input.GetTextureID();
            StabiliseInput(ctx);
            ComputeFields(ctx);
          }
        }
        stabilise_.SetTiles(stabTiles);

        // The main pass with every combination of the switches, and each kind of stand-in an
        // effect binds for a switch without a parameter of its own.
        for (unsigned on = 0; on <= variants_.AllOn(); ++on) {
          std::vector<std::pair<std::string, float>> switches;
          int standIns = 1;
          for (int i = 0; i < variants_.SwitchCount(); ++i) {
            const std::string& name = variants_.SwitchParameter(i);
            const bool set = (on >> i) & 1u;
            if (GetParam(name)) {
              switches.emplace_back(name, set ? 1.0f : 0.0f);
            } else if (set) {
              standIns = std::max(standIns, WarmUpStandIns(name));
            }
          }
          const ScopedParamValues values(*this, switches);
          for (int standIn = 0; standIn < standIns; ++standIn) {
            warmUp_.on = on;
            warmUp_.standIn = standIn;
            // The background's two twins: the input read texel by texel (the stand-in input has
            // the target's size), and filtered.
            for (const bool filtered : {false, true}) {
              if (filtered && (standIn > 0 || (on & variants_.Confined()) != 0)) continue;
              warmUp_.filteredInput = filtered;
              DrawMainPass(ctx, MainTarget::kHost, on);
              ctx.RestoreViewport();
            }
            warmUp_.filteredInput = false;
          }
        }
        warmUp_.on = 0;

        // Debris: the main pass into fxTex, then each shape's composite into the host's.
        bool mainIntoEffect = false;
        for (int shape = 0; shape < DebrisStage::kShapes; ++shape) {
          int row = 0;
          while (row < kDebrisMaterialCount && kDebrisMaterials[row].mShape != shape) ++row;
          if (row == kDebrisMaterialCount) continue;
          const ScopedParamValues values(*this, {{"Debris", 1.0f}, {"Material", float(row + 2)}});
          const DebrisParams debris = ReadDebrisParams();
          if (ChooseMainTarget(ctx, debris) != MainTarget::kDebris) break;
          if (!mainIntoEffect) DrawMainPass(ctx, MainTarget::kDebris, 0);
          mainIntoEffect = true;
          ffglex::glstate::BindDrawFramebuffer(host.GetFBOID());
          ctx.RestoreViewport();
          DrawDebris(ctx, debris);
        }

        // The scaled target's blit (the main pass draws into it as into the host's RGBA8).
        const FrameContext scaled = WarmUpContext(ctx.input, kScale50);
        if (ChooseMainTarget(scaled, DebrisParams{}) == MainTarget::kScaled) {
          ffglex::glstate::BindDrawFramebuffer(host.GetFBOID());
          BlitScaledTarget(scaled);
        }
      }
    }
    ReleaseFrameTargets();
    input.Release();
    host.Release();
  }
  warmUp_ = {};
  // Every draw is done when GL initialisation returns, so nothing of it runs into the first frame.
  glFinish();
}

void FXBase::ReleaseFrameTargets() {
  fields_.ReleaseFrameState();
  physics_.ReleaseTargets();
  stabilise_.ReleaseTargets();
  shading_.ReleaseTargets();
  scaledMain_.Release();
  overlayTiles_.ReleaseTargets();
  overlayLayer_.Release();
  debris_.ReleaseTargets();
  fieldSize_ = TargetSize{};
  mainProgram_ = &shader;
}

}  // namespace fx
