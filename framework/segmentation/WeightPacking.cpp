// The network's weights packed four channels a texel.
#include "WeightPacking.h"

namespace fx::seg {

PackedWeights PackWeights(const ModelTable& model) {
  PackedWeights packed;
  std::vector<std::uint16_t>& out = packed.halves;
  auto weight = [&](int index) { return model.weights[index]; };
  for (int s = 0; s < model.stepCount; ++s) {
    const Step& step = model.steps[s];
    const int inChannels = model.tensors[step.input].channels;
    const int outChannels = model.tensors[step.output].channels;
    const int taps = step.kernelY * step.kernelX;
    packed.weightTexel.push_back(step.weights < 0 ? -1 : int(out.size() / 4));
    switch (step.kind) {
      case StepKind::kConv:
      case StepKind::kTransposeConv:
        for (int so = 0; so < Slices(outChannels); ++so)
          for (int tap = 0; tap < taps; ++tap)
            for (int si = 0; si < Slices(inChannels); ++si)
              for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c) {
                  const int o = so * 4 + k, i = si * 4 + c;
                  out.push_back(o < outChannels && i < inChannels
                                    ? weight(step.weights + (o * taps + tap) * inChannels + i)
                                    : 0);
                }
        break;
      case StepKind::kDepthwise:
        for (int sl = 0; sl < Slices(outChannels); ++sl)
          for (int tap = 0; tap < taps; ++tap)
            for (int c = 0; c < 4; ++c)
              out.push_back(sl * 4 + c < outChannels ? weight(step.weights + tap * outChannels + sl * 4 + c)
                                                     : 0);
        break;
      default:
        break;
    }
    packed.biasTexel.push_back(step.bias < 0 ? -1 : int(out.size() / 4));
    if (step.bias >= 0)
      for (int c = 0; c < Slices(outChannels) * 4; ++c)
        out.push_back(c < outChannels ? weight(step.bias + c) : 0);
  }
  out.resize((out.size() / 4 + kWeightTextureWidth - 1) / kWeightTextureWidth * kWeightTextureWidth * 4, 0);
  return packed;
}

}  // namespace fx::seg
