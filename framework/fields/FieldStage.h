// Mask and motion fields at field resolution (the field size of FrameGeometry): the mask pass (in
// the "Background" mode after the learned background model, in the "Person Model" mode after a
// share of the segmentation network), the two separable blur passes (the vertical one with the
// temporal smoothing) into the published maskField pair, and the motion field pair.
#pragma once

#include "BackgroundModel.h"
#include "FrameGeometry.h"
#include "PersonNetwork.h"
#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

// Mask modes of the mask pass.
constexpr int kMaskAlpha = 0;
constexpr int kMaskLumaKey = 1;
constexpr int kMaskFullFrame = 2;
constexpr int kMaskBackground = 3;
constexpr int kMaskPerson = 4;

// The mask mode: "Full Frame" scope gives full frame; else the `Mask_Source` option: "Alpha
// (QorAlpha)" (0), "Luma Key" (1), "Background" (2), "Person Model" (3); any other value reads
// the alpha.
float MaskModeFor(bool fullFrameScope, float maskSource);

struct MaskSettings {
  float maskMode;  // one of the mask modes above
  float lumaKey;   // luma threshold, or the background distance threshold
  float edgeSmooth;
};

struct MotionSettings {
  float sens;
  float decay;
};

class FieldStage {
 public:
  // Mask, horizontal blur and (with the flag) motion programs; the vertical blur with the temporal
  // smoothing separately, so the framework compiles its passes in its fixed order.
  bool CompileFieldPrograms(bool motionField);
  bool CompileSmoothing();
  // The person segmentation network (GL initialisation). Failure leaves it off with a log line:
  // its mask mode then reads the input's alpha.
  void InitPersonModel();
  // (Re)creates the work targets and pairs at this size; the motion pair only with the flag.
  bool Allocate(TargetSize size, bool motionField);
  bool Matches(TargetSize size) const;

  // The mask field; with `motion` (and the motion pair) the motion field in the same pass, from
  // the same input samples. The person model makes its targets through `create` while its mode
  // is in use and releases them when the mode is left.
  void RunMask(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV, const MaskSettings& s,
               const MotionSettings* motion, float frameStep, const TargetFactory& create);
  // Releases the targets (the learned background's too): the next Allocate starts afresh.
  void ReleaseTargets();
  // The same, and the person model's inference in progress is forgotten: the next frame is a
  // first frame.
  void ReleaseFrameState();
  // Releases programs and targets.
  void Release();

  GLuint MaskTexture() const { return maskField_.Current().GetTextureID(); }
  GLuint MotionTexture() const { return motionField_.Ready() ? motionField_.Current().GetTextureID() : 0; }
  TargetSize Size() const { return size_; }

 private:
  ffglex::Shader maskProgram_, maskBackgroundProgram_, maskPersonProgram_, blurProgram_, blurSmoothProgram_;
  ffglex::RenderTarget raw_, scratch_;
  TargetPair maskField_, motionField_;
  GLuint maskMotionFbo_[2] = {0, 0};      // work target + each side of the motion pair
  GLuint maskMotionTexture_[2] = {0, 0};  // that side's texture
  BackgroundModel background_;
  seg::PersonNetwork person_;
  TargetSize size_;
  int maskWarm_ = 0;
  int motionWarm_ = 0;
};

}  // namespace fx
