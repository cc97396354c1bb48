// LogoCache: the process-wide list of logo textures, shared by every instance that draws the same
// version (path and file stamp) of the same file in the same GL context, reference counted.
// One mutex guards the list and the counts; reading, decoding and uploading run outside it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct LogoTexture {
  uintptr_t context = 0;  // GL context current at creation
  std::string path;       // resolved path it was loaded from (may be empty)
  int64_t stamp = 0;      // file stamp at load time
  uint32_t texture = 0;   // RGBA8 mipmapped logo, or a transparent 1 x 1 texture on failure
  int32_t height = 1;     // texture height in pixels
  float aspect = 1.0f;    // width / height of the decoded picture
  bool loaded = false;    // the picture was decoded and uploaded
  int32_t references = 0;
};

class LogoCache {
 public:
  static LogoCache& Instance();

  // An entry for (current context, path, stamp) with one more reference: a live shared one, or a
  // newly loaded one (a failed load gives the transparent entry, which is shared as well).
  LogoTexture* Acquire(const std::string& path, int64_t stamp);
  // Drops the holder's reference and sets it to null; the last reference deletes the texture in
  // the current GL context.
  void Release(LogoTexture*& entry);

  std::size_t EntryCount() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<LogoTexture>> entries_;
};

// Uploads w x h premultiplied RGBA8 pixels as a mipmapped, clamped 2D texture on unit 13; restores
// the unit's binding, the active unit and the unpack alignment.
uint32_t UploadLogoTexture(const uint8_t* pixels, int width, int height);
