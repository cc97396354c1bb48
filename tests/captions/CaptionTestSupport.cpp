// Shared helpers of the caption tests.
#include "CaptionTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace captiontest {

// Gives the caption tests scratch files, picture bytes and a way to run a fragment shader and read
// its exact float output. Problems are reported to the running GoogleTest test; an ASSERT in a
// helper leaves only that helper, so the calling test carries on. TestProgram compiles and links
// in its constructor, and Render then draws into a target made for that call, so both need a
// current GL context.
TempFolder::TempFolder() {
  // mkdtemp replaces the X characters in place, so it needs a writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-caption-XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern + "/";
}

TempFolder::~TempFolder() {
  // With an error code, remove_all reports a file system failure without throwing, and a throwing
  // destructor would end the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  ASSERT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0) << path;
}

std::string JpegBytes(int width, int height, const std::vector<uint8_t>& rgba) {
  std::string out;
  // The encoder delivers its output in pieces, so each one is appended. The lambda captures
  // nothing, which lets it convert to a plain function pointer; the string travels through
  // context.
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
  };
  EXPECT_NE(stbi_write_jpg_to_func(append, &out, width, height, 4, rgba.data(), 90), 0);
  return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Widening before the multiplication keeps the size from overflowing int.
  std::vector<uint8_t> px(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = a;
  }
  return px;
}

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened gives an empty string and no test failure.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PngHeader(uint32_t width, uint32_t height) {
  // The explicit length keeps the embedded zero bytes: 8 of signature, 4 of chunk length and 4 of
  // chunk type.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores numbers high byte first, so 640 becomes 00 00 02 80.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png += char(v >> shift & 0xFF);
  png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, no interlace
  png += std::string(4, '\0');                  // CRC (not checked by the decoder)
  return png;
}

void SetModifiedTime(const std::string& path, int64_t seconds) {
  const timeval times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

namespace {

// Vertex numbers 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole
// target, with i_uv running from 0 to 1 across it. No vertex buffer is needed.
const char* kVertex = R"(#version 410 core
out vec2 i_uv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID >> 1) * 4.0 - 1.0);
  i_uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

GLuint CompileStage(GLenum stage, const std::string& text) {
  GLuint s = glCreateShader(stage);
  const char* src = text.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    ADD_FAILURE() << "compile: " << log;
  }
  return s;
}

}  // namespace

TestProgram::TestProgram(const std::string& fragment) {
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertex);
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment);
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // An attached shader is only marked for deletion here and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[4096];
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    ADD_FAILURE() << "link: " << log;
    glDeleteProgram(program_);
    // Zero makes Ok() false and tells the destructor that there is nothing to delete.
    program_ = 0;
  }
}

TestProgram::~TestProgram() {
  if (program_) glDeleteProgram(program_);
}

std::vector<float> TestProgram::Render(int width, int height,
                                       const std::function<void()>& setUniforms) const {
  GLuint tex = 0, fbo = 0, vao = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Float texels keep results below 0 or above 1 that an 8-bit target would clamp.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  // The core profile refuses to draw without a bound vertex array, even one with no attributes.
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, width, height);
  glUseProgram(program_);
  // glUniform calls act on the program in use, so this must follow glUseProgram. An empty function
  // is allowed.
  if (setUniforms) setUniforms();
  glDrawArrays(GL_TRIANGLES, 0, 3);
  std::vector<float> px(std::size_t(width) * height * 4);
  // Reads from the bound framebuffer, so it has to come before the cleanup.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, px.data());
  glUseProgram(0);
  glBindVertexArray(0);
  glDeleteVertexArrays(1, &vao);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &tex);
  return px;
}

}  // namespace captiontest
