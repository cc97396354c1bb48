// MaskReadback: pixel-pack buffer, fence polling and the copy into main memory.
#include "MaskReadback.h"

#include <cstring>

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace blobs {

namespace {
// Bytes per RGBA float texel.
constexpr int64_t kTexelBytes = 16;
constexpr int kFloatsPerTexel = 4;
// Row alignment used for the read, in bytes: RGBA float rows are always a multiple of it.
constexpr GLint kPackAlignment = 4;
}  // namespace

std::optional<ReadbackInfo> MaskReadback::Collect(std::vector<float>& copy) {
  if (!fence_) return std::nullopt;
  const GLenum status = glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
  if (status == GL_TIMEOUT_EXPIRED) return std::nullopt;
  glDeleteSync(fence_);
  fence_ = nullptr;
  if (status == GL_WAIT_FAILED) return std::nullopt;

  const int64_t bytes = int64_t(pendingWidth_) * pendingHeight_ * kTexelBytes;
  ffglex::ScopedBufferBinding bind(GL_PIXEL_PACK_BUFFER, buffer_);
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
  if (!mapped) return std::nullopt;
  copy.resize(size_t(pendingWidth_) * size_t(pendingHeight_) * kFloatsPerTexel);
  std::memcpy(copy.data(), mapped, size_t(bytes));
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  return ReadbackInfo{pendingWidth_, pendingHeight_, pendingChannel_};
}

bool MaskReadback::Start(GLuint texture, int32_t width, int32_t height, int32_t channel) {
  if (fence_ || width < 1 || height < 1 || !glIsTexture(texture)) return false;

  if (readFramebuffer_ == 0) glGenFramebuffers(1, &readFramebuffer_);
  const GLuint previousRead = ffglex::glstate::ReadFramebuffer();
  ffglex::glstate::BindReadFramebuffer(readFramebuffer_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    if (buffer_ == 0) glGenBuffers(1, &buffer_);
    ffglex::ScopedBufferBinding bindBuffer(GL_PIXEL_PACK_BUFFER, buffer_);
    const int64_t bytes = int64_t(width) * height * kTexelBytes;
    // Reallocated only when the field size changes.
    if (allocatedBytes_ != bytes) {
      glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
      allocatedBytes_ = bytes;
    }
    ffglex::glstate::ScopedPackDefaults pack(kPackAlignment);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, nullptr);
    fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    pendingWidth_ = width;
    pendingHeight_ = height;
    pendingChannel_ = channel;
  }
  // The framebuffer holds no reference to the field texture between readbacks.
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  ffglex::glstate::BindReadFramebuffer(previousRead);
  return fence_ != nullptr;
}

void MaskReadback::Release() {
  if (fence_) glDeleteSync(fence_);
  fence_ = nullptr;
  ffglex::glstate::DeleteBuffer(buffer_);
  allocatedBytes_ = 0;
  ffglex::glstate::DeleteFramebuffer(readFramebuffer_);
}

}  // namespace blobs
