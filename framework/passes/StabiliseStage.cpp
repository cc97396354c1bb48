// Input stabilisation and motion reveal.
#include "StabiliseStage.h"

#include <algorithm>

#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"

namespace fxsrc {
// Evens out the input's alpha over time and, when asked, detects motion between successive
// stabilised frames. Each run reads the input and the previous result, writes the other side of a
// texture pair and flips it, so the new result becomes the next frame's history. The cheap path
// copies the input and redraws only marked tiles; when it declines, one pass covers the whole
// target. Reveal runs after the flip because it compares the new result with the one before.
// Warm-up counters tell the shaders when history may be used, and restart whenever that history is
// lost.
extern const char stabilise[];
extern const char stab_busy[];
extern const char stab_tiles[];
extern const char reveal[];
}  // namespace fxsrc

namespace fx {

using ffglex::ScopedSamplerActivation;

namespace {
// Pixels a side of the blocks the first step of the tiles marks.
constexpr int kBlockPx = 4;
// FX_TILE_BLOCKS comes from an integer division that would drop a remainder, so the marks would no
// longer cover a full tile.
static_assert(OverlayTiles::kTilePx % kBlockPx == 0, "a tile is a whole number of blocks");
// The units the stage binds: the input, the previous frame, the tiles' mask.
constexpr GLuint kInputUnit = 0, kPrevUnit = 1, kMaskUnit = 2;
}  // namespace

// Stops at the first failure. The reveal program is not built here: Run compiles it when reveal is
// first switched on.
bool StabiliseStage::Compile(const std::string& mainVertex) {
  return CompilePass(stabProgram_, fxsrc::stabilise, "#define FX_STAB_TEXELS 0\n") &&
         CompilePass(stabTexelsProgram_, fxsrc::stabilise, "#define FX_STAB_TEXELS 1\n") &&
         CompilePass(busyProgram_, fxsrc::stab_busy) &&
         CompilePass(marksProgram_, fxsrc::stab_tiles,
                     "#define FX_TILE_BLOCKS " + std::to_string(OverlayTiles::kTilePx / kBlockPx) + "\n") &&
         stabTilesProgram_.Compile(mainVertex, WithDefines(fxsrc::stabilise, "#define FX_STAB_TEXELS 1\n")) &&
         tiles_.Compile();
}

GLuint StabiliseStage::Run(const ffglex::ScreenQuad& quad, GLuint input, int width, int height, bool inputTexels,
                           const StabiliseSettings& s, float frameStep) {
  // The targets stay allocated while both switches are off; clearing the flags makes the next
  // active run warm up again instead of trusting old frames.
  if (!s.stabOn && !s.revealOn) {
    stabActive_ = revealActive_ = false;
    return 0;
  }
  if (!stabActive_) stabWarm_ = revealWarm_ = kWarmUpFrames;
  if (s.revealOn) {
    if (!revealActive_) revealWarm_ = kWarmUpFrames;
    revealActive_ = true;
  } else {
    revealActive_ = false;
  }
  stabActive_ = true;

  width = std::max(width, 1);
  height = std::max(height, 1);
  // The stored size is zeroed before allocating, so after a failure the raw input stays in use and
  // the next call tries again.
  if (width != width_ || height != height_ || !stab_.Ready()) {
    reveal_.Release();
    width_ = height_ = 0;
    if (!stab_.Allocate(width, height, GL_RGBA8, false)) return 0;
    width_ = width;
    height_ = height;
    // Both are sized from the old dimensions; RunTiled makes them again when it next needs them.
    busy_.Release();
    tiles_.ReleaseTargets();
    stabWarm_ = revealWarm_ = kWarmUpFrames;
  }

  if (s.revealOn) {
    // The latch remembers a failed compile, so it is not repeated every frame; stabilisation
    // carries on without reveal.
    if (!revealProgram_.IsReady() && !revealLatch_ && !CompilePass(revealProgram_, fxsrc::reveal))
      revealLatch_ = true;
    if (revealProgram_.IsReady() && !reveal_.Ready()) {
      if (reveal_.Allocate(width_, height_, GL_RGBA8, false))
        revealWarm_ = kWarmUpFrames;
      else
        reveal_.Release();
    }
  }

  {
    const float amin = 1.0f - PerFrame(0.9f * s.edgeSmooth, frameStep);
    // Stays 0 for the first kWarmUpFrames runs after a restart, since the counter drops only after
    // each draw.
    const float warm = stabWarm_ < 1 ? 1.0f : 0.0f;
    ScopedSamplerActivation in(kInputUnit, input);
    ScopedSamplerActivation prev(kPrevUnit, stab_.Current().GetTextureID());
    // RunTiled gives up only before it touches the stabilised target, so the full pass can still
    // follow. Both paths write stab_.Other(), which the one flip below relies on.
    if (!inputTexels || !tilesOn_ || !RunTiled(quad, input, amin, warm)) {
      ffglex::Shader& program = inputTexels ? stabTexelsProgram_ : stabProgram_;
      program.Use();
      program.Set("inputTexture", int(kInputUnit));
      program.Set("prevTex", int(kPrevUnit));
      program.Set("amin", amin);
      program.Set("warm", warm);
      DrawInto(stab_.Other(), quad);
    }
  }
  // Taken before the flip, as Current() names the new frame afterwards.
  const GLuint previous = stab_.Current().GetTextureID();
  stab_.Flip();
  if (stabWarm_ > 0) --stabWarm_;

  if (s.revealOn && revealProgram_.IsReady() && reveal_.Ready()) RunReveal(quad, previous, s, frameStep);
  return stab_.Current().GetTextureID();
}

bool StabiliseStage::RunTiled(const ffglex::ScreenQuad& quad, GLuint input, float amin, float warm) {
  if (!Copyable(input) || !tiles_.Prepare(width_, height_)) return false;
  // Rounds up so a partial block at the edge is still marked: a width of 1921 gives 481 blocks,
  // 1920 gives 480.
  const int blocksAcross = (width_ + kBlockPx - 1) / kBlockPx, blocksUp = (height_ + kBlockPx - 1) / kBlockPx;
  if (!busy_.IsReady() && !busy_.Initialise(blocksAcross, blocksUp, GL_R8, GL_NEAREST)) return false;
  // The blocks the pass may change, then the tiles they lie in (the units the pass reads stay as
  // they are: the marks go through the mask's unit).
  busyProgram_.Use();
  busyProgram_.Set("inputTexture", int(kInputUnit));
  busyProgram_.Set("prevTex", int(kPrevUnit));
  DrawIntoFramebuffer(busy_.GetFBOID(), blocksAcross, blocksUp, quad);
  ffglex::glstate::BindTexture(kMaskUnit, busy_.GetTextureID());
  marksProgram_.Use();
  marksProgram_.Set("busy", int(kMaskUnit));
  {
    const ffglex::ScopedDrawFBOBinding keep(ffglex::glstate::DrawFramebuffer());
    tiles_.DrawMask(quad, marksProgram_, kMaskUnit);
  }
  // Must come before the tiles are drawn, because the blit overwrites the whole target.
  CopyInput(input);
  ffglex::ScopedDrawFBOBinding bind(stab_.Other().GetFBOID());
  ffglex::glstate::Viewport(0, 0, width_, height_);
  stabTilesProgram_.Use();
  stabTilesProgram_.Set("inputTexture", int(kInputUnit));
  stabTilesProgram_.Set("prevTex", int(kPrevUnit));
  // Copyable has confirmed that the texture's real size equals the target's, so the full 0..1
  // range is picture.
  stabTilesProgram_.Set("maxUV", 1.0f, 1.0f);
  stabTilesProgram_.Set("amin", amin);
  stabTilesProgram_.Set("warm", warm);
  tiles_.DrawTiles(stabTilesProgram_, kMaskUnit, {1, 0, 0, 0});
  return true;
}

bool StabiliseStage::Copyable(GLuint input) {
  if (input == copySource_.texture && width_ == copySource_.width && height_ == copySource_.height)
    return copySource_.copyable;
  // Stored as not copyable first, so every early return below is remembered for this texture and
  // size.
  copySource_ = {input, width_, height_, false};
  if (!copyFramebuffer_) glGenFramebuffers(1, &copyFramebuffer_);
  if (!copyFramebuffer_) return false;
  // The input is bound on its unit: its format, real size and what a read of it sees beyond the
  // texels (a blit takes level 0 as stored, a texel read the base level through the swizzle),
  // read once for this texture and size.
  GLint format = 0, w = 0, h = 0, base = 0;
  GLint swizzle[4] = {0, 0, 0, 0};
  // The queries below read whichever texture is bound on the active unit.
  ffglex::glstate::ActiveTexture(kInputUnit);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  const bool plain =
      swizzle[0] == GL_RED && swizzle[1] == GL_GREEN && swizzle[2] == GL_BLUE && swizzle[3] == GL_ALPHA;
  if ((format != GL_RGBA8 && format != GL_RGB8) || w != width_ || h != height_ || base != 0 || !plain)
    return false;
  WhileAttached(input, [this] {
    copySource_.copyable = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  });
  return copySource_.copyable;
}

// Only the read binding changes, so `use` may bind its own draw framebuffer.
template <class Use>
void StabiliseStage::WhileAttached(GLuint input, const Use& use) {
  const GLuint read = ffglex::glstate::ReadFramebuffer();
  ffglex::glstate::BindReadFramebuffer(copyFramebuffer_);
  // Attached for `use` alone: the host's texture is never held beyond it.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, input, 0);
  use();
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  ffglex::glstate::BindReadFramebuffer(read);
}

void StabiliseStage::CopyInput(GLuint input) {
  // A blit obeys the scissor test, so the raster state is settled first.
  ffglex::glstate::EnsureRasterState();
  WhileAttached(input, [this] {
    ffglex::ScopedDrawFBOBinding bind(stab_.Other().GetFBOID());
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  });
}

void StabiliseStage::RunReveal(const ffglex::ScreenQuad& quad, GLuint previous, const StabiliseSettings& s,
                               float frameStep) {
  {
    ScopedSamplerActivation cur(0, stab_.Current().GetTextureID());
    ScopedSamplerActivation prev(1, previous);
    ScopedSamplerActivation hist(2, reveal_.Current().GetTextureID());
    revealProgram_.Use();
    revealProgram_.Set("curTex", 0);
    revealProgram_.Set("prevTex", 1);
    revealProgram_.Set("histTex", 2);
    revealProgram_.Set("texel", 1.0f / float(width_), 1.0f / float(height_));
    // Higher sensitivity lowers the threshold: 0 gives 0.14, 0.5 gives 0.085 and 1 gives 0.03.
    revealProgram_.Set("thr", 0.14f - 0.11f * s.motionSens);
    revealProgram_.Set("decay", PerFrame(std::clamp(s.motionDecay, 0.0f, 0.999f), frameStep));
    // Needs both countdowns finished: reveal may be switched on long after stabilisation has
    // warmed up, and its own history is then still new.
    revealProgram_.Set("warm", revealWarm_ < 1 && stabWarm_ < 1 ? 1.0f : 0.0f);
    DrawInto(reveal_.Other(), quad);
  }
  reveal_.Flip();
  if (revealWarm_ > 0) --revealWarm_;
}

// Zeroed sizes force a new allocation, and the cleared flags restart both warm-ups on the next
// run.
void StabiliseStage::ReleaseTargets() {
  stab_.Release();
  reveal_.Release();
  busy_.Release();
  tiles_.ReleaseTargets();
  ffglex::glstate::DeleteFramebuffer(copyFramebuffer_);
  copySource_ = {};
  width_ = height_ = 0;
  stabActive_ = revealActive_ = false;
}

void StabiliseStage::Release() {
  stabProgram_.Release();
  stabTexelsProgram_.Release();
  busyProgram_.Release();
  marksProgram_.Release();
  stabTilesProgram_.Release();
  tiles_.Release();
  revealProgram_.Release();
  // Lets a later run try the reveal compile again.
  revealLatch_ = false;
  ReleaseTargets();
}

}  // namespace fx
