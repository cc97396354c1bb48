// The `stab` stage: input alpha stabilisation over time (its output replaces the input for the
// rest of the frame) and the motion reveal detector that feeds revealField.
// At the input's own size the pass is drawn only over the tiles where it may change the input: a
// pixel whose alpha and previous alpha are each 0 or 1 comes out as it went in (stab_busy.glsl),
// so the input is copied into the target with a framebuffer blit (a plain copy, far cheaper than
// a drawn pass on llvmpipe) and the pass drawn over the rest (OverlayTiles' runs, the main vertex
// program). The blit is used for input textures of 8-bit RGBA or RGB whose real size is the
// one the host gives, checked when the texture or its size changes; any other is drawn whole.
#pragma once

#include <string>

#include "OverlayTiles.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

struct StabiliseSettings {
  bool stabOn;
  bool revealOn;
  float edgeSmooth;
  float motionSens;
  float motionDecay;
};

class StabiliseStage {
 public:
  // `mainVertex`: the main vertex program, which draws the pass over tiles.
  bool Compile(const std::string& mainVertex);
  // Runs the stage; returns the stabilised input texture, or 0 when the raw input stays in use.
  // `width`/`height`: the stabilised size (the input's allocated size, limited when scaled);
  // `inputTexels`: it is the input's allocated size.
  GLuint Run(const ffglex::ScreenQuad& quad, GLuint input, int width, int height, bool inputTexels,
             const StabiliseSettings& s, float frameStep);
  // Off: the pass is drawn over the whole target (a check of the tiles; the warm-up draws both).
  void SetTiles(bool on) { tilesOn_ = on; }
  bool TilesOn() const { return tilesOn_; }
  // Current reveal history, or 0.
  GLuint RevealTexture() const { return reveal_.Ready() ? reveal_.Current().GetTextureID() : 0; }
  // Releases the targets and forgets the history: the next Run starts afresh.
  void ReleaseTargets();
  void Release();

 private:
  void RunReveal(const ffglex::ScreenQuad& quad, GLuint previous, const StabiliseSettings& s,
                 float frameStep);

  // True when the pass could be drawn over its tiles into stab_.Other(), the rest a copy of the
  // input.
  bool RunTiled(const ffglex::ScreenQuad& quad, GLuint input, float amin, float warm);
  bool Copyable(GLuint input);
  void CopyInput(GLuint input);
  // Runs `use` with the input attached to the read framebuffer (the host's binding put back).
  template <class Use>
  void WhileAttached(GLuint input, const Use& use);

  ffglex::Shader stabProgram_, stabTexelsProgram_, revealProgram_;
  ffglex::Shader busyProgram_, marksProgram_, stabTilesProgram_;
  bool revealLatch_ = false;
  bool tilesOn_ = true;
  TargetPair stab_, reveal_;
  ffglex::RenderTarget busy_;  // one texel per block of 4 x 4 pixels: 1 where the pass may change one
  OverlayTiles tiles_;
  GLuint copyFramebuffer_ = 0;  // reads the input for the blit
  struct {
    GLuint texture = 0;
    int width = 0, height = 0;
    bool copyable = false;
  } copySource_;  // the input last checked for the blit
  int width_ = 0, height_ = 0;
  int stabWarm_ = 0, revealWarm_ = 0;
  bool stabActive_ = false, revealActive_ = false;
};

}  // namespace fx
