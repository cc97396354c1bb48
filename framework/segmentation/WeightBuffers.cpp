// Weight buffers of the segmentation network, per GL context.
#include "WeightBuffers.h"

#include <algorithm>

#include "HostGLState.h"
#include "Platform.h"

namespace fx::seg {

namespace {

constexpr GLsizeiptr kTexelBytes = 16;

}  // namespace

WeightBuffers& WeightBuffers::Instance() {
  static WeightBuffers instance;
  return instance;
}

// Entries are matched by the table's address, not its contents. Each call that returns an entry
// adds a reference and needs its own Release.
const WeightBuffer* WeightBuffers::Acquire(const ModelTable& model) {
  const uintptr_t context = platform::CurrentGLContext();
  for (auto& e : entries_) {
    if (e->context == context && e->model == &model) {
      ++e->refs;
      return e.get();
    }
  }
  GLint alignment = 0, mostBlock = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &mostBlock);
  auto entry = std::make_unique<WeightBuffer>();
  entry->context = context;
  entry->model = &model;
  entry->refs = 1;
  // Turns the alignment from bytes into whole texels, rounded up: 256 bytes become 16 texels, 4
  // bytes become 1. The packer divides by this, so it must be at least 1.
  entry->packed = PackWeights(model, std::max<int>(1, int((alignment + kTexelBytes - 1) / kTexelBytes)));
  entry->blockBytes = std::max(1, entry->packed.mostStepTexels) * kTexelBytes;
  // Leaves before any GL buffer exists, so there is nothing to undo.
  if (entry->blockBytes > mostBlock) return nullptr;
  // Room after the last step for a whole block's range.
  std::vector<float>& texels = entry->packed.texels;
  // Every pass binds blockBytes from its step's offset, however few weights the step has; without
  // this tail the range of a late, small step would run past the buffer's end.
  texels.resize(texels.size() + std::size_t(entry->blockBytes / 4), 0.0f);
  const GLuint previous = ffglex::glstate::BoundBuffer(GL_UNIFORM_BUFFER);
  glGenBuffers(1, &entry->buffer);
  ffglex::glstate::BindBuffer(GL_UNIFORM_BUFFER, entry->buffer);
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(texels.size() * sizeof(float)), texels.data(), GL_STATIC_DRAW);
  // A buffer the driver could not make reports no size.
  GLint64 size = 0;
  glGetBufferParameteri64v(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
  ffglex::glstate::BindBuffer(GL_UNIFORM_BUFFER, previous);
  if (size != GLint64(texels.size() * sizeof(float))) {
    // The entry does not delete its GL buffer when destroyed, so this path must do it.
    ffglex::glstate::DeleteBuffer(entry->buffer);
    return nullptr;
  }
  entry->packed.texels = {};
  // The list holds pointers, so the address handed out stays valid while other entries come and
  // go.
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

// A null or unknown entry is ignored. The last release deletes a GL name, so the context that
// acquired it must be current.
void WeightBuffers::Release(const WeightBuffer* entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == entries_.end() || --(*it)->refs > 0) return;
  ffglex::glstate::DeleteBuffer((*it)->buffer);
  entries_.erase(it);
}

}  // namespace fx::seg
