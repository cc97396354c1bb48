// The person segmentation network as the build embeds it: tensor shapes, the steps the runtime
// draws in order, and the float16 weights of every step, made by tflite_table.py from the model
// file. Tensor 0 is the picture (RGB in 0..1); every other tensor is made by exactly one step.
// Weights keep the model's own order: a convolution's [out][ky][kx][in], a depthwise one's
// [ky][kx][channel], a transposed one's [out][ky][kx][in]; the bias follows at its own index.
#pragma once

#include <cstdint>

namespace fx::seg {

enum class StepKind : std::uint8_t {
  kConv,           // KH x KW convolution, stride, padding before (pad y, pad x)
  kDepthwise,      // KH x KW per-channel convolution
  kTransposeConv,  // KH x KW transposed convolution: input texel (y, x) spreads to y * stride - pad + ky
  kMean,           // average over the whole picture: H x W x C -> 1 x 1 x C
  kResize,         // bilinear resize to the output's size; flag 1: half-pixel centres
  kMultiplyAdd,    // input x gate + residual, each of gate and residual optional
};

enum class Activation : std::uint8_t { kNone, kRelu, kRelu6, kHardSwish, kSigmoid };

struct TensorShape {
  int height, width, channels;
};

// One step: output = activation(op(input x gate) + bias) + residual; a multiply-add step is
// activation(input x gate + residual). The gate (1 x 1 x C, per input channel, or the input's
// shape for a multiply-add) and the residual (the output's shape) are tensor indices, -1 when
// absent.
struct Step {
  StepKind kind;
  Activation activation;
  int kernelY, kernelX;
  int strideY, strideX;
  int padY, padX;
  int flag;
  int input, gate, residual, output;
  int weights, bias;  // first index into the weights, -1 without
};

struct ModelTable {
  const TensorShape* tensors;
  int tensorCount;
  const Step* steps;
  int stepCount;
  const std::uint16_t* weights;  // float16 bits
  int weightCount;
  int input, output;
};

// The embedded network (144 x 256 landscape input, 1-channel sigmoid mask of the same size).
extern const ModelTable kSelfieSegmentation;

}  // namespace fx::seg
