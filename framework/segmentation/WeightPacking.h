// The network's weights packed for the GPU passes: float texels of four values (a vec4 of a
// uniform block). Channels go four to a texel (a "slice"), the last slice of a layer zero-filled:
//   convolution and transposed convolution: per output slice, tap (ky, kx) and input slice, four
//     texels, texel k holding the weights of output channel 4 x slice + k for the input slice's
//     four channels (a dot product with the input texel);
//   depthwise convolution: per slice and tap, one texel of the four channels' weights;
//   bias: one texel per output slice, kept apart (a pass sets it as a uniform array).
// Each step's weights start at a multiple of `alignment` texels, so a pass can bind them as the
// range of one buffer. No GL: the runtime uploads the texels, the tests read them.
#pragma once

#include <vector>

#include "ModelTable.h"

namespace fx::seg {

// Four channels a texel: the slices of a tensor with `channels` channels.
inline int Slices(int channels) { return (channels + 3) / 4; }

struct PackedWeights {
  std::vector<float> texels;             // 4 values a texel
  std::vector<int> weightTexel;          // per step: its first weight texel, -1 without
  std::vector<std::vector<float>> bias;  // per weighted step: 4 values a slice (zeros without)
  int mostStepTexels = 0;                // the most weight texels of one step
  int mostBiasSlices = 0;                // the most bias slices of one step
};

PackedWeights PackWeights(const ModelTable& model, int alignment);

// float16 bits to float.
float HalfToFloat(std::uint16_t bits);

}  // namespace fx::seg
