// ffglqs::Effect: a plug-in with exactly one input texture. Supplies the effect vertex program
// (i_uv = vertex UV x maxUV) and the standard fragment header; its default Render draws the main
// program over the input.
#pragma once

#include "Plugin.h"

namespace ffglqs {

class Effect : public Plugin {
 public:
  Effect();

  const std::string& VertexProgram() const override;
  const std::string& FragmentHeader() const override;
  uint32_t Render(ffgl::ProcessOpenGLStruct* frame) override;
};

// The first input texture of a frame record, or null when the host sent none or a record that
// cannot describe a texture (no name, no allocated size, or a side beyond `maxTextureSize`, the
// context's GL_MAX_TEXTURE_SIZE).
const ffgl::FFGLTextureStruct* FirstInput(const ffgl::ProcessOpenGLStruct* frame, int maxTextureSize);

}  // namespace ffglqs
