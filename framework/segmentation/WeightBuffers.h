// Process-wide cache of the network's weights on the GPU: one uniform buffer per GL context and
// model table, uploaded once and shared by every instance on that context, reference-counted. A
// step's pass binds its range of the buffer (WeightPacking.h's layout, each step's weights at the
// context's uniform-buffer offset alignment) as a uniform block; the biases stay on the CPU.
// No lock: every instance renders on the host's thread.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <list>
#include <memory>

#include "ModelTable.h"
#include "WeightPacking.h"

namespace fx::seg {

struct WeightBuffer {
  uintptr_t context = 0;
  const ModelTable* model = nullptr;
  int refs = 0;
  GLuint buffer = 0;
  PackedWeights packed;       // the texel offsets and the biases (the texels are dropped after upload)
  GLsizeiptr blockBytes = 0;  // the range a pass binds: the most weight texels of a step
};

class WeightBuffers {
 public:
  static WeightBuffers& Instance();

  // The current context's buffer of this model, uploaded on first use; null when the upload
  // fails or a step's weights exceed the context's largest uniform block.
  const WeightBuffer* Acquire(const ModelTable& model);
  // Drops one reference; the last one deletes the buffer.
  void Release(const WeightBuffer* entry);
  std::size_t Size() const { return entries_.size(); }

 private:
  std::list<std::unique_ptr<WeightBuffer>> entries_;
};

}  // namespace fx::seg
