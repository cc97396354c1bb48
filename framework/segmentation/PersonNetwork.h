// The person segmentation network on the GPU, in the host's GL context: fragment-shader passes
// over float textures, one per step of the model table, each tensor in its own RGBA32F target
// (four channels a texel, WeightPacking.h's layout), the weights in the context's shared buffer.
//   --- Init (GL initialisation): the weight buffer and the step programs; false leaves nothing
//       held, and the caller runs without the network
//   --- PrepareTargets (the frames that use the person mask): the tensor targets, made through
//       `create` when missing, so an instance that never uses the network holds none of them;
//       false leaves none. ReleaseTargets (the person mask left) releases them and Restarts
//   --- Run (per frame while the person mask is in use): one share of an inference; the first
//       share samples the frame into the input tensor, the last finishes the mask, so the passes
//       of one inference are spread over kShares frames of about equal cost
//   --- MaskTexture: the last finished mask (output tensor, r = person, top row first), valid
//       once HasMask; MaskAge the frames since its input was sampled; MotionTexture its motion
//       (MaskMotion.h); Restart forgets them (the next Run starts a new inference)
//   --- Release: every GL name released and zeroed
#pragma once

#include <memory>
#include <vector>

#include "MaskMotion.h"
#include "ModelTable.h"
#include "PassDraw.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "WeightBuffers.h"

namespace fx::seg {

class PersonNetwork {
 public:
  static constexpr int kShares = 2;

  explicit PersonNetwork(const ModelTable& model = kSelfieSegmentation) : model_(model) {}
  PersonNetwork(const PersonNetwork&) = delete;
  PersonNetwork& operator=(const PersonNetwork&) = delete;
  ~PersonNetwork() = default;

  bool Init();
  bool Ready() const { return weights_ != nullptr; }
  bool PrepareTargets(const TargetFactory& create);
  void ReleaseTargets();

  void Run(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV);
  bool HasMask() const { return hasMask_; }
  int MaskAge() const { return maskAge_; }
  GLuint MotionTexture() const { return motion_.Texture(); }
  GLuint MaskTexture() const;
  void Restart();

  // The passes one by one, for tests: the input pass, and step `index` of the table.
  void RunInput(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV);
  void RunStep(const ffglex::ScreenQuad& quad, int index);
  GLuint TensorTexture(int index) const { return tensors_[std::size_t(index)]->GetTextureID(); }
  // The first step of each share, and the end of the table.
  const std::vector<int>& ShareStarts() const { return shareStart_; }

  void Release();

 private:
  const ModelTable& model_;
  const WeightBuffer* weights_ = nullptr;
  std::vector<std::unique_ptr<ffglex::RenderTarget>> tensors_;
  std::vector<std::unique_ptr<ffglex::Shader>> programs_;  // distinct step variants
  std::vector<int> stepProgram_;                           // per step, into programs_
  ffglex::Shader inputProgram_;
  std::vector<int> shareStart_;
  MaskMotion motion_;
  int share_ = 0;
  int maskAge_ = 0;
  bool hasMask_ = false;
};

}  // namespace fx::seg
