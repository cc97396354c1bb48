// A ping-pong pair of render targets: a pass reads Current() and writes Other(), then Flip().
#pragma once

#include "RenderTarget.h"

namespace fx {

class TargetPair {
 public:
  // (Re)creates both targets; `clear` fills them with transparent black. False (and nothing held)
  // when either cannot be created.
  bool Allocate(GLsizei width, GLsizei height, GLenum format, bool clear);
  void Release();
  bool Ready() const { return targets_[0].IsReady() && targets_[1].IsReady(); }

  const ffglex::RenderTarget& Current() const { return targets_[index_]; }
  const ffglex::RenderTarget& Other() const { return targets_[1 - index_]; }
  void Flip() { index_ = 1 - index_; }

 private:
  ffglex::RenderTarget targets_[2];
  int index_ = 0;
};

// Clears a target to transparent black (temporary viewport, bindings restored).
void ClearTarget(const ffglex::RenderTarget& target);

}  // namespace fx
