// BlobFX driven through real frames in-process: the first detections arrive in a later frame than
// the first readback, they frame a bright block of the input, a resize while a readback is in
// flight is survived, a very tall viewport reads back its narrowed field, and tracks outlive a GL
// de-initialisation.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "BlobFX.h"
#include "TestHost.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;
using testhost::Image;

constexpr int kWidth = 256, kHeight = 144;

// A pass-through effect whose blob finder reads the "Bright" channel.
class BrightBlobs : public fx::BlobFX {
 public:
  BrightBlobs() {
    AddParam(ParamOption::Create("Blob_Source", {"Motion", "Bright", "Person"}, 1));
    AddParam(ParamRange::Create("Threshold", 0.5f, {0.02f, 0.98f}));
    AddParam(ParamRange::Create("Max_Blobs", 1.0f, {1.0f, 16.0f}));
    AddParam(ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect("void main() { fragColor = texture(inputTexture, fxUV0); }\n", false, 0, 2);
  }
};

// Black with a white block over x 0.25..0.5, y 0.25..0.5 of the picture (y up).
std::vector<uint8_t> BlockPicture() {
  std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= kWidth / 4 && x < kWidth / 2 && y >= kHeight / 4 && y < kHeight / 2;
      uint8_t* p = &px[(size_t(y) * kWidth + size_t(x)) * 4];
      p[0] = p[1] = p[2] = inside ? 255 : 0;
      p[3] = 255;
    }
  return px;
}

class BlobFXFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    testhost::EnsureGLContext();
    pixels = BlockPicture();
  }
  uint32_t Frame(BrightBlobs& e, const Image& input, const Image& output) {
    ffgl::FFGLTextureStruct tex{uint32_t(input.width), uint32_t(input.height), uint32_t(input.width),
                                uint32_t(input.height), input.texture};
    ffgl::FFGLTextureStruct* list[1] = {&tex};
    ffgl::ProcessOpenGLStruct frame{1, list, output.fbo};
    time += 1.0 / 60.0;
    e.SetHostTime(time);
    glBindFramebuffer(GL_FRAMEBUFFER, output.fbo);
    glViewport(0, 0, output.width, output.height);
    const uint32_t result = e.ProcessOpenGL(&frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return result;
  }
  // Frames until the first detection arrives; the count of frames it took, or -1.
  int FramesUntilDetection(BrightBlobs& e, const Image& input, const Image& output) {
    for (int n = 1; n <= 60; ++n) {
      if (Frame(e, input, output) != ffgl::FF_SUCCESS) return -1;
      if (!e.Detections().empty()) return n;
      glFlush();
    }
    return -1;
  }
  std::vector<uint8_t> pixels;
  double time = 0.0;
};

TEST_F(BlobFXFrames, DetectionArrivesInALaterFrameAndFramesTheBrightBlock) {
  BrightBlobs e;
  Image input(kWidth, kHeight, pixels.data());
  Image output(kWidth, kHeight);
  ASSERT_EQ(e.InitGL({0, 0, uint32_t(kWidth), uint32_t(kHeight)}), ffgl::FF_SUCCESS);

  const int frames = FramesUntilDetection(e, input, output);
  ASSERT_GT(frames, 1) << "the readback started in frame 1 is collected in a later frame";
  ASSERT_EQ(e.Detections().size(), 1u);
  // Cells are 1/120 wide and 1/67 high; the field's blur may widen the block by a cell or two.
  const auto& d = e.Detections()[0];
  EXPECT_NEAR(d.x0, 0.25f, 0.03f);
  EXPECT_NEAR(d.x1, 0.5f, 0.03f);
  EXPECT_NEAR(d.y0, 0.25f, 0.04f);
  EXPECT_NEAR(d.y1, 0.5f, 0.04f);
  ASSERT_EQ(e.Tracks().size(), 1u);
  EXPECT_EQ(e.Tracks()[0].id, 1);

  // A taller viewport while a readback is in flight: the next frame collects it with its own
  // size and finds the same block.
  glFinish();
  ASSERT_EQ(e.Resize({0, 0, uint32_t(kWidth), uint32_t(kWidth)}), ffgl::FF_SUCCESS);
  Image square(kWidth, kWidth);
  ASSERT_EQ(Frame(e, input, square), ffgl::FF_SUCCESS);
  ASSERT_EQ(e.Detections().size(), 1u);
  EXPECT_NEAR(e.Detections()[0].y0, 0.25f, 0.04f);
  EXPECT_NEAR(e.Detections()[0].y1, 0.5f, 0.04f);
  for (int n = 0; n < 3; ++n) {
    ASSERT_EQ(Frame(e, input, square), ffgl::FF_SUCCESS);
    glFinish();
  }
  ASSERT_EQ(e.Detections().size(), 1u);
  EXPECT_NEAR(e.Detections()[0].y0, 0.25f, 0.04f);
  EXPECT_EQ(e.Tracks().size(), 1u);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

TEST_F(BlobFXFrames, TracksSurviveGLDeinitialisationAndContinue) {
  BrightBlobs e;
  Image input(kWidth, kHeight, pixels.data());
  Image output(kWidth, kHeight);
  ASSERT_EQ(e.InitGL({0, 0, uint32_t(kWidth), uint32_t(kHeight)}), ffgl::FF_SUCCESS);
  ASSERT_GT(FramesUntilDetection(e, input, output), 1);
  e.DeInitGL();
  ASSERT_EQ(e.Tracks().size(), 1u);
  const float alpha = e.Tracks()[0].alpha;

  ASSERT_EQ(e.InitGL({0, 0, uint32_t(kWidth), uint32_t(kHeight)}), ffgl::FF_SUCCESS);
  ASSERT_EQ(Frame(e, input, output), ffgl::FF_SUCCESS);
  ASSERT_EQ(e.Tracks().size(), 1u);
  EXPECT_EQ(e.Tracks()[0].id, 1) << "the old detections keep the track alive";
  EXPECT_GT(e.Tracks()[0].alpha, alpha);
  EXPECT_EQ(e.NextBlobId(), 2);
  e.DeInitGL();
}

TEST_F(BlobFXFrames, AVeryTallViewportReadsBackItsNarrowedField) {
  BrightBlobs e;
  Image input(kWidth, kHeight, pixels.data());
  Image output(34, 1080);
  ASSERT_EQ(e.InitGL({0, 0, 34, 1080}), ffgl::FF_SUCCESS);
  ASSERT_GT(FramesUntilDetection(e, input, output), 1);
  EXPECT_EQ(e.FieldWidth(), 27);
  EXPECT_EQ(e.FieldHeight(), 853);
  ASSERT_EQ(e.Detections().size(), 1u);
  // Cells are 4 of 27 texels wide here: the box holds the block, give or take a cell.
  const auto& d = e.Detections()[0];
  EXPECT_NEAR(d.x0, 0.25f, 0.16f);
  EXPECT_NEAR(d.x1, 0.5f, 0.16f);
  EXPECT_NEAR(d.y0, 0.25f, 0.04f);
  EXPECT_NEAR(d.y1, 0.5f, 0.04f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  e.DeInitGL();
}

}  // namespace
