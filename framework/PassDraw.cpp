// Pass helpers.
#include "PassDraw.h"

#include <cmath>

#include "HostGLState.h"
#include "ScopedBindings.h"

namespace fxsrc {
extern const char pass_vertex[];
}

namespace fx {

// The signature matches TargetFactory, so this function can be passed as the factory itself.
bool CreateTarget(ffglex::RenderTarget& target, GLsizei width, GLsizei height, GLenum format) {
  return target.Initialise(width, height, format);
}

bool CompilePass(ffglex::Shader& shader, const char* fragment) {
  return shader.Compile(fxsrc::pass_vertex, fragment);
}

bool CompilePass(ffglex::Shader& shader, const char* fragment, const std::string& defines) {
  std::string text = fragment;
  // GLSL wants #version ahead of everything but comments and white space, so the defines go after
  // the first line break, or at the end of a text without one.
  const size_t line = text.find('\n');
  text.insert(line == std::string::npos ? text.size() : line + 1, defines);
  return shader.Compile(fxsrc::pass_vertex, text);
}

void DrawIntoFramebuffer(GLuint fbo, GLsizei width, GLsizei height, const ffglex::ScreenQuad& quad) {
  ffglex::ScopedDrawFBOBinding bind(fbo);
  ffglex::glstate::Viewport(0, 0, width, height);
  quad.Draw();
}

float PerFrame(float ratePer60th, float frameStep) {
  // A rate of 0.9 at 30 frames per second becomes 0.9 to the power 2 = 0.81, the same as two steps
  // at 60.
  return std::pow(ratePer60th, 60.0f * frameStep);
}

}  // namespace fx
