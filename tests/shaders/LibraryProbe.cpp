// Library probe.
#include "LibraryProbe.h"

#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "ShaderAssembly.h"
#include "TestHost.h"

namespace ffglsrc {
// The definitions live elsewhere, so the array sizes are unknown here. Both are read through a
// char pointer and must therefore end in a zero byte.
extern const char effect_vertex[];
extern const char effect_header[];
}  // namespace ffglsrc

namespace probe {

namespace {

// The framework parameters the library reads, declared as the kit declares parameters.
const char* const kFrameworkParams =
    "uniform float Scope;\nuniform float Mask_Source;\nuniform float Luma_Key;\nuniform float Inertia;\n";

// Fills the texture; the texture bound on the active unit (a probe's input) stays bound.
void Upload(GLuint name, int width, int height, const float* rgba, GLenum filter) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  // Reads width * height * 4 floats, so the caller must supply that many: a 4 x 2 texture takes
  // 32.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba);
  // Only level 0 is filled. GL's default minification filter expects mipmaps and would leave the
  // texture incomplete, so a plain filter has to be set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, previous);
}

}  // namespace

std::string VertexText() { return ffglsrc::effect_vertex; }

std::string FragmentText(const std::string& assembledProgram) {
  return std::string(ffglsrc::effect_header) + kFrameworkParams + assembledProgram;
}

FloatTexture::FloatTexture(int width, int height, const std::vector<float>& rgba, GLenum filter) {
  testhost::EnsureGLContext();
  glGenTextures(1, &name);
  Upload(name, width, height, rgba.data(), filter);
}

FloatTexture::FloatTexture(int width, int height, const Vec4& fill, GLenum filter) {
  testhost::EnsureGLContext();
  std::vector<float> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), fill.begin(), fill.end());
  glGenTextures(1, &name);
  Upload(name, width, height, rgba.data(), filter);
}

FloatTexture::~FloatTexture() { glDeleteTextures(1, &name); }

LibraryProbe::LibraryProbe(const std::string& body, const std::string& defines) {
  testhost::EnsureGLContext();
  // The defines land after the kit header and framework parameters but ahead of the program, whose
  // code can then test them. They should end in a newline, or the program's first line joins the
  // last define.
  const std::string fragment = FragmentText(defines + fx::AssembleMainProgram(body, fx::ShaderSwitches{}));
  if (!shader.Compile(VertexText(), fragment) || !quad_.Initialise()) return;
  // Uniforms are written to the program in use, so this must come before Set.
  shader.Use();
  shader.Set("maxUV", 1.0f, 1.0f);
}

LibraryProbe::~LibraryProbe() {
  // A unit bound more than once is listed more than once; clearing it again changes nothing.
  for (int unit : boundUnits_) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  quad_.Release();
  shader.Release();
}

void LibraryProbe::Bind(const char* sampler, int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Unit 0 stays active between calls; callers that use glBindTexture directly depend on it.
  glActiveTexture(GL_TEXTURE0);
  boundUnits_.push_back(unit);
  shader.Use();
  shader.Set(sampler, unit);
}

std::vector<Vec4> LibraryProbe::Draw(int width, int height) {
  std::vector<Vec4> pixels(static_cast<size_t>(width) * height);
  ffglex::RenderTarget target;
  // An empty vector means the float target could not be created.
  if (!target.Initialise(width, height, GL_RGBA32F)) return {};
  {
    // The inner block ends both bindings before the target is released. The read must stay inside
    // it, while the target is still bound.
    ffglex::ScopedFBOBinding fbo(target.GetFBOID());
    ffglex::ScopedViewport viewport(0, 0, width, height);
    shader.Use();
    quad_.Draw();
    // Vec4 is four contiguous floats, so pixel (x, y) lands at index y * width + x.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
  }
  target.Release();
  return pixels;
}

}  // namespace probe
