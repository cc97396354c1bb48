// GLObjectCounter: the GL objects alive in the process, counted by interposing the entry points
// that create and delete them. The soak executable exports glXGetProcAddressARB,
// glXGetProcAddress and eglGetProcAddress (the plug-in's statically linked GLEW resolves every
// entry point beyond GL 1.1 through them) and the GL 1.1 exports glGenTextures and
// glDeleteTextures (which a plug-in links straight from libOpenGL). The dynamic linker binds the
// loaded plug-in's references to the executable's definitions first; each forwards to the next
// definition (RTLD_NEXT) and, for the create and delete entry points, hands out a wrapper that
// records the names. Sync objects, which no glIs* scan can find, are counted the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace soak {

enum class GLObjectKind {
  kTexture,
  kBuffer,
  kFramebuffer,
  kRenderbuffer,
  kProgram,
  kShader,
  kQuery,
  kSync,
  kVertexArray,
  kSampler,
  kTransformFeedback,
};
constexpr std::size_t kGLObjectKinds = 11;

const char* GLObjectKindName(GLObjectKind kind);

struct GLObjectCounts {
  std::array<std::size_t, kGLObjectKinds> live{};
  // The highest name handed out so far (0 for syncs, whose handles are pointers).
  std::array<uint32_t, kGLObjectKinds> highestName{};
  // Create/delete entry points handed out wrapped through the lookup functions: a plug-in whose
  // loader went around the interposition would leave this at the host's own count.
  std::size_t wrappedLookups = 0;

  std::size_t operator[](GLObjectKind kind) const { return live[std::size_t(kind)]; }
};

GLObjectCounts CurrentGLObjectCounts();

}  // namespace soak
