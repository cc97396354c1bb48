// Weight textures of the segmentation network, per GL context.
#include "WeightTextures.h"

#include <algorithm>

#include "HostGLState.h"
#include "Platform.h"
#include "ScopedBindings.h"
#include "TextureUnits.h"

namespace fx::seg {

// Keeps one RGBA16F weight texture for a pair of GL context and model address. Acquire returns a
// cached entry with one more reference, or packs, uploads and checks a new one; Release undoes one
// Acquire. The list holds unique_ptrs, so a returned pointer stays valid until its last Release.
WeightTextures& WeightTextures::Instance() {
  static WeightTextures instance;
  return instance;
}

const WeightTexture* WeightTextures::Acquire(const ModelTable& model) {
  const uintptr_t context = platform::CurrentGLContext();
  for (auto& e : entries_) {
    if (e->context == context && e->model == &model) {
      ++e->refs;
      return e.get();
    }
  }
  auto entry = std::make_unique<WeightTexture>();
  entry->context = context;
  entry->model = &model;
  entry->refs = 1;
  entry->packed = PackWeights(model);
  glGenTextures(1, &entry->texture);
  GLint width = 0;
  {
    ffglex::ScopedSamplerActivation bind(kPassUnit, entry->texture);
    ffglex::glstate::ScopedUnpackDefaults unpack(4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, kWeightTextureWidth, entry->packed.Rows(), 0, GL_RGBA,
                 GL_HALF_FLOAT, entry->packed.halves.data());
    // The default minifying filter wants mipmaps and only level 0 exists; nearest sampling also
    // keeps neighbouring weights from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A texture the driver could not make reports no size.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  }
  if (width != kWeightTextureWidth) {
    ffglex::glstate::DeleteTexture(entry->texture);
    // The entry is dropped uncached, so the next Acquire tries the upload again.
    return nullptr;
  }
  entry->packed.halves = {};
  entries_.push_back(std::move(entry));
  return entries_.back().get();
}

// Null or unknown pointers match no entry and are ignored. The entry's context must be current,
// since texture names belong to a context.
void WeightTextures::Release(const WeightTexture* entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.get() == entry; });
  if (it == entries_.end() || --(*it)->refs > 0) return;
  ffglex::glstate::DeleteTexture((*it)->texture);
  entries_.erase(it);
}

}  // namespace fx::seg
