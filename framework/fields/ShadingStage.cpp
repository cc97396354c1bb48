// Shading fields.
#include "ShadingStage.h"

#include "PassDraw.h"
#include "TargetPair.h"

namespace fx {

// Renders the studio and volume terms at field size, each with its own program and target. Run
// passes a requested field through its checks in order: a built program, a target of the right
// size, and a use that asks for drawing; Draw then sends the uniforms, binds the inputs and
// renders. An empty text skips that program and still counts as success.
bool ShadingStage::Compile(const std::string& vertex, const std::string& studioText,
                           const std::string& volumeText) {
  return (studioText.empty() || studioProgram_.Compile(vertex, studioText)) &&
         (volumeText.empty() || volumeProgram_.Compile(vertex, volumeText));
}

void ShadingStage::Draw(ffglex::Shader& program, GLuint fbo, const EffectPassInputs& in,
                        const KitUniformSender& sendKit, int width, int height,
                        const ffglex::ScreenQuad& quad) {
  program.Use();
  sendKit(program);
  program.Set("resolution", float(width), float(height));
  ScopedEffectPassInputs inputs(program, in);
  // The viewport is the field size, while the resolution uniform above carries the main target's
  // size, so the two must not be swapped.
  DrawIntoFramebuffer(fbo, in.fieldSize.width, in.fieldSize.height, quad);
}

namespace {
// Makes `target` of `size`, cleared when it is new (a field only bound may be read, at an amount
// of 0, before it was ever drawn); true when it is there.
template <class Target>
bool Ensure(Target& target, TargetSize size, GLenum format) {
  // Only the size is compared, not the format, which is enough because Run passes the same format
  // for a given target every time.
  if (target.IsReady() && target.GetWidth() == size.width && target.GetHeight() == size.height) return true;
  target.Release();
  if (!target.Initialise(size.width, size.height, format)) return false;
  ClearTarget(target);
  return true;
}
}  // namespace

void ShadingStage::Run(const ffglex::ScreenQuad& quad, ShadingUse studio, ShadingUse volume,
                       const EffectPassInputs& in, const KitUniformSender& sendKit, int width, int height) {
  const TargetSize size = in.fieldSize;
  // Ensure comes before the test for kDrawn, so a field that is only bound still gets its cleared
  // texture.
  if (studio != ShadingUse::kNone && studioProgram_.IsReady() && Ensure(studio_, size, GL_RGBA8) &&
      studio == ShadingUse::kDrawn)
    Draw(studioProgram_, studio_.GetFBOID(), in, sendKit, width, height, quad);
  if (volume != ShadingUse::kNone && volumeProgram_.IsReady() && Ensure(volume_, size, GL_RGBA16F) &&
      volume == ShadingUse::kDrawn)
    Draw(volumeProgram_, volume_.GetFBOID(), in, sendKit, width, height, quad);
}

void ShadingStage::ReleaseTargets() {
  studio_.Release();
  volume_.Release();
}

void ShadingStage::Release() {
  studioProgram_.Release();
  volumeProgram_.Release();
  ReleaseTargets();
}

}  // namespace fx
