// The `hist` stage: a ring of up to four past frames (echo slots, RGBA8), captured from the
// frame's input at most once per interval and refilled at once when the history is new or stale.
// The main pass reads them newest first as echoTex0..echoTex3 with their ages.
#pragma once

#include "FrameContext.h"
#include "OptionalPassSettings.h"
#include "PassDraw.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"

namespace fx {

class HistoryStage {
 public:
  bool Compile();
  // (Re)creates the slots when the size changed, then captures when due. `interval`: seconds
  // between captures (the `Delay` parameter or the setting).
  void Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const HistorySettings& s, double interval,
           const TargetFactory& create);
  // GL release: program and slots; the next frame refills the history.
  void Release();

  // The slots exist (false after a failed creation: no capture and no binding this frame).
  bool Ready() const { return !size_.Empty(); }
  TargetSize Size() const { return size_; }
  // Slot texture for echoTex<i>, newest first; with fewer than four slots the oldest repeats.
  GLuint EchoTexture(int i) const { return slots_[SlotFor(i)].GetTextureID(); }
  // Seconds since that slot was captured (never negative).
  float EchoAge(int i, double now) const;

 private:
  int SlotFor(int i) const;
  bool SlotsReady(int count) const;
  void ReleaseSlots();

  ffglex::Shader copy_;
  ffglex::RenderTarget slots_[kMaxHistorySlots];
  int count_ = 0;
  TargetSize size_;
  int writeIndex_ = 0;
  double stamps_[kMaxHistorySlots] = {};
  double lastCapture_ = -1.0;  // host seconds; < 0 = never
};

}  // namespace fx
