// glGet* call counting: exported wrappers for every core glGet* entry point and for the GL
// proc-address functions, which hand out the wrappers in place of the driver's pointers.
#include "GLGetCounter.h"

#include <GL/glew.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <iterator>

// Two macro lists of names generate the slot numbers, the name table and the wrapper table, so one
// index selects a counter, a name, a forwarding pointer and a replacement function. A counted call
// arrives either through a directly linked symbol or through a pointer given out by a proc-address
// function; it adds to the tally installed on the calling thread, then goes on to the pointer
// stored for its slot. The pointer table is shared by all threads and filled on first need, while
// the current tally belongs to one thread.
#define QOR_EXPORTED extern "C" __attribute__((visibility("default")))

// Entry points of OpenGL 1.0 and 1.1, which loaders link directly instead of asking for.
// clang-format off
#define QOR_LINKED_GETS(X)                                                                          \
  X(GetBooleanv) X(GetDoublev) X(GetError) X(GetFloatv) X(GetIntegerv) X(GetPointerv) X(GetString)  \
  X(GetTexImage) X(GetTexLevelParameterfv) X(GetTexLevelParameteriv) X(GetTexParameterfv)           \
  X(GetTexParameteriv)

// The core glGet* entry points added after OpenGL 1.1 (up to 4.6), which loaders ask the
// proc-address functions for.
#define QOR_LOADED_GETS(X)                                                                           \
  X(GetActiveAtomicCounterBufferiv) X(GetActiveAttrib) X(GetActiveSubroutineName)                    \
  X(GetActiveSubroutineUniformName) X(GetActiveSubroutineUniformiv) X(GetActiveUniform)              \
  X(GetActiveUniformBlockName) X(GetActiveUniformBlockiv) X(GetActiveUniformName)                    \
  X(GetActiveUniformsiv) X(GetAttachedShaders) X(GetAttribLocation) X(GetBooleani_v)                 \
  X(GetBufferParameteri64v) X(GetBufferParameteriv) X(GetBufferPointerv) X(GetBufferSubData)         \
  X(GetCompressedTexImage) X(GetCompressedTextureImage) X(GetCompressedTextureSubImage)              \
  X(GetDebugMessageLog) X(GetDoublei_v) X(GetFloati_v) X(GetFragDataIndex) X(GetFragDataLocation)    \
  X(GetFramebufferAttachmentParameteriv) X(GetFramebufferParameteriv) X(GetGraphicsResetStatus)      \
  X(GetInteger64i_v) X(GetInteger64v) X(GetIntegeri_v) X(GetInternalformati64v)                      \
  X(GetInternalformativ) X(GetMultisamplefv) X(GetNamedBufferParameteri64v)                          \
  X(GetNamedBufferParameteriv) X(GetNamedBufferPointerv) X(GetNamedBufferSubData)                    \
  X(GetNamedFramebufferAttachmentParameteriv) X(GetNamedFramebufferParameteriv)                      \
  X(GetNamedRenderbufferParameteriv) X(GetObjectLabel) X(GetObjectPtrLabel) X(GetProgramBinary)      \
  X(GetProgramInfoLog) X(GetProgramInterfaceiv) X(GetProgramPipelineInfoLog)                         \
  X(GetProgramPipelineiv) X(GetProgramResourceIndex) X(GetProgramResourceLocation)                   \
  X(GetProgramResourceLocationIndex) X(GetProgramResourceName) X(GetProgramResourceiv)               \
  X(GetProgramStageiv) X(GetProgramiv) X(GetQueryBufferObjecti64v) X(GetQueryBufferObjectiv)         \
  X(GetQueryBufferObjectui64v) X(GetQueryBufferObjectuiv) X(GetQueryIndexediv)                       \
  X(GetQueryObjecti64v) X(GetQueryObjectiv) X(GetQueryObjectui64v) X(GetQueryObjectuiv)              \
  X(GetQueryiv) X(GetRenderbufferParameteriv) X(GetSamplerParameterIiv) X(GetSamplerParameterIuiv)   \
  X(GetSamplerParameterfv) X(GetSamplerParameteriv) X(GetShaderInfoLog) X(GetShaderPrecisionFormat)  \
  X(GetShaderSource) X(GetShaderiv) X(GetStringi) X(GetSubroutineIndex)                              \
  X(GetSubroutineUniformLocation) X(GetSynciv) X(GetTexParameterIiv) X(GetTexParameterIuiv)          \
  X(GetTextureImage) X(GetTextureLevelParameterfv) X(GetTextureLevelParameteriv)                     \
  X(GetTextureParameterIiv) X(GetTextureParameterIuiv) X(GetTextureParameterfv)                      \
  X(GetTextureParameteriv) X(GetTextureSubImage) X(GetTransformFeedbackVarying)                      \
  X(GetTransformFeedbacki64_v) X(GetTransformFeedbacki_v) X(GetTransformFeedbackiv)                  \
  X(GetUniformBlockIndex) X(GetUniformIndices) X(GetUniformLocation) X(GetUniformSubroutineuiv)      \
  X(GetUniformdv) X(GetUniformfv) X(GetUniformiv) X(GetUniformuiv) X(GetVertexArrayIndexed64iv)      \
  X(GetVertexArrayIndexediv) X(GetVertexArrayiv) X(GetVertexAttribIiv) X(GetVertexAttribIuiv)        \
  X(GetVertexAttribLdv) X(GetVertexAttribPointerv) X(GetVertexAttribdv) X(GetVertexAttribfv)         \
  X(GetVertexAttribiv) X(GetnCompressedTexImage) X(GetnTexImage) X(GetnUniformdv) X(GetnUniformfv)   \
  X(GetnUniformiv) X(GetnUniformuiv)
// clang-format on

namespace glget {

// Declared before the unnamed namespace because Counted calls it, and kept outside it so that it
// is the function GLGetTally names as a friend; a version inside would have no access to calls_.
void CountCall(int slot);

namespace {

// Numbered from 0, linked names first: kGetBooleanv is 0, kGetIntegerv is 4 and the first loaded
// name is 12. kSlotCount comes last and so equals the number of names.
enum Slot {
#define QOR_SLOT(name) k##name,
  QOR_LINKED_GETS(QOR_SLOT) QOR_LOADED_GETS(QOR_SLOT) kSlotCount
#undef QOR_SLOT
};

// Must expand the two lists in the same order as Slot, since a slot is used directly as an index
// here: entry 4 is "glGetIntegerv".
const char* const kNames[kSlotCount] = {
#define QOR_NAME(name) "gl" #name,
    QOR_LINKED_GETS(QOR_NAME) QOR_LOADED_GETS(QOR_NAME)
#undef QOR_NAME
};

// The driver's entry point behind each wrapper: the first pointer a proc-address function gave
// for the name, else the next definition after this executable's.
void* gReal[kSlotCount] = {};

// Null means no counting scope is open on this thread; calls are then forwarded uncounted.
thread_local GLGetTally* tTally = nullptr;

// RTLD_NEXT starts the search after this object. An ordinary lookup could find the exported
// wrapper itself, which would then call itself without end. A failed lookup leaves the slot null,
// so the next call tries again.
void* Real(int slot) {
  if (!gReal[slot]) gReal[slot] = dlsym(RTLD_NEXT, kNames[slot]);
  return gReal[slot];
}

// Left undefined, so a type that is not a plain function pointer fails to compile.
template <int SlotIndex, typename Function>
struct Counted;

// Takes the return and parameter types apart from the pointer type, which gives each wrapper the
// signature of its entry point; for glGetError, R is GLenum and Args is empty.
template <int SlotIndex, typename R, typename... Args>
struct Counted<SlotIndex, R (*)(Args...)> {
  // The slot is a template argument because a GL caller passes only the GL arguments. It also
  // gives entry points with equal signatures separate functions, each with its own counter.
  static R Call(Args... args) {
    // Counted before forwarding, so a call that ends in a GL error counts too.
    CountCall(SlotIndex);
    return reinterpret_cast<R (*)(Args...)>(Real(SlotIndex))(args...);
  }
};

}  // namespace

void CountCall(int slot) {
  if (tTally) ++tTally->calls_[size_t(slot)];
}

// One zeroed counter per slot, which lets CountCall index without a bounds check.
GLGetTally::GLGetTally() : calls_(kSlotCount, 0) {}

uint64_t GLGetTally::Total() const {
  uint64_t total = 0;
  for (uint64_t c : calls_) total += c;
  return total;
}

std::vector<std::pair<std::string, uint64_t>> GLGetTally::ByName() const {
  std::vector<std::pair<std::string, uint64_t>> list;
  for (int slot = 0; slot < kSlotCount; ++slot)
    if (calls_[size_t(slot)]) list.emplace_back(kNames[slot], calls_[size_t(slot)]);
  // Names are unique, so the order is fully determined although std::sort is not stable. With
  // glGetFloatv 3, glGetIntegerv 5 and glGetError 3, the list is glGetIntegerv, glGetError,
  // glGetFloatv.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return list;
}

// Zeroes the counters but keeps the vector's size, because CountCall needs every slot to exist.
void GLGetTally::Clear() { std::fill(calls_.begin(), calls_.end(), 0); }

// Keeps only the address, so the tally must outlive the scope.
GLGetCounting::GLGetCounting(GLGetTally& tally) { tTally = &tally; }
// Sets null instead of restoring an earlier tally: after an inner scope ends, an outer one would
// count nothing more. It must run on the thread that opened the scope, since the pointer is per
// thread.
GLGetCounting::~GLGetCounting() { tTally = nullptr; }

}  // namespace glget

using glget::Counted;
// Takes the signature from GLEW's declaration of the entry point; decltype does not evaluate it.
#define QOR_FORWARD(name, ...) Counted<glget::k##name, decltype(&gl##name)>::Call(__VA_ARGS__)

// These linked entry points are written out because direct linking binds by symbol name, so each
// needs an exported definition with C linkage.
QOR_EXPORTED void glGetBooleanv(GLenum pname, GLboolean* data) { QOR_FORWARD(GetBooleanv, pname, data); }
QOR_EXPORTED void glGetDoublev(GLenum pname, GLdouble* data) { QOR_FORWARD(GetDoublev, pname, data); }
QOR_EXPORTED GLenum glGetError() { return QOR_FORWARD(GetError); }
QOR_EXPORTED void glGetFloatv(GLenum pname, GLfloat* data) { QOR_FORWARD(GetFloatv, pname, data); }
QOR_EXPORTED void glGetIntegerv(GLenum pname, GLint* data) { QOR_FORWARD(GetIntegerv, pname, data); }
QOR_EXPORTED void glGetPointerv(GLenum pname, void** params) { QOR_FORWARD(GetPointerv, pname, params); }
QOR_EXPORTED const GLubyte* glGetString(GLenum name) { return QOR_FORWARD(GetString, name); }
// The pointer is passed on unread; with a pixel pack buffer bound, GL treats it as an offset into
// that buffer.
QOR_EXPORTED void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels) {
  QOR_FORWARD(GetTexImage, target, level, format, type, pixels);
}
QOR_EXPORTED void glGetTexLevelParameterfv(GLenum target, GLint level, GLenum pname, GLfloat* params) {
  QOR_FORWARD(GetTexLevelParameterfv, target, level, pname, params);
}
QOR_EXPORTED void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params) {
  QOR_FORWARD(GetTexLevelParameteriv, target, level, pname, params);
}
QOR_EXPORTED void glGetTexParameterfv(GLenum target, GLenum pname, GLfloat* params) {
  QOR_FORWARD(GetTexParameterfv, target, pname, params);
}
QOR_EXPORTED void glGetTexParameteriv(GLenum target, GLenum pname, GLint* params) {
  QOR_FORWARD(GetTexParameteriv, target, pname, params);
}

namespace glget {

namespace {

using AnyFunction = void (*)();

// Indexed by Slot, so the list order matters here as well. Loaded names use only the type of
// GLEW's function pointer variable, so the table is valid even before GLEW has filled those
// variables.
const AnyFunction kWrappers[kSlotCount] = {
#define QOR_LINKED_WRAPPER(name) reinterpret_cast<AnyFunction>(&gl##name),
#define QOR_LOADED_WRAPPER(name) \
  reinterpret_cast<AnyFunction>(&Counted<k##name, decltype(__glew##name)>::Call),
    QOR_LINKED_GETS(QOR_LINKED_WRAPPER) QOR_LOADED_GETS(QOR_LOADED_WRAPPER)
#undef QOR_LINKED_WRAPPER
#undef QOR_LOADED_WRAPPER
};

// What a proc-address function hands out: the wrapper for a counted name the driver knows,
// else the driver's own pointer.
AnyFunction Interpose(const char* name, AnyFunction real) {
  // A null pointer is passed back as null, so a loader still sees that the entry point is absent.
  // The prefix test spares other names the search through the table.
  if (!real || std::strncmp(name, "glGet", 5) != 0) return real;
  // The whole name must match: "glGetUniformivARB" is not in the table and keeps the driver's
  // pointer, uncounted.
  const auto found = std::find_if(std::begin(kNames), std::end(kNames),
                                  [name](const char* n) { return std::strcmp(n, name) == 0; });
  if (found == std::end(kNames)) return real;
  const size_t slot = size_t(found - std::begin(kNames));
  // Stored before the wrapper is handed out, so its first call already has a target. A pointer
  // already in the slot stays, even if a later query returns another one.
  if (!gReal[slot]) gReal[slot] = reinterpret_cast<void*>(real);
  return kWrappers[slot];
}

// Gives null when no later object defines the name; the callers below then report every entry
// point as absent.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

}  // namespace glget

using ProcAddressARB = void (*(*)(const GLubyte*))();
using ProcAddressEGL = void (*(*)(const char*))();

// The next definition is looked up once, on the first call, and kept for the life of the process.
QOR_EXPORTED void (*glXGetProcAddressARB(const GLubyte* name))() {
  static const auto next = glget::Next<ProcAddressARB>("glXGetProcAddressARB");
  return glget::Interpose(reinterpret_cast<const char*>(name), next ? next(name) : nullptr);
}

QOR_EXPORTED void (*glXGetProcAddress(const GLubyte* name))() {
  static const auto next = glget::Next<ProcAddressARB>("glXGetProcAddress");
  return glget::Interpose(reinterpret_cast<const char*>(name), next ? next(name) : nullptr);
}

// Fills the same pointer table as the GLX functions, so whichever is asked first for a name sets
// its target.
QOR_EXPORTED void (*eglGetProcAddress(const char* name))() {
  static const auto next = glget::Next<ProcAddressEGL>("eglGetProcAddress");
  return glget::Interpose(name, next ? next(name) : nullptr);
}

namespace glget {

// Tests one symbol for each route a call can take, direct linking and proc-address lookup; both
// must resolve to the definitions above.
bool WrappersInFront() {
  return dlsym(RTLD_DEFAULT, "glGetIntegerv") == reinterpret_cast<void*>(&::glGetIntegerv) &&
         dlsym(RTLD_DEFAULT, "glXGetProcAddressARB") == reinterpret_cast<void*>(&::glXGetProcAddressARB);
}

}  // namespace glget
