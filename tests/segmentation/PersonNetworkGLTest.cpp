// The person segmentation network's GPU passes on the real GL context against the plain C++
// reference: each step kind on small random tensors (one-step tables made here, so strides,
// paddings and kernels the model lacks are covered too), then the embedded network on two real
// pictures and the synthetic walker; the input pass with NaN and infinite colours; an inference
// spread over its shares; the weight buffer shared by two networks on one context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "NetworkReference.h"
#include "PersonNetwork.h"
#include "ScreenQuad.h"
#include "StbImageDecode.h"
#include "SyntheticClip.h"
#include "TestHost.h"
#include "WeightBuffers.h"
#include "WeightPacking.h"

namespace {

using namespace fx::seg;

// Steps on the GPU and in the reference read the same float16 weights and compute in float:
// they differ by the order of the sums and the GPU's exp only.
constexpr float kStepTolerance = 2e-4f;

// Moves the sign from bit 31 to bit 15, rebiases the exponent from 127 to 15 and cuts the mantissa
// to its top 10 bits without rounding. 0.5 has biased exponent 126, so 126 - 127 + 15 = 14 and the
// result is 14 << 10 = 0x3800. The cut costs the comparison nothing, as the reference and the GPU
// both read the halves made here.
std::uint16_t FloatToHalf(float v) {
  // Normal range only (the test weights are in -1..1, away from zero).
  std::uint32_t bits;
  // Copying the bits is the defined way to read a float as an integer; a pointer cast would break
  // the aliasing rules.
  std::memcpy(&bits, &v, 4);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const int exponent = int((bits >> 23) & 0xff) - 127 + 15;
  const std::uint32_t mantissa = (bits >> 13) & 0x3ffu;
  // Magnitudes below 2^-14 would need a subnormal half, so they become zero with their sign kept.
  // A random weight may fall there.
  if (exponent <= 0) return std::uint16_t(sign);
  return std::uint16_t(sign | std::uint32_t(exponent) << 10 | mantissa);
}

// Texels of a tensor: pixel (x, y) of slice s at texel (x + s * width, y), row y = tensor row y.
std::vector<float> Texels(const Tensor& t) {
  // Channel c sits in slice c / 4, component c % 4. In a tensor 7 high, 9 wide and 20 channels
  // deep a row is 5 * 9 = 45 texels, so channel 13 at y = 1, x = 2 is component 1 of texel 45 + 3
  // * 9 + 2 = 74, float 297.
  const int slices = Slices(t.shape.channels), w = t.shape.width;
  // Starts at zero because a channel count that is no multiple of 4 leaves components of the last
  // slice unwritten: with 3 channels each alpha stays 0.
  std::vector<float> texels(std::size_t(w) * slices * t.shape.height * 4, 0.0f);
  for (int y = 0; y < t.shape.height; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < t.shape.channels; ++c)
        texels[((std::size_t(y) * w * slices) + (c / 4) * w + x) * 4 + c % 4] = t.At(y, x, c);
  return texels;
}

// Replaces the contents only: the texture must already have storage of this size, which
// PrepareTargets gives the network's tensors. The values go in by the layout of Texels.
void UploadTensor(GLuint texture, const Tensor& t) {
  const std::vector<float> texels = Texels(t);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.shape.width * Slices(t.shape.channels), t.shape.height, GL_RGBA,
                  GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The inverse of Texels: gathers the slices back into row, column, channel order and drops the
// filler components of the last slice. The shape must be the one the texture was made for, since
// the slice offsets are computed from it.
Tensor ReadTensor(GLuint texture, const TensorShape& shape) {
  const int slices = Slices(shape.channels);
  const std::vector<float> texels = framedriver::ReadTexture(texture, shape.width * slices, shape.height);
  Tensor t{shape, std::vector<float>(std::size_t(shape.height) * shape.width * shape.channels)};
  for (int y = 0; y < shape.height; ++y)
    for (int x = 0; x < shape.width; ++x)
      for (int c = 0; c < shape.channels; ++c)
        t.values[(std::size_t(y) * shape.width + x) * shape.channels + c] =
            texels[((std::size_t(y) * shape.width * slices) + (c / 4) * shape.width + x) * 4 + c % 4];
  return t;
}

// The generator is passed by reference and moves on with each value, so what a tensor holds
// depends on everything drawn before it. Adding or reordering cases changes the numbers of the
// cases that follow.
Tensor RandomTensor(const TensorShape& shape, std::mt19937& rng, float lo, float hi) {
  std::uniform_real_distribution<float> d(lo, hi);
  Tensor t{shape, std::vector<float>(std::size_t(shape.height) * shape.width * shape.channels)};
  for (float& v : t.values) v = d(rng);
  return t;
}

// Largest difference, relative to 1 + |reference|.
float MaxDifference(const Tensor& gpu, const Tensor& ref) {
  // The 1 in the divisor keeps a reference near zero from inflating the ratio: there the measure
  // is nearly absolute, and for large values it is relative. 3.0004 against 3 gives 0.0004 / 4 =
  // 0.0001, within kStepTolerance.
  float worst = 0.0f;
  for (std::size_t i = 0; i < ref.values.size(); ++i)
    worst = std::max(worst, std::fabs(gpu.values[i] - ref.values[i]) / (1.0f + std::fabs(ref.values[i])));
  return worst;
}

// Each test creates GL objects in its body, so the context has to be there before the body starts.
class PersonNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
};

// One step in a table of its own: tensors 0 input, 1 gate, 2 residual, 3 output.
struct StepCase {
  // Shapes are height, width, channels. Kernel and stride hold for both directions, while the
  // padding before the first row and the first column is given separately, because "same" padding
  // depends on each size.
  const char* name;
  StepKind kind;
  Activation activation;
  TensorShape in, out;
  int kernel, stride, padY, padX;
  bool gate, residual;
  int flag;
};

// Each case becomes a model of one step. The reference computes the expected output from random
// tensors, the same tensors are uploaded to the network's textures, the step runs on the GPU, and
// tensor 3 is read back and compared.
TEST_F(PersonNetworkTest, EveryStepKindMatchesTheReference) {
  // Paddings of the "same" cases follow from the sizes. 3x3 with stride 2 from 9 rows to 5 needs
  // (5 - 1) * 2 + 3 - 9 = 2 rows, one of them on top; from 16 columns to 8 it needs 7 * 2 + 3 - 16
  // = 1, which goes to the far side, so padX is 0. A "valid" case has none: (9 - 3) / 2 + 1 = 4
  // rows.
  const StepCase cases[] = {
      {"1x1 conv, gate and residual",
       StepKind::kConv,
       Activation::kHardSwish,
       {7, 9, 20},
       {7, 9, 12},
       1,
       1,
       0,
       0,
       true,
       true,
       0},
      {"1x1 conv of a 1 x 1 tensor",
       StepKind::kConv,
       Activation::kSigmoid,
       {1, 1, 24},
       {1, 1, 96},
       1,
       1,
       0,
       0,
       false,
       false,
       0},
      {"3x3 conv stride 2 same, 3 channels",
       StepKind::kConv,
       Activation::kHardSwish,
       {9, 16, 3},
       {5, 8, 16},
       3,
       2,
       1,
       0,
       false,
       false,
       0},
      {"3x3 conv stride 1 valid",
       StepKind::kConv,
       Activation::kRelu,
       {6, 7, 8},
       {4, 5, 4},
       3,
       1,
       0,
       0,
       false,
       false,
       0},
      {"3x3 depthwise stride 1 same",
       StepKind::kDepthwise,
       Activation::kRelu,
       {6, 10, 24},
       {6, 10, 24},
       3,
       1,
       1,
       1,
       false,
       true,
       0},
      {"3x3 depthwise stride 2 same, even",
       StepKind::kDepthwise,
       Activation::kRelu,
       {8, 12, 16},
       {4, 6, 16},
       3,
       2,
       0,
       0,
       false,
       false,
       0},
      {"3x3 depthwise stride 2 same, odd",
       StepKind::kDepthwise,
       Activation::kNone,
       {9, 11, 8},
       {5, 6, 8},
       3,
       2,
       1,
       1,
       true,
       false,
       0},
      {"3x3 depthwise stride 2 valid",
       StepKind::kDepthwise,
       Activation::kRelu6,
       {9, 11, 8},
       {4, 5, 8},
       3,
       2,
       0,
       0,
       false,
       false,
       0},
      {"5x5 depthwise stride 2 same",
       StepKind::kDepthwise,
       Activation::kHardSwish,
       {18, 32, 12},
       {9, 16, 12},
       5,
       2,
       1,
       1,
       false,
       false,
       0},
      {"2x2 transpose conv stride 2",
       StepKind::kTransposeConv,
       Activation::kSigmoid,
       {6, 8, 16},
       {12, 16, 1},
       2,
       2,
       0,
       0,
       false,
       false,
       0},
      {"3x3 transpose conv stride 2 overlapping",
       StepKind::kTransposeConv,
       Activation::kNone,
       {5, 6, 8},
       {10, 12, 4},
       3,
       2,
       1,
       1,
       false,
       false,
       0},
      {"mean", StepKind::kMean, Activation::kNone, {9, 16, 24}, {1, 1, 24}, 1, 1, 0, 0, false, false, 0},
      {"resize x2 half-pixel centres",
       StepKind::kResize,
       Activation::kNone,
       {5, 7, 8},
       {10, 14, 8},
       1,
       1,
       0,
       0,
       false,
       false,
       1},
      {"resize x2 corners",
       StepKind::kResize,
       Activation::kNone,
       {5, 7, 8},
       {10, 14, 8},
       1,
       1,
       0,
       0,
       false,
       false,
       0},
      {"multiply-add, gate and residual",
       StepKind::kMultiplyAdd,
       Activation::kNone,
       {6, 9, 16},
       {6, 9, 16},
       1,
       1,
       0,
       0,
       true,
       true,
       0},
      {"activation alone",
       StepKind::kMultiplyAdd,
       Activation::kHardSwish,
       {6, 9, 16},
       {6, 9, 16},
       1,
       1,
       0,
       0,
       false,
       false,
       0},
  };
  // A fixed seed, so a failing case fails with the same numbers on the next run.
  std::mt19937 rng(23);
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The gate has one value for each input channel and no spatial extent, even where the step
    // changes the channel count, as the first case does from 20 to 12.
    const TensorShape gateShape{1, 1, c.in.channels};
    // The order sets the indices that the step below refers to. The residual has the output's
    // shape.
    const TensorShape tensors[] = {c.in, gateShape, c.out, c.out};
    const int inC = c.in.channels, outC = c.out.channels, taps = c.kernel * c.kernel;
    int weightCount = 0;
    // A full convolution has a kernel for each pair of input and output channels, a depthwise one
    // a kernel per channel. 3x3 from 3 to 16 channels takes 16 * 9 * 3 = 432 weights; 3x3
    // depthwise on 24 channels takes 9 * 24 = 216. The other kinds have none.
    if (c.kind == StepKind::kConv || c.kind == StepKind::kTransposeConv) weightCount = outC * taps * inC;
    if (c.kind == StepKind::kDepthwise) weightCount = taps * inC;
    const bool weighted = weightCount > 0;
    std::vector<std::uint16_t> weights;
    std::uniform_real_distribution<float> w(-0.6f, 0.6f);
    // One more value per output channel follows the weights, starting at index weightCount: 432 +
    // 16 = 448 values in the example above.
    for (int i = 0; i < weightCount + (weighted ? outC : 0); ++i) weights.push_back(FloatToHalf(w(rng)));
    // Kernel and stride are written twice, once per direction. -1 stands for an absent gate,
    // residual or weight offset; the 0 before the gate and the 3 after the residual are the input
    // and output tensors.
    const Step step{c.kind,
                    c.activation,
                    c.kernel,
                    c.kernel,
                    c.stride,
                    c.stride,
                    c.padY,
                    c.padX,
                    c.flag,
                    0,
                    c.gate ? 1 : -1,
                    c.residual ? 2 : -1,
                    3,
                    weighted ? 0 : -1,
                    weighted ? weightCount : -1};
    // The table points at tensors, step and weights instead of holding them, so they have to
    // outlive the network made from it.
    const ModelTable model{tensors, 4, &step, 1, weights.data(), int(weights.size()), 0, 3};

    // Braces evaluate from left to right, which fixes the order of the random draws. Gate and
    // residual are drawn even for cases that ignore them; the last tensor is empty, as it is the
    // step's result.
    std::vector<Tensor> values = {RandomTensor(c.in, rng, -2.0f, 2.0f),
                                  RandomTensor(gateShape, rng, 0.0f, 1.0f),
                                  RandomTensor(c.out, rng, -1.0f, 1.0f), Tensor{}};
    const Tensor want = RunReferenceStep(model, step, values);

    PersonNetwork network(model);
    // PrepareTargets runs only if Init succeeded, and the uploads below need the textures it
    // makes.
    ASSERT_TRUE(network.Init() && network.PrepareTargets(fx::CreateTarget));
    // Tensor 3 is left out: the step has to write it.
    for (int t = 0; t < 3; ++t) UploadTensor(network.TensorTexture(t), values[std::size_t(t)]);
    network.RunStep(quad, 0);
    const Tensor got = ReadTensor(network.TensorTexture(3), c.out);
    EXPECT_LE(MaxDifference(got, want), kStepTolerance);
    network.Release();
  }
  quad.Release();
}

// --- The whole network ---------------------------------------------------------------------

struct Picture {
  // An empty rgba marks a picture that could not be loaded; the whole-network test asserts against
  // it before using the pixels.
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

Picture LoadPicture(const std::string& name) {
  std::ifstream file(std::string(QOR_PICTURE_DIR) + "/" + name, std::ios::binary);
  // Stream buffer iterators take the raw bytes; formatted extraction would skip those that look
  // like white space.
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  Picture p;
  const auto pixels = brand::DecodeRgba8(bytes, p.width, p.height);
  if (pixels) p.rgba.assign(pixels.get(), pixels.get() + std::size_t(p.width) * p.height * 4);
  return p;
}

Picture WalkerPicture() {
  // The size is given to the struct and to the generator and must agree, since BottomUp takes its
  // row length and row count from the struct.
  Picture p{1280, 720, SyntheticClip::Frame(30, 1280, 720, false)};
  return p;
}

// The picture as the host hands it over: a texture with the bottom row first.
std::vector<std::uint8_t> BottomUp(const Picture& p) {
  std::vector<std::uint8_t> rows(p.rgba.size());
  const std::size_t stride = std::size_t(p.width) * 4;
  // Row 0 of a 720-row picture takes row 719. Only the GPU gets the flipped rows; the reference
  // reads the picture top row first.
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&rows[std::size_t(y) * stride], &p.rgba[std::size_t(p.height - 1 - y) * stride], stride);
  return rows;
}

struct MaskComparison {
  float iou;             // of the masks above 0.5; 1 when both are empty
  float meanDiff;        // mean absolute difference of the mask values
  float referenceShare;  // share of the reference mask above 0.5
};

// Counts the pixels above 0.5 in both masks and in either one. With 900 in both and 930 in either,
// the ratio is 0.968, which passes the 0.95 asked below.
MaskComparison CompareMasks(const Tensor& gpu, const Tensor& ref) {
  int both = 0, either = 0, refOn = 0;
  double diff = 0.0;
  for (std::size_t i = 0; i < ref.values.size(); ++i) {
    const bool a = gpu.values[i] > 0.5f, b = ref.values[i] > 0.5f;
    both += a && b;
    either += a || b;
    refOn += b;
    diff += std::fabs(gpu.values[i] - ref.values[i]);
  }
  // Two empty masks agree, and the test of either also avoids a division by zero.
  return {either ? float(both) / float(either) : 1.0f, float(diff / double(ref.values.size())),
          float(refOn) / float(ref.values.size())};
}

TEST_F(PersonNetworkTest, WholeNetworkMatchesTheReferenceOnRealPictures) {
  struct Case {
    const char* name;
    Picture picture;
    float minShare, maxShare;  // where the reference finds the person: guards against a blind pair
  };
  // The shares are bounds on the reference mask: at least 5% of messi5.jpg and 2% of the walker
  // must be person, while basketball1.png has only an upper bound.
  Case cases[] = {
      {"messi5.jpg", LoadPicture("messi5.jpg"), 0.05f, 0.4f},
      {"basketball1.png", LoadPicture("basketball1.png"), 0.0f, 0.4f},
      {"synthetic walker", WalkerPicture(), 0.02f, 0.2f},
  };
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  PersonNetwork network;
  ASSERT_TRUE(network.Init() && network.PrepareTargets(fx::CreateTarget));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.picture.rgba.empty());
    const std::vector<Tensor> ref = RunReferenceNetwork(
        kSelfieSegmentation,
        ReferenceInput(kSelfieSegmentation, c.picture.rgba.data(), c.picture.width, c.picture.height));
    // The flipped rows are a temporary that lasts until the end of this statement, so the pointer
    // serves the constructor alone.
    testhost::Image image(c.picture.width, c.picture.height, BottomUp(c.picture).data());
    network.RunInput(quad, image.texture, 1.0f, 1.0f);
    // Goes through the steps in table order without the division into shares that Run makes, as
    // later steps read what earlier ones wrote.
    for (int s = 0; s < kSelfieSegmentation.stepCount; ++s) network.RunStep(quad, s);
    // The input tensor is compared below only after the last step, so its texture has to keep its
    // contents through the whole pass.
    const TensorShape& outShape = kSelfieSegmentation.tensors[kSelfieSegmentation.output];
    const Tensor mask = ReadTensor(network.TensorTexture(kSelfieSegmentation.output), outShape);
    // The same input (both filter the 8-bit picture in float), then masks within the sums. order.
    EXPECT_LE(MaxDifference(ReadTensor(network.TensorTexture(0), kSelfieSegmentation.tensors[0]), ref[0]),
              0.01f);
    // Small differences add up from step to step, and a pixel near 0.5 may change sides, so the
    // masks are compared by overlap and mean difference instead of by kStepTolerance.
    const MaskComparison m = CompareMasks(mask, ref[std::size_t(kSelfieSegmentation.output)]);
    EXPECT_GE(m.iou, 0.95f);
    EXPECT_LE(m.meanDiff, 0.01f);
    EXPECT_GE(m.referenceShare, c.minShare);
    EXPECT_LE(m.referenceShare, c.maxShare);
  }
  network.Release();
  quad.Release();
}

TEST_F(PersonNetworkTest, NaNAndInfiniteColoursGiveAFiniteMask) {
  const int w = 64, h = 36;
  std::vector<float> pixels(std::size_t(w) * h * 4, 0.5f);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 1e30f};
  // A stride of 7 over 4 components ties each bad value to one channel: index 0 puts NaN in red, 7
  // puts +infinity in alpha, 14 puts -infinity in blue, 21 puts 1e30 in green, and 28 is red and
  // NaN again.
  for (std::size_t i = 0; i < pixels.size(); i += 7) pixels[i] = bad[(i / 7) % 4];
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A float format, as an 8-bit texture could hold none of these values.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, pixels.data());
  // There is a single level, and the default minifying filter wants mipmaps, without which the
  // texture would be incomplete. Linear filtering can also spread a bad texel into its neighbours.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  PersonNetwork network;
  ASSERT_TRUE(network.Init() && network.PrepareTargets(fx::CreateTarget));
  // One call per share makes one complete inference, after which the mask exists.
  for (int share = 0; share < PersonNetwork::kShares; ++share) network.Run(quad, texture, 1.0f, 1.0f);
  ASSERT_TRUE(network.HasMask());
  // The input tensor is checked as well as the mask, since a later activation could hide a bad
  // value that the input pass let through.
  for (int t : {0, kSelfieSegmentation.output}) {
    const Tensor values = ReadTensor(network.TensorTexture(t), kSelfieSegmentation.tensors[t]);
    for (float v : values.values) {
      ASSERT_TRUE(std::isfinite(v)) << "tensor " << t;
      ASSERT_GE(v, 0.0f);
      ASSERT_LE(v, 1.0f);
    }
  }
  network.Release();
  quad.Release();
  glDeleteTextures(1, &texture);
}

TEST_F(PersonNetworkTest, AnInferenceIsSpreadOverItsSharesAndPublishedWhole) {
  ffglex::ScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  const Picture walker = WalkerPicture();
  testhost::Image image(walker.width, walker.height, BottomUp(walker).data());
  PersonNetwork spread, whole;
  ASSERT_TRUE(spread.Init() && spread.PrepareTargets(fx::CreateTarget));
  ASSERT_TRUE(whole.Init() && whole.PrepareTargets(fx::CreateTarget));
  // Every share has steps, and none carries most of the work.
  const std::vector<int>& starts = spread.ShareStarts();
  // Entry k is the first step of share k and entry k + 1 the end of it, hence one entry more than
  // there are shares. Strictly rising entries mean that no share is empty, and the last equals the
  // step count, so no step is left over.
  ASSERT_EQ(starts.size(), std::size_t(PersonNetwork::kShares + 1));
  for (int k = 0; k < PersonNetwork::kShares; ++k)
    EXPECT_LT(starts[std::size_t(k)], starts[std::size_t(k) + 1]);
  EXPECT_EQ(starts.back(), kSelfieSegmentation.stepCount);

  // The checks come before each call, so they also cover the state after all but the last share:
  // no mask is reported and its texture is 0 until the inference is complete.
  for (int share = 0; share < PersonNetwork::kShares; ++share) {
    EXPECT_FALSE(spread.HasMask());
    EXPECT_EQ(spread.MaskTexture(), 0u);
    spread.Run(quad, image.texture, 1.0f, 1.0f);
  }
  ASSERT_TRUE(spread.HasMask());
  whole.RunInput(quad, image.texture, 1.0f, 1.0f);
  for (int s = 0; s < kSelfieSegmentation.stepCount; ++s) whole.RunStep(quad, s);
  const TensorShape& outShape = kSelfieSegmentation.tensors[kSelfieSegmentation.output];
  const Tensor a = ReadTensor(spread.MaskTexture(), outShape);
  const Tensor b = ReadTensor(whole.TensorTexture(kSelfieSegmentation.output), outShape);
  // Exact equality, with no tolerance: both networks run the same passes on the same picture and
  // context, so dividing the work must not change a bit.
  EXPECT_EQ(a.values, b.values);

  // The finished mask stays while the next inference runs; Restart forgets it.
  spread.Run(quad, image.texture, 1.0f, 1.0f);
  EXPECT_TRUE(spread.HasMask());
  EXPECT_EQ(ReadTensor(spread.MaskTexture(), outShape).values, b.values);
  // Drops the finished mask together with the inference begun just above; the network stays
  // initialised until Release.
  spread.Restart();
  EXPECT_FALSE(spread.HasMask());
  spread.Release();
  whole.Release();
  quad.Release();
}

// Size counts the buffers held across all networks, so the expected numbers hold only if networks
// made earlier have been released, as the tests above do at their end.
TEST_F(PersonNetworkTest, NetworksOnOneContextShareTheWeightBuffer) {
  PersonNetwork a, b;
  ASSERT_TRUE(a.Init() && a.PrepareTargets(fx::CreateTarget));
  ASSERT_TRUE(b.Init() && b.PrepareTargets(fx::CreateTarget));
  EXPECT_EQ(WeightBuffers::Instance().Size(), 1u);
  a.Release();
  // The buffer outlives the network that was initialised first and goes with the last one that
  // uses it.
  EXPECT_EQ(WeightBuffers::Instance().Size(), 1u);
  b.Release();
  EXPECT_EQ(WeightBuffers::Instance().Size(), 0u);
  // Released twice, or never initialised: nothing to do.
  b.Release();
  PersonNetwork c;
  c.Release();
  EXPECT_EQ(WeightBuffers::Instance().Size(), 0u);
}

}  // namespace
