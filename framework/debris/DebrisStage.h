// Debris stage: up to 96 pieces that break off the moving subject where the effect drew, carry a
// piece of its picture, fly, bounce and fade, drawn in front of and behind the effect output.
//   --- Prepare(material, scaled size, host size) in every frame that asks for debris: programs
//       (built once, the splat program of a shape when the shape is first used; a failure
//       latches debris off until Release), the shared fxTex target, the particle state (created
//       once, kept across output sizes) and the splat layers
//   --- BeginEffectTarget(): the main pass draws into fxTex (keeping colour within alpha)
//   --- Run(): Simulate (simulation, atlas, flip), then Composite into the bound framebuffer
//   --- Release() from Clean
// The composite copies fxTex to the host framebuffer, splats one quad per live piece, no larger
// than what its shape can cover, into four layers, and writes the final colour under those quads
// only; DebrisReference draws the same picture per pixel over all pieces.
#pragma once

#include <vector>

#include "DebrisClock.h"
#include "DebrisLayers.h"
#include "DebrisMaterials.h"
#include "DebrisState.h"
#include "ScopedBindings.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "SharedTargetRegistry.h"

namespace fx {

// The field textures of this frame that the simulation reads.
struct DebrisFields {
  GLuint maskField;
  GLuint physField;
  GLuint motionField;  // the mask field when there is no motion field
  bool useMotion;
};

class DebrisStage {
 public:
  DebrisStage() = default;
  DebrisStage(const DebrisStage&) = delete;
  DebrisStage& operator=(const DebrisStage&) = delete;

  static constexpr int kShapes = 9;

  // True when the main pass can go into fxTex this frame.
  bool Prepare(const DebrisMaterial& material, int scaledWidth, int scaledHeight, int hostWidth, int hostHeight);
  // Binds fxTex for drawing, cleared to transparent black, with a viewport of its size.
  void BeginEffectTarget();
  // The whole stage after the main pass; `viewport` is the host viewport.
  void Run(const ffglex::ScreenQuad& quad, const DebrisFields& fields, const DebrisParams& params, float frameStep,
           const GLint* viewport);

  // Advances the clock, runs the simulation and the atlas and flips the state.
  void Simulate(const ffglex::ScreenQuad& quad, const DebrisFields& fields, const DebrisParams& params,
                float frameStep);
  // Draws the current state over and under fxTex into the bound draw framebuffer with
  // `viewport`; fxTex holds valid premultiplied colour. The framebuffer may be multisampled.
  void Composite(const ffglex::ScreenQuad& quad, const DebrisMaterial& material, float frameStep, float ptime,
                 const GLint* viewport);

  // Releases fxTex, the particle state and the layers and restarts the clock; the programs stay.
  void ReleaseTargets();
  void Release();

  // Test hook: the next program build fails the way a broken shader does.
  void InjectBuildFailure() { injectFailure_ = true; }
  bool Latched() const { return latch_; }

  const DebrisClock& Clock() const { return clock_; }
  const DebrisState& State() const { return state_; }
  GLuint EffectTexture() const { return effect_.Get() ? effect_.Get()->target.GetTextureID() : 0; }
  int EffectWidth() const { return effectWidth_; }
  int EffectHeight() const { return effectHeight_; }
  // fxTex width / height.
  float Aspect() const;

  // Every texture, framebuffer and vertex array name the stage owns (fxTex is shared, not owned).
  std::vector<GLuint> TextureNames() const;
  std::vector<GLuint> FramebufferNames() const;
  GLuint VertexArrayName() const { return vao_; }

 private:
  // Builds what is missing for this shape; a failure releases every program and latches.
  bool EnsurePrograms(int shape);
  bool BuildShared();
  bool BuildSplat(int shape);
  void ReleasePrograms();
  // The effect output into the bound framebuffer's viewport.
  void CopyEffect(const ffglex::ScreenQuad& quad, const GLint* viewport);
  // Both quad sets, instance i = piece i: what the shapes cover, then the floor shadows.
  void DrawPieceQuads(ffglex::Shader& program) const;

  ffglex::Shader simProgram_, atlasProgram_;
  // The composite: layer clear under the quads, final compose, the piece splat of each shape, and
  // the drawn copy of fxTex for a multisampled framebuffer.
  ffglex::Shader clearProgram_, composeProgram_, copyProgram_;
  ffglex::Shader splatPrograms_[kShapes];
  bool latch_ = false;
  bool injectFailure_ = false;
  SharedTargetHolder effect_;
  DebrisState state_;
  DebrisLayers layers_;
  GLuint vao_ = 0;  // attribute-less quads
  DebrisClock clock_;
  int effectWidth_ = 0, effectHeight_ = 0;
};

// The composite inputs fxTex, atlasTex and s0Tex..s3Tex bound on their units (TextureUnits.h) for
// the life of the object.
class DebrisCompositeInputs {
 public:
  explicit DebrisCompositeInputs(const DebrisStage& stage);

 private:
  ffglex::ScopedSamplerActivation effect_, atlas_, s0_, s1_, s2_, s3_;
};

// Points a composite program's samplers at their units; once, after the program is built.
void SetCompositeSamplers(ffglex::Shader& program);
// The composite's frame values and material uniforms, on the bound program.
void SetCompositeUniforms(ffglex::Shader& program, const DebrisMaterial& material, float aspect, float frameStep,
                          float ptime);

}  // namespace fx
