// Per-pixel debris composite.
#include "DebrisReference.h"

#include <string>

namespace fxsrc {
// Draws the composite with one full-screen quad, taking its sampler units, input bindings and
// uniforms from the same helpers as the splatted composite, so both work from the same data.
// Compile must succeed before Draw, and the stage must already hold its effect target and state.
extern const char pass_vertex[];
extern const char debris_common[];
extern const char debris_geometry[];
extern const char debris_piece[];
extern const char debris_reference[];
}  // namespace fxsrc

namespace fx {

bool DebrisReference::Compile() {
  if (!program_.Compile(fxsrc::pass_vertex, std::string(fxsrc::debris_common) + fxsrc::debris_geometry +
                                                fxsrc::debris_piece + fxsrc::debris_reference))
    return false;
  SetCompositeSamplers(program_);
  return true;
}

void DebrisReference::Release() { program_.Release(); }

void DebrisReference::Draw(const ffglex::ScreenQuad& quad, const DebrisStage& stage, const DebrisMaterial& material,
                           float frameStep, float ptime, const GLint* viewport) {
  ffglex::ScopedViewport hostViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  // Keeps the stage's textures bound until the end of the method, so it has to outlive the draw.
  DebrisCompositeInputs inputs(stage);
  program_.Use();
  SetCompositeUniforms(program_, material, stage.Aspect(), frameStep, ptime);
  program_.Set("viewRect", float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3]));
  quad.Draw();
}

}  // namespace fx
