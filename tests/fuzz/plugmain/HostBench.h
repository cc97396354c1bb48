// HostBench: the GL side of the call-sequence host, made once per process: the headless context,
// host framebuffers at the odd sizes frames are drawn at, input textures (some padded) and the
// host objects that make up "host state". Before calls it sets the state a host might have; after
// every call it checks that no GL error is pending and that none of that state changed, and
// aborts with a report otherwise (libFuzzer then keeps the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ffgl/FFGLTypes.h"

namespace plugmain {

// Aborts the process with a message; the way every check of the driver reports a fault.
[[noreturn]] void Violation(const char* format, ...) __attribute__((format(printf, 1, 2)));

class HostBench {
 public:
  // Creates the context on first use (once per process) and keeps it current.
  static HostBench& Get();

  // Sets every piece of host state the bench controls: the fixed non-default part (a bound
  // framebuffer and viewport, program, vertex array, active unit 5) and, per bit of `flags`,
  // hostile settings (scissor, blending, samplers, pixel-store state and buffers, culling and
  // masks, depth/stencil/sRGB/logic-op/discard, bound textures, buffers and clear colour).
  // Then records that state as what every call must leave.
  void ApplyHostState(uint8_t flags);

  // Binds the host framebuffer of size `sizeIndex` (draw and read) and a viewport on it picked by
  // `viewportVariant` (whole, inset, offset, larger than the framebuffer), records the state and
  // returns the framebuffer name.
  uint32_t BindFrameTarget(std::size_t sizeIndex, uint8_t viewportVariant);
  static std::size_t FrameSizeCount();

  // Input textures: the description a well-behaved host would send for texture `index`.
  const ffgl::FFGLTextureStruct& Input(std::size_t index) const { return inputs_[index]; }
  std::size_t InputCount() const { return inputs_.size(); }

  // Aborts when a GL error is pending or the host state differs from the recorded one.
  void Check(const char* afterCall);

 private:
  HostBench();
  void Record();
  std::vector<int> Snapshot();

  std::vector<uint32_t> framebuffers_, framebufferTextures_;
  std::vector<ffgl::FFGLTextureStruct> inputs_;
  uint32_t textures_[16] = {};
  uint32_t sampler_ = 0;
  uint32_t buffers_[4] = {};
  uint32_t vao_ = 0;
  uint32_t program_ = 0;
  std::vector<int> recorded_;
  std::vector<std::string> names_;
};

}  // namespace plugmain
