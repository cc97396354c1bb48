// LogoCache: sharing, loading and releasing logo textures.
#include "LogoCache.h"

#include <GL/glew.h>

#include <algorithm>

#include "HostGLState.h"
#include "LogoImage.h"
#include "Platform.h"
#include "ScopedBindings.h"

namespace {

constexpr GLuint kLogoUnit = 13;

// Reads, decodes, reduces and uploads the file; any failure gives the transparent 1 x 1 texture.
std::unique_ptr<LogoTexture> LoadLogo(const std::string& path, int64_t stamp) {
  auto entry = std::make_unique<LogoTexture>();
  entry->context = platform::CurrentGLContext();
  entry->path = path;
  entry->stamp = stamp;
  entry->references = 1;
  LogoPixels straight;
  if (stamp != 0 && DecodeLogoFile(path, straight)) {
    const LogoPixels reduced = ReduceLogo(straight);
    entry->texture = UploadLogoTexture(reduced.rgba.data(), reduced.width, reduced.height);
    entry->height = reduced.height;
    entry->aspect = float(straight.width) / float(straight.height);
    entry->loaded = true;
  } else {
    const uint8_t transparent[4] = {0, 0, 0, 0};
    entry->texture = UploadLogoTexture(transparent, 1, 1);
  }
  return entry;
}

}  // namespace

LogoCache& LogoCache::Instance() {
  static LogoCache cache;
  return cache;
}

LogoTexture* LogoCache::Acquire(const std::string& path, int64_t stamp) {
  const uintptr_t context = platform::CurrentGLContext();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry->context == context && entry->path == path && entry->stamp == stamp && entry->texture != 0 &&
          glIsTexture(entry->texture)) {
        ++entry->references;
        return entry.get();
      }
    }
  }
  std::unique_ptr<LogoTexture> fresh = LoadLogo(path, stamp);
  LogoTexture* held = fresh.get();
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(fresh));
  return held;
}

void LogoCache::Release(LogoTexture*& entry) {
  if (!entry) return;
  std::unique_ptr<LogoTexture> removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entry->references-- <= 1) {
      auto it = std::find_if(entries_.begin(), entries_.end(),
                             [&](const std::unique_ptr<LogoTexture>& e) { return e.get() == entry; });
      if (it != entries_.end()) {
        removed = std::move(*it);
        entries_.erase(it);
      }
    }
  }
  if (removed) {
    GLuint name = removed->texture;
    ffglex::glstate::DeleteTexture(name);
  }
  entry = nullptr;
}

std::size_t LogoCache::EntryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

uint32_t UploadLogoTexture(const uint8_t* pixels, int width, int height) {
  GLuint name = 0;
  glGenTextures(1, &name);
  ffglex::ScopedSamplerActivation bind(kLogoUnit, name);
  {
    ffglex::glstate::ScopedUnpackDefaults unpack(1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  }
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return name;
}
