// The host's GL state around one host call. A HostGLScope is opened by the kit when a call that
// touches GL begins (PROCESS_OPENGL, INSTANTIATE_GL, DEINSTANTIATE_GL): it reads the state that
// every such call changes, switches off the fixed-function state that would alter our passes
// (scissor, culling, blending, depth, stencil, sRGB writes, colour masks, polygon mode, clip
// origin and depth mode, ...), and when it closes (also by an exception) it puts all of it back
// exactly as the host had it.
//   --- state that only some calls touch (texture units, sampler bindings, pixel-store values,
//       buffer bindings, blending functions, per-buffer blending) is read the first time a call changes it
//   --- while a scope is open every state change of the plug-in goes through the functions in
//       `glstate`, which keep the current values, so nothing is queried twice in one call
//   --- outside a scope (tests driving a pass directly) the same functions query and set GL
#pragma once

#include <GL/glew.h>

namespace ffglex {

class HostGLScope {
 public:
  HostGLScope();
  // For a frame: the host's draw framebuffer is the one it passed (HostFBO), which the FFGL
  // interface asks plug-ins to bind again after their own, so it is not read from GL (unless it
  // is 0, which hosts that do not fill the field pass too).
  explicit HostGLScope(GLuint hostDrawFramebuffer);
  ~HostGLScope();
  HostGLScope(const HostGLScope&) = delete;
  HostGLScope& operator=(const HostGLScope&) = delete;

 private:
  bool outermost_;
};

// Tracked state changes; the texture functions work on GL_TEXTURE_2D.
namespace glstate {

constexpr GLuint kTrackedUnits = 32;

void ActiveTexture(GLuint unit);
GLuint ActiveTexture();
void BindTexture(GLuint unit, GLuint texture);
// Replaces a sampler object the host left bound on `unit` by none while the scope is open, so a
// texture read there with the texture functions uses its own filtering (HostGLScope restores it).
void ResetSampler(GLuint unit);
GLuint BoundTexture(GLuint unit);
// Binds on the active unit.
void BindTexture(GLuint texture);
GLuint BoundTexture();

void BindDrawFramebuffer(GLuint fbo);
void BindReadFramebuffer(GLuint fbo);
// Both the draw and the read binding.
void BindFramebuffer(GLuint fbo);
GLuint DrawFramebuffer();
GLuint ReadFramebuffer();

void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void GetViewport(GLint out[4]);

void UseProgram(GLuint program);
void BindVertexArray(GLuint vao);
GLuint VertexArray();

// GL_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER, GL_PIXEL_UNPACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER or
// GL_UNIFORM_BUFFER (element array buffers are part of the bound vertex array and are not tracked).
void BindBuffer(GLenum target, GLuint buffer);
GLuint BoundBuffer(GLenum target);
// glBindBufferBase, which also sets the target's general binding (tracked like BindBuffer).
void BindBufferBase(GLenum target, GLuint index, GLuint buffer);
// glBindBufferRange on uniform-buffer binding point `index`: what the host had bound there (a
// whole buffer or a range of one) comes back when the scope closes, and so does the general
// GL_UNIFORM_BUFFER binding, which the call also sets.
void BindUniformBufferRange(GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size);

void BindTransformFeedback(GLuint feedback);

// Pixel-store values (GL_PACK_* and GL_UNPACK_*).
void PixelStore(GLenum parameter, GLint value);
GLint PixelStoreValue(GLenum parameter);

// Switches the raster state to our baseline (called by every draw and clear; once per scope).
void EnsureRasterState();

// Blending for passes that composite, per draw buffer (below kTrackedDrawBuffers, the 8 every GL
// 4.1 context has). The host's switch, functions and equations of a buffer are read the first
// time a call changes them and come back when the scope closes.
constexpr GLuint kTrackedDrawBuffers = 8;
// Enabled with one function and equation for every draw buffer, or disabled for every one.
void EnableBlend(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha, GLenum equationRgb,
                 GLenum equationAlpha);
void DisableBlend();
// Enabled or disabled for one draw buffer, for passes whose outputs blend differently.
struct BlendMode {
  GLenum srcRgb, dstRgb, srcAlpha, dstAlpha, equationRgb, equationAlpha;
};
void EnableBlend(GLuint drawBuffer, const BlendMode& mode);
void DisableBlend(GLuint drawBuffer);

// Deletes a name (when not 0) and sets it to 0; tracked bindings of it become 0, as GL does.
void DeleteTexture(GLuint& texture);
void DeleteFramebuffer(GLuint& fbo);
void DeleteBuffer(GLuint& buffer);
void DeleteVertexArray(GLuint& vao);
void DeleteTransformFeedback(GLuint& feedback);

// Unpack state for an upload from client memory: no unpack buffer, tight rows, no skips, the given
// alignment. Restored when the enclosing scope closes (or right away outside a scope).
class ScopedUnpackDefaults {
 public:
  explicit ScopedUnpackDefaults(GLint alignment);
  ~ScopedUnpackDefaults();
  ScopedUnpackDefaults(const ScopedUnpackDefaults&) = delete;
  ScopedUnpackDefaults& operator=(const ScopedUnpackDefaults&) = delete;

 private:
  GLint previous_[5];
  GLuint buffer_;
};

// Pack state for a read into the bound pixel-pack buffer or client memory: tight rows, no skips,
// no byte swapping, the given alignment.
class ScopedPackDefaults {
 public:
  explicit ScopedPackDefaults(GLint alignment);
  ~ScopedPackDefaults();
  ScopedPackDefaults(const ScopedPackDefaults&) = delete;
  ScopedPackDefaults& operator=(const ScopedPackDefaults&) = delete;

 private:
  GLint previous_[5];
};

}  // namespace glstate
}  // namespace ffglex
