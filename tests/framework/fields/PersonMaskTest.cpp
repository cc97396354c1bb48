// The "Person Model" mask source on the real GL context, driven in-process: nothing is subject
// until the network's first inference is finished (spread over two frames), then the mask field
// covers the synthetic walker and little else, on a still frame and while he walks (the mask,
// one or two frames old, moved along with him).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "FXBase.h"
#include "FrameDriver.h"
#include "ModelTable.h"
#include "PersonNetwork.h"
#include "SyntheticClip.h"
#include "TestHost.h"

namespace {

using testhost::Image;
using namespace framedriver;

constexpr const char* kPassBody = "void main() { fragColor = texture(inputTexture, fxUV0); }\n";
constexpr int kW = 480, kH = 270;  // the field of a 16:9 viewport

class PersonEffect : public fx::FXBase {
 public:
  PersonEffect() {
    AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.6f, {0.0f, 1.0f}));
    SetupEffect(kPassBody, false, 0, 0);
    GetParam("Scope")->SetValue(1.0f);
    GetParam("Mask_Source")->SetValue(3.0f);
  }
  // Counts the float targets made for the network; creation can be made to fail.
  void CountTargets() {
    SetPassTargetFactory([this](ffglex::RenderTarget& t, GLsizei w, GLsizei h, GLenum format) {
      if (format == GL_RGBA32F) ++floatTargets;
      return !failCreation && t.Initialise(w, h, format);
    });
  }
  int floatTargets = 0;
  bool failCreation = false;
  std::vector<float> Coverage() const {
    const auto field = ReadTexture(MaskFieldTexture(), FieldWidth(), FieldHeight());
    std::vector<float> r(field.size() / 4);
    for (size_t i = 0; i < r.size(); ++i) r[i] = field[i * 4];
    return r;
  }
};

// The clip is top row first; textures bottom row first.
std::vector<uint8_t> Flipped(std::vector<uint8_t> px) {
  const size_t row = size_t(kW) * 4;
  for (int y = 0; y < kH / 2; ++y)
    std::swap_ranges(px.begin() + y * row, px.begin() + (y + 1) * row, px.begin() + (kH - 1 - y) * row);
  return px;
}

double MaskIoU(const std::vector<float>& r, const std::vector<uint8_t>& matte) {
  int both = 0, either = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const bool masked = r[i] > 0.5f, subject = matte[i * 4 + 3] > 127;
    both += masked && subject;
    either += masked || subject;
  }
  return double(both) / std::max(either, 1);
}

TEST(PersonMask, TheWalkerIsMaskedOnceTheFirstInferenceIsDone) {
  testhost::EnsureGLContext();
  PersonEffect e;
  ASSERT_TRUE(Start(e, kW, kH));
  Image input(kW, kH), output(kW, kH);
  // A still frame: the mask settles on him.
  Upload(input, Flipped(SyntheticClip::Frame(30, kW, kH, false)));
  const auto matte = Flipped(SyntheticClip::Frame(30, kW, kH, true));
  for (int f = 0; f < 12; ++f) {
    ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS);
    const auto r = e.Coverage();
    if (f < fx::seg::PersonNetwork::kShares - 1) {
      ASSERT_EQ(*std::max_element(r.begin(), r.end()), 0.0f) << f;
    }
  }
  const double still = MaskIoU(e.Coverage(), matte);
  // Walking on from there at 60 frames per second. Where the mask stayed where its input frame
  // saw him, the mean was 0.46 and the lowest 0.21.
  double sum = 0.0, lowest = 1.0;
  int judged = 0;
  for (int f = 31; f < 151; ++f) {
    Upload(input, Flipped(SyntheticClip::Frame(f, kW, kH, false)));
    ASSERT_EQ(Frame(e, input, output, f / 60.0), ffgl::FF_SUCCESS);
    const double iou = MaskIoU(e.Coverage(), Flipped(SyntheticClip::Frame(f, kW, kH, true)));
    sum += iou;
    lowest = std::min(lowest, iou);
    ++judged;
  }
  std::printf("walker: intersection over union still %.3f; walking mean %.3f, lowest %.3f\n", still,
              sum / judged, lowest);
  EXPECT_GE(still, 0.7);
  EXPECT_GE(sum / judged, 0.55);
  EXPECT_GE(lowest, 0.3);
  e.DeInitGL();
}

// An instance that never picks the source holds none of the network's tensors; picking it makes
// them once, leaving it releases them; when they cannot be made, the source reads the alpha for
// that frame, as "Alpha (QorAlpha)" does.
TEST(PersonMask, TheNetworksTargetsExistOnlyWhileItsSourceIsInUse) {
  testhost::EnsureGLContext();
  PersonEffect e;
  e.CountTargets();
  e.GetParam("Mask_Source")->SetValue(0.0f);
  ASSERT_TRUE(Start(e, kW, kH));
  e.floatTargets = 0;  // the warm-up at GL initialisation draws every source once
  Image input(kW, kH), output(kW, kH);
  Upload(input, Flipped(SyntheticClip::Frame(30, kW, kH, true)));
  const auto matte = Flipped(SyntheticClip::Frame(30, kW, kH, true));
  double t = 0.0;
  const auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) ASSERT_EQ(Frame(e, input, output, t += 1 / 60.0), ffgl::FF_SUCCESS);
  };
  const int tensors = fx::seg::kSelfieSegmentation.tensorCount;
  frames(3);
  EXPECT_EQ(e.floatTargets, 0) << "with the alpha as source";
  e.GetParam("Mask_Source")->SetValue(3.0f);
  frames(4);
  EXPECT_EQ(e.floatTargets, tensors) << "picked: made once";
  e.GetParam("Mask_Source")->SetValue(0.0f);
  frames(1);
  e.GetParam("Mask_Source")->SetValue(3.0f);
  frames(1);
  EXPECT_EQ(e.floatTargets, 2 * tensors) << "left and picked again: released in between";

  e.GetParam("Mask_Source")->SetValue(0.0f);
  frames(1);
  e.failCreation = true;
  e.GetParam("Mask_Source")->SetValue(3.0f);
  frames(12);
  EXPECT_GE(MaskIoU(e.Coverage(), matte), 0.7) << "without its targets the source reads the alpha";
  e.DeInitGL();
}

}  // namespace
