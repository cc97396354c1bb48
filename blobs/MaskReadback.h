// MaskReadback: asynchronous copy of a float field texture into main memory through a
// pixel-pack buffer and a fence, so that the CPU never waits for the GPU.
//   --- Collect(copy) each frame: polls the fence with a zero timeout; once the GPU is done,
//       copies the readback in flight into `copy` and reports its size and channel
//   --- Start(texture, width, height, channel) when nothing is in flight
//   --- Release() in the GL clean-up
// Every call leaves the pixel-pack buffer binding, the framebuffer bindings and the pack
// alignment as it found them. GL objects are created lazily in Start.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace blobs {

// Size and channel of a collected readback.
struct ReadbackInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channel = 0;
};

class MaskReadback {
 public:
  MaskReadback() = default;
  MaskReadback(const MaskReadback&) = delete;
  MaskReadback& operator=(const MaskReadback&) = delete;

  // Polls the readback in flight without waiting. When the GPU has finished it, `copy` receives
  // pending width x pending height x 4 floats (bottom row first) and the pending size and channel
  // are returned. Nothing in flight, not yet finished, a failed wait or a failed mapping return
  // nothing; the last two drop the readback.
  std::optional<ReadbackInfo> Collect(std::vector<float>& copy);

  // Starts reading the rectangle (0, 0, width, height) of `texture` (RGBA float) into the
  // pixel-pack buffer and inserts a fence. Does nothing and answers false while a readback is in
  // flight, for an empty size or when `texture` cannot be read.
  bool Start(GLuint texture, int32_t width, int32_t height, int32_t channel);

  // Deletes the fence, the buffer and the read framebuffer; the next Start recreates them.
  void Release();

  bool InFlight() const { return fence_ != nullptr; }
  int64_t AllocatedBytes() const { return allocatedBytes_; }

 private:
  GLuint buffer_ = 0;
  int64_t allocatedBytes_ = 0;
  GLsync fence_ = nullptr;
  int32_t pendingWidth_ = 0;
  int32_t pendingHeight_ = 0;
  int32_t pendingChannel_ = 0;
  GLuint readFramebuffer_ = 0;  // attaches the texture being read
};

}  // namespace blobs
