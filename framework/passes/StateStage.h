// The `state` stage: the effect's fxState run one or more times per frame over a ping-pong pair
// (RGBA16F), each pass reading the previous result as stateTex: a memory kept from frame to
// frame. The memory restarts (cleared, stateDt 1/60) when the targets are new or the host time
// jumps back or pauses for more than a second.
#pragma once

#include <string>

#include "EffectPassInputs.h"
#include "FrameContext.h"
#include "OptionalPassSettings.h"
#include "PassDraw.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

class StateStage {
 public:
  // The STATE program: the kit's vertex program and the assembled STATE text with the kit header.
  bool Compile(const std::string& vertex, const std::string& fragment);
  // `preTexture`: the PRE output (0 when there is none this frame) with its size.
  void Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const StateSettings& s,
           const EffectPassInputs& in, GLuint preTexture, TargetSize preSize, const KitUniformSender& sendKit,
           const TargetFactory& create);
  // GL release: program and targets; the next frame restarts the memory.
  void Release();

  bool Ready() const { return !size_.Empty(); }
  TargetSize Size() const { return size_; }
  // The last written member.
  GLuint Texture() const { return pair_.Current().GetTextureID(); }
  float Dt() const { return dt_; }

 private:
  ffglex::Shader program_;
  TargetPair pair_;
  TargetSize size_;
  double last_ = -1.0;  // host seconds of the last run; < 0 = never
  float dt_ = 1.0f / 60.0f;
};

}  // namespace fx
