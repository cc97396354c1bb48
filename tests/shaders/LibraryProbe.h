// Library probe: evaluates shared-library functions on the real GL context. A test body (an
// effect body whose main writes the value under test to fragColor) is assembled into the
// framework's main program exactly as an effect's is, drawn over a float target and read back.
//   --- LibraryProbe probe(body);          compiles kit header + framework parameters + program
//   --- probe.shader.Set(...); probe.Bind("maskField", 1, texture.name);
//   --- probe.Draw(width, height)          pixels bottom row first, RGBA floats
#pragma once

#include <GL/glew.h>

#include <array>
#include <string>
#include <vector>

#include "ScreenQuad.h"
#include "Shader.h"

namespace probe {

using Vec4 = std::array<float, 4>;

// The kit's effect vertex program, and the fragment text the kit compiles for an assembled
// program: kit header, the framework parameters the library reads, then the program.
std::string VertexText();
std::string FragmentText(const std::string& assembledProgram);

// An RGBA32F texture, clamped to the edge, deleted on destruction.
class FloatTexture {
 public:
  FloatTexture(int width, int height, const std::vector<float>& rgba, GLenum filter = GL_NEAREST);
  // A texture of one size filled with one value.
  FloatTexture(int width, int height, const Vec4& fill, GLenum filter = GL_NEAREST);
  ~FloatTexture();
  FloatTexture(const FloatTexture&) = delete;
  FloatTexture& operator=(const FloatTexture&) = delete;

  GLuint name = 0;
};

class LibraryProbe {
 public:
  // Compiles and binds the program (check Ready()); maxUV starts at (1, 1), every other
  // uniform at zero. `defines` (preprocessor lines) go in front of the assembled program.
  explicit LibraryProbe(const std::string& body, const std::string& defines = "");
  ~LibraryProbe();
  LibraryProbe(const LibraryProbe&) = delete;
  LibraryProbe& operator=(const LibraryProbe&) = delete;

  bool Ready() const { return shader.IsReady(); }
  // Binds `texture` on `unit` and points the sampler uniform `sampler` at that unit.
  void Bind(const char* sampler, int unit, GLuint texture);
  // Draws the program over a width x height RGBA32F target (`resolution` is left as set).
  std::vector<Vec4> Draw(int width = 1, int height = 1);

  ffglex::Shader shader;

 private:
  ffglex::ScreenQuad quad_;
  std::vector<int> boundUnits_;
};

}  // namespace probe
