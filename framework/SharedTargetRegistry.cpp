// Shared render targets.
#include "SharedTargetRegistry.h"

#include <GL/glew.h>

#include "Platform.h"

namespace fx {

namespace {
// Lends out RGBA8 render targets matched on GL context and size, and counts the borrowers. A
// holder keeps a plain pointer to its entry, which stays valid while other entries come and go
// because the list owns them through unique_ptr. An entry whose framebuffer no longer exists in GL
// is not matched, so a fresh one is made instead.
bool Matches(const SharedTarget& e, uintptr_t context, int width, int height) {
  return e.context == context && e.width == width && e.height == height && e.format == GL_RGBA8 &&
         e.target.IsReady() && glIsFramebuffer(e.target.GetFBOID());
}
}  // namespace

SharedTargetRegistry& SharedTargetRegistry::Instance() {
  static SharedTargetRegistry registry;
  return registry;
}

SharedTarget* SharedTargetRegistry::Acquire(int width, int height) {
  const uintptr_t context = platform::CurrentGLContext();
  for (auto& e : entries_) {
    if (Matches(*e, context, width, height)) {
      ++e->refs;
      return e.get();
    }
  }
  auto entry = std::make_unique<SharedTarget>();
  entry->context = context;
  entry->width = width;
  entry->height = height;
  entry->format = GL_RGBA8;
  entry->refs = 1;
  // On failure the entry is dropped before it joins the list, so no later Acquire can find it.
  if (!entry->target.Initialise(width, height, GL_RGBA8)) return nullptr;
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

void SharedTargetRegistry::Release(SharedTarget* entry) {
  if (--entry->refs > 0) return;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->get() == entry) {
      (*it)->target.Release();
      entries_.erase(it);
      return;
    }
  }
}

bool SharedTargetHolder::Acquire(int width, int height) {
  if (held_ && Matches(*held_, platform::CurrentGLContext(), width, height)) return true;
  // Giving the old entry back first lets its memory go, if this was the last reference, before the
  // new target is created.
  Release();
  held_ = SharedTargetRegistry::Instance().Acquire(width, height);
  return held_ != nullptr;
}

void SharedTargetHolder::Release() {
  if (held_) SharedTargetRegistry::Instance().Release(held_);
  held_ = nullptr;
}

}  // namespace fx
