// LogoCache: sharing, background decoding, sliced uploading and releasing logo textures.
#include "LogoCache.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>

#include "BackgroundLoader.h"
#include "FileAccess.h"
#include "HostGLState.h"
#include "Platform.h"
#include "ScopedBindings.h"

namespace brand {

namespace {

// Carries each logo from a file to a GL texture in steps spread over several frames. Acquire finds
// or creates an entry, repeated Advance calls post its decode, collect the result and upload rows
// until the entry is ready, and Release drops a reference and deletes the texture or keeps its
// storage. The mutex covers the list, the reference counts and the spare storages, but not
// decoding or uploading. The loader thread hands its outcome over through a shared result object
// and makes no GL calls here.
constexpr GLuint kLogoUnit = 13;

// Atomic because the loader thread counts while other threads may read.
std::atomic<int> fileReads{0};

// The transparent 1 x 1 texture of a failed entry.
void BecomeTransparent(LogoTexture& entry) {
  const uint8_t transparent[4] = {0, 0, 0, 0};
  entry.texture = UploadLogoTexture(transparent, 1, 1);
  // Clearing this keeps Release from storing the 1 x 1 texture as a spare; ready, set below, stops
  // further Advance calls from trying the file again.
  entry.storage = false;
  entry.width = 1;
  entry.height = 1;
  entry.aspect = 1.0f;
  entry.loaded = false;
  entry.ready = true;
}

// A path worth reading: a regular file whose size is within the limit.
bool MayHoldPicture(const std::string& path, int64_t stamp) {
  FileStatus status;
  // A stamp of 0 is refused before the file system is asked.
  return stamp != 0 && ReadFileStatus(path, status) && status.regular && status.size >= 1 &&
         status.size <= kMaxLogoFileBytes;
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
      // A ready entry is shared only while GL still knows its texture name, since a context handle
      // can be reused after its context is gone. An unready entry may not have a texture yet, so
      // it is matched without that test.
      if (entry->context == context && entry->path == path && entry->stamp == stamp &&
          (!entry->ready || (entry->texture != 0 && glIsTexture(entry->texture)))) {
        ++entry->references;
        return entry.get();
      }
    }
  }
  auto fresh = std::make_unique<LogoTexture>();
  fresh->context = context;
  fresh->path = path;
  fresh->stamp = stamp;
  fresh->references = 1;
  if (!MayHoldPicture(path, stamp)) BecomeTransparent(*fresh);
  // The pointer stays valid when the list grows, because the vector moves the owning pointers and
  // not the entries.
  LogoTexture* held = fresh.get();
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.push_back(std::move(fresh));
  return held;
}

void LogoCache::StartDecode(LogoTexture& entry) {
  entry.decodePosted = true;
  auto result = std::make_shared<LogoDecodeResult>();
  entry.decode = result;
  // The job captures the result and a copy of the path, never the entry, so the entry may be
  // released while the decode is still running.
  BackgroundLoader::Instance().Post([result, path = entry.path](bool cancelled) {
    LogoPixels straight;
    bool ok = false;
    float aspect = 1.0f;
    std::vector<LogoPixels> levels;
    if (!cancelled) {
      ++fileReads;
      if (DecodeLogoFile(path, straight)) {
        aspect = float(straight.width) / float(straight.height);
        levels = BuildLogoMips(ReduceLogo(std::move(straight)));
        ok = true;
      }
    }
    result->cancelled = cancelled;
    result->ok = ok;
    result->aspect = aspect;
    result->levels = std::move(levels);
    // Must come last: this atomic store is what makes the plain fields above visible to the thread
    // that sees it.
    result->done = true;
  });
}

bool LogoCache::Advance(LogoTexture* entry, std::size_t budgetBytes) {
  if (entry == nullptr || entry->ready) return entry != nullptr;
  if (!entry->decodePosted) {
    StartDecode(*entry);
    return false;
  }
  if (entry->decode) {
    LogoDecodeResult& result = *entry->decode;
    if (!result.done) return false;
    // Tested before ok, because a cancelled job also leaves ok false and would otherwise end as a
    // failed logo.
    if (result.cancelled) {
      StartDecode(*entry);
      return false;
    }
    const bool ok = result.ok;
    entry->aspect = result.aspect;
    entry->levels = std::move(result.levels);
    // With the result gone, later calls skip this block and go straight on with uploading.
    entry->decode.reset();
    if (!ok) {
      BecomeTransparent(*entry);
      return true;
    }
    entry->storage = UsesLogoStorage(entry->levels.front());
    // A spare makes the upload skip creating a texture; 0 makes it allocate a new storage.
    if (entry->storage) entry->texture = TakeSpareStorage(entry->context);
  }
  if (!UploadLogoLevels(*entry, budgetBytes)) return false;
  // The size is taken from level 0 before the pixel levels are dropped.
  entry->width = entry->levels.front().width;
  entry->height = entry->levels.front().height;
  entry->levels.clear();
  entry->loaded = true;
  entry->ready = true;
  return true;
}

uint32_t LogoCache::TakeSpareStorage(uintptr_t context) {
  GLuint name = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(spares_.begin(), spares_.end(),
                           [&](const SpareStorage& s) { return s.context == context; });
    if (it == spares_.end()) return 0;
    name = it->texture;
    // Taken off the list under the lock, so no one else can get it, and a name that fails the
    // checks below is not offered again.
    spares_.erase(it);
  }
  // It is written over: it must still be the storage it was (a context that was destroyed without
  // its logos being released may have been followed by another under the same handle).
  if (!glIsTexture(name)) return 0;
  ffglex::ScopedSamplerActivation bind(kLogoUnit, name);
  GLint width = 0, height = 0, top = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &top);
  // The top level must match the full chain: for a side of 1024 it is 10, as 1 << 10 is 1024.
  return width == kMaxLogoSide && height == kMaxLogoSide && (1 << top) == kMaxLogoSide ? name : 0;
}

void LogoCache::Release(LogoTexture*& entry) {
  if (!entry) return;
  std::unique_ptr<LogoTexture> removed;
  std::vector<GLuint> deleted;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Compares the count before the decrement: 2 becomes 1 and the entry stays, while 1 becomes 0
    // and the entry leaves the list.
    if (entry->references-- <= 1) {
      auto it = std::find_if(entries_.begin(), entries_.end(),
                             [&](const std::unique_ptr<LogoTexture>& e) { return e.get() == entry; });
      if (it != entries_.end()) {
        removed = std::move(*it);
        entries_.erase(it);
      }
    }
    if (removed) {
      const uintptr_t context = removed->context;
      const auto ofContext = [context](const auto& held) { return held.context == context; };
      // Looks at the list after the removal, so it tells whether other logos of this context
      // remain.
      const bool contextHoldsLogos =
          std::any_of(entries_.begin(), entries_.end(),
                      [&](const std::unique_ptr<LogoTexture>& e) { return ofContext(*e); });
      const auto kept = std::count_if(spares_.begin(), spares_.end(), ofContext);
      if (removed->storage && removed->texture != 0 && contextHoldsLogos &&
          std::size_t(kept) < kSpareLogoStorages) {
        spares_.push_back({context, removed->texture});
      } else {
        deleted.push_back(removed->texture);
      }
      // The last logo of a context takes the kept storages with it.
      if (!contextHoldsLogos) {
        for (const SpareStorage& spare : spares_)
          if (spare.context == context) deleted.push_back(spare.texture);
        spares_.erase(std::remove_if(spares_.begin(), spares_.end(), ofContext), spares_.end());
      }
    }
  }
  // Deleting after the lock is released keeps GL work from holding up other users of the cache.
  for (GLuint name : deleted) ffglex::glstate::DeleteTexture(name);
  entry = nullptr;
}

int LogoCache::FileReads() const { return fileReads; }

std::size_t LogoCache::EntryCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

std::size_t LogoCache::SpareStorages() const {
  const uintptr_t context = platform::CurrentGLContext();
  std::lock_guard<std::mutex> lock(mutex_);
  return std::size_t(std::count_if(spares_.begin(), spares_.end(),
                                   [&](const SpareStorage& s) { return s.context == context; }));
}

bool UsesLogoStorage(const LogoPixels& base) {
  // Widened to 64 bits before multiplying. A 256 x 256 logo is not above the limit and gets its
  // own texture; 257 x 256 goes into a storage.
  return int64_t(base.width) * base.height > kLogoStorageTexels;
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

bool UploadLogoLevels(LogoTexture& entry, std::size_t budgetBytes) {
  // A texture name of 0 marks the first call. A spare storage skips the set-up below because it
  // was allocated and given its parameters here earlier.
  const bool create = entry.texture == 0;
  if (create) {
    GLuint name = 0;
    glGenTextures(1, &name);
    entry.texture = name;
  }
  ffglex::ScopedSamplerActivation bind(kLogoUnit, entry.texture);
  ffglex::glstate::ScopedUnpackDefaults unpack(1);
  if (create) {
    GLint levels = 0;
    if (entry.storage) {
      // Allocates every level without data: a side of 1024 gives 1024, 512 and so on down to 1,
      // which is 11 levels.
      for (int side = kMaxLogoSide; side >= 1; side /= 2, ++levels)
        glTexImage2D(GL_TEXTURE_2D, levels, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
      for (const LogoPixels& l : entry.levels)
        glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    // Mipmap filtering needs every level up to this one to exist, so it names the last level
    // allocated. TakeSpareStorage reads it back to recognise a storage.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  std::size_t left = budgetBytes;
  bool first = true;
  while (entry.uploadLevel < entry.levels.size() && (first || left > 0)) {
    const LogoPixels& l = entry.levels[entry.uploadLevel];
    const std::size_t rowBytes = std::size_t(l.width) * 4;
    // A 1024 texel row takes 4096 bytes, so a 4 MiB budget covers 1024 rows. The lower bound of 1
    // keeps the upload moving when the budget is smaller than a row; the upper bound is at least 1
    // because a finished level resets the row.
    const int rows = std::clamp(int(left / rowBytes), 1, l.height - entry.uploadRow);
    glTexSubImage2D(GL_TEXTURE_2D, GLint(entry.uploadLevel), 0, entry.uploadRow, l.width, rows, GL_RGBA,
                    GL_UNSIGNED_BYTE, l.rgba.get() + std::size_t(entry.uploadRow) * rowBytes);
    // The minimum keeps the unsigned remainder from wrapping round when a row is larger than what
    // is left.
    left -= std::min(left, std::size_t(rows) * rowBytes);
    first = false;
    entry.uploadRow += rows;
    if (entry.uploadRow == l.height) {
      // Level and row live in the entry, so the next call resumes in the middle of a level.
      ++entry.uploadLevel;
      entry.uploadRow = 0;
    }
  }
  return entry.uploadLevel == entry.levels.size();
}

}  // namespace brand
