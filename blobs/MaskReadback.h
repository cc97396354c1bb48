// MaskReadback: asynchronous read-back of one channel of a float field, averaged over the blob
// finder's 4 x 4-texel cells on the GPU (a pass into a small float target, then a
// transform-feedback pass that captures one mean per vertex into a buffer), with a fence, so that
// the CPU never waits for the GPU and only the cell means cross the bus.
//   --- Collect(cellMeans) each frame: polls the fence with a zero timeout; once the GPU is done,
//       copies the cell means of the read-back in flight and reports its field size and channel
//   --- Start(texture, width, height, channel) when nothing is in flight
//   --- Release() in the GL clean-up
// The pass needs no pixel-pack state and no read framebuffer, so nothing the host may have set
// there can break it. GL objects are created lazily in Start; every call leaves the host's GL
// state as it found it.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "RenderTarget.h"
#include "Shader.h"

namespace blobs {

// Field size and channel of a collected read-back.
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

  // Polls the read-back in flight without waiting. When the GPU has finished it, `cellMeans`
  // receives (width / 4) x (height / 4) cell means of the pending field (bottom row of cells
  // first) and the pending size and channel are returned. Nothing in flight, not yet finished, a
  // failed wait or a failed mapping return nothing; the last two drop the read-back.
  std::optional<ReadbackInfo> Collect(std::vector<float>& cellMeans);

  // Starts averaging `channel` (0..3) of `texture` (width x height, float) over 4 x 4-texel cells
  // into the read-back buffer and inserts a fence. Does nothing and answers false while a
  // read-back is in flight, for a field smaller than one cell, a channel outside 0..3, when
  // `texture` is not a texture or the pass cannot be built.
  bool Start(GLuint texture, int32_t width, int32_t height, int32_t channel);

  // Forgets the read-back in flight (its fence is deleted); the pass objects stay.
  void Drop();
  // Deletes the fence, the buffer, the means' target and the pass objects; the next Start
  // recreates them.
  void Release();

  bool InFlight() const { return fence_ != nullptr; }
  int64_t AllocatedBytes() const { return allocatedBytes_; }

 private:
  bool Prepare(int32_t gridWidth, int32_t gridHeight);

  ffglex::Shader meansProgram_;  // the cell means into means_
  ffglex::Shader program_;       // their capture into the buffer
  ffglex::RenderTarget means_;
  GLuint feedback_ = 0;  // transform-feedback object holding the buffer's binding
  GLuint vao_ = 0;       // empty vertex array; its element buffer binding maps the buffer
  GLuint buffer_ = 0;
  int64_t allocatedBytes_ = 0;
  GLsync fence_ = nullptr;
  int32_t pendingWidth_ = 0;
  int32_t pendingHeight_ = 0;
  int32_t pendingChannel_ = 0;
};

}  // namespace blobs
