// HostBench: context, host framebuffers and textures, host state set and checked.
#include "HostBench.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "GLContext.h"
#include "GLErrors.h"

namespace plugmain {

namespace {

struct Size {
  int width, height;
};

// Host framebuffer sizes: a single pixel, very tall and very thin ones, and ordinary small ones.
constexpr Size kFrameSizes[] = {{1, 1},   {16, 1024}, {34, 1080}, {160, 90}, {90, 160},
                                {64, 64}, {7, 3},     {1000, 10}, {240, 135}};
// Index into kFrameSizes, here the 160x90 entry. ApplyHostState binds that framebuffer with a
// viewport of 150x80 at (3, 2), which ends at (153, 82) and so lies inside it; reordering the
// table changes which size is used.
constexpr std::size_t kDefaultFrameSize = 3;

// Input textures: visible size, then the allocated ("hardware") size; some are padded.
struct InputShape {
  // The hardware size must not be smaller than the visible size in either direction, because
  // Pattern writes each visible pixel into a buffer of hardware size.
  int width, height, hardwareWidth, hardwareHeight;
};
constexpr InputShape kInputShapes[] = {{160, 90, 160, 90}, {34, 50, 64, 64},    {1, 1, 1, 1},
                                       {16, 1024, 16, 1024}, {7, 3, 7, 3}, {240, 135, 256, 256},
                                       {90, 160, 128, 192}};

// Snapshot reads texture and sampler bindings on this many units, twice as many as the host fills,
// so a binding left on unit 20, for example, is noticed too.
constexpr GLuint kUnitsChecked = 32;
constexpr GLuint kHostUnits = 16;

// The unpack buffer must be unbound and the row length and skips at their defaults, or GL would
// read pixels as a buffer offset with a wrong layout; the constructor calls this before any host
// state is applied. Empty pixels allocate storage with undefined contents. The filters are set
// because GL's default minification filter needs mipmaps, and a texture with one level would be
// incomplete.
GLuint MakeTexture(int width, int height, const std::vector<uint8_t>& pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.empty() ? nullptr : pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A picture with structure (bars, a bright block, an alpha ramp in every other texture) so that
// the mask and blob code have something to find.
std::vector<uint8_t> Pattern(const InputShape& s, int seed) {
  // Sized and strided by the hardware width, so the padding stays zero. In the 34x50 picture
  // within 64x64, pixel (0, 1) starts at byte 256.
  std::vector<uint8_t> px(std::size_t(s.hardwareWidth) * s.hardwareHeight * 4, 0);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = &px[(std::size_t(y) * s.hardwareWidth + x) * 4];
      // Integer division fixes the edges: for 34x50 the block covers columns 12 to 21 and rows 13
      // to 36. The 7x3 picture keeps a single block pixel at (3, 1), and the 1x1 picture has none.
      const bool block = x > s.width / 3 && x < s.width * 2 / 3 && y > s.height / 4 && y < s.height * 3 / 4;
      p[0] = uint8_t(block ? 250 : (x * 7 + seed * 31) & 255);
      p[1] = uint8_t(block ? 240 : (y * 13) & 255);
      p[2] = uint8_t((x + y) * 3 & 255);
      // Odd seeds get the ramp, from 0 in the first column to 255 in the last; even seeds are
      // opaque. The max keeps a width of 1 from dividing by zero.
      p[3] = seed % 2 ? uint8_t(255 * x / std::max(1, s.width - 1)) : 255;
    }
  }
  return px;
}

GLuint LinkHostProgram() {
  const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const GLuint program = glCreateProgram();
  for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion here and lives on until the program lets go
    // of it.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

void Switch(GLenum what, bool on) { (on ? glEnable : glDisable)(what); }

}  // namespace

// Does not return, and callers rely on that. Arguments follow printf rules, so a std::string has
// to be passed through c_str(). The flush comes before abort because abort need not write out
// buffered output.
void Violation(const char* format, ...) {
  std::fprintf(stderr, "plugMain violation: ");
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  std::abort();
}

HostBench& HostBench::Get() {
  // Kept for the life of the process, like the context: tearing the driver down at exit only
  // hides its allocations from the leak checker.
  static HostBench* bench = new HostBench();
  return *bench;
}

std::size_t HostBench::FrameSizeCount() { return std::size(kFrameSizes); }

HostBench::HostBench() {
  // Has to come before the first GL call below, since every object made here belongs to this
  // context.
  static GLContext* context = GLContext::CreateHeadless().release();
  (void)context;
  // framebuffers_ is filled in table order, so one index selects both the size and its framebuffer
  // in BindFrameTarget.
  for (const Size& s : kFrameSizes) {
    const GLuint texture = MakeTexture(s.width, s.height, {});
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Violation("bench: host framebuffer %dx%d incomplete", s.width, s.height);
    framebuffers_.push_back(fbo);
    framebufferTextures_.push_back(texture);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  int seed = 0;
  for (const InputShape& s : kInputShapes) {
    const GLuint texture = MakeTexture(s.hardwareWidth, s.hardwareHeight, Pattern(s, seed++));
    inputs_.push_back({uint32_t(s.width), uint32_t(s.height), uint32_t(s.hardwareWidth),
                       uint32_t(s.hardwareHeight), texture});
  }
  const std::vector<uint8_t> small(4 * 4 * 4, 128);
  // ApplyHostState indexes textures_ by unit, so it needs at least kHostUnits entries.
  for (GLuint& t : textures_) t = MakeTexture(4, 4, small);
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  // Roles by index in ApplyHostState: 0 pixel unpack, 1 pixel pack, 2 array, 3 uniform.
  glGenBuffers(4, buffers_);
  for (GLuint b : buffers_) {
    glBindBuffer(GL_ARRAY_BUFFER, b);
    glBufferData(GL_ARRAY_BUFFER, 1 << 16, nullptr, GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glGenVertexArrays(1, &vao_);
  program_ = LinkHostProgram();
  // Clears the error queue before play starts, so that a setup error is not blamed on a later
  // call.
  if (!DrainGLErrors().empty()) Violation("bench: GL error while making the host objects");
}

// Each bit of flags switches one group of state. Both the on and the off value are written, so a
// setting from an earlier call does not linger: 0x09 gives the scissor test and the pixel store
// group, with the other groups at their off values. Record must stay last, as it takes the
// baseline for Check.
void HostBench::ApplyHostState(uint8_t flags) {
  glBindVertexArray(vao_);
  glUseProgram(program_);

  glScissor(3, 4, 20, 10);
  Switch(GL_SCISSOR_TEST, flags & 0x01);

  // When on, colour becomes destination minus source and alpha the larger of the two, as GL_MAX
  // ignores the factors.
  const bool blend = flags & 0x02;
  Switch(GL_BLEND, blend);
  glBlendFuncSeparate(blend ? GL_ONE : GL_ONE, blend ? GL_ONE : GL_ZERO, blend ? GL_ZERO : GL_ONE,
                      blend ? GL_SRC_ALPHA : GL_ZERO);
  glBlendEquationSeparate(blend ? GL_FUNC_REVERSE_SUBTRACT : GL_FUNC_ADD, blend ? GL_MAX : GL_FUNC_ADD);
  glBlendColor(blend ? 0.5f : 0.0f, 0.0f, 0.0f, blend ? 0.25f : 0.0f);

  // glBindSampler takes a plain unit number, not GL_TEXTURE0 plus the unit. A bound sampler
  // overrides the filter and wrap settings of the texture on that unit.
  for (GLuint unit = 0; unit < kUnitsChecked; ++unit)
    glBindSampler(unit, (flags & 0x04) && unit < kHostUnits ? sampler_ : 0);

  // With an unpack buffer bound, upload pointers become buffer offsets. An RGBA8 upload that kept
  // these settings would have rows of 16384 bytes and, from offset 0, start reading at 3 * 16384 +
  // 5 * 4 = 49172.
  const bool store = flags & 0x08;
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, store ? buffers_[0] : 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, store ? buffers_[1] : 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, store ? 8 : 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, store ? 4096 : 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, store ? 3 : 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, store ? 5 : 0);
  glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, store ? 7 : 0);
  glPixelStorei(GL_PACK_ALIGNMENT, store ? 1 : 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, store ? 4096 : 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, store ? 2 : 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, store ? 7 : 0);
  glPixelStorei(GL_PACK_SWAP_BYTES, store ? GL_TRUE : GL_FALSE);

  // When on, clockwise faces are front faces and are culled. A counter-clockwise triangle
  // survives, but as an outline that writes only red and blue.
  const bool raster = flags & 0x10;
  Switch(GL_CULL_FACE, raster);
  glCullFace(raster ? GL_FRONT : GL_BACK);
  glFrontFace(raster ? GL_CW : GL_CCW);
  glPolygonMode(GL_FRONT_AND_BACK, raster ? GL_LINE : GL_FILL);
  glColorMask(GL_TRUE, raster ? GL_FALSE : GL_TRUE, GL_TRUE, raster ? GL_FALSE : GL_TRUE);
  glDepthMask(raster ? GL_FALSE : GL_TRUE);

  // Rasterizer discard alone makes draws and clears leave no pixels, so drawing code has to turn
  // it off itself.
  const bool tests = flags & 0x20;
  for (GLenum e : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_FRAMEBUFFER_SRGB, GL_COLOR_LOGIC_OP, GL_CLIP_DISTANCE0,
                   GL_SAMPLE_COVERAGE, GL_RASTERIZER_DISCARD, GL_POLYGON_OFFSET_FILL})
    Switch(e, tests);
  glDepthFunc(tests ? GL_GREATER : GL_LESS);
  glLogicOp(tests ? GL_INVERT : GL_COPY);

  for (GLuint unit = 0; unit < kHostUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, (flags & 0x40) ? textures_[unit] : 0);
  }
  // A unit other than 0 stays active, which exposes code that assumes unit 0.
  glActiveTexture(GL_TEXTURE5);

  const bool bound = flags & 0x80;
  glBindBuffer(GL_ARRAY_BUFFER, bound ? buffers_[2] : 0);
  glBindBuffer(GL_UNIFORM_BUFFER, bound ? buffers_[3] : 0);
  glClearColor(bound ? 0.25f : 0.0f, bound ? 0.5f : 0.0f, bound ? 0.75f : 0.0f, bound ? 1.0f : 0.0f);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[kDefaultFrameSize]);
  glViewport(3, 2, 150, 80);
  Record();
}

// Any index is accepted and wraps round the table: with nine sizes, 12 selects entry 3. The
// viewport variants include one larger than the target and one with a negative origin; for 7x3,
// variant 2 gives 3x1 at (1, 0). The max calls keep tiny targets from getting an empty viewport.
// Recording again is needed because framebuffer and viewport are part of the snapshot.
uint32_t HostBench::BindFrameTarget(std::size_t sizeIndex, uint8_t viewportVariant) {
  const Size s = kFrameSizes[sizeIndex % std::size(kFrameSizes)];
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[sizeIndex % std::size(kFrameSizes)]);
  const int w = s.width, h = s.height;
  switch (viewportVariant % 6) {
    case 0: glViewport(0, 0, w, h); break;
    case 1: glViewport(1, 1, std::max(1, w - 2), std::max(1, h - 2)); break;
    case 2: glViewport(w / 4, h / 4, std::max(1, w / 2), std::max(1, h / 2)); break;
    case 3: glViewport(0, 0, 2 * w, 2 * h); break;
    case 4: glViewport(-w / 2, -h / 2, w, h); break;
    default: glViewport(w - 1, h - 1, 1, 1); break;
  }
  Record();
  return framebuffers_[sizeIndex % std::size(kFrameSizes)];
}

// Returns the state as a flat list whose order must be the same on every call, since Check
// compares by position. names_ is filled by the first call only and runs parallel to the list, so
// no query may be conditional.
std::vector<int> HostBench::Snapshot() {
  std::vector<int> v;
  // Read once up front, because names_ stops being empty after the first push.
  const bool naming = names_.empty();
  auto add = [&](const char* name, const GLint* values, int count) {
    for (int i = 0; i < count; ++i) {
      v.push_back(values[i]);
      if (naming) names_.push_back(count > 1 ? std::string(name) + "[" + std::to_string(i) + "]" : name);
    }
  };
  // At most four values fit. The zero fill keeps entries that GL does not write equal between
  // snapshots.
  auto get = [&](const char* name, GLenum e, int count = 1) {
    GLint values[4] = {};
    glGetIntegerv(e, values);
    add(name, values, count);
  };
  auto getFloats = [&](const char* name, GLenum e) {
    GLfloat f[4] = {};
    glGetFloatv(e, f);
    // Floats are kept as whole thousandths so they fit the integer list: a clear colour of 0.25 is
    // stored as 250.
    const GLint scaled[4] = {GLint(f[0] * 1000), GLint(f[1] * 1000), GLint(f[2] * 1000), GLint(f[3] * 1000)};
    add(name, scaled, 4);
  };
// The # operator takes the argument before macro expansion, so the report shows GL_BLEND and not
// its number. The braces give each use its own variable.
#define QOR_ENABLE(e)                    \
  {                                      \
    const GLint on = glIsEnabled(e);     \
    add(#e, &on, 1);                     \
  }
  QOR_ENABLE(GL_BLEND) QOR_ENABLE(GL_SCISSOR_TEST) QOR_ENABLE(GL_CULL_FACE) QOR_ENABLE(GL_DEPTH_TEST)
  QOR_ENABLE(GL_STENCIL_TEST) QOR_ENABLE(GL_FRAMEBUFFER_SRGB) QOR_ENABLE(GL_RASTERIZER_DISCARD)
  QOR_ENABLE(GL_SAMPLE_COVERAGE) QOR_ENABLE(GL_SAMPLE_ALPHA_TO_COVERAGE) QOR_ENABLE(GL_COLOR_LOGIC_OP)
  QOR_ENABLE(GL_CLIP_DISTANCE0) QOR_ENABLE(GL_POLYGON_OFFSET_FILL) QOR_ENABLE(GL_DITHER)
  QOR_ENABLE(GL_MULTISAMPLE) QOR_ENABLE(GL_PRIMITIVE_RESTART) QOR_ENABLE(GL_PROGRAM_POINT_SIZE)
  QOR_ENABLE(GL_DEPTH_CLAMP)
#undef QOR_ENABLE
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  const GLint maskInts[4] = {mask[0], mask[1], mask[2], mask[3]};
  add("GL_COLOR_WRITEMASK", maskInts, 4);
  get("GL_POLYGON_MODE", GL_POLYGON_MODE, 2);
  get("GL_CULL_FACE_MODE", GL_CULL_FACE_MODE);
  get("GL_FRONT_FACE", GL_FRONT_FACE);
  get("GL_SCISSOR_BOX", GL_SCISSOR_BOX, 4);
  get("GL_DEPTH_FUNC", GL_DEPTH_FUNC);
  get("GL_DEPTH_WRITEMASK", GL_DEPTH_WRITEMASK);
  get("GL_LOGIC_OP_MODE", GL_LOGIC_OP_MODE);
  get("GL_BLEND_SRC_RGB", GL_BLEND_SRC_RGB);
  get("GL_BLEND_DST_RGB", GL_BLEND_DST_RGB);
  get("GL_BLEND_SRC_ALPHA", GL_BLEND_SRC_ALPHA);
  get("GL_BLEND_DST_ALPHA", GL_BLEND_DST_ALPHA);
  get("GL_BLEND_EQUATION_RGB", GL_BLEND_EQUATION_RGB);
  get("GL_BLEND_EQUATION_ALPHA", GL_BLEND_EQUATION_ALPHA);
  getFloats("GL_BLEND_COLOR", GL_BLEND_COLOR);
  getFloats("GL_COLOR_CLEAR_VALUE", GL_COLOR_CLEAR_VALUE);
#define QOR_GET(e) get(#e, e);
  QOR_GET(GL_UNPACK_ALIGNMENT) QOR_GET(GL_UNPACK_ROW_LENGTH) QOR_GET(GL_UNPACK_SKIP_ROWS)
  QOR_GET(GL_UNPACK_SKIP_PIXELS) QOR_GET(GL_UNPACK_IMAGE_HEIGHT) QOR_GET(GL_UNPACK_SWAP_BYTES)
  QOR_GET(GL_PACK_ALIGNMENT) QOR_GET(GL_PACK_ROW_LENGTH) QOR_GET(GL_PACK_SKIP_ROWS)
  QOR_GET(GL_PACK_SKIP_PIXELS) QOR_GET(GL_PACK_SWAP_BYTES)
  QOR_GET(GL_PIXEL_UNPACK_BUFFER_BINDING) QOR_GET(GL_PIXEL_PACK_BUFFER_BINDING)
  QOR_GET(GL_ARRAY_BUFFER_BINDING) QOR_GET(GL_UNIFORM_BUFFER_BINDING) QOR_GET(GL_ELEMENT_ARRAY_BUFFER_BINDING)
  QOR_GET(GL_COPY_READ_BUFFER_BINDING) QOR_GET(GL_COPY_WRITE_BUFFER_BINDING)
  QOR_GET(GL_VERTEX_ARRAY_BINDING) QOR_GET(GL_CURRENT_PROGRAM) QOR_GET(GL_DRAW_FRAMEBUFFER_BINDING)
  QOR_GET(GL_READ_FRAMEBUFFER_BINDING) QOR_GET(GL_RENDERBUFFER_BINDING) QOR_GET(GL_ACTIVE_TEXTURE)
  QOR_GET(GL_DRAW_BUFFER) QOR_GET(GL_READ_BUFFER) QOR_GET(GL_TRANSFORM_FEEDBACK_BINDING)
#undef QOR_GET
  get("GL_VIEWPORT", GL_VIEWPORT, 4);
  // Both bindings are read through the active unit, so the loop has to move it. Without the
  // restore below, the next snapshot would show unit 31 as active and Check would report a change
  // that the bench itself made.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  for (GLuint unit = 0; unit < kUnitsChecked; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint bound[2] = {};
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound[0]);
    glGetIntegerv(GL_SAMPLER_BINDING, &bound[1]);
    if (naming) {
      names_.push_back("unit " + std::to_string(unit) + " GL_TEXTURE_BINDING_2D");
      names_.push_back("unit " + std::to_string(unit) + " GL_SAMPLER_BINDING");
    }
    v.insert(v.end(), bound, bound + 2);
  }
  glActiveTexture(GLenum(active));
  return v;
}

// Replaces the baseline. Errors are drained first, so a mistake in the bench's own calls is
// reported as such and not at the next Check.
void HostBench::Record() {
  if (!DrainGLErrors().empty()) Violation("bench: GL error while setting host state");
  recorded_ = Snapshot();
}

// Needs an earlier Record: with an empty baseline the loop compares nothing. Errors come first,
// before the snapshot makes GL calls of its own. All differences are gathered into one message,
// with entries such as "GL_VIEWPORT[2] 150 -> 160; ". The baseline is left as it was, so later
// calls are held to the same state.
void HostBench::Check(const char* afterCall) {
  const std::vector<unsigned> errors = DrainGLErrors();
  if (!errors.empty()) Violation("%s left %s pending", afterCall, GLErrorName(errors[0]).c_str());
  const std::vector<int> now = Snapshot();
  std::string changed;
  for (std::size_t i = 0; i < now.size() && i < recorded_.size(); ++i) {
    if (now[i] != recorded_[i])
      changed += names_[i] + " " + std::to_string(recorded_[i]) + " -> " + std::to_string(now[i]) + "; ";
  }
  if (!changed.empty()) Violation("%s changed host state: %s", afterCall, changed.c_str());
}

}  // namespace plugmain
