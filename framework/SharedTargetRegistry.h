// Process-wide registry of RGBA8 render targets shared by instances that render one after
// another in the same GL context: entries are matched on context and size and reference-counted.
// No lock: every instance renders on the host's thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "RenderTarget.h"

namespace fx {

struct SharedTarget {
  uintptr_t context;
  int width;
  int height;
  uint32_t format;
  int refs;
  ffglex::RenderTarget target;
};

class SharedTargetRegistry {
 public:
  static SharedTargetRegistry& Instance();

  // Finds or creates an entry for the current context and size; null when creation fails.
  SharedTarget* Acquire(int width, int height);
  // Drops one reference; the last one releases the framebuffer and removes the entry.
  void Release(SharedTarget* entry);
  size_t Size() const { return entries_.size(); }

 private:
  std::list<std::unique_ptr<SharedTarget>> entries_;
};

// One instance's hold on at most one shared target for one purpose.
class SharedTargetHolder {
 public:
  SharedTargetHolder() = default;
  SharedTargetHolder(const SharedTargetHolder&) = delete;
  SharedTargetHolder& operator=(const SharedTargetHolder&) = delete;

  // Keeps the held target when it still matches, else swaps it for a matching one.
  bool Acquire(int width, int height);
  void Release();
  const SharedTarget* Get() const { return held_; }

 private:
  SharedTarget* held_ = nullptr;
};

}  // namespace fx
