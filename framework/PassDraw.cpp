// Pass helpers.
#include "PassDraw.h"

#include <cmath>

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fxsrc {
extern const char pass_vertex[];
}

namespace fx {

bool CompilePass(ffglex::Shader& shader, const char* fragment) {
  return shader.Compile(fxsrc::pass_vertex, fragment);
}

void DrawInto(const ffglex::RenderTarget& target, const ffglex::ScreenQuad& quad) {
  ffglex::ScopedDrawFBOBinding bind(target.GetFBOID());
  ffglex::glstate::Viewport(0, 0, target.GetWidth(), target.GetHeight());
  quad.Draw();
}

float PerFrame(float ratePer60th, float frameStep) {
  return std::pow(ratePer60th, 60.0f * frameStep);
}

}  // namespace fx
