// The learned background of the "Background" mask source.
#include "BackgroundModel.h"

#include "PassDraw.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
// Learns what the background looks like by comparing each frame with the model left by the frame
// before. Run samples the input against that model, sums the samples into blocks, folds the blocks
// into a single state texel, and then lets that state steer how the model is updated. The order is
// fixed: each pass reads what the one before it wrote, and a flip follows each write to a
// two-sided target.
extern const char background_sample[];
extern const char background_reduce[];
extern const char background_state[];
extern const char background_update[];
}  // namespace fxsrc

namespace fx {

namespace {
// Field texels summed per block by the first reduction pass (each side).
constexpr int kBlock = 8;
// Share of its difference a background texel learns per 1/60 s (time constant about 1.7 s).
constexpr float kLearnPer60th = 0.01f;
}  // namespace

using ffglex::ScopedSamplerActivation;

bool BackgroundModel::EnsurePrograms() {
  // This program is compiled last, so its being ready means the other three are too.
  if (updateProgram_.IsReady()) return true;
  if (latch_) return false;
  if (!CompilePass(sampleProgram_, fxsrc::background_sample) || !CompilePass(reduceProgram_, fxsrc::background_reduce) ||
      !CompilePass(stateProgram_, fxsrc::background_state) || !CompilePass(updateProgram_, fxsrc::background_update)) {
    sampleProgram_.Release();
    reduceProgram_.Release();
    stateProgram_.Release();
    updateProgram_.Release();
    // Without the latch a broken shader would be compiled again on every frame.
    latch_ = true;
    return false;
  }
  return true;
}

bool BackgroundModel::EnsureTargets(TargetSize field) {
  if (field == size_ && sample_.IsReady()) return true;
  ReleaseTargets();
  // Rounds up so that a partial block at the edge still gets a texel: a width of 100 gives (100 +
  // 7) / 8 = 13 blocks, where plain division would drop the last 4 columns.
  const GLsizei blocksW = (field.width + kBlock - 1) / kBlock, blocksH = (field.height + kBlock - 1) / kBlock;
  // A cleared state starts learning; the model is filled by the first sample.
  if (!sample_.Initialise(field.width, field.height, GL_RGBA32F) ||
      !blocks_.Initialise(blocksW, blocksH, GL_RGBA32F) || !state_.Allocate(1, 1, GL_RGBA32F, true) ||
      !model_.Allocate(field.width, field.height, GL_RGBA32F, true)) {
    ReleaseTargets();
    return false;
  }
  size_ = field;
  return true;
}

bool BackgroundModel::Run(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV, TargetSize field,
                          float lumaKey, float frameStep) {
  // The empty test comes first, so a zero size never reaches the allocation or the divisions for
  // fieldTexel.
  if (field.Empty() || !EnsurePrograms() || !EnsureTargets(field)) return false;
  {
    ScopedSamplerActivation in(kInputUnit, input);
    // Still last frame's mean, because model_ flips only at the end of Run.
    ScopedSamplerActivation mean(kPassUnit, MeanTexture());
    ScopedSamplerActivation var(kPassUnit + 1, VarianceTexture());
    sampleProgram_.Use();
    sampleProgram_.Set("inputTexture", int(kInputUnit));
    sampleProgram_.Set("meanTex", int(kPassUnit));
    sampleProgram_.Set("varTex", int(kPassUnit + 1));
    sampleProgram_.Set("maxUV", maxU, maxV);
    sampleProgram_.Set("fieldTexel", 1.0f / float(field.width), 1.0f / float(field.height));
    sampleProgram_.Set("lumaKey", lumaKey);
    DrawInto(sample_, quad);
  }
  {
    ScopedSamplerActivation src(kPassUnit, sample_.GetTextureID());
    reduceProgram_.Use();
    reduceProgram_.Set("sampleTex", int(kPassUnit));
    DrawInto(blocks_, quad);
  }
  {
    ScopedSamplerActivation blocks(kPassUnit, blocks_.GetTextureID());
    ScopedSamplerActivation prev(kPassUnit + 1, state_.Current().GetTextureID());
    stateProgram_.Use();
    stateProgram_.Set("blockTex", int(kPassUnit));
    stateProgram_.Set("prevState", int(kPassUnit + 1));
    stateProgram_.Set("dt", frameStep);
    DrawInto(state_.Other(), quad);
  }
  // Flipped before the update pass so that StateTexture() there, and for the caller afterwards, is
  // this frame's state.
  state_.Flip();
  {
    // The input's unit is free here; the fourth texture goes there.
    ScopedSamplerActivation sample(kInputUnit, sample_.GetTextureID());
    ScopedSamplerActivation mean(kPassUnit, MeanTexture());
    ScopedSamplerActivation var(kPassUnit + 1, VarianceTexture());
    ScopedSamplerActivation state(kPassUnit + 2, StateTexture());
    updateProgram_.Use();
    updateProgram_.Set("sampleTex", int(kInputUnit));
    updateProgram_.Set("meanTex", int(kPassUnit));
    updateProgram_.Set("varTex", int(kPassUnit + 1));
    updateProgram_.Set("stateTex", int(kPassUnit + 2));
    updateProgram_.Set("dt", frameStep);
    // The kept share is what gets scaled to the frame time, since kept shares multiply: two 1/60 s
    // steps keep 0.99 * 0.99 = 0.9801 and so learn 0.0199, not 0.02.
    updateProgram_.Set("learnRate", 1.0f - PerFrame(1.0f - kLearnPer60th, frameStep));
    // Drawn into the other side because GL leaves reading and writing the same texture in one draw
    // undefined.
    DrawInto(model_.Other(), quad);
  }
  model_.Flip();
  return true;
}

void BackgroundModel::ReleaseTargets() {
  sample_.Release();
  blocks_.Release();
  state_.Release();
  model_.Release();
  size_ = TargetSize{};
}

void BackgroundModel::Release() {
  sampleProgram_.Release();
  reduceProgram_.Release();
  stateProgram_.Release();
  updateProgram_.Release();
  latch_ = false;
  ReleaseTargets();
}

}  // namespace fx
