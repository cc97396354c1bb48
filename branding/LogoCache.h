// LogoCache: the process-wide list of logo textures, shared by every instance that draws the same
// version (path and file stamp) of the same file in the same GL context, reference counted.
// One mutex guards the list and the counts. A new entry's file is read, checked, decoded, reduced
// and given its mip chain on the background loader; the rendering thread then uploads it a slice
// per frame (Advance) and only a finished entry is drawn.
// A large logo lives in a storage texture of the largest logo size, in the texels from the first
// up to its own size at every level: a software rasteriser fills a new texture's memory in the
// frame it is made (a 1024 x 1024 logo took 8 to 23 ms of a frame on our test machine), so the
// storage of a released large logo is kept for the next one of the same GL context while any
// logo of that context is held.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "LogoImage.h"

namespace brand {

// Bytes of logo texels uploaded per frame while a new logo is being uploaded.
constexpr std::size_t kLogoUploadBytesPerFrame = 4u * 1024 * 1024;
// Logos with more texels than this at level 0 go into a storage texture of kMaxLogoSide x
// kMaxLogoSide with its full mip chain; smaller ones get a texture of their own size, quick to make.
constexpr int64_t kLogoStorageTexels = 256 * 256;
// Released storages kept per GL context.
constexpr std::size_t kSpareLogoStorages = 2;

// What the background loader hands over for one logo: the loader writes the fields, then sets
// `done`; the rendering thread reads them once it sees `done` (no lock the loader could hold).
struct LogoDecodeResult {
  std::atomic<bool> done{false};
  bool cancelled = false;  // dropped unrun: to be posted again
  bool ok = false;
  float aspect = 1.0f;
  std::vector<LogoPixels> levels;
};

struct LogoTexture {
  uintptr_t context = 0;  // GL context current at creation
  std::string path;       // resolved path it was loaded from (may be empty)
  int64_t stamp = 0;      // file stamp at load time
  uint32_t texture = 0;   // RGBA8 mipmapped logo, or a transparent 1 x 1 texture on failure
  bool storage = false;   // the texture is a storage of kMaxLogoSide x kMaxLogoSide
  int32_t width = 1;      // the logo's level 0 in texels (a storage is larger): width,
  int32_t height = 1;     // and height
  float aspect = 1.0f;    // width / height of the decoded picture
  bool loaded = false;    // the picture was decoded and uploaded
  bool ready = false;     // the texture is complete (the picture's or the transparent one)
  int32_t references = 0;

  // While not ready: whether the decode was posted, the decode under way, then the levels left
  // to upload and where.
  bool decodePosted = false;
  std::shared_ptr<LogoDecodeResult> decode;
  std::vector<LogoPixels> levels;
  std::size_t uploadLevel = 0;
  int uploadRow = 0;
};

class LogoCache {
 public:
  static LogoCache& Instance();

  // An entry for (current context, path, stamp) with one more reference: a live shared one, or a
  // new one. A new entry whose path cannot be a picture (no file, not a regular file, a size out
  // of range) is ready at once with the transparent texture; any other is decoded in the
  // background, from its first Advance on. A failed entry is shared like any other.
  LogoTexture* Acquire(const std::string& path, int64_t stamp);
  // Moves an entry on (current context): posts its decode the first time, later picks up the
  // finished decode and uploads at most `budgetBytes` of its texels. True once the entry is ready.
  bool Advance(LogoTexture* entry, std::size_t budgetBytes = kLogoUploadBytesPerFrame);
  // Drops the holder's reference and sets it to null; the last reference deletes the texture in
  // the current GL context, or keeps a large logo's storage for the next large logo.
  void Release(LogoTexture*& entry);

  std::size_t EntryCount() const;
  // Released storages kept for the current GL context.
  std::size_t SpareStorages() const;
  // How many logo files have been read for decoding since the process started.
  int FileReads() const;

 private:
  void StartDecode(LogoTexture& entry);
  // A kept storage of the context, or 0.
  uint32_t TakeSpareStorage(uintptr_t context);

  struct SpareStorage {
    uintptr_t context;
    uint32_t texture;
  };

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<LogoTexture>> entries_;
  std::vector<SpareStorage> spares_;
};

// Uploads w x h premultiplied RGBA8 pixels as a mipmapped, clamped 2D texture on unit 13; restores
// the unit's binding, the active unit and the unpack alignment.
uint32_t UploadLogoTexture(const uint8_t* pixels, int width, int height);

// True when a logo of this level 0 goes into a storage texture.
bool UsesLogoStorage(const LogoPixels& base);

// Creates the entry's texture on the first call unless it has one (a kept storage): every level
// of `entry.levels`, or of the storage for a large logo. Then uploads rows of those levels, at
// least one row and otherwise at most `budgetBytes`, from where the last call stopped. Restores
// the unit 13 binding, the active unit and the unpack alignment. True when every level is
// uploaded.
bool UploadLogoLevels(LogoTexture& entry, std::size_t budgetBytes);

}  // namespace brand
