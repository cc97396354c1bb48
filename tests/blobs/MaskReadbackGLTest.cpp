// Asynchronous read-back on the real GL context: collection in a later call with the cell means
// of the texture's chosen channel, polling with a zero timeout only, a field-size change while a
// read-back is in flight, dropped read-backs, release, and the host state left as it was.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "MaskReadback.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "TestHost.h"

namespace {

using blobs::MaskReadback;

// Replaces GLEW's entry points for fence polling and buffer mapping for one scope: records every
// poll and can force a poll result or a failed mapping.
class GLSpy {
 public:
  GLSpy() {
    realWait_ = __glewClientWaitSync;
    realMap_ = __glewMapBufferRange;
    __glewClientWaitSync = &Wait;
    __glewMapBufferRange = &Map;
    timeouts.clear();
    flags.clear();
    forcedStatus = 0;
    failMapping = false;
  }
  ~GLSpy() {
    __glewClientWaitSync = realWait_;
    __glewMapBufferRange = realMap_;
  }
  static inline std::vector<GLuint64> timeouts;
  static inline std::vector<GLbitfield> flags;
  static inline GLenum forcedStatus = 0;  // 0: the driver's answer
  static inline bool failMapping = false;

 private:
  static GLenum GLAPIENTRY Wait(GLsync sync, GLbitfield f, GLuint64 timeout) {
    timeouts.push_back(timeout);
    flags.push_back(f);
    return forcedStatus ? forcedStatus : realWait_(sync, f, timeout);
  }
  static void* GLAPIENTRY Map(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    return failMapping ? nullptr : realMap_(target, offset, length, access);
  }
  static inline PFNGLCLIENTWAITSYNCPROC realWait_ = nullptr;
  static inline PFNGLMAPBUFFERRANGEPROC realMap_ = nullptr;
};

// An RGBA16F field whose texel (x, y) holds (x, y, tag, 0.5 + tag).
struct Field {
  Field(int w, int h, float tag) {
    EXPECT_TRUE(target.Initialise(w, h, GL_RGBA16F));
    std::vector<float> texels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texels.insert(texels.end(), {float(x), float(y), tag, 0.5f + tag});
    ffglex::ScopedSamplerActivation bind(0, target.GetTextureID());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, texels.data());
  }
  ~Field() { target.Release(); }
  GLuint Texture() const { return target.GetTextureID(); }
  ffglex::RenderTarget target;
};

// Polls once per simulated frame until the read-back arrives; llvmpipe finishes within a few. Each
// simulated frame draws something, as the rest of a real frame does: llvmpipe signals a fence
// that follows only a transform-feedback pass when its next scene is flushed.
std::optional<blobs::ReadbackInfo> CollectWithinFrames(MaskReadback& r, std::vector<float>& copy) {
  for (int frame = 0; frame < 1000; ++frame) {
    if (auto got = r.Collect(copy)) return got;
    glClear(GL_COLOR_BUFFER_BIT);
    glFlush();
  }
  return std::nullopt;
}

// The cell means of Field(w, h, tag) for `channel`: x and y average to the cell's centre texel
// coordinates (4c + 1.5), the other channels are constant.
void ExpectCellMeans(const std::vector<float>& copy, int w, int h, int channel, float tag) {
  const int gw = w / 4, gh = h / 4;
  ASSERT_EQ(copy.size(), size_t(gw * gh));
  for (int cy = 0; cy < gh; ++cy) {
    for (int cx = 0; cx < gw; ++cx) {
      const float want = channel == 0 ? 4.0f * cx + 1.5f : channel == 1 ? 4.0f * cy + 1.5f : channel == 2 ? tag : 0.5f + tag;
      ASSERT_EQ(copy[size_t(cy * gw + cx)], want) << "cell " << cx << ", " << cy << " (bottom row first)";
    }
  }
}

class MaskReadbackGL : public ::testing::Test {
 protected:
  // Like a host frame, the read-back runs with a complete framebuffer bound (GL validates it even
  // though the pass rasterises nothing).
  void SetUp() override {
    testhost::EnsureGLContext();
    while (glGetError() != GL_NO_ERROR) {
    }
    ASSERT_TRUE(host.Initialise(4, 4, GL_RGBA8));
    glBindFramebuffer(GL_FRAMEBUFFER, host.GetFBOID());
  }
  void TearDown() override {
    readback.Release();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    host.Release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  ffglex::RenderTarget host;
  MaskReadback readback;
  std::vector<float> copy;
};

TEST_F(MaskReadbackGL, StartedReadbackIsCollectedInALaterPollWithoutEverWaiting) {
  GLSpy spy;
  Field field(8, 4, 2.0f);
  EXPECT_FALSE(readback.Collect(copy)) << "nothing in flight yet";
  EXPECT_TRUE(spy.timeouts.empty());

  ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 3));
  EXPECT_TRUE(readback.InFlight());
  EXPECT_EQ(readback.AllocatedBytes(), 2 * 4) << "two cells of one float";

  // The GPU is not done yet: the fence is kept and nothing is copied.
  GLSpy::forcedStatus = GL_TIMEOUT_EXPIRED;
  EXPECT_FALSE(readback.Collect(copy));
  EXPECT_TRUE(readback.InFlight());
  EXPECT_TRUE(copy.empty());
  EXPECT_FALSE(readback.Start(field.Texture(), 8, 4, 0)) << "one readback in flight at a time";

  GLSpy::forcedStatus = 0;
  const auto got = CollectWithinFrames(readback, copy);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 8);
  EXPECT_EQ(got->height, 4);
  EXPECT_EQ(got->channel, 3);
  ExpectCellMeans(copy, 8, 4, 3, 2.0f);
  EXPECT_FALSE(readback.InFlight());
  EXPECT_FALSE(readback.Collect(copy)) << "a readback is delivered once";

  ASSERT_GE(spy.timeouts.size(), 2u);
  for (size_t i = 0; i < spy.timeouts.size(); ++i) {
    EXPECT_EQ(spy.timeouts[i], 0u) << "poll " << i;
    EXPECT_EQ(spy.flags[i], GLbitfield(GL_SYNC_FLUSH_COMMANDS_BIT));
  }
}

TEST_F(MaskReadbackGL, FieldSizeChangeWhileInFlightIsCollectedWithThePendingSize) {
  Field small(8, 4, 1.0f);
  Field large(16, 8, 3.0f);
  ASSERT_TRUE(readback.Start(small.Texture(), 8, 4, 0));
  EXPECT_FALSE(readback.Start(large.Texture(), 16, 8, 3));
  EXPECT_EQ(readback.AllocatedBytes(), 2 * 4) << "not reallocated while in flight";

  auto got = CollectWithinFrames(readback, copy);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 8);
  EXPECT_EQ(got->height, 4);
  EXPECT_EQ(got->channel, 0);
  ExpectCellMeans(copy, 8, 4, 0, 1.0f);

  ASSERT_TRUE(readback.Start(large.Texture(), 16, 8, 3));
  EXPECT_EQ(readback.AllocatedBytes(), 8 * 4);
  got = CollectWithinFrames(readback, copy);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 16);
  EXPECT_EQ(got->channel, 3);
  ExpectCellMeans(copy, 16, 8, 3, 3.0f);

  // Back to the small size: the buffer follows, the copy shrinks to the read-back.
  ASSERT_TRUE(readback.Start(small.Texture(), 8, 4, 1));
  EXPECT_EQ(readback.AllocatedBytes(), 2 * 4);
  ASSERT_TRUE(CollectWithinFrames(readback, copy));
  ExpectCellMeans(copy, 8, 4, 1, 1.0f);
}

TEST_F(MaskReadbackGL, FailedWaitOrMappingDropsTheReadbackAndTheNextOneWorks) {
  Field field(8, 4, 1.0f);
  for (const bool failedWait : {true, false}) {
    {
      GLSpy spy;
      ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 0));
      glFinish();
      GLSpy::forcedStatus = failedWait ? GL_WAIT_FAILED : 0;
      GLSpy::failMapping = !failedWait;
      copy.assign(3, 7.0f);
      EXPECT_FALSE(readback.Collect(copy)) << failedWait;
      EXPECT_FALSE(readback.InFlight()) << "the fence is gone";
      EXPECT_EQ(copy, std::vector<float>(3, 7.0f)) << "the previous copy is kept";
    }
    ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 0));
    ASSERT_TRUE(CollectWithinFrames(readback, copy));
    ExpectCellMeans(copy, 8, 4, 0, 1.0f);
  }
}

TEST_F(MaskReadbackGL, HostStateIsLeftAsFoundAndHostPackStateDoesNotMatter) {
  Field field(8, 4, 1.0f);
  ffglex::RenderTarget drawTarget, readTarget;
  ASSERT_TRUE(drawTarget.Initialise(4, 4, GL_RGBA8));
  ASSERT_TRUE(readTarget.Initialise(4, 4, GL_RGBA8));
  GLuint hostBuffer = 0, hostVao = 0, hostFeedback = 0;
  glGenBuffers(1, &hostBuffer);
  glGenVertexArrays(1, &hostVao);
  glGenTransformFeedbacks(1, &hostFeedback);
  // Pack state that would break a read into a pixel-pack buffer.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, hostBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 4096);
  glPixelStorei(GL_PACK_SKIP_ROWS, 3);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawTarget.GetFBOID());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readTarget.GetFBOID());
  glBindVertexArray(hostVao);
  glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, hostFeedback);
  glActiveTexture(GL_TEXTURE3);

  const auto expectHostState = [&](const char* step) {
    const struct {
      GLenum what;
      GLint want;
    } checks[] = {{GL_PIXEL_PACK_BUFFER_BINDING, GLint(hostBuffer)},
                  {GL_PACK_ALIGNMENT, 1},
                  {GL_PACK_ROW_LENGTH, 4096},
                  {GL_DRAW_FRAMEBUFFER_BINDING, GLint(drawTarget.GetFBOID())},
                  {GL_READ_FRAMEBUFFER_BINDING, GLint(readTarget.GetFBOID())},
                  {GL_VERTEX_ARRAY_BINDING, GLint(hostVao)},
                  {GL_TRANSFORM_FEEDBACK_BINDING, GLint(hostFeedback)},
                  {GL_CURRENT_PROGRAM, 0},
                  {GL_ACTIVE_TEXTURE, GL_TEXTURE3},
                  {GL_RASTERIZER_DISCARD, GL_FALSE}};
    for (const auto& c : checks) {
      GLint v = -1;
      glGetIntegerv(c.what, &v);
      EXPECT_EQ(v, c.want) << step << ", state 0x" << std::hex << c.what;
    }
  };
  ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 0));
  expectHostState("start");
  ASSERT_TRUE(CollectWithinFrames(readback, copy));
  expectHostState("collect");
  ExpectCellMeans(copy, 8, 4, 0, 1.0f);
  readback.Release();
  expectHostState("release");

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glBindVertexArray(0);
  glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteBuffers(1, &hostBuffer);
  glDeleteVertexArrays(1, &hostVao);
  glDeleteTransformFeedbacks(1, &hostFeedback);
  drawTarget.Release();
  readTarget.Release();
}

TEST_F(MaskReadbackGL, ReleaseDropsTheReadbackInFlightAndStartRecreatesTheObjects) {
  Field field(8, 4, 1.0f);
  ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 0));
  readback.Release();
  EXPECT_FALSE(readback.InFlight());
  EXPECT_EQ(readback.AllocatedBytes(), 0);
  EXPECT_FALSE(readback.Collect(copy));
  readback.Release();

  ASSERT_TRUE(readback.Start(field.Texture(), 8, 4, 0));
  ASSERT_TRUE(CollectWithinFrames(readback, copy));
  ExpectCellMeans(copy, 8, 4, 0, 1.0f);
}

TEST_F(MaskReadbackGL, UnreadableTextureOrEmptySizeStartsNothing) {
  Field field(8, 4, 1.0f);
  GLuint deleted = 0;
  glGenTextures(1, &deleted);
  glDeleteTextures(1, &deleted);
  EXPECT_FALSE(readback.Start(0, 8, 4, 0));
  EXPECT_FALSE(readback.Start(deleted, 8, 4, 0));
  EXPECT_FALSE(readback.Start(field.Texture(), 0, 4, 0));
  EXPECT_FALSE(readback.Start(field.Texture(), 8, -1, 0));
  EXPECT_FALSE(readback.Start(field.Texture(), 3, 4, 0)) << "smaller than one cell";
  EXPECT_FALSE(readback.Start(field.Texture(), 8, 4, 4)) << "no such channel";
  EXPECT_FALSE(readback.InFlight());
  EXPECT_FALSE(readback.Collect(copy));
}

}  // namespace
