// Process-wide cache of the network's weight textures: one RGBA16F texture per GL context and
// model table, uploaded once and shared by every instance on that context, reference-counted.
// No lock: every instance renders on the host's thread.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <list>
#include <memory>

#include "ModelTable.h"
#include "WeightPacking.h"

namespace fx::seg {

struct WeightTexture {
  uintptr_t context = 0;
  const ModelTable* model = nullptr;
  int refs = 0;
  GLuint texture = 0;
  PackedWeights packed;  // the texel offsets of each step (the values are dropped after upload)
};

class WeightTextures {
 public:
  static WeightTextures& Instance();

  // The current context's texture of this model, uploaded on first use; null when the upload fails.
  const WeightTexture* Acquire(const ModelTable& model);
  // Drops one reference; the last one deletes the texture.
  void Release(const WeightTexture* entry);
  std::size_t Size() const { return entries_.size(); }

 private:
  std::list<std::unique_ptr<WeightTexture>> entries_;
};

}  // namespace fx::seg
