// The network's weights packed four channels a texel.
#include "WeightPacking.h"

#include <algorithm>
#include <cmath>

namespace fx::seg {

// Exponent 0 marks zero and subnormals, which lack the implicit leading bit 0x400; 31 marks
// infinity and NaN. Otherwise the 25 is the exponent bias 15 plus the 10 mantissa bits: 0x3c00
// gives 1024 * 2^(15 - 25) = 1.
float HalfToFloat(std::uint16_t bits) {
  const int exponent = (bits >> 10) & 0x1f, mantissa = bits & 0x3ff;
  float magnitude;
  if (exponent == 0)
    magnitude = std::ldexp(float(mantissa), -24);
  else if (exponent == 31)
    magnitude = mantissa ? NAN : INFINITY;
  else
    magnitude = std::ldexp(float(mantissa | 0x400), exponent - 25);
  return (bits & 0x8000) ? -magnitude : magnitude;
}

// Every step appends one entry to weightTexel and one to bias, weighted or not, so both can be
// indexed by the step's number.
PackedWeights PackWeights(const ModelTable& model, int alignment) {
  PackedWeights packed;
  std::vector<float>& out = packed.texels;
  auto weight = [&](int index) { return HalfToFloat(model.weights[index]); };
  for (int s = 0; s < model.stepCount; ++s) {
    const Step& step = model.steps[s];
    const int inChannels = model.tensors[step.input].channels;
    const int outChannels = model.tensors[step.output].channels;
    const int taps = step.kernelY * step.kernelX;
    const std::size_t first = out.size();
    switch (step.kind) {
      case StepKind::kConv:
      case StepKind::kTransposeConv:
        // Each output slice, tap and input slice gets a block of four texels; texel k holds the
        // four input weights of output channel k. With 4 output slices, 9 taps and 2 input slices
        // that makes 4 * 9 * 2 * 4 = 288 texels.
        for (int so = 0; so < Slices(outChannels); ++so)
          for (int tap = 0; tap < taps; ++tap)
            for (int si = 0; si < Slices(inChannels); ++si)
              for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c) {
                  const int o = so * 4 + k, i = si * 4 + c;
                  // Channels that only fill up a slice get zero weights, so whatever their texels
                  // hold adds nothing.
                  out.push_back(o < outChannels && i < inChannels
                                    ? weight(step.weights + (o * taps + tap) * inChannels + i)
                                    : 0.0f);
                }
        break;
      case StepKind::kDepthwise:
        // One texel a tap is enough, as no channels mix. The order changes from tap first to slice
        // first: with 16 channels, tap 2 of slice 1 starts at source weight 2 * 16 + 4 = 36.
        for (int sl = 0; sl < Slices(outChannels); ++sl)
          for (int tap = 0; tap < taps; ++tap)
            for (int c = 0; c < 4; ++c)
              out.push_back(sl * 4 + c < outChannels ? weight(step.weights + tap * outChannels + sl * 4 + c)
                                                     : 0.0f);
        break;
      default:
        break;
    }
    const int texels = int(out.size() - first) / 4;
    packed.weightTexel.push_back(texels > 0 ? int(first / 4) : -1);
    // Measured before the padding below, so the alignment does not enlarge the block: at alignment
    // 16, a first step of 290 texels counts as 290 though the next starts at 304.
    packed.mostStepTexels = std::max(packed.mostStepTexels, texels);
    // The next step's weights start on the alignment.
    out.resize(
        (out.size() / 4 + std::size_t(alignment) - 1) / std::size_t(alignment) * std::size_t(alignment) * 4,
        0.0f);
    // A weighted step without a bias adds zeros.
    std::vector<float> bias;
    if (texels > 0 || step.bias >= 0) {
      // Filled up to whole slices because the step pass uploads the bias as four-component
      // vectors, one per output slice.
      for (int c = 0; c < Slices(outChannels) * 4; ++c)
        bias.push_back(c < outChannels && step.bias >= 0 ? weight(step.bias + c) : 0.0f);
      packed.mostBiasSlices = std::max(packed.mostBiasSlices, Slices(outChannels));
    }
    packed.bias.push_back(std::move(bias));
  }
  return packed;
}

}  // namespace fx::seg
