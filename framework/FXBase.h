// FXBase: the base of every framework effect. Adds the framework parameters, assembles the
// effect's fragment body into complete programs, runs the frame and offers hooks to derived
// classes.
//   --- derived constructor: register own parameters, set flags (EnableHistory, EnablePre,
//       EnableState), then SetupEffect(body, ...)
//   --- Init (per GL initialisation): compile the framework pass programs, then draw every program
//       a frame can pick once (WarmUp)
//   --- Render (per frame): stab, fields, hist, pre, state, then the main pass with the hooks
//       in order, the blit or the debris, the frame log
//   --- Clean: release every framework GL object
#pragma once

#include <string>

#include "BeatClock.h"
#include "DebrisStage.h"
#include "Effect.h"
#include "FieldStage.h"
#include "FrameContext.h"
#include "FramePerfLog.h"
#include "HistoryStage.h"
#include "MainProgramVariants.h"
#include "OptionalPassSettings.h"
#include "OverlayLayer.h"
#include "OverlayTiles.h"
#include "PassDraw.h"
#include "PhysicsStage.h"
#include "PreStage.h"
#include "ShadingStage.h"
#include "SharedTargetRegistry.h"
#include "StabiliseStage.h"
#include "StateStage.h"

namespace fx {

class FXBase : public ffglqs::Effect {
 public:
  FXBase();

  uint32_t Init() override;
  uint32_t Render(ffgl::ProcessOpenGLStruct* frame) override;
  void Clean() override;
  // The quad's vertices, or the overlay pass's tiles (OverlayTiles.h).
  const std::string& VertexProgram() const override;

  // Hooks, in slot order; empty here.
  virtual void SendEffectUniforms() {}
  virtual void AfterEffectDraw() {}
  virtual void OnFieldsReady() {}
  virtual void BeginBrandPass(uint32_t mainProgram) { (void)mainProgram; }
  virtual void EndBrandPass() {}
  // During the warm-up (WarmUp), where a frame calls OnFieldsReady, which the warm-up does not:
  // draws once what the effect draws there, keeping nothing of it.
  virtual void WarmUpFieldReaders() {}
  // When the main pass draws with more than one program (MainProgramVariants.h): called for each
  // further program, after BeginBrandPass ran for the first one in the same frame.
  virtual void RepeatBrandPass(uint32_t mainProgram) { (void)mainProgram; }
  // Appends what the overlay layer depends on besides its parameters (called after
  // BeginBrandPass in the same frame).
  virtual void AppendLayerKey(std::vector<float>& key) const { (void)key; }
  // The value that turns a variant switch on (above 0.001): the parameter of that name.
  virtual float SwitchValue(const std::string& name) const { return ParamValue(name, 0.0f); }

  // Read-only configuration, fixed once SetupEffect has run.
  int DefaultDebrisMaterial() const { return defaultDebrisMaterial_; }
  bool BrandFlag() const { return brandFlag_; }
  bool MotionFieldFlag() const { return motionFieldFlag_; }
  bool StateFlag() const { return stateFlag_; }
  bool PreFlag() const { return preFlag_; }
  int HistoryCount() const { return history_.count; }
  bool GenericMotionRevealFlag() const { return genericMotionReveal_; }
  bool GenericInertiaFlag() const { return genericInertia_; }
  const std::string& PreProgramText() const { return preText_; }
  const std::string& StateProgramText() const { return stateText_; }
  const HistorySettings& HistoryConfig() const { return history_; }
  const PreSettings& PreConfig() const { return pre_; }
  const StateSettings& StateConfig() const { return state_; }

  // A parameter's float value by name, or `fallback` when the effect has no such parameter.
  float ParamValue(const std::string& name, float fallback) const;

  // Field outputs of the current frame, for the hooks (0 / 0x0 before the first frame).
  uint32_t MaskFieldTexture() const;
  uint32_t MotionFieldTexture() const;
  uint32_t PhysFieldTexture() const;
  int FieldWidth() const { return fieldSize_.width; }
  int FieldHeight() const { return fieldSize_.height; }

  // Sizes of the optional pass targets this frame (0 x 0 when off or not created).
  TargetSize HistoryTargetSize() const { return historyStage_.Size(); }
  TargetSize PreTargetSize() const { return preStage_.Size(); }
  TargetSize StateTargetSize() const { return stateStage_.Size(); }

  // The debris particles, for tests.
  DebrisStage& Debris() { return debris_; }

 protected:
  // Optional passes, switched on by an effect's constructor before SetupEffect. Values out of
  // range are clamped (OptionalPassSettings.h).
  // History: `count` past frames (0..4; 0 switches it off) at `scale` x the viewport, one
  // captured every `interval` seconds (a `Delay` parameter, when the effect has one, overrides it).
  void EnableHistory(int count, float scale = 0.5f, double interval = 0.1);
  // PRE: fxPre drawn at `scale` x the output height (at least 720 lines), within `pixelBudget`
  // pixels; with `fixedWidth` > 0 at exactly fixedWidth x fixedHeight in RGBA32F (per-cell data).
  void EnablePre(float scale = 0.5f, int pixelBudget = 1036800, int fixedWidth = 0, int fixedHeight = 0);
  // STATE: fxState run `iterations` times per frame at `scale` x the viewport.
  void EnableState(float scale = 1.0f, int iterations = 1);
  void SetBrandFlag() { brandFlag_ = true; }
  void SetMotionFieldFlag() { motionFieldFlag_ = true; }

  // Main program variants (MainProgramVariants.h), declared before SetupEffect. A switch: the body
  // compiles its feature only `#if macro`, and the variant with the macro 0 draws while the
  // parameter is at or below 0.001. The split: the body draws its overlays only `#if FX_PASS !=
  // 1` and defines `vec3 fxOverlayParts(vec2 uv, float reach)`: for each of up to three groups of
  // its overlays, 1 wherever the group may have ink within `reach` (P units) of uv, else 0. The
  // frame is then drawn by a background pass over every pixel and an overlay pass over the tiles
  // near overlays, where `fxTileParts()` tells the body which groups it may skip in the tile.
  // A switch `confined` to the logo's tiles (MainProgramVariants::AddSwitch) draws only where
  // the tile program marks the logo.
  void AddVariantSwitch(std::string macro, std::string parameter, bool confined = false) {
    variants_.AddSwitch(std::move(macro), std::move(parameter), confined);
  }
  void EnableOverlaySplit() { variants_.EnableSplit(); }
  // The overlay layer of a split effect (OverlayLayer.h): the body defines `float
  // fxOverlayLayer(vec2 uv)`, its third overlay group's slowly changing part, and reads it in the
  // overlay pass as `fxLayer()` while `fxLayerOn()`. The layer is drawn again when the value of a
  // `keyParameters` entry changes, when a `switchParameters` entry crosses 0, when the target
  // size changes or when AppendLayerKey appends something else.
  void EnableOverlayLayer(std::vector<std::string> keyParameters, std::vector<std::string> switchParameters) {
    variants_.EnableLayer();
    layerParameters_ = std::move(keyParameters);
    layerSwitches_ = std::move(switchParameters);
  }
  // The main program being drawn, for the hooks that set its uniforms.
  ffglex::Shader& MainProgram() { return *mainProgram_; }

  // Registers the framework parameters, sets display names and assembles the program texts.
  void SetupEffect(const std::string& effectCode, bool make3D, int defaultDebrisMaterial,
                   int scopePreset);

  // GL initialisation, after the programs are built: a software rasteriser makes a program's
  // machine code at its first draw, for the formats of the textures and targets it draws with, so
  // every program a frame can pick (each mask source, each combination of the variant switches,
  // each debris shape, the scaled target's blit) draws once here, into small targets of the
  // formats a frame uses (the host's input and framebuffer taken as RGBA8), with textures whose
  // sides are powers of two where the frame's are (WarmUpSide). Nothing of it is kept: the first
  // frame starts as if there had been none. An override adds its own stand-ins around it.
  virtual void WarmUp();
  bool WarmingUp() const { return warmUp_.active; }
  // During the warm-up, for the variant switch named `name` (its parameter, or the name SwitchValue
  // answers for) while that switch is on in the draw being warmed up: which of the effect's
  // stand-ins for what the switch reads is to be bound (0 .. WarmUpStandIns - 1); else -1.
  int WarmUpStandIn(const std::string& name) const;
  // How many kinds of stand-in the effect binds for the switch named `name`: each draws once.
  virtual int WarmUpStandIns(const std::string& name) const {
    (void)name;
    return 1;
  }

  // Test seams: how the history, PRE and STATE targets are created, and the frame log's sources.
  void SetPassTargetFactory(TargetFactory factory) { createPassTarget_ = std::move(factory); }
  FramePerfLog& FrameLog() { return perfLog_; }

 private:
  enum class MainTarget { kHost, kScaled, kDebris };

  bool AllocateFields(TargetSize size);
  FrameContext BeginFrameContext(const ffgl::FFGLTextureStruct& input) const;
  EffectPassInputs PassInputs(const FrameContext& ctx);
  void SendKitUniforms(ffglex::Shader& program);

  // The stages of a frame, in order; the first two timed around their work.
  void RunStabiliseStage(FrameContext& ctx);
  void StabiliseInput(FrameContext& ctx);
  void RunFieldsStage(const FrameContext& ctx);
  void ComputeFields(const FrameContext& ctx);
  void RunHistoryStage(const FrameContext& ctx);
  void RunPreStage(const FrameContext& ctx);
  void RunStateStage(const FrameContext& ctx);
  // The debris parameters of this frame (row -1 when debris is off).
  DebrisParams ReadDebrisParams() const;
  // Where the main pass draws: fxTex when debris runs, else the scaled shared target below full
  // scale, when either can be had (bound, cleared, its viewport set), else the host framebuffer
  // as found.
  MainTarget ChooseMainTarget(const FrameContext& ctx, const DebrisParams& debris);
  // The main pass with the variant switches `on` (bit i: switch i).
  void DrawMainPass(const FrameContext& ctx, MainTarget target, unsigned on);
  // Draws the shading fields that `programs` read (into their own targets; the draw framebuffer
  // and the viewport are put back) and returns the units they are to be bound on, studio's first.
  // `confined` (or null): the program with every switch on, drawn over the logo's tiles.
  std::vector<GLuint> DrawShadingFields(const FrameContext& ctx, const std::vector<ffglex::Shader*>& programs,
                                        const ffglex::Shader* confined, int targetWidth, int targetHeight);
  // The n-th unit (from 0) that the frame already uses whose texture `overlay` does not read: the
  // overlay pass reads its tile mask (n 0) and its layer (n 1) there, so no further unit of the
  // host's is touched.
  GLuint SpareUnit(ffglex::Shader& overlay, int n) const;
  // The overlay layer's key for this frame: target size, parameter values and AppendLayerKey.
  std::vector<float> LayerKey(int width, int height) const;
  void BlitScaledTarget(const FrameContext& ctx);
  void RunDebrisStage(const FrameContext& ctx, const DebrisParams& debris);
  void DrawDebris(const FrameContext& ctx, const DebrisParams& debris);
  // The warm-up's frame context: `input` as the input, each size the declared viewport would
  // give at the render scale of `scaleOption`, made small by WarmUpSide.
  FrameContext WarmUpContext(GLuint input, int scaleOption) const;
  // Releases every target and forgets every history the frames built (the programs stay), so the
  // next frame starts as the first one does.
  void ReleaseFrameTargets();

  int defaultDebrisMaterial_ = 0;
  bool brandFlag_ = false;
  bool motionFieldFlag_ = false;
  bool stateFlag_ = false;
  bool preFlag_ = false;
  bool genericMotionReveal_ = false;
  bool genericInertia_ = false;
  bool make3D_ = false;
  bool volumeShading_ = false;  // the effect reads the volume shading field (vol3DField)
  HistorySettings history_;
  PreSettings pre_;
  StateSettings state_;
  std::string preText_;
  std::string stateText_;
  std::string mainText_;  // the assembled main program, before a variant's prefix
  MainProgramVariants variants_;
  ffglex::Shader* mainProgram_ = &shader;
  BeatClock beat_;

  FieldStage fields_;
  PhysicsStage physics_;
  StabiliseStage stabilise_;
  HistoryStage historyStage_;
  PreStage preStage_;
  StateStage stateStage_;
  ShadingStage shading_;
  TargetFactory createPassTarget_ = CreateTarget;
  ffglex::Shader blitProgram_;
  bool blitLatch_ = false;
  SharedTargetHolder scaledMain_;
  OverlayTiles overlayTiles_;
  // FX_OVERLAY_TILES=0 when GL is initialised: the overlay pass covers the whole target instead of
  // its tiles (a check that the tiles hold every overlay).
  bool overlayTilesOn_ = true;
  OverlayLayer overlayLayer_;
  std::vector<std::string> layerParameters_;
  std::vector<std::string> layerSwitches_;
  DebrisStage debris_;
  TargetSize fieldSize_;
  FramePerfLog perfLog_;
  struct {
    bool active = false;
    unsigned on = 0;  // the switches of the main pass being drawn
    int standIn = 0;
    bool filteredInput = false;  // the background twin that filters the input is drawn
  } warmUp_;
};

}  // namespace fx
