// The network's weights packed for the GPU passes: RGBA float16 texels in one texture of
// kWeightTextureWidth texels a row, texel i at (i % width, i / width). Channels go four to a
// texel (a "slice"), the last slice of a layer zero-filled:
//   convolution and transposed convolution: per output slice, tap (ky, kx) and input slice, four
//     texels, texel k holding the weights of output channel 4 x slice + k for the input slice's
//     four channels (a dot product with the input texel);
//   depthwise convolution: per slice and tap, one texel of the four channels' weights;
//   bias: one texel per output slice.
// No GL: the runtime uploads the texels, the tests read them.
#pragma once

#include <cstdint>
#include <vector>

#include "ModelTable.h"

namespace fx::seg {

constexpr int kWeightTextureWidth = 1024;

// Four channels a texel: the slices of a tensor with `channels` channels.
inline int Slices(int channels) { return (channels + 3) / 4; }

struct PackedWeights {
  std::vector<std::uint16_t> halves;  // 4 per texel, whole rows
  std::vector<int> weightTexel;       // per step: its first weight texel, -1 without
  std::vector<int> biasTexel;         // per step: its first bias texel, -1 without
  int Rows() const { return int(halves.size() / (4 * kWeightTextureWidth)); }
};

PackedWeights PackWeights(const ModelTable& model);

}  // namespace fx::seg
