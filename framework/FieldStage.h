// Mask and motion fields at field resolution (480 x field height): the mask pass, the two
// separable blur passes, temporal smoothing into the published maskField pair, and the
// motion field pair.
#pragma once

#include "RenderTarget.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TargetPair.h"

namespace fx {

struct MaskSettings {
  float maskMode;  // 0 alpha, 1 luma key, 2 full frame
  float lumaKey;
  float edgeSmooth;
};

struct MotionSettings {
  float sens;
  float decay;
};

class FieldStage {
 public:
  // Mask, blur and (with the flag) motion programs; the smoothing program separately, so the
  // framework compiles its passes in its fixed order.
  bool CompileFieldPrograms(bool motionField);
  bool CompileSmoothing();
  // (Re)creates the work targets and pairs at this height; the motion pair only with the flag.
  bool Allocate(int height, bool motionField);
  bool Matches(int height) const;

  void RunMask(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV,
               const MaskSettings& s, float frameStep);
  void RunMotion(const ffglex::ScreenQuad& quad, GLuint input, float maxU, float maxV,
                 const MotionSettings& s, float frameStep);
  // Releases programs and targets.
  void Release();

  GLuint MaskTexture() const { return maskField_.Current().GetTextureID(); }
  GLuint MotionTexture() const { return motionField_.Ready() ? motionField_.Current().GetTextureID() : 0; }
  int Height() const { return height_; }

 private:
  void ReleaseTargets();

  ffglex::Shader maskProgram_, blurProgram_, smoothProgram_, motionProgram_;
  ffglex::RenderTarget raw_, scratch_;
  TargetPair maskField_, motionField_;
  int height_ = 0;
  int maskWarm_ = 0;
  int motionWarm_ = 0;
};

}  // namespace fx
