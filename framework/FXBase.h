// FXBase: the base of every framework effect. Adds the framework parameters, assembles the
// effect's fragment body into complete programs, runs the frame and offers hooks to derived
// classes.
//   --- derived constructor: register own parameters, set flags, then SetupEffect(body, ...)
//   --- Init (per GL initialisation): compile the framework pass programs
//   --- Render (per frame): stages, then the main pass with the hooks in order
//   --- Clean: release every framework GL object
#pragma once

#include <string>

#include "BeatClock.h"
#include "DebrisStage.h"
#include "Effect.h"
#include "FieldStage.h"
#include "PhysicsStage.h"
#include "SharedTargetRegistry.h"
#include "StabiliseStage.h"

namespace fx {

class FXBase : public ffglqs::Effect {
 public:
  FXBase();

  uint32_t Init() override;
  uint32_t Render(ffgl::ProcessOpenGLStruct* frame) override;
  void Clean() override;

  // Hooks, in slot order; empty here.
  virtual void SendEffectUniforms() {}
  virtual void AfterEffectDraw() {}
  virtual void OnFieldsReady() {}
  virtual void BeginBrandPass(uint32_t mainProgram) { (void)mainProgram; }
  virtual void EndBrandPass() {}

  // Read-only configuration, fixed once SetupEffect has run.
  int DefaultDebrisMaterial() const { return defaultDebrisMaterial_; }
  bool BrandFlag() const { return brandFlag_; }
  bool MotionFieldFlag() const { return motionFieldFlag_; }
  bool StateFlag() const { return stateFlag_; }
  bool PreFlag() const { return preFlag_; }
  int HistoryCount() const { return historyCount_; }
  bool GenericMotionRevealFlag() const { return genericMotionReveal_; }
  bool GenericInertiaFlag() const { return genericInertia_; }
  const std::string& PreProgramText() const { return preText_; }
  const std::string& StateProgramText() const { return stateText_; }

  // A parameter's float value by name, or `fallback` when the effect has no such parameter.
  float ParamValue(const std::string& name, float fallback) const;

  // Field outputs of the current frame, for the hooks (0 / 0x0 before the first frame).
  uint32_t MaskFieldTexture() const;
  uint32_t MotionFieldTexture() const;
  uint32_t PhysFieldTexture() const;
  int FieldWidth() const;
  int FieldHeight() const;
  // The debris particles, for tests.
  DebrisStage& Debris() { return debris_; }

 protected:
  // Optional passes, switched on by an effect's constructor before SetupEffect.
  void EnableState() { stateFlag_ = true; }
  void EnablePre() { preFlag_ = true; }
  void EnableHistory(int count) { historyCount_ = count > 0 ? count : 0; }
  void SetBrandFlag() { brandFlag_ = true; }
  void SetMotionFieldFlag() { motionFieldFlag_ = true; }

  // Registers the framework parameters, sets display names and assembles the program texts.
  void SetupEffect(const std::string& effectCode, bool make3D, int defaultDebrisMaterial,
                   int scopePreset);

 private:
  bool AllocateFields(int height);
  // The `stab` and `fields` stages; returns the texture the rest of the frame uses as input.
  GLuint RunFieldStages(const ffgl::FFGLTextureStruct& input, float maxU, float maxV, float scale,
                        int scaledW, int scaledH, bool inertiaPrefilter, const GLint* viewport);
  // Chooses the main target (scaled shared target or the host framebuffer); true when offscreen.
  bool BeginScaledTarget(int scaledW, int scaledH);
  void DrawMainPass(GLuint input, float maxU, float maxV, bool offscreen, int targetW, int targetH,
                    bool inertiaPrefilter);
  void BlitScaledTarget(const GLint* viewport);

  int defaultDebrisMaterial_ = 0;
  bool brandFlag_ = false;
  bool motionFieldFlag_ = false;
  bool stateFlag_ = false;
  bool preFlag_ = false;
  int historyCount_ = 0;
  bool genericMotionReveal_ = false;
  bool genericInertia_ = false;
  std::string preText_;
  std::string stateText_;
  BeatClock beat_;

  FieldStage fields_;
  PhysicsStage physics_;
  StabiliseStage stabilise_;
  ffglex::Shader blitProgram_;
  bool blitLatch_ = false;
  SharedTargetHolder scaledMain_;
  DebrisStage debris_;
  int fieldHeight_ = 0;
};

}  // namespace fx
