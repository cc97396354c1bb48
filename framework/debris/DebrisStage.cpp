// Debris stage: preparation, simulation, atlas and the splatted composite.
#include "DebrisStage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "HostGLState.h"
#include "PassDraw.h"
#include "TargetPair.h"
#include "TextureUnits.h"

namespace fxsrc {
// Simulates debris pieces on the GPU and draws them over and under the main pass's output. In a
// frame, Prepare makes programs and targets ready, BeginEffectTarget binds the shared target the
// effect is drawn into, and Run simulates and then composites. The piece state and atlas are
// ping-pong pairs: Simulate reads the current side, writes the other and flips, so Composite sees
// the new state. Composite copies the effect to the host's framebuffer, splats the pieces into the
// layers and merges the layers over the copy. A failed program build stays latched until Release.
extern const char pass_vertex[];
extern const char debris_common[];
extern const char debris_sim[];
extern const char debris_atlas[];
extern const char debris_geometry[];
extern const char debris_piece[];
extern const char debris_quad_vertex[];
extern const char debris_splat[];
extern const char debris_clear[];
extern const char debris_compose[];
extern const char blit[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;
namespace glstate = ffglex::glstate;

namespace {
constexpr float kFallbackAspect = 1.7778f;
constexpr int kQuadVertices = 6;

// Clamped because the result indexes splatPrograms_.
int ShapeOf(const DebrisMaterial& m) { return std::clamp(m.mShape, 0, DebrisStage::kShapes - 1); }

void DisableBlending(int buffers) {
  for (int i = 0; i < buffers; ++i) glstate::DisableBlend(GLuint(i));
}

// Splat blending: layers 0 and 1 "over" in draw order, 2 and 3 add the glow and keep the
// largest shadow in alpha.
void EnableSplatBlending() {
  // "Over" for premultiplied colour: the source is added in full and the destination is scaled by
  // one minus the source alpha. A source of 0.3 with alpha 0.5 over 0.8 gives 0.3 + 0.8 * 0.5 =
  // 0.7.
  constexpr glstate::BlendMode kOver{GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD,
                                     GL_FUNC_ADD};
  // GL_MAX ignores the blend factors: shadows of 0.2 and 0.5 leave 0.5 in alpha, not 0.7.
  constexpr glstate::BlendMode kGlow{GL_ONE, GL_ONE, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_MAX};
  for (GLuint i = 0; i < GLuint(DebrisLayers::kLayers); ++i) glstate::EnableBlend(i, i < 2 ? kOver : kGlow);
}

// Points samplers at units once, when a program is built: the values stay with the program.
void SetSamplers(ffglex::Shader& p, std::initializer_list<std::pair<const char*, GLuint>> samplers) {
  // A name the linked program does not use has a negative location and is skipped, so one list can
  // serve several programs. glProgramUniform1i sets the value without making the program current.
  for (const auto& [name, unit] : samplers)
    if (const GLint location = p.Location(name); location >= 0) glProgramUniform1i(p.GetGLID(), location, GLint(unit));
}

void SetStateSamplers(ffglex::Shader& p) {
  SetSamplers(p, {{"s0Tex", kDebrisStateUnit},
                  {"s1Tex", kDebrisStateUnit + 1},
                  {"s2Tex", kDebrisStateUnit + 2},
                  {"s3Tex", kDebrisStateUnit + 3}});
}
}  // namespace

// Before the first successful Prepare, and after ReleaseTargets, there is no size to divide by and
// the fallback is returned.
float DebrisStage::Aspect() const {
  return effectHeight_ >= 1 ? float(effectWidth_) / float(effectHeight_) : kFallbackAspect;
}

bool DebrisStage::BuildShared() {
  const std::string common = fxsrc::debris_common;
  const std::string quadVertex = common + fxsrc::debris_geometry + fxsrc::debris_quad_vertex;
  // The define has to stand before the geometry text, since the preprocessor applies it only to
  // what follows.
  const std::string clearVertex =
      common + "#define DEBRIS_CLEAR_QUADS\n" + fxsrc::debris_geometry + fxsrc::debris_quad_vertex;
  std::string sim = common + fxsrc::debris_sim;
  // The added line is not valid GLSL, so the compile fails on purpose; the flag is cleared at
  // once, so it spoils a single build.
  if (injectFailure_) sim += "\nnot a statement\n";
  injectFailure_ = false;
  if (!simProgram_.Compile(fxsrc::pass_vertex, sim) ||
      !atlasProgram_.Compile(fxsrc::pass_vertex, common + fxsrc::debris_atlas) ||
      !clearProgram_.Compile(clearVertex, common + fxsrc::debris_clear) ||
      !composeProgram_.Compile(quadVertex, common + fxsrc::debris_compose) ||
      !CompilePass(copyProgram_, fxsrc::blit))
    return false;
  SetStateSamplers(simProgram_);
  SetSamplers(simProgram_, {{"fxTex", kDebrisEffectUnit},
                            {"fieldTex", kDebrisFieldUnit},
                            {"physTex", kDebrisFieldUnit + 1},
                            {"motionTex", kDebrisFieldUnit + 2}});
  SetStateSamplers(atlasProgram_);
  SetSamplers(atlasProgram_, {{"fxTex", kDebrisEffectUnit}, {"prevAtlas", kDebrisAtlasUnit}});
  SetCompositeSamplers(clearProgram_);
  SetCompositeSamplers(composeProgram_);
  SetSamplers(copyProgram_, {{"src", kDebrisEffectUnit}});
  return true;
}

bool DebrisStage::BuildSplat(int shape) {
  // The shape is a constant of the program: the software rasteriser runs every branch of a
  // uniform condition, so one program for all shapes would pay for all nine.
  const std::string head = std::string(fxsrc::debris_common) + "#define DEBRIS_SHAPE " + std::to_string(shape) +
                           "\n" + fxsrc::debris_geometry;
  // Both stages start with the same head, so vertex and fragment code agree on DEBRIS_SHAPE.
  if (!splatPrograms_[shape].Compile(head + fxsrc::debris_quad_vertex, head + fxsrc::debris_piece + fxsrc::debris_splat))
    return false;
  SetCompositeSamplers(splatPrograms_[shape]);
  return true;
}

bool DebrisStage::EnsurePrograms(int shape) {
  if (latch_) return false;
  // simProgram_ stands for the whole shared set. That holds because a failure in any of them
  // releases them all below, so a ready simulation program means BuildShared finished.
  if ((!simProgram_.IsReady() && !BuildShared()) || (!splatPrograms_[shape].IsReady() && !BuildSplat(shape))) {
    ReleasePrograms();
    // Without the latch a broken shader would be compiled again on every frame. It covers all
    // shapes: one failing splat program turns the others off too.
    latch_ = true;
    return false;
  }
  return true;
}

void DebrisStage::ReleasePrograms() {
  simProgram_.Release();
  atlasProgram_.Release();
  clearProgram_.Release();
  composeProgram_.Release();
  copyProgram_.Release();
  for (ffglex::Shader& p : splatPrograms_) p.Release();
}

bool DebrisStage::Prepare(const DebrisMaterial& material, int scaledWidth, int scaledHeight, int hostWidth,
                          int hostHeight) {
  // Programs come before targets, so a failed build allocates nothing. What an early return leaves
  // in place is reused by the next call.
  if (scaledWidth <= 0 || scaledHeight <= 0 || hostWidth <= 0 || hostHeight <= 0) return false;
  if (!EnsurePrograms(ShapeOf(material))) return false;
  if (!effect_.Acquire(scaledWidth, scaledHeight)) return false;
  // The state does not depend on the output size, so living pieces survive a resize.
  if (!state_.Ready() && !state_.Allocate()) return false;
  if (!layers_.Ensure(hostWidth, hostHeight)) return false;
  // The vertex array is needed although the quads have no vertex buffers: a core profile refuses
  // to draw without one bound.
  if (!vao_) glGenVertexArrays(1, &vao_);
  if (!vao_) return false;
  // Stored last, so Aspect() changes only once everything for the new size exists.
  effectWidth_ = scaledWidth;
  effectHeight_ = scaledHeight;
  return true;
}

void DebrisStage::BeginEffectTarget() {
  const ffglex::RenderTarget& target = effect_.Get()->target;
  // Every user of a shared target clears it first.
  ClearTarget(target);
  // Bound after the clear, which puts the earlier framebuffer and viewport back. These two
  // settings are left in place for the caller's drawing and are not restored here.
  glstate::BindDrawFramebuffer(target.GetFBOID());
  glstate::Viewport(0, 0, target.GetWidth(), target.GetHeight());
}

// Needs params.row in 0 to 9. The -1 that means "off" would index before the table, so a frame
// without debris must not get here.
void DebrisStage::Run(const ffglex::ScreenQuad& quad, const DebrisFields& fields, const DebrisParams& params,
                      float frameStep, const GLint* viewport) {
  Simulate(quad, fields, params, frameStep);
  Composite(quad, kDebrisMaterials[params.row], frameStep, clock_.ptime, viewport);
}

void DebrisStage::Simulate(const ffglex::ScreenQuad& quad, const DebrisFields& fields, const DebrisParams& params,
                           float frameStep) {
  // Advanced before anything reads the clock, so the seed below and the ptime that Run hands to
  // Composite belong to the same frame. The first frame has counter 1 and seed 1.61803.
  clock_.Advance(frameStep);
  const DebrisMaterial& m = kDebrisMaterials[params.row];
  const float aspect = Aspect();
  // State texels are numbers, not colours, so blending would mix old values into them.
  DisableBlending(DebrisState::kStateTextures);
  // The viewport is one texel high and has one column for each piece, so a full quad runs the
  // simulation shader once per piece.
  ffglex::ScopedViewport viewport(0, 0, DebrisState::kPieces, 1);
  {
    ScopedSamplerActivation effect(kDebrisEffectUnit, EffectTexture());
    ScopedSamplerActivation s0(kDebrisStateUnit, state_.Current(0));
    ScopedSamplerActivation s1(kDebrisStateUnit + 1, state_.Current(1));
    ScopedSamplerActivation s2(kDebrisStateUnit + 2, state_.Current(2));
    ScopedSamplerActivation s3(kDebrisStateUnit + 3, state_.Current(3));
    ScopedSamplerActivation field(kDebrisFieldUnit, fields.maskField);
    ScopedSamplerActivation phys(kDebrisFieldUnit + 1, fields.physField);
    // Without motion data the mask is bound in its place, so the sampler has a texture this frame
    // needs anyway, and useMotion is 0.
    ScopedSamplerActivation motion(kDebrisFieldUnit + 2, fields.useMotion ? fields.motionField : fields.maskField);
    ffglex::Shader& p = simProgram_;
    p.Use();
    p.Set("useMotion", fields.useMotion ? 1.0f : 0.0f);
    p.Set("dt", frameStep);
    p.Set("amount", params.amount);
    p.Set("inertia", params.inertia);
    p.Set("seed", clock_.Seed());
    p.Set("aspect", aspect);
    p.Set("mG", m.mG);
    p.Set("mTau", m.mTau);
    p.Set("mInherit", m.mInherit);
    p.Set("mPop", m.mPop);
    p.Set("mSpin", m.mSpin);
    p.Set("mLife", m.mLife);
    p.Set("mSizeMin", m.mSizeMin);
    p.Set("mSizeMax", m.mSizeMax);
    p.Set("mSpawn", m.mSpawn);
    p.Set("mDrip", m.mDrip);
    p.Set("mTurb", m.mTurb);
    p.Set("mSizeBy", m.mSizeBy);
    p.Set("mRest", m.mRest);
    p.Set("mFric", m.mFric);
    // The host's setting scales the material's share: 0.5 gives 0.5 for "Solid", while "Light" has
    // a share of 0 and gets 0 at any setting.
    p.Set("mCollide", params.collide * m.mCollide);
    p.Set("mFloor", params.ground);
    ffglex::ScopedDrawFBOBinding bind(state_.OtherFramebuffer());
    quad.Draw();
  }
  {
    ScopedSamplerActivation effect(kDebrisEffectUnit, EffectTexture());
    ScopedSamplerActivation previous(kDebrisAtlasUnit, state_.CurrentAtlas().GetTextureID());
    // The atlas pass reads the state just written, still on the other side, together with the
    // previous atlas. It therefore has to run after the simulation draw and before the flip.
    ScopedSamplerActivation s0(kDebrisStateUnit, state_.OtherTexture(0));
    ScopedSamplerActivation s2(kDebrisStateUnit + 2, state_.OtherTexture(2));
    ffglex::Shader& p = atlasProgram_;
    p.Use();
    p.Set("aspect", aspect);
    DrawInto(state_.OtherAtlas(), quad);
  }
  state_.Flip();
}

void DebrisStage::Composite(const ffglex::ScreenQuad& quad, const DebrisMaterial& material, float frameStep,
                            float ptime, const GLint* viewport) {
  const float aspect = Aspect();
  const int shape = ShapeOf(material);
  ffglex::ScopedViewport hostViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  // The copy comes before the check of programs and layers, so a failure found there leaves out
  // just the pieces.
  CopyEffect(quad, viewport);
  // Checked again because this method can be called with another material or viewport than Prepare
  // saw; a new shape is compiled here.
  if (!EnsurePrograms(shape) || !layers_.Ensure(viewport[2], viewport[3])) return;

  DebrisCompositeInputs inputs(*this);
  ffglex::ScopedVAOBinding vao(vao_);
  {
    ffglex::ScopedDrawFBOBinding bind(layers_.Framebuffer());
    ffglex::ScopedViewport layerViewport(0, 0, layers_.Width(), layers_.Height());
    // The clear and splat programs go through the same drawing code with the same values, so the
    // cleared area matches the quads splatted afterwards. Outside it the layers keep leftovers of
    // earlier frames.
    auto drawQuads = [&](ffglex::Shader& p) {
      p.Use();
      SetCompositeUniforms(p, material, aspect, frameStep, ptime);
      p.Set("viewRect", 0.0f, 0.0f, float(layers_.Width()), float(layers_.Height()));
      p.Set("pixel", 1.0f / float(layers_.Width()), 1.0f / float(layers_.Height()));
      DrawPieceQuads(p);
    };
    // Blending is off so the clear overwrites old texels, and is switched on for the splats, which
    // have to accumulate.
    DisableBlending(DebrisLayers::kLayers);
    drawQuads(clearProgram_);
    EnableSplatBlending();
    drawQuads(splatPrograms_[shape]);
  }

  // With blending off, a pixel under several quads takes the last write instead of adding them up.
  DisableBlending(1);
  // The layers are bound for reading after their framebuffer's scope has ended; sampling a texture
  // while drawing into it is undefined in GL.
  ScopedSamplerActivation front(kDebrisLayerUnit, layers_.Texture(0));
  ScopedSamplerActivation back(kDebrisLayerUnit + 1, layers_.Texture(1));
  ScopedSamplerActivation glowFront(kDebrisLayerUnit + 2, layers_.Texture(2));
  ScopedSamplerActivation glowBack(kDebrisLayerUnit + 3, layers_.Texture(3));
  ffglex::Shader& p = composeProgram_;
  p.Use();
  SetCompositeUniforms(p, material, aspect, frameStep, ptime);
  // The layers start at 0, 0, but the host's viewport may not, so this pass passes the viewport's
  // origin along.
  p.Set("viewRect", float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
  p.Set("pixel", 1.0f / float(viewport[2]), 1.0f / float(viewport[3]));
  DrawPieceQuads(p);
}

void DebrisStage::CopyEffect(const ffglex::ScreenQuad& quad, const GLint* viewport) {
  const ffglex::RenderTarget& effect = effect_.Get()->target;
  glstate::EnsureRasterState();
  // GL refuses a framebuffer blit into a multisampled framebuffer unless the rectangles and the
  // formats match; the copy is drawn there instead, the same value into every sample of a pixel.
  GLint sampleBuffers = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  if (sampleBuffers > 0) {
    DisableBlending(1);
    ScopedSamplerActivation src(kDebrisEffectUnit, effect.GetTextureID());
    copyProgram_.Use();
    quad.Draw();
    return;
  }
  // Elsewhere a framebuffer blit is a plain copy where the sizes match, far cheaper than a drawn
  // pass; the main pass left fxTex valid premultiplied.
  const GLuint read = glstate::ReadFramebuffer();
  glstate::BindReadFramebuffer(effect.GetFBOID());
  const bool sameSize = effect.GetWidth() == viewport[2] && effect.GetHeight() == viewport[3];
  // A blit ignores the viewport, so its origin is added by hand: a viewport of 100, 50, 1920, 1080
  // fills 100, 50 to 2020, 1130. A smaller effect target, say 960 by 540, is stretched with linear
  // filtering.
  glBlitFramebuffer(0, 0, effect.GetWidth(), effect.GetHeight(), viewport[0], viewport[1], viewport[0] + viewport[2],
                    viewport[1] + viewport[3], GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glstate::BindReadFramebuffer(read);
}

// Expects the program in use and a vertex array bound. Two instanced draws give a piece one
// ordinary quad and one shadow quad, with all ordinary quads first; in the splat pass that order
// decides what blends over what.
void DebrisStage::DrawPieceQuads(ffglex::Shader& program) const {
  glstate::EnsureRasterState();
  program.Set("shadowQuads", 0);
  glDrawArraysInstanced(GL_TRIANGLES, 0, kQuadVertices, DebrisState::kPieces);
  program.Set("shadowQuads", 1);
  glDrawArraysInstanced(GL_TRIANGLES, 0, kQuadVertices, DebrisState::kPieces);
}

// Programs stay built, so the next Prepare recreates targets without compiling. The clock starts
// over together with the state.
void DebrisStage::ReleaseTargets() {
  effect_.Release();
  state_.Release();
  layers_.Release();
  clock_ = DebrisClock();
  effectWidth_ = effectHeight_ = 0;
}

void DebrisStage::Release() {
  ReleasePrograms();
  // Clearing the latch lets the next Prepare try the build again.
  latch_ = false;
  injectFailure_ = false;
  ReleaseTargets();
  glstate::DeleteVertexArray(vao_);
}

// Lists the stage's own state and layer textures; the effect target belongs to the shared registry
// and is left out.
std::vector<GLuint> DebrisStage::TextureNames() const {
  std::vector<GLuint> names = state_.TextureNames();
  for (GLuint tex : layers_.TextureNames()) names.push_back(tex);
  return names;
}

std::vector<GLuint> DebrisStage::FramebufferNames() const {
  std::vector<GLuint> names = state_.FramebufferNames();
  if (layers_.Framebuffer()) names.push_back(layers_.Framebuffer());
  return names;
}

// Takes the current side of the state, so it has to be built after Simulate has flipped. The
// bindings last as long as the object.
DebrisCompositeInputs::DebrisCompositeInputs(const DebrisStage& stage)
    : effect_(kDebrisEffectUnit, stage.EffectTexture()),
      atlas_(kDebrisAtlasUnit, stage.State().CurrentAtlas().GetTextureID()),
      s0_(kDebrisStateUnit, stage.State().Current(0)),
      s1_(kDebrisStateUnit + 1, stage.State().Current(1)),
      s2_(kDebrisStateUnit + 2, stage.State().Current(2)),
      s3_(kDebrisStateUnit + 3, stage.State().Current(3)) {}

// Shared by the clear, splat, compose and reference programs; SetSamplers skips names a program
// lacks.
void SetCompositeSamplers(ffglex::Shader& p) {
  SetStateSamplers(p);
  SetSamplers(p, {{"fxTex", kDebrisEffectUnit},
                  {"atlasTex", kDebrisAtlasUnit},
                  {"frontLayer", kDebrisLayerUnit},
                  {"backLayer", kDebrisLayerUnit + 1},
                  {"glowFrontLayer", kDebrisLayerUnit + 2},
                  {"glowBackLayer", kDebrisLayerUnit + 3}});
}

// Called after Use() by the programs that draw pieces. Passing ptime and the step in, instead of
// reading the clock, lets another caller draw the same moment again.
void SetCompositeUniforms(ffglex::Shader& p, const DebrisMaterial& m, float aspect, float frameStep, float ptime) {
  p.Set("aspect", aspect);
  p.Set("lastDt", frameStep);
  p.Set("ptime", ptime);
  p.Set("mLife", m.mLife);
  p.Set("mStretch", m.mStretch);
  p.Set("mExpand", m.mExpand);
  p.Set("mTwinkle", m.mTwinkle);
  p.Set("mAdditive", m.mAdditive);
  p.Set("mQuant", m.mQuant);
  p.Set("mFlutA", m.mFlutA);
  p.Set("mFlutW", m.mFlutW);
  p.Set("mShape", m.mShape);
}

}  // namespace fx
