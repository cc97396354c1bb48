// Plain C++ reference of the person segmentation network, one function per step kind, for the
// tests and benchmarks that check the GPU passes against it. Tensors are height x width x
// channels floats, channels fastest.
#pragma once

#include <cstdint>
#include <vector>

#include "ModelTable.h"
#include "WeightPacking.h"

namespace fx::seg {

struct Tensor {
  TensorShape shape{0, 0, 0};
  std::vector<float> values;

  float At(int y, int x, int c) const {
    return values[(std::size_t(y) * shape.width + x) * shape.channels + c];
  }
};

// The step's output from the tensors made so far (indexed as the table's tensors).
Tensor RunReferenceStep(const ModelTable& model, const Step& step, const std::vector<Tensor>& tensors);

// Every tensor of the network for this input (the table's input shape, RGB in 0..1).
std::vector<Tensor> RunReferenceNetwork(const ModelTable& model, const Tensor& input);

// The network's input from a top-down RGBA8 picture: stretched to the input size by bilinear
// sampling at the input texels' centres (edges clamped), alpha ignored; the top row first, as
// the network reads it.
Tensor ReferenceInput(const ModelTable& model, const std::uint8_t* rgba, int width, int height);

}  // namespace fx::seg
