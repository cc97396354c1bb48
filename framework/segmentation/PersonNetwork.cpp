// The person segmentation network's GPU passes.
#include "PersonNetwork.h"

#include <map>
#include <string>
#include <tuple>

#include "HostGLState.h"
#include "PassDraw.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fxsrc {
extern const char seg_input[];
extern const char seg_step[];
}  // namespace fxsrc

namespace fx::seg {

namespace {

// Units of the step passes: units a default frame touches anyway (TextureUnits.h).
constexpr GLuint kTensorUnit = kInputUnit;
constexpr GLuint kGateUnit = kPassUnit;
constexpr GLuint kResidualUnit = kPassUnit + 1;
// The uniform-buffer binding point of a step's weights.
constexpr GLuint kWeightBinding = 0;

bool Weighted(const Step& step) {
  return step.kind == StepKind::kConv || step.kind == StepKind::kDepthwise ||
         step.kind == StepKind::kTransposeConv;
}

// A pass's cost in fragment reads, for dividing an inference into shares: each pass also pays a
// fixed price, about that of this many reads.
constexpr double kPassOverhead = 14000.0;

// 0 without a gate, 1 for one value per channel, 2 for one per element.
int GateMode(const ModelTable& model, const Step& step) {
  if (step.gate < 0) return 0;
  const TensorShape& g = model.tensors[step.gate];
  return g.width == 1 && g.height == 1 ? 1 : 2;
}

// The program variant of a step. The input's slices are a constant only where a loop runs over
// them (a constant loop runs faster on a software rasteriser); the block and bias sizes are the
// model's largest, the same for every step.
std::string StepDefines(const ModelTable& model, const Step& step, const WeightBuffer& weights) {
  const bool slices = step.kind == StepKind::kConv || step.kind == StepKind::kTransposeConv;
  auto line = [](const char* name, int value) {
    return "#define " + std::string(name) + " " + std::to_string(value) + "\n";
  };
  return line("SEG_KIND", int(step.kind)) + line("SEG_ACT", int(step.activation)) +
         line("SEG_GATE", GateMode(model, step)) + line("SEG_RESIDUAL", step.residual >= 0 ? 1 : 0) +
         line("SEG_KY", step.kernelY) + line("SEG_KX", step.kernelX) +
         line("SEG_IN_SLICES", slices ? Slices(model.tensors[step.input].channels) : 1) +
         line("SEG_WEIGHT_TEXELS", int(weights.blockBytes / 16)) +
         line("SEG_BIAS_SLICES", std::max(1, weights.packed.mostBiasSlices));
}

// A step's cost in fragment reads, measured per kind on a software rasteriser (the weights are
// uniform reads, which cost little beside a texel fetch).
double StepCost(const ModelTable& model, const Step& step) {
  const TensorShape& in = model.tensors[step.input];
  const TensorShape& out = model.tensors[step.output];
  const double fragments = double(out.width) * out.height * Slices(out.channels);
  const double taps = double(step.kernelY) * step.kernelX;
  switch (step.kind) {
    case StepKind::kConv:
      return kPassOverhead + fragments * (1.0 + taps * Slices(in.channels));
    case StepKind::kTransposeConv: {
      // Only the taps that land on a texel are visited; their index arithmetic costs about twice
      // their reads.
      const double visited = double((step.kernelY + step.strideY - 1) / step.strideY) *
                             double((step.kernelX + step.strideX - 1) / step.strideX);
      return kPassOverhead + fragments * (1.0 + 3.0 * visited * Slices(in.channels));
    }
    case StepKind::kDepthwise:
      return kPassOverhead + fragments * (1.0 + 0.5 * taps);
    case StepKind::kMean:
      // A few fragments, each reading the whole input alone.
      return kPassOverhead + fragments * in.width * in.height * 1.5;
    default:
      return kPassOverhead + fragments * 1.2;
  }
}

}  // namespace

bool PersonNetwork::Init() {
  Release();
  weights_ = WeightBuffers::Instance().Acquire(model_);
  if (!weights_ || !CompilePass(inputProgram_, fxsrc::seg_input)) {
    Release();
    return false;
  }
  std::map<std::string, int> variants;
  for (int s = 0; s < model_.stepCount; ++s) {
    const std::string defines = StepDefines(model_, model_.steps[s], *weights_);
    auto found = variants.find(defines);
    if (found == variants.end()) {
      programs_.push_back(std::make_unique<ffglex::Shader>());
      ffglex::Shader& program = *programs_.back();
      if (!CompilePass(program, fxsrc::seg_step, defines)) {
        Release();
        return false;
      }
      if (Weighted(model_.steps[s]))
        glUniformBlockBinding(program.GetGLID(), glGetUniformBlockIndex(program.GetGLID(), "SegWeights"),
                              kWeightBinding);
      found = variants.emplace(defines, int(programs_.size()) - 1).first;
    }
    stepProgram_.push_back(found->second);
  }
  const TensorShape& mask = model_.tensors[model_.output];
  if (!motion_.Init(mask.width, mask.height)) {
    Release();
    return false;
  }
  // Shares of about equal cost: share k starts at the first step whose cost so far reaches k /
  // kShares. The first share also samples the input (about four reads a fragment).
  const TensorShape& input = model_.tensors[model_.input];
  const double inputCost = kPassOverhead + 4.0 * input.width * input.height;
  double total = inputCost;
  for (int s = 0; s < model_.stepCount; ++s) total += StepCost(model_, model_.steps[s]);
  shareStart_.assign(1, 0);
  double sum = inputCost;
  for (int s = 0; s < model_.stepCount && int(shareStart_.size()) < kShares; ++s) {
    sum += StepCost(model_, model_.steps[s]);
    if (sum >= total * double(shareStart_.size()) / kShares) shareStart_.push_back(s + 1);
  }
  while (int(shareStart_.size()) < kShares) shareStart_.push_back(model_.stepCount);
  shareStart_.push_back(model_.stepCount);
  Restart();
  return true;
}

bool PersonNetwork::PrepareTargets(const TargetFactory& create) {
  if (!tensors_.empty()) return true;
  for (int t = 0; t < model_.tensorCount; ++t) {
    const TensorShape& shape = model_.tensors[t];
    tensors_.push_back(std::make_unique<ffglex::RenderTarget>());
    if (!create(*tensors_.back(), shape.width * Slices(shape.channels), shape.height, GL_RGBA32F)) {
      ReleaseTargets();
      return false;
    }
  }
  return true;
}

void PersonNetwork::ReleaseTargets() {
  for (auto& t : tensors_) t->Release();
  tensors_.clear();
  Restart();
}

GLuint PersonNetwork::MaskTexture() const {
  return hasMask_ ? tensors_[std::size_t(model_.output)]->GetTextureID() : 0;
}

void PersonNetwork::Restart() {
  share_ = 0;
  hasMask_ = false;
  motion_.Restart();
}

void PersonNetwork::RunInput(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV) {
  const ffglex::RenderTarget& target = *tensors_[std::size_t(model_.input)];
  ffglex::ScopedSamplerActivation in(kInputUnit, input);
  inputProgram_.Use();
  inputProgram_.Set("inputTexture", int(kInputUnit));
  inputProgram_.Set("maxUV", maxU, maxV);
  inputProgram_.Set("outW", int(target.GetWidth()));
  inputProgram_.Set("outH", int(target.GetHeight()));
  DrawInto(target, quad);
}

void PersonNetwork::RunStep(const ffglex::ScreenQuad& quad, int index) {
  const Step& step = model_.steps[index];
  const TensorShape& in = model_.tensors[step.input];
  const TensorShape& out = model_.tensors[step.output];
  ffglex::Shader& program = *programs_[std::size_t(stepProgram_[std::size_t(index)])];
  // Absent gate and residual read the input tensor: a bound, complete texture on every unit.
  const GLuint input = TensorTexture(step.input);
  ffglex::ScopedSamplerActivation tensor(kTensorUnit, input);
  ffglex::ScopedSamplerActivation gate(kGateUnit, step.gate >= 0 ? TensorTexture(step.gate) : input);
  ffglex::ScopedSamplerActivation residual(kResidualUnit,
                                           step.residual >= 0 ? TensorTexture(step.residual) : input);
  program.Use();
  if (Weighted(step)) {
    const std::size_t s = std::size_t(index);
    ffglex::glstate::BindUniformBufferRange(kWeightBinding, weights_->buffer,
                                            GLintptr(weights_->packed.weightTexel[s]) * 16,
                                            weights_->blockBytes);
    glUniform4fv(program.Location("segBias"), GLsizei(Slices(out.channels)), weights_->packed.bias[s].data());
  }
  program.Set("inputTensor", int(kTensorUnit));
  program.Set("gateTensor", int(kGateUnit));
  program.Set("residualTensor", int(kResidualUnit));
  program.Set("inW", in.width);
  program.Set("inH", in.height);
  program.Set("outW", out.width);
  program.Set("outH", out.height);
  program.Set("strideX", step.strideX);
  program.Set("strideY", step.strideY);
  program.Set("padX", step.padX);
  program.Set("padY", step.padY);
  program.Set("halfPixel", step.flag);
  DrawInto(*tensors_[std::size_t(step.output)], quad);
}

void PersonNetwork::Run(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV) {
  if (!Ready() || tensors_.empty()) return;
  if (share_ == 0) RunInput(quad, input, maxU, maxV);
  for (int s = shareStart_[std::size_t(share_)]; s < shareStart_[std::size_t(share_) + 1]; ++s)
    RunStep(quad, s);
  ++maskAge_;
  if (++share_ == kShares) {
    // Finished in the inference's last frame: its input is that many frames old.
    share_ = 0;
    hasMask_ = true;
    maskAge_ = kShares - 1;
    motion_.Update(quad, MaskTexture(), kShares);
  }
}

void PersonNetwork::Release() {
  if (weights_) WeightBuffers::Instance().Release(weights_);
  weights_ = nullptr;
  ReleaseTargets();
  for (auto& p : programs_) p->Release();
  programs_.clear();
  stepProgram_.clear();
  inputProgram_.Release();
  shareStart_.clear();
  motion_.Release();
  Restart();
}

}  // namespace fx::seg
