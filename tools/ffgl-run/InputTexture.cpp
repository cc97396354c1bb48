// Input texture allocation and upload.
#include "InputTexture.h"

#include <GL/glew.h>

#include "GLErrors.h"
#include "Pixels.h"

namespace {

// Keeps one RGBA8 texture whose allocated size can exceed the frame. The constructor allocates it
// filled with zero bytes, and Upload then overwrites just the visible rectangle at the origin, so
// the padding keeps its zeros. Both reset the unpack state first and leave texture unit 0 active
// with nothing bound to GL_TEXTURE_2D. With padding, RoundUp64 turns a height of 1080 into 1088,
// while a width of 1920 stays as it is.
uint32_t RoundUp64(int value) { return static_cast<uint32_t>((value + 63) / 64 * 64); }

// The plug-in may leave pixel-unpack state behind; uploads need the defaults.
void ResetUnpackState() {
  // While a buffer is bound here, GL takes the data pointer of an upload as an offset into that
  // buffer, not as client memory.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

}  // namespace

InputTexture::InputTexture(int width, int height, bool pad) {
  description_.Width = static_cast<uint32_t>(width);
  description_.Height = static_cast<uint32_t>(height);
  description_.HardwareWidth = pad ? RoundUp64(width) : description_.Width;
  description_.HardwareHeight = pad ? RoundUp64(height) : description_.Height;
  GLuint name = 0;
  glGenTextures(1, &name);
  description_.Handle = name;
  const std::vector<uint8_t> transparent(
      static_cast<size_t>(description_.HardwareWidth) * description_.HardwareHeight * 4, 0);
  ResetUnpackState();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(description_.HardwareWidth),
               static_cast<GLsizei>(description_.HardwareHeight), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               transparent.data());
  // The default minification filter expects mipmaps. With level 0 alone the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  ThrowOnGLError("creating the input texture");
}

InputTexture::~InputTexture() {
  const GLuint name = description_.Handle;
  glDeleteTextures(1, &name);
}

void InputTexture::Upload(const std::vector<uint8_t>& topDownRgba) {
  // The flip works in place, so it needs a copy of the caller's frame. The frame must hold Width *
  // Height * 4 bytes, as both the flip and GL go by the size in description_.
  std::vector<uint8_t> bottomUp = topDownRgba;
  pixels::FlipRows(bottomUp, static_cast<int>(description_.Width), static_cast<int>(description_.Height));
  ResetUnpackState();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, description_.Handle);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(description_.Width),
                  static_cast<GLsizei>(description_.Height), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  ThrowOnGLError("uploading the input frame");
}
