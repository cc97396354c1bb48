// GL object counting by interposition (see GLObjectCounter.h). No GL header is included: the
// exported definitions below must match libOpenGL's and GLEW's declarations exactly, which the
// plain C types here do.
#include "GLObjectCounter.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace soak {

namespace {

using GLuint = unsigned int;
using GLsizei = int;
using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLsync = struct __GLsync*;
using Proc = void (*)();

// The shared record behind the counts. A lookup function passes its result to Wrapped, which hands
// out a wrapper from kHooks; that wrapper calls the real entry point and reports names here. One
// mutex guards all fields, because GL calls and lookups may come from several threads.
class Registry {
 public:
  static Registry& Get() {
    static Registry* r = new Registry();  // lives past exit: GL may be called from destructors
    return *r;
  }

  // Skips name 0, which GL uses for no object and returns when a create call fails. A name already
  // in the set is not counted twice, and a null array or a count below 1 adds nothing.
  void Add(GLObjectKind kind, GLsizei n, const GLuint* names) {
    if (!names) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (GLsizei i = 0; i < n; ++i) {
      if (names[i] == 0) continue;
      names_[std::size_t(kind)].insert(names[i]);
      // Only ever rises: deleting names doesn't lower it, so it shows how far name allocation has
      // gone even when the live count is steady.
      if (names[i] > highest_[std::size_t(kind)]) highest_[std::size_t(kind)] = names[i];
    }
  }
  void Add(GLObjectKind kind, GLuint name) { Add(kind, 1, &name); }
  // Erasing a name that isn't in the set does nothing, so 0, repeated deletes and names created
  // before counting began can't push a count below zero.
  void Remove(GLObjectKind kind, GLsizei n, const GLuint* names) {
    if (!names) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (GLsizei i = 0; i < n; ++i) names_[std::size_t(kind)].erase(names[i]);
  }
  void Remove(GLObjectKind kind, GLuint name) { Remove(kind, 1, &name); }
  void AddSync(GLsync sync) {
    std::lock_guard<std::mutex> lock(mutex_);
    // glFenceSync returns null on failure, and that must not count as a live object.
    if (sync) syncs_.insert(sync);
  }
  void RemoveSync(GLsync sync) {
    std::lock_guard<std::mutex> lock(mutex_);
    syncs_.erase(sync);
  }
  void CountLookup() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++lookups_;
  }

  // Copies everything under one lock, so the numbers belong to the same moment.
  GLObjectCounts Counts() {
    std::lock_guard<std::mutex> lock(mutex_);
    GLObjectCounts c;
    for (std::size_t k = 0; k < kGLObjectKinds; ++k) {
      c.live[k] = names_[k].size();
      c.highestName[k] = highest_[k];
    }
    // Syncs are pointers kept in their own set, so the kSync entry filled by the loop is always 0
    // and is replaced here. Its highest name stays 0.
    c.live[std::size_t(GLObjectKind::kSync)] = syncs_.size();
    c.wrappedLookups = lookups_;
    return c;
  }

 private:
  std::mutex mutex_;
  // Indexed by GLObjectKind, because GL numbers each kind separately: buffer 1 and query 1 can
  // both be alive.
  std::unordered_set<GLuint> names_[kGLObjectKinds];
  GLuint highest_[kGLObjectKinds] = {};
  std::unordered_set<GLsync> syncs_;
  std::size_t lookups_ = 0;
};

// The real entry points, set when a loader first asks for them.
using GenFn = void (*)(GLsizei, GLuint*);
using CreateForTargetFn = void (*)(GLenum, GLsizei, GLuint*);
using DeleteFn = void (*)(GLsizei, const GLuint*);
using CreateNameFn = GLuint (*)();
using CreateShaderFn = GLuint (*)(GLenum);
using CreateShaderProgramFn = GLuint (*)(GLenum, GLsizei, const char* const*);
using DeleteNameFn = void (*)(GLuint);
using FenceFn = GLsync (*)(GLenum, GLbitfield);
using DeleteSyncFn = void (*)(GLsync);

// Real is the address of a pointer variable, read at call time, so kHooks can name the wrapper
// before the real entry point is known. It also gives each entry point its own instance. Names are
// recorded after the real call, since only then is the array filled.
template <GLObjectKind K, GenFn* Real>
void Gen(GLsizei n, GLuint* names) {
  (*Real)(n, names);
  Registry::Get().Add(K, n, names);
}
// As Gen, for the create calls that take a target before the count.
template <GLObjectKind K, CreateForTargetFn* Real>
void CreateForTarget(GLenum target, GLsizei n, GLuint* names) {
  (*Real)(target, n, names);
  Registry::Get().Add(K, n, names);
}
// Forgets the names before the real delete. Once GL has freed a name, another thread may be given
// it again, and removing it afterwards would drop the new object from the count.
template <GLObjectKind K, DeleteFn* Real>
void Delete(GLsizei n, const GLuint* names) {
  Registry::Get().Remove(K, n, names);
  (*Real)(n, names);
}
// For entry points that delete a single name; the order matters for the same reason as in Delete.
template <GLObjectKind K, DeleteNameFn* Real>
void DeleteName(GLuint name) {
  Registry::Get().Remove(K, name);
  (*Real)(name);
}

// These start null and are filled by Wrapped, which hands out a wrapper only after its pointer has
// been set.
GenFn realGenBuffers, realCreateBuffers, realGenFramebuffers, realCreateFramebuffers, realGenRenderbuffers,
    realCreateRenderbuffers, realGenQueries, realGenVertexArrays, realCreateVertexArrays, realGenSamplers,
    realCreateSamplers, realGenTransformFeedbacks, realCreateTransformFeedbacks;
CreateForTargetFn realCreateTextures, realCreateQueries;
DeleteFn realDeleteBuffers, realDeleteFramebuffers, realDeleteRenderbuffers, realDeleteQueries,
    realDeleteVertexArrays, realDeleteSamplers, realDeleteTransformFeedbacks;
CreateNameFn realCreateProgram;
CreateShaderFn realCreateShader;
CreateShaderProgramFn realCreateShaderProgramv;
DeleteNameFn realDeleteProgram, realDeleteShader;
FenceFn realFenceSync;
DeleteSyncFn realDeleteSync;

// A failed create returns 0, which Add skips, and the caller still receives it.
GLuint CreateProgram() {
  const GLuint name = realCreateProgram();
  Registry::Get().Add(GLObjectKind::kProgram, name);
  return name;
}
GLuint CreateShader(GLenum type) {
  const GLuint name = realCreateShader(type);
  Registry::Get().Add(GLObjectKind::kShader, name);
  return name;
}
// Counted as a program only: the call returns just a program name, which is later released through
// glDeleteProgram.
GLuint CreateShaderProgramv(GLenum type, GLsizei count, const char* const* texts) {
  const GLuint name = realCreateShaderProgramv(type, count, texts);
  Registry::Get().Add(GLObjectKind::kProgram, name);
  return name;
}
GLsync FenceSync(GLenum condition, GLbitfield flags) {
  const GLsync sync = realFenceSync(condition, flags);
  Registry::Get().AddSync(sync);
  return sync;
}
// Removed before the real delete, because a freed handle's address may be reused for a new sync.
void DeleteSync(GLsync sync) {
  Registry::Get().RemoveSync(sync);
  realDeleteSync(sync);
}

// Function pointers of different signatures have to fit one table, so they are stored as void*.
// POSIX systems allow this conversion, and dlsym depends on it; Wrapped and the wrappers use the
// proper types again.
template <class T>
void* Erase(T f) {
  return reinterpret_cast<void*>(f);
}

// One counted entry point. A null real means that the wrapper finds the next definition by itself.
struct Hook {
  const char* name;
  void* wrapper;
  void* real;  // address of the pointer that receives the real entry point
};

using K = GLObjectKind;
// Declared here so that the table can take the addresses of the exported definitions at the end of
// the file.
extern "C" void glGenTextures(GLsizei, GLuint*);
extern "C" void glDeleteTextures(GLsizei, const GLuint*);

// In each row the name, kind and pointer must belong together. For example, a lookup of
// glGenBuffers stores the driver's address in realGenBuffers and returns the Gen wrapper; calling
// that with n = 3 forwards the call and then adds three buffer names. An entry point without a row
// is passed through uncounted.
const Hook kHooks[] = {
    {"glGenTextures", Erase(&glGenTextures), nullptr},
    {"glDeleteTextures", Erase(&glDeleteTextures), nullptr},
    {"glCreateTextures", Erase(&CreateForTarget<K::kTexture, &realCreateTextures>), &realCreateTextures},
    {"glGenBuffers", Erase(&Gen<K::kBuffer, &realGenBuffers>), &realGenBuffers},
    {"glCreateBuffers", Erase(&Gen<K::kBuffer, &realCreateBuffers>), &realCreateBuffers},
    {"glDeleteBuffers", Erase(&Delete<K::kBuffer, &realDeleteBuffers>), &realDeleteBuffers},
    {"glGenFramebuffers", Erase(&Gen<K::kFramebuffer, &realGenFramebuffers>), &realGenFramebuffers},
    {"glCreateFramebuffers", Erase(&Gen<K::kFramebuffer, &realCreateFramebuffers>), &realCreateFramebuffers},
    {"glDeleteFramebuffers", Erase(&Delete<K::kFramebuffer, &realDeleteFramebuffers>), &realDeleteFramebuffers},
    {"glGenRenderbuffers", Erase(&Gen<K::kRenderbuffer, &realGenRenderbuffers>), &realGenRenderbuffers},
    {"glCreateRenderbuffers", Erase(&Gen<K::kRenderbuffer, &realCreateRenderbuffers>), &realCreateRenderbuffers},
    {"glDeleteRenderbuffers", Erase(&Delete<K::kRenderbuffer, &realDeleteRenderbuffers>), &realDeleteRenderbuffers},
    {"glCreateProgram", Erase(&CreateProgram), &realCreateProgram},
    {"glCreateShaderProgramv", Erase(&CreateShaderProgramv), &realCreateShaderProgramv},
    {"glDeleteProgram", Erase(&DeleteName<K::kProgram, &realDeleteProgram>), &realDeleteProgram},
    {"glCreateShader", Erase(&CreateShader), &realCreateShader},
    {"glDeleteShader", Erase(&DeleteName<K::kShader, &realDeleteShader>), &realDeleteShader},
    {"glGenQueries", Erase(&Gen<K::kQuery, &realGenQueries>), &realGenQueries},
    {"glCreateQueries", Erase(&CreateForTarget<K::kQuery, &realCreateQueries>), &realCreateQueries},
    {"glDeleteQueries", Erase(&Delete<K::kQuery, &realDeleteQueries>), &realDeleteQueries},
    {"glFenceSync", Erase(&FenceSync), &realFenceSync},
    {"glDeleteSync", Erase(&DeleteSync), &realDeleteSync},
    {"glGenVertexArrays", Erase(&Gen<K::kVertexArray, &realGenVertexArrays>), &realGenVertexArrays},
    {"glCreateVertexArrays", Erase(&Gen<K::kVertexArray, &realCreateVertexArrays>), &realCreateVertexArrays},
    {"glDeleteVertexArrays", Erase(&Delete<K::kVertexArray, &realDeleteVertexArrays>), &realDeleteVertexArrays},
    {"glGenSamplers", Erase(&Gen<K::kSampler, &realGenSamplers>), &realGenSamplers},
    {"glCreateSamplers", Erase(&Gen<K::kSampler, &realCreateSamplers>), &realCreateSamplers},
    {"glDeleteSamplers", Erase(&Delete<K::kSampler, &realDeleteSamplers>), &realDeleteSamplers},
    {"glGenTransformFeedbacks", Erase(&Gen<K::kTransformFeedback, &realGenTransformFeedbacks>),
     &realGenTransformFeedbacks},
    {"glCreateTransformFeedbacks", Erase(&Gen<K::kTransformFeedback, &realCreateTransformFeedbacks>),
     &realCreateTransformFeedbacks},
    {"glDeleteTransformFeedbacks", Erase(&Delete<K::kTransformFeedback, &realDeleteTransformFeedbacks>),
     &realDeleteTransformFeedbacks},
};

// What a lookup function answers: the wrapper for a counted entry point (remembering the real
// one), anything else as the next definition gave it.
Proc Wrapped(const char* name, Proc real) {
  // A missing entry point stays null, so the loader still sees it as unavailable instead of
  // getting a wrapper with nothing to forward to.
  if (!real || !name) return real;
  for (const Hook& h : kHooks) {
    if (std::strcmp(h.name, name) != 0) continue;
    if (h.real) {
      void** slot = static_cast<void**>(h.real);
      // The first address is kept; later lookups of the same name, even through another lookup
      // function, don't replace it.
      if (!*slot) *slot = reinterpret_cast<void*>(real);
    }
    // Counts each lookup that returns a wrapper, so asking twice for the same name adds 2.
    Registry::Get().CountLookup();
    return reinterpret_cast<Proc>(h.wrapper);
  }
  return real;
}

// RTLD_NEXT searches the libraries after the one making the call, which finds the real definition
// instead of the export below. The result is null if there is none.
template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

const char* GLObjectKindName(GLObjectKind kind) {
  // The order must follow GLObjectKind, since the kind is used directly as the index.
  static const char* const kNames[kGLObjectKinds] = {
      "textures", "buffers", "framebuffers",  "renderbuffers", "programs",           "shaders",
      "queries",  "syncs",   "vertex arrays", "samplers",      "transform feedbacks"};
  return kNames[std::size_t(kind)];
}

GLObjectCounts CurrentGLObjectCounts() { return Registry::Get().Counts(); }

}  // namespace soak

// --- the interposed exports

#define QOR_EXPORT extern "C" __attribute__((visibility("default")))

QOR_EXPORT soak::Proc glXGetProcAddressARB(const unsigned char* name) {
  // Looked up once, on the first call. If no later library defines the function, next is null and
  // the caller gets null for every name.
  static const auto next = soak::Next<soak::Proc (*)(const unsigned char*)>("glXGetProcAddressARB");
  return soak::Wrapped(reinterpret_cast<const char*>(name), next ? next(name) : nullptr);
}

QOR_EXPORT soak::Proc glXGetProcAddress(const unsigned char* name) {
  static const auto next = soak::Next<soak::Proc (*)(const unsigned char*)>("glXGetProcAddress");
  return soak::Wrapped(reinterpret_cast<const char*>(name), next ? next(name) : nullptr);
}

// EGL takes a plain char name, so no cast is needed; otherwise this works as the GLX versions do.
QOR_EXPORT soak::Proc eglGetProcAddress(const char* name) {
  static const auto next = soak::Next<soak::Proc (*)(const char*)>("eglGetProcAddress");
  return soak::Wrapped(name, next ? next(name) : nullptr);
}

// Serves both plug-ins linked directly to this symbol and loaders that get it from kHooks. Either
// way the call goes straight to the next definition, so a texture is recorded once.
QOR_EXPORT void glGenTextures(soak::GLsizei n, soak::GLuint* textures) {
  static const auto next = soak::Next<soak::GenFn>("glGenTextures");
  next(n, textures);
  soak::Registry::Get().Add(soak::GLObjectKind::kTexture, n, textures);
}

QOR_EXPORT void glDeleteTextures(soak::GLsizei n, const soak::GLuint* textures) {
  static const auto next = soak::Next<soak::DeleteFn>("glDeleteTextures");
  // Removed before the real delete, as in Delete, so that a name reused at once by another thread
  // stays counted.
  soak::Registry::Get().Remove(soak::GLObjectKind::kTexture, n, textures);
  next(n, textures);
}
