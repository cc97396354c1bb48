// One-pass copy: program build and the draw.
#include "CopyPass.h"

#include <GL/glew.h>

#include <stdexcept>
#include <string>

namespace benchsrc {
extern const char copy_vertex[];
extern const char copy_fragment[];
}  // namespace benchsrc

namespace {

// The caller owns the returned shader. On failure the log is read before the shader is deleted,
// since deletion would lose it.
GLuint CompileStage(GLenum stage, const char* text) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    throw std::runtime_error(std::string("copy pass shader: ") + log);
  }
  return shader;
}

}  // namespace

CopyPass::CopyPass() {
  const GLuint vertex = CompileStage(GL_VERTEX_SHADER, benchsrc::copy_vertex);
  const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, benchsrc::copy_fragment);
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // Both shaders are still attached, so GL only marks them for deletion and frees them together
  // with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    // A constructor that throws never reaches the destructor, so the program is released here.
    glDeleteProgram(program_);
    throw std::runtime_error(std::string("copy pass program: ") + log);
  }
  maxUVLocation_ = glGetUniformLocation(program_, "maxUV");
  glUseProgram(program_);
  // glUniform1i acts on the program in use, hence the bind around it. Unit 0 matches the
  // GL_TEXTURE0 that Draw activates.
  glUniform1i(glGetUniformLocation(program_, "src"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vertexArray_);
}

CopyPass::~CopyPass() {
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

// Leaves the framebuffer bound and the viewport changed; the program, vertex array and texture
// bindings are reset to 0.
void CopyPass::Draw(const ffgl::FFGLTextureStruct& input, uint32_t framebuffer, int width, int height) const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glUseProgram(program_);
  // Visible share of the allocated texture: 1920 of 2048 texels gives 0.9375. Without the casts,
  // integer division would give 0.
  glUniform2f(maxUVLocation_, float(input.Width) / float(input.HardwareWidth),
              float(input.Height) / float(input.HardwareHeight));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  glBindVertexArray(vertexArray_);
  // No attributes are set up; a core profile still needs a vertex array bound to draw.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}
