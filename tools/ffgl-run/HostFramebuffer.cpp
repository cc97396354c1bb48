// Host framebuffer set-up, state check and read-back.
#include "HostFramebuffer.h"

#include <GL/glew.h>

#include <stdexcept>

#include "GLErrors.h"
#include "Pixels.h"

// Owns a texture-backed framebuffer that stands in for the host's render target. For each frame,
// BindAndClear sets a known state, the plug-in draws, StateChanges reports what it left different,
// and ReadTopDown fetches the pixels. StateChanges has to come before ReadTopDown, which rebinds
// the read framebuffer and would hide a wrong binding. All of it needs the GL context to be
// current, including the destructor.
HostFramebuffer::HostFramebuffer(int width, int height) : width_(width), height_(height) {
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minification filter expects mipmaps, and this texture has a single level, so
  // sampling it would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  texture_ = texture;
  framebuffer_ = framebuffer;
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Unbound before the status is tested, so both the failing and the normal path leave framebuffer
  // 0 bound.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    throw std::runtime_error("the host framebuffer is incomplete (status " + std::to_string(status) + ")");
  }
  ThrowOnGLError("creating the host framebuffer");
}

HostFramebuffer::~HostFramebuffer() {
  const GLuint framebuffer = framebuffer_, texture = texture_;
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
}

void HostFramebuffer::BindAndClear() {
  // GL_FRAMEBUFFER sets the draw and the read binding together; StateChanges later compares them
  // one by one.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, width_, height_);
  // The plug-in may leave a scissor or a colour mask behind; neither may limit the clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::string HostFramebuffer::StateChanges() const {
  std::string changes;
  GLint draw = 0, read = 0, viewport[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_VIEWPORT, viewport);
  auto add = [&changes](const std::string& change) { changes += (changes.empty() ? "" : "; ") + change; };
  const GLint expected = static_cast<GLint>(framebuffer_);
  if (draw != expected) {
    add("draw framebuffer " + std::to_string(draw) + " bound instead of " + std::to_string(expected));
  }
  if (read != expected) {
    add("read framebuffer " + std::to_string(read) + " bound instead of " + std::to_string(expected));
  }
  if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != width_ || viewport[3] != height_) {
    // With a 1920x1080 target and a halved viewport left behind, this reads "viewport 0,0 960x540
    // instead of 0,0 1920x1080".
    add("viewport " + std::to_string(viewport[0]) + "," + std::to_string(viewport[1]) + " " +
        std::to_string(viewport[2]) + "x" + std::to_string(viewport[3]) + " instead of 0,0 " +
        std::to_string(width_) + "x" + std::to_string(height_));
  }
  return changes;
}

std::vector<uint8_t> HostFramebuffer::ReadTopDown() {
  // The cast comes first so that the whole product is computed in size_t rather than int.
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // With a pack buffer bound, glReadPixels would take the pointer as an offset into that buffer.
  // The pack settings below are reset because leftover values would shift or space out the rows.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  ThrowOnGLError("reading the host framebuffer");
  // GL delivers the bottom row first, while callers expect the top row first.
  pixels::FlipRows(rgba, width_, height_);
  return rgba;
}
