// Host GL state: captured lazily, changed through tracked calls, restored when the scope closes.
#include "HostGLState.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Platform.h"

namespace ffglex {

namespace {

// One value of host state: what the host had (read at the first change) and what is set now.
template <class T>
struct Tracked {
  bool captured = false;
  T host{};
  T current{};
};

// Fixed-function switches that would alter what our passes draw; off while a scope is open.
constexpr GLenum kSwitches[] = {
    GL_BLEND,           GL_SCISSOR_TEST,     GL_DEPTH_TEST,    GL_STENCIL_TEST,
    GL_CULL_FACE,       GL_FRAMEBUFFER_SRGB, GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_ALPHA_TO_ONE, GL_SAMPLE_COVERAGE, GL_SAMPLE_MASK, GL_COLOR_LOGIC_OP,
    GL_POLYGON_SMOOTH,  GL_CLIP_DISTANCE0,   GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2,
    GL_CLIP_DISTANCE3,  GL_CLIP_DISTANCE4,   GL_CLIP_DISTANCE5, GL_CLIP_DISTANCE0 + 6,
    GL_CLIP_DISTANCE0 + 7,
};
constexpr size_t kSwitchCount = sizeof kSwitches / sizeof kSwitches[0];
constexpr size_t kBlendSwitch = 0;

struct Unit {
  bool captured = false;
  GLuint hostTexture = 0;
  GLuint current = 0;
  bool samplerCaptured = false;
  GLuint hostSampler = 0;
};

// A uniform-buffer binding point as the host had it: a buffer and its range (size 0: the whole
// buffer, as glBindBufferBase binds it).
struct IndexedBuffer {
  GLint buffer = 0;
  GLint64 start = 0, size = 0;
};

struct BlendFunctions {
  GLint srcRgb, dstRgb, srcAlpha, dstAlpha, equationRgb, equationAlpha;
};

// One draw buffer's blending as the host had it, each part read the first time it is changed.
struct DrawBufferBlend {
  bool switchCaptured = false;
  GLboolean hostOn = GL_FALSE;
  bool functionsCaptured = false;
  BlendFunctions host{};
};

struct State {
  // Raster state, read and switched to our baseline before the first draw or clear.
  bool rasterCaptured = false;
  std::array<GLboolean, kSwitchCount> switchesOn{};
  GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  // Clip origin and depth mode, where the context has clip control.
  GLint clipOrigin = GL_LOWER_LEFT;
  GLint clipDepthMode = GL_NEGATIVE_ONE_TO_ONE;
  // Blending of each draw buffer as the host had it, for the buffers a call changed.
  std::array<DrawBufferBlend, glstate::kTrackedDrawBuffers> drawBuffers;

  Tracked<GLuint> activeUnit;
  std::array<Unit, glstate::kTrackedUnits> units;
  Tracked<GLuint> drawFbo, readFbo, program, vao, feedback;
  Tracked<std::array<GLint, 4>> viewport;
  std::map<GLenum, Tracked<GLuint>> buffers;
  std::map<GLuint, IndexedBuffer> uniformBindings;  // the host's, read at the first change
  std::map<GLenum, Tracked<GLint>> pixelStore;
};

// The open scope of this thread: its state and how deeply scopes are nested.
struct Open {
  State state;
  int depth = 0;
};

State* Current() {
  Open* open = static_cast<Open*>(platform::ThreadSlot());
  return open ? &open->state : nullptr;
}

GLuint QueryUInt(GLenum what) {
  GLint v = 0;
  glGetIntegerv(what, &v);
  return GLuint(v);
}

GLenum BufferBindingQuery(GLenum target) {
  switch (target) {
    case GL_PIXEL_PACK_BUFFER: return GL_PIXEL_PACK_BUFFER_BINDING;
    case GL_PIXEL_UNPACK_BUFFER: return GL_PIXEL_UNPACK_BUFFER_BINDING;
    case GL_TRANSFORM_FEEDBACK_BUFFER: return GL_TRANSFORM_FEEDBACK_BUFFER_BINDING;
    case GL_UNIFORM_BUFFER: return GL_UNIFORM_BUFFER_BINDING;
    default: return GL_ARRAY_BUFFER_BINDING;
  }
}

// Reads a value of host state the first time this scope needs it.
template <class T, class Read>
Tracked<T>& Capture(Tracked<T>& t, Read read) {
  if (!t.captured) {
    t.host = read();
    t.current = t.host;
    t.captured = true;
  }
  return t;
}

Tracked<GLuint>& ActiveUnitState(State& s) {
  return Capture(s.activeUnit, [] { return QueryUInt(GL_ACTIVE_TEXTURE) - GL_TEXTURE0; });
}

// Makes `unit` active and, the first time, reads what the host has bound on it. Units beyond the
// tracked range are a programming error of ours, not the host's: they fold onto the last one.
Unit& TouchUnit(State& s, GLuint unit) {
  if (unit >= glstate::kTrackedUnits) unit = glstate::kTrackedUnits - 1;
  Tracked<GLuint>& active = ActiveUnitState(s);
  if (active.current != unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    active.current = unit;
  }
  Unit& u = s.units[unit];
  if (!u.captured) {
    u.hostTexture = QueryUInt(GL_TEXTURE_BINDING_2D);
    u.current = u.hostTexture;
    u.captured = true;
  }
  return u;
}

// Whether the current context has glClipControl (GL 4.5, or ARB_clip_control: a GL 4.1 context
// may lack it), looked up once per context. GLEW's own flags cannot tell: it loads entry points
// beyond the context's version as well.
bool HasClipControl() {
  static std::mutex mutex;
  static std::vector<std::pair<uintptr_t, bool>> known;
  const uintptr_t context = platform::CurrentGLContext();
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [c, has] : known)
      if (c == context) return has;
  }
  bool has = false;
  if (glClipControl != nullptr) {
    GLint major = 0, minor = 0, extensions = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    has = major > 4 || (major == 4 && minor >= 5);
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; !has && i < extensions; ++i) {
      const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
      has = name != nullptr && std::strcmp(name, "GL_ARB_clip_control") == 0;
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  known.emplace_back(context, has);
  return has;
}

void CaptureRaster(State& s) {
  if (s.rasterCaptured) return;
  // A host ported from Direct3D may draw with an upper-left origin and a 0..1 depth range: our
  // passes draw with GL's own.
  if (HasClipControl()) {
    glGetIntegerv(GL_CLIP_ORIGIN, &s.clipOrigin);
    glGetIntegerv(GL_CLIP_DEPTH_MODE, &s.clipDepthMode);
    if (s.clipOrigin != GL_LOWER_LEFT || s.clipDepthMode != GL_NEGATIVE_ONE_TO_ONE)
      glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  }
  for (size_t i = 0; i < kSwitchCount; ++i) {
    s.switchesOn[i] = glIsEnabled(kSwitches[i]);
    if (s.switchesOn[i]) glDisable(kSwitches[i]);
  }
  glGetBooleanv(GL_COLOR_WRITEMASK, s.colourMask);
  if (!(s.colourMask[0] && s.colourMask[1] && s.colourMask[2] && s.colourMask[3]))
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glGetIntegerv(GL_POLYGON_MODE, s.polygonMode);
  if (s.polygonMode[0] != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  s.rasterCaptured = true;
}

BlendFunctions QueryBlendFunctions(GLuint buffer) {
  BlendFunctions b{};
  glGetIntegeri_v(GL_BLEND_SRC_RGB, buffer, &b.srcRgb);
  glGetIntegeri_v(GL_BLEND_DST_RGB, buffer, &b.dstRgb);
  glGetIntegeri_v(GL_BLEND_SRC_ALPHA, buffer, &b.srcAlpha);
  glGetIntegeri_v(GL_BLEND_DST_ALPHA, buffer, &b.dstAlpha);
  glGetIntegeri_v(GL_BLEND_EQUATION_RGB, buffer, &b.equationRgb);
  glGetIntegeri_v(GL_BLEND_EQUATION_ALPHA, buffer, &b.equationAlpha);
  return b;
}

// Reads a draw buffer's host blend switch the first time it is changed, after the baseline. The
// baseline switches blending off for every buffer when the host had it on for buffer 0: the
// others are then taken to have been on as well, the way a host sets it with glEnable.
DrawBufferBlend& CaptureDrawBufferSwitch(State& s, GLuint buffer) {
  CaptureRaster(s);
  DrawBufferBlend& b = s.drawBuffers[buffer];
  if (!b.switchCaptured) {
    const bool hostBlends = s.switchesOn[kBlendSwitch];
    b.hostOn = (buffer == 0 || hostBlends) ? GLboolean(hostBlends) : glIsEnabledi(GL_BLEND, buffer);
    b.switchCaptured = true;
  }
  return b;
}

// Reads a draw buffer's host blend functions and equations the first time they are changed.
void CaptureDrawBufferFunctions(State& s, GLuint buffer) {
  DrawBufferBlend& b = s.drawBuffers[buffer];
  if (b.functionsCaptured) return;
  b.host = QueryBlendFunctions(buffer);
  b.functionsCaptured = true;
}

void Restore(State& s) {
  for (GLuint unit = 0; unit < glstate::kTrackedUnits; ++unit) {
    const Unit& u = s.units[unit];
    if (u.hostSampler != 0) glBindSampler(unit, u.hostSampler);
    if (!u.captured || u.current == u.hostTexture) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, u.hostTexture);
    s.activeUnit.current = unit;
  }
  if (s.activeUnit.captured && s.activeUnit.current != s.activeUnit.host)
    glActiveTexture(GL_TEXTURE0 + s.activeUnit.host);
  for (auto& [parameter, value] : s.pixelStore)
    if (value.current != value.host) glPixelStorei(parameter, value.host);
  // The binding points first: binding one sets the general binding, put back after them.
  for (const auto& [index, b] : s.uniformBindings) {
    if (b.buffer != 0 && b.size > 0)
      glBindBufferRange(GL_UNIFORM_BUFFER, index, GLuint(b.buffer), GLintptr(b.start), GLsizeiptr(b.size));
    else
      glBindBufferBase(GL_UNIFORM_BUFFER, index, GLuint(b.buffer));
  }
  if (!s.uniformBindings.empty()) {
    Tracked<GLuint>& general = s.buffers[GL_UNIFORM_BUFFER];
    glBindBuffer(GL_UNIFORM_BUFFER, general.host);
    general.current = general.host;
  }
  for (auto& [target, buffer] : s.buffers)
    if (buffer.current != buffer.host) glBindBuffer(target, buffer.host);
  if (s.program.captured && s.program.current != s.program.host) glUseProgram(s.program.host);
  if (s.vao.captured && s.vao.current != s.vao.host) glBindVertexArray(s.vao.host);
  if (s.feedback.captured && s.feedback.current != s.feedback.host)
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, s.feedback.host);
  if (s.drawFbo.captured && s.drawFbo.current != s.drawFbo.host)
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFbo.host);
  if (s.readFbo.captured && s.readFbo.current != s.readFbo.host)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFbo.host);
  if (s.viewport.captured && s.viewport.current != s.viewport.host) {
    const auto& v = s.viewport.host;
    glViewport(v[0], v[1], v[2], v[3]);
  }
  if (s.rasterCaptured) {
    for (size_t i = 0; i < kSwitchCount; ++i)
      if (s.switchesOn[i]) glEnable(kSwitches[i]);
    // Blending of the buffers a call changed, after the switch for all buffers.
    for (GLuint i = 0; i < glstate::kTrackedDrawBuffers; ++i) {
      const DrawBufferBlend& b = s.drawBuffers[i];
      if (b.functionsCaptured) {
        glBlendFuncSeparatei(i, GLenum(b.host.srcRgb), GLenum(b.host.dstRgb), GLenum(b.host.srcAlpha),
                             GLenum(b.host.dstAlpha));
        glBlendEquationSeparatei(i, GLenum(b.host.equationRgb), GLenum(b.host.equationAlpha));
      }
      if (b.switchCaptured) (b.hostOn ? glEnablei : glDisablei)(GL_BLEND, i);
    }
    if (!(s.colourMask[0] && s.colourMask[1] && s.colourMask[2] && s.colourMask[3]))
      glColorMask(s.colourMask[0], s.colourMask[1], s.colourMask[2], s.colourMask[3]);
    if (s.polygonMode[0] != GL_FILL) glPolygonMode(GL_FRONT_AND_BACK, GLenum(s.polygonMode[0]));
    if (s.clipOrigin != GL_LOWER_LEFT || s.clipDepthMode != GL_NEGATIVE_ONE_TO_ONE)
      glClipControl(GLenum(s.clipOrigin), GLenum(s.clipDepthMode));
  }
}

}  // namespace

HostGLScope::HostGLScope(GLuint hostDrawFramebuffer) : HostGLScope() {
  // 0 may be a host that leaves the field unset with a framebuffer of its own bound: then the
  // binding is read from GL when it is first needed, as in any other call.
  Tracked<GLuint>& draw = static_cast<Open*>(platform::ThreadSlot())->state.drawFbo;
  if (outermost_ && !draw.captured && hostDrawFramebuffer != 0) {
    draw.host = draw.current = hostDrawFramebuffer;
    draw.captured = true;
  }
}

HostGLScope::HostGLScope() {
  Open* open = static_cast<Open*>(platform::ThreadSlot());
  outermost_ = open == nullptr;
  if (outermost_) {
    open = new Open();
    platform::SetThreadSlot(open);
  }
  ++open->depth;
}

HostGLScope::~HostGLScope() {
  Open* open = static_cast<Open*>(platform::ThreadSlot());
  --open->depth;
  if (!outermost_) return;
  platform::SetThreadSlot(nullptr);
  Restore(open->state);
  delete open;
}

namespace glstate {

void ActiveTexture(GLuint unit) {
  State* s = Current();
  if (!s) {
    glActiveTexture(GL_TEXTURE0 + unit);
    return;
  }
  Tracked<GLuint>& active = ActiveUnitState(*s);
  if (active.current == unit) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  active.current = unit;
}

GLuint ActiveTexture() {
  State* s = Current();
  return s ? ActiveUnitState(*s).current : QueryUInt(GL_ACTIVE_TEXTURE) - GL_TEXTURE0;
}

void BindTexture(GLuint unit, GLuint texture) {
  State* s = Current();
  if (!s) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    return;
  }
  Unit& u = TouchUnit(*s, unit);
  if (u.current == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  u.current = texture;
}

GLuint BoundTexture(GLuint unit) {
  State* s = Current();
  if (!s) {
    GLint previous = 0, texture = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous);
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glActiveTexture(GLenum(previous));
    return GLuint(texture);
  }
  return TouchUnit(*s, unit).current;
}

void BindTexture(GLuint texture) { BindTexture(ActiveTexture(), texture); }

void ResetSampler(GLuint unit) {
  State* s = Current();
  if (!s) {
    glBindSampler(unit, 0);
    return;
  }
  if (unit >= kTrackedUnits) unit = kTrackedUnits - 1;
  Unit& u = s->units[unit];
  if (u.samplerCaptured) return;
  GLint previous = 0;
  ActiveTexture(unit);
  glGetIntegerv(GL_SAMPLER_BINDING, &previous);
  u.hostSampler = GLuint(previous);
  u.samplerCaptured = true;
  if (u.hostSampler != 0) glBindSampler(unit, 0);
}
GLuint BoundTexture() { return BoundTexture(ActiveTexture()); }

void BindDrawFramebuffer(GLuint fbo) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->drawFbo, [] { return QueryUInt(GL_DRAW_FRAMEBUFFER_BINDING); });
    if (t.current == fbo) return;
    t.current = fbo;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
}

void BindReadFramebuffer(GLuint fbo) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->readFbo, [] { return QueryUInt(GL_READ_FRAMEBUFFER_BINDING); });
    if (t.current == fbo) return;
    t.current = fbo;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
}

void BindFramebuffer(GLuint fbo) {
  BindDrawFramebuffer(fbo);
  BindReadFramebuffer(fbo);
}

GLuint DrawFramebuffer() {
  State* s = Current();
  return s ? Capture(s->drawFbo, [] { return QueryUInt(GL_DRAW_FRAMEBUFFER_BINDING); }).current
           : QueryUInt(GL_DRAW_FRAMEBUFFER_BINDING);
}

GLuint ReadFramebuffer() {
  State* s = Current();
  return s ? Capture(s->readFbo, [] { return QueryUInt(GL_READ_FRAMEBUFFER_BINDING); }).current
           : QueryUInt(GL_READ_FRAMEBUFFER_BINDING);
}

namespace {
std::array<GLint, 4> QueryViewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return v;
}
}  // namespace

void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  State* s = Current();
  if (s) {
    Tracked<std::array<GLint, 4>>& t = Capture(s->viewport, QueryViewport);
    const std::array<GLint, 4> v{x, y, width, height};
    if (t.current == v) return;
    t.current = v;
  }
  glViewport(x, y, width, height);
}

void GetViewport(GLint out[4]) {
  State* s = Current();
  const std::array<GLint, 4> v = s ? Capture(s->viewport, QueryViewport).current : QueryViewport();
  std::memcpy(out, v.data(), sizeof v);
}

void UseProgram(GLuint program) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->program, [] { return QueryUInt(GL_CURRENT_PROGRAM); });
    if (t.current == program) return;
    t.current = program;
  }
  glUseProgram(program);
}

void BindVertexArray(GLuint vao) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->vao, [] { return QueryUInt(GL_VERTEX_ARRAY_BINDING); });
    if (t.current == vao) return;
    t.current = vao;
  }
  glBindVertexArray(vao);
}

GLuint VertexArray() {
  State* s = Current();
  return s ? Capture(s->vao, [] { return QueryUInt(GL_VERTEX_ARRAY_BINDING); }).current
           : QueryUInt(GL_VERTEX_ARRAY_BINDING);
}

void BindBuffer(GLenum target, GLuint buffer) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->buffers[target], [target] { return QueryUInt(BufferBindingQuery(target)); });
    if (t.current == buffer) return;
    t.current = buffer;
  }
  glBindBuffer(target, buffer);
}

void BindBufferBase(GLenum target, GLuint index, GLuint buffer) {
  if (State* s = Current())
    Capture(s->buffers[target], [target] { return QueryUInt(BufferBindingQuery(target)); }).current = buffer;
  glBindBufferBase(target, index, buffer);
}

void BindUniformBufferRange(GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size) {
  if (State* s = Current()) {
    Capture(s->buffers[GL_UNIFORM_BUFFER], [] { return QueryUInt(GL_UNIFORM_BUFFER_BINDING); }).current = buffer;
    if (s->uniformBindings.find(index) == s->uniformBindings.end()) {
      IndexedBuffer host;
      glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, index, &host.buffer);
      glGetInteger64i_v(GL_UNIFORM_BUFFER_START, index, &host.start);
      glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, index, &host.size);
      s->uniformBindings[index] = host;
    }
  }
  glBindBufferRange(GL_UNIFORM_BUFFER, index, buffer, offset, size);
}

void BindTransformFeedback(GLuint feedback) {
  State* s = Current();
  if (s) {
    Tracked<GLuint>& t = Capture(s->feedback, [] { return QueryUInt(GL_TRANSFORM_FEEDBACK_BINDING); });
    if (t.current == feedback) return;
    t.current = feedback;
  }
  glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, feedback);
}

GLuint BoundBuffer(GLenum target) {
  State* s = Current();
  return s ? Capture(s->buffers[target], [target] { return QueryUInt(BufferBindingQuery(target)); }).current
           : QueryUInt(BufferBindingQuery(target));
}

void PixelStore(GLenum parameter, GLint value) {
  State* s = Current();
  if (s) {
    Tracked<GLint>& t = Capture(s->pixelStore[parameter], [parameter] { return GLint(QueryUInt(parameter)); });
    if (t.current == value) return;
    t.current = value;
  }
  glPixelStorei(parameter, value);
}

GLint PixelStoreValue(GLenum parameter) {
  State* s = Current();
  return s ? Capture(s->pixelStore[parameter], [parameter] { return GLint(QueryUInt(parameter)); }).current
           : GLint(QueryUInt(parameter));
}

void EnsureRasterState() {
  if (State* s = Current()) CaptureRaster(*s);
}

void EnableBlend(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha, GLenum equationRgb,
                 GLenum equationAlpha) {
  if (State* s = Current()) {
    for (GLuint buffer = 0; buffer < kTrackedDrawBuffers; ++buffer) {
      CaptureDrawBufferSwitch(*s, buffer);
      CaptureDrawBufferFunctions(*s, buffer);
    }
  }
  glEnable(GL_BLEND);
  glBlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
  glBlendEquationSeparate(equationRgb, equationAlpha);
}

void DisableBlend() {
  if (State* s = Current())
    for (GLuint buffer = 0; buffer < kTrackedDrawBuffers; ++buffer) CaptureDrawBufferSwitch(*s, buffer);
  glDisable(GL_BLEND);
}

void EnableBlend(GLuint drawBuffer, const BlendMode& mode) {
  if (drawBuffer >= kTrackedDrawBuffers) drawBuffer = kTrackedDrawBuffers - 1;
  if (State* s = Current()) {
    CaptureDrawBufferSwitch(*s, drawBuffer);
    CaptureDrawBufferFunctions(*s, drawBuffer);
  }
  glEnablei(GL_BLEND, drawBuffer);
  glBlendFuncSeparatei(drawBuffer, mode.srcRgb, mode.dstRgb, mode.srcAlpha, mode.dstAlpha);
  glBlendEquationSeparatei(drawBuffer, mode.equationRgb, mode.equationAlpha);
}

void DisableBlend(GLuint drawBuffer) {
  if (drawBuffer >= kTrackedDrawBuffers) drawBuffer = kTrackedDrawBuffers - 1;
  if (State* s = Current()) CaptureDrawBufferSwitch(*s, drawBuffer);
  glDisablei(GL_BLEND, drawBuffer);
}

namespace {
void ForgetIn(Tracked<GLuint>& t, GLuint name) {
  if (t.captured && t.current == name) t.current = 0;
}
}  // namespace

void DeleteTexture(GLuint& texture) {
  if (texture == 0) return;
  if (State* s = Current())
    for (Unit& u : s->units)
      if (u.captured && u.current == texture) u.current = 0;
  glDeleteTextures(1, &texture);
  texture = 0;
}

void DeleteFramebuffer(GLuint& fbo) {
  if (fbo == 0) return;
  if (State* s = Current()) {
    ForgetIn(s->drawFbo, fbo);
    ForgetIn(s->readFbo, fbo);
  }
  glDeleteFramebuffers(1, &fbo);
  fbo = 0;
}

void DeleteBuffer(GLuint& buffer) {
  if (buffer == 0) return;
  if (State* s = Current())
    for (auto& [target, t] : s->buffers) ForgetIn(t, buffer);
  glDeleteBuffers(1, &buffer);
  buffer = 0;
}

void DeleteVertexArray(GLuint& vao) {
  if (vao == 0) return;
  if (State* s = Current()) ForgetIn(s->vao, vao);
  glDeleteVertexArrays(1, &vao);
  vao = 0;
}

void DeleteTransformFeedback(GLuint& feedback) {
  if (feedback == 0) return;
  if (State* s = Current()) ForgetIn(s->feedback, feedback);
  glDeleteTransformFeedbacks(1, &feedback);
  feedback = 0;
}

namespace {
constexpr GLenum kUnpack[5] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                               GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SWAP_BYTES};
constexpr GLenum kPack[5] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                             GL_PACK_SWAP_BYTES};

void SetStore(const GLenum (&names)[5], GLint (&previous)[5], GLint alignment) {
  for (int i = 0; i < 5; ++i) {
    previous[i] = PixelStoreValue(names[i]);
    PixelStore(names[i], i == 0 ? alignment : 0);
  }
}
// Inside a scope the host's values come back when it closes; outside, right away.
void PutBack(const GLenum (&names)[5], const GLint (&previous)[5]) {
  if (Current()) return;
  for (int i = 0; i < 5; ++i) glPixelStorei(names[i], previous[i]);
}
}  // namespace

ScopedUnpackDefaults::ScopedUnpackDefaults(GLint alignment) : buffer_(BoundBuffer(GL_PIXEL_UNPACK_BUFFER)) {
  SetStore(kUnpack, previous_, alignment);
  BindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

ScopedUnpackDefaults::~ScopedUnpackDefaults() {
  PutBack(kUnpack, previous_);
  if (!Current()) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer_);
}

ScopedPackDefaults::ScopedPackDefaults(GLint alignment) { SetStore(kPack, previous_, alignment); }

ScopedPackDefaults::~ScopedPackDefaults() { PutBack(kPack, previous_); }

}  // namespace glstate
}  // namespace ffglex
