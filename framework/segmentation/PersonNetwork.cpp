// The person segmentation network's GPU passes.
#include "PersonNetwork.h"

#include <map>
#include <string>
#include <tuple>

#include "PassDraw.h"
#include "Platform.h"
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
constexpr GLuint kWeightUnit = kPassUnit;
constexpr GLuint kGateUnit = kPassUnit + 1;
constexpr GLuint kResidualUnit = kPassUnit + 2;

// A pass's cost in texel reads, for dividing an inference into shares: each pass also pays a
// fixed price, about that of reading this many texels.
constexpr double kPassOverhead = 20000.0;

// 0 without a gate, 1 for one value per channel, 2 for one per element.
int GateMode(const ModelTable& model, const Step& step) {
  if (step.gate < 0) return 0;
  const TensorShape& g = model.tensors[step.gate];
  return g.width == 1 && g.height == 1 ? 1 : 2;
}

std::string StepDefines(const ModelTable& model, const Step& step) {
  return "#define SEG_KIND " + std::to_string(int(step.kind)) + "\n#define SEG_ACT " +
         std::to_string(int(step.activation)) + "\n#define SEG_GATE " +
         std::to_string(GateMode(model, step)) + "\n#define SEG_RESIDUAL " +
         std::to_string(step.residual >= 0 ? 1 : 0) + "\n#define SEG_KY " + std::to_string(step.kernelY) +
         "\n#define SEG_KX " + std::to_string(step.kernelX) + "\n#define SEG_WEIGHT_WIDTH " +
         std::to_string(kWeightTextureWidth) + "\n";
}

double StepCost(const ModelTable& model, const Step& step) {
  const TensorShape& in = model.tensors[step.input];
  const TensorShape& out = model.tensors[step.output];
  const double texels = double(out.width) * out.height * Slices(out.channels);
  const double taps = double(step.kernelY) * step.kernelX;
  switch (step.kind) {
    case StepKind::kConv:
    case StepKind::kTransposeConv:
      return kPassOverhead + texels * taps * Slices(in.channels) * 5.0;
    case StepKind::kDepthwise:
      return kPassOverhead + texels * taps * 2.0;
    case StepKind::kMean:
      return kPassOverhead + texels * in.width * in.height;
    default:
      return kPassOverhead + texels * 4.0;
  }
}

}  // namespace

bool PersonNetwork::Init() {
  Release();
  if (!CompilePass(inputProgram_, fxsrc::seg_input)) return false;
  std::map<std::string, int> variants;
  for (int s = 0; s < model_.stepCount; ++s) {
    const std::string defines = StepDefines(model_, model_.steps[s]);
    auto found = variants.find(defines);
    if (found == variants.end()) {
      programs_.push_back(std::make_unique<ffglex::Shader>());
      if (!CompilePass(*programs_.back(), fxsrc::seg_step, defines)) {
        Release();
        return false;
      }
      found = variants.emplace(defines, int(programs_.size()) - 1).first;
    }
    stepProgram_.push_back(found->second);
  }
  for (int t = 0; t < model_.tensorCount; ++t) {
    const TensorShape& shape = model_.tensors[t];
    tensors_.push_back(std::make_unique<ffglex::RenderTarget>());
    if (!tensors_.back()->Initialise(shape.width * Slices(shape.channels), shape.height, GL_RGBA32F)) {
      Release();
      return false;
    }
  }
  const TensorShape& mask = model_.tensors[model_.output];
  weights_ = WeightTextures::Instance().Acquire(model_);
  if (!weights_ || !motion_.Init(mask.width, mask.height)) {
    Release();
    return false;
  }
  // Shares of about equal cost: share k starts at the first step whose cost so far reaches k / kShares.
  double total = 0.0;
  for (int s = 0; s < model_.stepCount; ++s) total += StepCost(model_, model_.steps[s]);
  shareStart_.assign(1, 0);
  double sum = 0.0;
  for (int s = 0; s < model_.stepCount && int(shareStart_.size()) < kShares; ++s) {
    sum += StepCost(model_, model_.steps[s]);
    if (sum >= total * double(shareStart_.size()) / kShares) shareStart_.push_back(s + 1);
  }
  while (int(shareStart_.size()) < kShares) shareStart_.push_back(model_.stepCount);
  shareStart_.push_back(model_.stepCount);
  Restart();
  return true;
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
  ffglex::ScopedSamplerActivation weights(kWeightUnit, weights_->texture);
  ffglex::ScopedSamplerActivation gate(kGateUnit, step.gate >= 0 ? TensorTexture(step.gate) : input);
  ffglex::ScopedSamplerActivation residual(kResidualUnit,
                                           step.residual >= 0 ? TensorTexture(step.residual) : input);
  program.Use();
  program.Set("inputTensor", int(kTensorUnit));
  program.Set("weightTex", int(kWeightUnit));
  program.Set("gateTensor", int(kGateUnit));
  program.Set("residualTensor", int(kResidualUnit));
  program.Set("inW", in.width);
  program.Set("inH", in.height);
  program.Set("inSlices", Slices(in.channels));
  program.Set("outW", out.width);
  program.Set("outH", out.height);
  program.Set("strideX", step.strideX);
  program.Set("strideY", step.strideY);
  program.Set("padX", step.padX);
  program.Set("padY", step.padY);
  program.Set("weightBase", weights_->packed.weightTexel[std::size_t(index)]);
  program.Set("biasBase", weights_->packed.biasTexel[std::size_t(index)]);
  program.Set("halfPixel", step.flag);
  DrawInto(*tensors_[std::size_t(step.output)], quad);
}

void PersonNetwork::Run(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV) {
  if (!Ready()) return;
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
  if (weights_) WeightTextures::Instance().Release(weights_);
  weights_ = nullptr;
  for (auto& t : tensors_) t->Release();
  tensors_.clear();
  for (auto& p : programs_) p->Release();
  programs_.clear();
  stepProgram_.clear();
  inputProgram_.Release();
  shareStart_.clear();
  motion_.Release();
  Restart();
}

}  // namespace fx::seg
