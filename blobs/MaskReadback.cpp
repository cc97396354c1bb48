// MaskReadback: the cell-mean pass, fence polling and the copy into main memory.
#include "MaskReadback.h"

#include <cstring>

#include "ExtractBlobs.h"
#include "HostGLState.h"
#include "ScopedBindings.h"

namespace blobsrc {
extern const char cell_means[];
extern const char cell_means_vertex[];
extern const char cell_capture[];
}  // namespace blobsrc

namespace blobs {

namespace {
constexpr int64_t kMeanBytes = int64_t(sizeof(float));
constexpr int kChannels = 4;

// Gives 5 -> 8 and 64 -> 64; anything below 2 gives 1.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}
}  // namespace

std::optional<ReadbackInfo> MaskReadback::Collect(std::vector<float>& cellMeans) {
  if (!fence_) return std::nullopt;
  // The zero timeout makes this a poll; the flush bit submits the fence to the GPU, without which
  // it might never signal.
  const GLenum status = glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
  // The fence is kept, so InFlight stays true and the next call polls the same read-back again.
  if (status == GL_TIMEOUT_EXPIRED) return std::nullopt;
  // Deleted before the failure checks below, so a failed wait or mapping still frees the slot for
  // the next Start.
  glDeleteSync(fence_);
  fence_ = nullptr;
  if (status == GL_WAIT_FAILED) return std::nullopt;
  ffglex::HostGLScope hostState;
  // The same integer divisions as in Start, so the mapped range matches what was captured: a 1920
  // x 1080 field gives 480 x 270 = 129600 cells, 518400 bytes.
  const int64_t cells = int64_t(pendingWidth_ / kCellSize) * (pendingHeight_ / kCellSize);
  // The element buffer binding belongs to our own vertex array, so mapping through it changes
  // nothing of the host's.
  ffglex::glstate::BindVertexArray(vao_);
  const void* mapped =
      glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(cells * kMeanBytes), GL_MAP_READ_BIT);
  if (!mapped) return std::nullopt;
  cellMeans.resize(size_t(cells));
  std::memcpy(cellMeans.data(), mapped, size_t(cells * kMeanBytes));
  glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
  return ReadbackInfo{pendingWidth_, pendingHeight_, pendingChannel_};
}

bool MaskReadback::Prepare(int32_t gridWidth, int32_t gridHeight) {
  using namespace ffglex::glstate;
  if (!meansProgram_.IsReady() && !meansProgram_.Compile(blobsrc::cell_means_vertex, blobsrc::cell_means))
    return false;
  if (!program_.IsReady() &&
      !program_.Compile(blobsrc::cell_capture, std::string(), std::string(), {"cellMean"}))
    return false;
  // The vertex array remembers the element buffer binding and the feedback object its indexed
  // binding, so binding either one later brings the buffer along.
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glGenTransformFeedbacks(1, &feedback_);
    BindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_);
    BindTransformFeedback(feedback_);
    BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffer_);
  }
  // Reallocated only when the field size changes. The means' target has sides rounded up to
  // powers of two, so the capture program is built for the same kind of texture at every size.
  const int64_t bytes = int64_t(gridWidth) * gridHeight * kMeanBytes;
  // The vertex array must be bound first, because glBufferData reaches the buffer through its
  // element binding.
  if (allocatedBytes_ != bytes) {
    BindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    allocatedBytes_ = bytes;
  }
  // Only the lower-left gridWidth x gridHeight part is drawn: a 480 x 270 grid uses a 512 x 512
  // target.
  const GLsizei meansWidth = PowerOfTwoAtLeast(gridWidth), meansHeight = PowerOfTwoAtLeast(gridHeight);
  if (means_.GetWidth() != meansWidth || means_.GetHeight() != meansHeight) {
    means_.Release();
    if (!means_.Initialise(meansWidth, meansHeight, GL_R32F)) return false;
  }
  return true;
}

bool MaskReadback::Start(GLuint texture, int32_t width, int32_t height, int32_t channel) {
  const int32_t gridWidth = width / kCellSize;
  const int32_t gridHeight = height / kCellSize;
  const int32_t cells = gridWidth * gridHeight;
  // There is one buffer and one set of pending values, so a second read-back must not start before
  // the first is collected or dropped.
  if (fence_ || cells < 1 || channel < 0 || channel >= kChannels || !glIsTexture(texture)) return false;
  ffglex::HostGLScope hostState;
  using namespace ffglex::glstate;
  if (!Prepare(gridWidth, gridHeight)) return false;
  EnsureRasterState();
  BindVertexArray(vao_);
  // The means are worked out per cell by the rasteriser's threads; the capture reads one each.
  {
    ffglex::ScopedDrawFBOBinding bind(means_.GetFBOID());
    GLint viewport[4];
    GetViewport(viewport);
    // One fragment per cell; the saved viewport is put back after the draw.
    Viewport(0, 0, gridWidth, gridHeight);
    BindTexture(0, texture);
    meansProgram_.Use();
    meansProgram_.Set("field", 0);
    meansProgram_.Set("channel", int(channel));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
  BindTransformFeedback(feedback_);
  BindTexture(0, means_.GetTextureID());
  program_.Use();
  program_.Set("means", 0);
  // Passed separately because the target's width may be rounded up beyond the grid's.
  program_.Set("gridWidth", int(gridWidth));
  // Only the captured values are wanted, so nothing is rasterised into the framebuffer bound at
  // this point.
  glEnable(GL_RASTERIZER_DISCARD);
  glBeginTransformFeedback(GL_POINTS);
  // One point per cell writes one float each, which exactly fills the buffer sized in Prepare.
  glDrawArrays(GL_POINTS, 0, cells);
  glEndTransformFeedback();
  glDisable(GL_RASTERIZER_DISCARD);
  // Inserted after the capture, so once it signals the buffer holds all the means.
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  pendingWidth_ = width;
  pendingHeight_ = height;
  pendingChannel_ = channel;
  // If no fence could be made, nothing counts as in flight and a later Start may try again.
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
  // Forces Prepare to allocate storage for the next buffer; with the old size kept, a field of the
  // same size would skip glBufferData.
  allocatedBytes_ = 0;
  means_.Release();
  meansProgram_.Release();
  program_.Release();
}

}  // namespace blobs
