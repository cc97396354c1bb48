// Plain C++ reference of the person segmentation network.
#include "NetworkReference.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fx::seg {

namespace {

// The return after the switch is reached only by a value outside the listed activations, which
// then passes through unchanged.
float Activate(Activation a, float v) {
  switch (a) {
    case Activation::kNone:
      return v;
    case Activation::kRelu:
      return std::max(v, 0.0f);
    case Activation::kRelu6:
      return std::min(std::max(v, 0.0f), 6.0f);
    case Activation::kHardSwish:
      // Gives 0 up to v = -3 and v itself from 3 on, with a smooth bend between: v = 1 gives 1 * 4
      // / 6 = 0.667.
      return v * std::min(std::max(v + 3.0f, 0.0f), 6.0f) / 6.0f;
    case Activation::kSigmoid:
      return 1.0f / (1.0f + std::exp(-v));
  }
  return v;
}

Tensor Zeros(const TensorShape& shape) {
  return Tensor{shape, std::vector<float>(std::size_t(shape.height) * shape.width * shape.channels, 0.0f)};
}

// Decodes a float16 weight at every read and checks its index, so an absent index of -1 throws
// instead of reading before the array. It holds a reference, so the model must outlive it.
class Weights {
 public:
  explicit Weights(const ModelTable& model) : model_(model) {}
  float operator[](int index) const {
    if (index < 0 || index >= model_.weightCount) throw std::out_of_range("weight index");
    return HalfToFloat(model_.weights[index]);
  }

 private:
  const ModelTable& model_;
};

// Calls tap(y, x, ky, kx) for each tap of the kernel window of output texel (oy, ox) that lies
// inside the input.
template <typename Tap>
void ForEachTap(const Step& step, const TensorShape& is, int oy, int ox, Tap tap) {
  for (int ky = 0; ky < step.kernelY; ++ky) {
    // With stride 2, padding 1 and kernel 3, output row 0 covers input rows -1, 0 and 1. Row -1 is
    // skipped, which equals padding with zeros, and ky still counts it, so the other taps keep
    // their own weights.
    const int y = oy * step.strideY - step.padY + ky;
    if (y < 0 || y >= is.height) continue;
    for (int kx = 0; kx < step.kernelX; ++kx) {
      const int x = ox * step.strideX - step.padX + kx;
      if (x >= 0 && x < is.width) tap(y, x, ky, kx);
    }
  }
}

}  // namespace

// Computes each output element on its own: the step kind fills `sum`, bias included, then the
// activation and the residual follow. The output takes its shape from the table, and the loops
// trust the input, gate and residual to have shapes that fit it.
Tensor RunReferenceStep(const ModelTable& model, const Step& step, const std::vector<Tensor>& tensors) {
  const Weights w(model);
  const Tensor& in = tensors.at(step.input);
  const Tensor* gate = step.gate >= 0 ? &tensors.at(step.gate) : nullptr;
  const Tensor* residual = step.residual >= 0 ? &tensors.at(step.residual) : nullptr;
  Tensor out = Zeros(model.tensors[step.output]);
  const TensorShape& is = in.shape;
  const TensorShape& os = out.shape;
  // The input value with its gate: one value per channel, or per element for a multiply-add.
  auto read = [&](int y, int x, int c) {
    const float v = in.At(y, x, c);
    if (!gate) return v;
    // A 1 x 1 gate scales whole channels, so its single texel serves every position; a larger one
    // is read at the input's own position.
    return v * (gate->shape.height == 1 && gate->shape.width == 1 ? gate->At(0, 0, c) : gate->At(y, x, c));
  };
  for (int oy = 0; oy < os.height; ++oy) {
    for (int ox = 0; ox < os.width; ++ox) {
      for (int o = 0; o < os.channels; ++o) {
        float sum = 0.0f;
        switch (step.kind) {
          case StepKind::kConv:
            sum = w[step.bias + o];
            ForEachTap(step, is, oy, ox, [&](int y, int x, int ky, int kx) {
              // Start of the run of input-channel weights for this output channel and tap. With a
              // 3 x 3 kernel and 4 input channels, o = 1, ky = 0, kx = 2 gives ((1 * 3 + 0) * 3 +
              // 2) * 4 = 44.
              const int base = step.weights + ((o * step.kernelY + ky) * step.kernelX + kx) * is.channels;
              for (int i = 0; i < is.channels; ++i) sum += read(y, x, i) * w[base + i];
            });
            break;
          case StepKind::kDepthwise:
            sum = w[step.bias + o];
            ForEachTap(step, is, oy, ox, [&](int y, int x, int ky, int kx) {
              // Output channel o reads input channel o alone, and the channel is the fastest index
              // of the weights: with kernel width 3 and 16 channels, ky = 1, kx = 0, o = 5 is
              // weight 3 * 16 + 5 = 53.
              sum += read(y, x, o) * w[step.weights + (ky * step.kernelX + kx) * is.channels + o];
            });
            break;
          case StepKind::kTransposeConv:
            sum = w[step.bias + o];
            for (int ky = 0; ky < step.kernelY; ++ky) {
              // Solves the spreading rule backwards, so that each output texel gathers its own
              // contributions: input row = (oy + pad - ky) / stride, where that divides evenly.
              // With stride 2, no padding and kernel 2, output row 3 rejects ky = 0 (3 is odd) and
              // takes input row 1 through ky = 1.
              const int ty = oy + step.padY - ky;
              // The sign is tested first because a negative multiple of the stride also has
              // remainder 0 and would give a negative row.
              if (ty < 0 || ty % step.strideY != 0 || ty / step.strideY >= is.height) continue;
              for (int kx = 0; kx < step.kernelX; ++kx) {
                const int tx = ox + step.padX - kx;
                if (tx < 0 || tx % step.strideX != 0 || tx / step.strideX >= is.width) continue;
                const int base = step.weights + ((o * step.kernelY + ky) * step.kernelX + kx) * is.channels;
                for (int i = 0; i < is.channels; ++i)
                  sum += read(ty / step.strideY, tx / step.strideX, i) * w[base + i];
              }
            }
            break;
          case StepKind::kMean:
            for (int y = 0; y < is.height; ++y)
              for (int x = 0; x < is.width; ++x) sum += read(y, x, o);
            sum /= float(is.height * is.width);
            break;
          case StepKind::kResize: {
            // Source position of the output texel's centre (half-pixel centres) or corner.
            const float half = step.flag ? 0.5f : 0.0f;
            // Going from 4 rows to 8 with half-pixel centres, output row 1 reads from 1.5 * 4 / 8
            // - 0.5 = 0.25. Row 0 comes to -0.25 and is raised to 0, which keeps the blend
            // fraction from going negative.
            const float sy = std::max((float(oy) + half) * float(is.height) / float(os.height) - half, 0.0f);
            const float sx = std::max((float(ox) + half) * float(is.width) / float(os.width) - half, 0.0f);
            const int y0 = std::min(int(sy), is.height - 1), x0 = std::min(int(sx), is.width - 1);
            // At the far edge the second tap falls back on the last row or column, so the blend
            // there returns the edge value.
            const int y1 = std::min(y0 + 1, is.height - 1), x1 = std::min(x0 + 1, is.width - 1);
            const float fy = sy - float(int(sy)), fx = sx - float(int(sx));
            const float top = read(y0, x0, o) + (read(y0, x1, o) - read(y0, x0, o)) * fx;
            const float bottom = read(y1, x0, o) + (read(y1, x1, o) - read(y1, x0, o)) * fx;
            sum = top + (bottom - top) * fy;
            break;
          }
          case StepKind::kMultiplyAdd:
            // Here the residual joins before the activation; the other kinds add it afterwards,
            // unactivated, which is why the line below the switch leaves this kind out.
            sum = read(oy, ox, o) + (residual ? residual->At(oy, ox, o) : 0.0f);
            break;
        }
        float v = Activate(step.activation, sum);
        if (residual && step.kind != StepKind::kMultiplyAdd) v += residual->At(oy, ox, o);
        out.values[(std::size_t(oy) * os.width + ox) * os.channels + o] = v;
      }
    }
  }
  return out;
}

// Runs the steps strictly in table order. A slot stays an empty tensor until its step has run, so
// the table must list a step after the ones that make its input, gate and residual.
std::vector<Tensor> RunReferenceNetwork(const ModelTable& model, const Tensor& input) {
  std::vector<Tensor> tensors(std::size_t(model.tensorCount));
  tensors[std::size_t(model.input)] = input;
  for (int s = 0; s < model.stepCount; ++s) {
    const Step& step = model.steps[s];
    tensors[std::size_t(step.output)] = RunReferenceStep(model, step, tensors);
  }
  return tensors;
}

Tensor ReferenceInput(const ModelTable& model, const std::uint8_t* rgba, int width, int height) {
  Tensor t = Zeros(model.tensors[model.input]);
  const TensorShape& s = t.shape;
  auto texel = [&](int x, int y, int c) {
    // Repeats the edge texels: the filter asks for column or row -1, or one past the end, near the
    // borders.
    x = std::min(std::max(x, 0), width - 1);
    y = std::min(std::max(y, 0), height - 1);
    return float(rgba[(std::size_t(y) * width + x) * 4 + c]) / 255.0f;
  };
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      // The texel centre in picture pixels, less half a pixel: the lower-left tap of the filter.
      const float py = (float(y) + 0.5f) * float(height) / float(s.height) - 0.5f;
      const float px = (float(x) + 0.5f) * float(width) / float(s.width) - 0.5f;
      // floor, not a plain cast, since the position can be negative: a 72-row picture stretched to
      // 144 puts row 0 at -0.25, which must give y0 = -1 and fy = 0.75. A 720-row picture puts it
      // at 0.5 * 5 - 0.5 = 2, exactly on a texel.
      const int y0 = int(std::floor(py)), x0 = int(std::floor(px));
      const float fy = py - float(y0), fx = px - float(x0);
      // Alpha is never read, and input channels past the third keep the zero they were made with.
      for (int c = 0; c < std::min(3, s.channels); ++c) {
        const float top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        const float bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        t.values[(std::size_t(y) * s.width + x) * s.channels + c] = top * (1 - fy) + bottom * fy;
      }
    }
  }
  return t;
}

}  // namespace fx::seg
