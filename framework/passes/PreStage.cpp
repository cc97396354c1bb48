// PRE pass.
#include "PreStage.h"

namespace fx {

// Draws one reduced-size pass into a target that the stage owns and recreates when the wanted size
// changes. Compile has to come before Run, which uses the program without checking it. The size is
// stored only once the target exists, so readiness and the texel size given to the shader describe
// the real target.
bool PreStage::Compile(const std::string& vertex, const std::string& fragment) {
  return program_.Compile(vertex, fragment);
}

void PreStage::Run(const ffglex::ScreenQuad& quad, const FrameContext& ctx, const PreSettings& s,
                   const EffectPassInputs& in, const KitUniformSender& sendKit, const TargetFactory& create) {
  const TargetSize size = PreSize(ctx.scaledWidth, ctx.scaledHeight, ctx.unclampedScaledHeight, s);
  if (size != size_ || !target_.IsReady()) {
    target_.Release();
    size_ = TargetSize{};
    // Per-cell data keeps full float precision.
    const GLenum format = s.fixedSize.width > 0 ? GL_RGBA32F : GL_RGBA16F;
    if (!create(target_, size.width, size.height, format)) {
      target_.Release();
      return;
    }
    size_ = size;
  }

  program_.Use();
  sendKit(program_);
  program_.Set("resolution", float(ctx.scaledWidth), float(ctx.scaledHeight));
  // A named local, so that its scope lasts until after the draw.
  ScopedEffectPassInputs inputs(program_, in);
  program_.Set("preTexel", 1.0f / float(size_.width), 1.0f / float(size_.height));
  DrawInto(target_, quad);
}

void PreStage::Release() {
  program_.Release();
  target_.Release();
  size_ = TargetSize{};
}

}  // namespace fx
