// The `pre` stage: the effect's fxPre drawn once per frame into a reduced target (RGBA16F, or
// RGBA32F at a fixed per-cell size), which the main pass samples as preTex.
#pragma once

#include <string>

#include "EffectPassInputs.h"
#include "FrameContext.h"
#include "OptionalPassSettings.h"
#include "PassDraw.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

class PreStage {
 public:
  // The PRE program: the kit's vertex program and the assembled PRE text with the kit header.
  bool Compile(const std::string& vertex, const std::string& fragment);
  // (Re)creates the target when its size changed, then draws. A target that cannot be created
  // leaves the size 0: no pass and no binding this frame, retried on the next.
  void Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const PreSettings& s,
           const EffectPassInputs& in, const KitUniformSender& sendKit, const TargetFactory& create);
  void Release();

  bool Ready() const { return !size_.Empty(); }
  TargetSize Size() const { return size_; }
  GLuint Texture() const { return target_.GetTextureID(); }

 private:
  ffglex::Shader program_;
  ffglex::RenderTarget target_;
  TargetSize size_;
};

}  // namespace fx
