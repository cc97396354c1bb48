// Shading fields.
#include "ShadingStage.h"

#include "PassDraw.h"

namespace fx {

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
  DrawIntoFramebuffer(fbo, in.fieldSize.width, in.fieldSize.height, quad);
}

void ShadingStage::Run(const ffglex::ScreenQuad& quad, bool studio, bool volume, const EffectPassInputs& in,
                       const KitUniformSender& sendKit, int width, int height) {
  const TargetSize size = in.fieldSize;
  if (studio && studioProgram_.IsReady()) {
    if (studio_.GetWidth() != size.width || studio_.GetHeight() != size.height) {
      studio_.Release();
      studio_.Initialise(size.width, size.height, GL_RGBA8);
    }
    if (studio_.IsReady()) Draw(studioProgram_, studio_.GetFBOID(), in, sendKit, width, height, quad);
  }
  if (volume && volumeProgram_.IsReady()) {
    if (volume_.GetWidth() != size.width || volume_.GetHeight() != size.height) {
      volume_.Release();
      volume_.Initialise(size.width, size.height, GL_RGBA16F);
    }
    if (volume_.IsReady()) Draw(volumeProgram_, volume_.GetFBOID(), in, sendKit, width, height, quad);
  }
}

void ShadingStage::Release() {
  studioProgram_.Release();
  volumeProgram_.Release();
  studio_.Release();
  volume_.Release();
}

}  // namespace fx
