// Pass helpers.
#include "PassDraw.h"

#include <cmath>

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fxsrc {
// Vertex text of both CompilePass overloads; defines go into the fragment text only.
extern const char pass_vertex[];
}

namespace fx {

bool CreateTarget(ffglex::RenderTarget& target, GLsizei width, GLsizei height, GLenum format) {
  return target.Initialise(width, height, format);
}

bool CompilePass(ffglex::Shader& shader, const char* fragment) {
  return shader.Compile(fxsrc::pass_vertex, fragment);
}

std::string WithDefines(const char* text, const std::string& defines) {
  std::string out = text;
  const size_t line = out.find('\n');
  // GLSL wants #version ahead of the defines, so they go in after the first newline; a text
  // without one gets them at its end.
  out.insert(line == std::string::npos ? out.size() : line + 1, defines);
  return out;
}

bool CompilePass(ffglex::Shader& shader, const char* fragment, const std::string& defines) {
  return shader.Compile(fxsrc::pass_vertex, WithDefines(fragment, defines));
}

void DrawIntoFramebuffer(GLuint fbo, GLsizei width, GLsizei height, const ffglex::ScreenQuad& quad) {
  ffglex::ScopedDrawFBOBinding bind(fbo);
  // Unlike the binding, this outlives the call, so a later draw at another size must set its own.
  ffglex::glstate::Viewport(0, 0, width, height);
  quad.Draw();
}

float PerFrame(float ratePer60th, float frameStep) {
  // The exponent counts 1/60 s steps: a rate of 0.9 over a 1/30 s frame gives 0.9^2 = 0.81.
  return std::pow(ratePer60th, 60.0f * frameStep);
}

}  // namespace fx
