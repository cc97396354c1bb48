// ffglqs::Effect.
#include "Effect.h"

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace ffglsrc {
extern const char effect_vertex[];
extern const char effect_header[];
}  // namespace ffglsrc

namespace ffglqs {

using namespace ffgl;

Effect::Effect() : Plugin(1, 1) {}

const std::string& Effect::VertexProgram() const {
  // A function-local static is built on the first call and lives on, so the returned reference
  // stays valid.
  static const std::string text = ffglsrc::effect_vertex;
  return text;
}

const std::string& Effect::FragmentHeader() const {
  static const std::string text = ffglsrc::effect_header;
  return text;
}

const FFGLTextureStruct* FirstInput(const ProcessOpenGLStruct* frame) {
  // The count and the array pointer are checked before element 0 is read.
  if (!frame || frame->numInputTextures < 1 || !frame->inputTextures) return nullptr;
  const FFGLTextureStruct* t = frame->inputTextures[0];
  // Zero hardware sizes are refused because Render divides by them.
  if (!t || t->Handle == 0 || t->HardwareWidth == 0 || t->HardwareHeight == 0) return nullptr;
  return t;
}

uint32_t Effect::Render(ProcessOpenGLStruct* frame) {
  const FFGLTextureStruct* input = FirstInput(frame);
  if (!input) return FF_FAIL;
  ffglex::glstate::ResetSampler(0);
  ffglex::ScopedSamplerActivation bind(0, input->Handle);
  shader.Set("inputTexture", 0);
  // A 1920x1080 picture in a 2048x2048 texture gives (0.9375, 0.527), which keeps sampling within
  // the used part. Without the casts, integer division would give 0.
  shader.Set("maxUV", float(input->Width) / float(input->HardwareWidth),
             float(input->Height) / float(input->HardwareHeight));
  quad.Draw();
  return FF_SUCCESS;
}

}  // namespace ffglqs
