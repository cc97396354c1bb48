// MaskReadback: the cell-mean pass, fence polling and the copy into main memory.
#include "MaskReadback.h"

#include <cstring>

#include "ExtractBlobs.h"
#include "HostGLState.h"

namespace blobsrc {
extern const char cell_means[];
}

namespace blobs {

namespace {
constexpr int64_t kMeanBytes = int64_t(sizeof(float));
constexpr int kChannels = 4;
}  // namespace

std::optional<ReadbackInfo> MaskReadback::Collect(std::vector<float>& cellMeans) {
  if (!fence_) return std::nullopt;
  const GLenum status = glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
  if (status == GL_TIMEOUT_EXPIRED) return std::nullopt;
  glDeleteSync(fence_);
  fence_ = nullptr;
  if (status == GL_WAIT_FAILED) return std::nullopt;
  ffglex::HostGLScope hostState;
  const int64_t cells = int64_t(pendingWidth_ / kCellSize) * (pendingHeight_ / kCellSize);
  // The element buffer binding belongs to our own vertex array, so mapping through it changes
  // nothing of the host's.
  ffglex::glstate::BindVertexArray(vao_);
  const void* mapped = glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(cells * kMeanBytes), GL_MAP_READ_BIT);
  if (!mapped) return std::nullopt;
  cellMeans.resize(size_t(cells));
  std::memcpy(cellMeans.data(), mapped, size_t(cells * kMeanBytes));
  glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  return ReadbackInfo{pendingWidth_, pendingHeight_, pendingChannel_};
}

bool MaskReadback::Prepare(int64_t bytes) {
  using namespace ffglex::glstate;
  if (!program_.IsReady() && !program_.Compile(blobsrc::cell_means, std::string(), std::string(), {"cellMean"}))
    return false;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glGenTransformFeedbacks(1, &feedback_);
    BindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_);
    BindTransformFeedback(feedback_);
    BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer_);
  }
  // Reallocated only when the field size changes.
  if (allocatedBytes_ != bytes) {
    BindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    allocatedBytes_ = bytes;
  }
  return true;
}

bool MaskReadback::Start(GLuint texture, int32_t width, int32_t height, int32_t channel) {
  const int32_t gridWidth = width / kCellSize;
  const int32_t cells = gridWidth * (height / kCellSize);
  if (fence_ || cells < 1 || channel < 0 || channel >= kChannels || !glIsTexture(texture)) return false;
  ffglex::HostGLScope hostState;
  using namespace ffglex::glstate;
  if (!Prepare(int64_t(cells) * kMeanBytes)) return false;
  EnsureRasterState();
  BindVertexArray(vao_);
  BindTransformFeedback(feedback_);
  BindTexture(0, texture);
  program_.Use();
  program_.Set("field", 0);
  program_.Set("channel", int(channel));
  program_.Set("gridWidth", int(gridWidth));
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  glDrawArrays(GL_POINTS, 0, cells);
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  pendingWidth_ = width;
  pendingHeight_ = height;
  pendingChannel_ = channel;
  return fence_ != nullptr;
}

void MaskReadback::Drop() {
  if (fence_) glDeleteSync(fence_);
  fence_ = nullptr;
}

void MaskReadback::Release() {
  ffglex::HostGLScope hostState;
  if (fence_) glDeleteSync(fence_);
  fence_ = nullptr;
  ffglex::glstate::DeleteBuffer(buffer_);
  ffglex::glstate::DeleteVertexArray(vao_);
  ffglex::glstate::DeleteTransformFeedback(feedback_);
  allocatedBytes_ = 0;
  program_.Release();
}

}  // namespace blobs
