// Per-pixel debris composite: every output pixel visits all 96 pieces, as the composite was first
// formulated. Not part of the plug-in: tests compare the splatted composite with it and the
// debris benchmark measures both.
//   --- Compile() with a GL context current; Draw() as often as needed; Release()
#pragma once

#include "DebrisStage.h"

namespace fx {

class DebrisReference {
 public:
  bool Compile();
  bool Ready() const { return program_.IsReady(); }
  void Release();
  // Draws the stage's current state over and under fxTex into the bound framebuffer with
  // `viewport`, like DebrisStage::Composite.
  void Draw(const ffglex::ScreenQuad& quad, const DebrisStage& stage, const DebrisMaterial& material, float frameStep,
            float ptime, const GLint* viewport);

 private:
  ffglex::Shader program_;
};

}  // namespace fx
