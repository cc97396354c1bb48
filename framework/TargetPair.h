// A ping-pong pair of render targets: a pass reads Current() and writes Other(), then Flip().
// Works with the kit's one-output target and with MultiOutputTarget.
#pragma once

#include "MultiOutputTarget.h"
#include "RenderTarget.h"

namespace fx {

// Clears a framebuffer to transparent black (every draw buffer; temporary viewport, bindings and
// the clear colour restored).
void ClearFramebuffer(GLuint fbo, GLsizei width, GLsizei height);

template <class Target>
void ClearTarget(const Target& target) {
  ClearFramebuffer(target.GetFBOID(), target.GetWidth(), target.GetHeight());
}

template <class Target>
class BasicTargetPair {
 public:
  // (Re)creates both targets; `clear` fills them with transparent black. False (and nothing held)
  // when either cannot be created.
  bool Allocate(GLsizei width, GLsizei height, GLenum format, bool clear) {
    return AllocateWith([](Target& t, GLsizei w, GLsizei h, GLenum f) { return t.Initialise(w, h, f); },
                        width, height, format, clear);
  }
  // The same, creating each target through `create(target, width, height, format)`.
  template <class Create>
  bool AllocateWith(const Create& create, GLsizei width, GLsizei height, GLenum format, bool clear) {
    Release();
    if (!create(targets_[0], width, height, format) || !create(targets_[1], width, height, format)) {
      Release();
      return false;
    }
    if (clear) {
      ClearTarget(targets_[0]);
      ClearTarget(targets_[1]);
    }
    return true;
  }
  void Release() {
    targets_[0].Release();
    targets_[1].Release();
    index_ = 0;
  }
  bool Ready() const { return targets_[0].IsReady() && targets_[1].IsReady(); }

  const Target& Current() const { return targets_[index_]; }
  const Target& Other() const { return targets_[1 - index_]; }
  void Flip() { index_ = 1 - index_; }

 private:
  Target targets_[2];
  int index_ = 0;
};

using TargetPair = BasicTargetPair<ffglex::RenderTarget>;
using TwoOutputPair = BasicTargetPair<TwoOutputTarget>;

}  // namespace fx
