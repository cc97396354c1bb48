// LogoSlot: one instance's logo. Decides each frame which file is the logo (the "Logo" text or
// the first search name found in the user folders), notices changes of the text at once and of
// the file at checks two seconds apart, and holds one shared LogoCache entry.
//   --- Update(logo text, steady seconds, folders) each frame, GL context current
//   --- Release() in the GL clean-up
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LogoCache.h"

class LogoSlot {
 public:
  static constexpr double kCheckIntervalSeconds = 2.0;

  // Leaves the slot holding exactly one entry (possibly a failed, transparent one).
  void Update(const std::string& logoText, double nowSeconds, const std::vector<std::string>& folders);
  // Drops the entry and forgets the resolved file, so the next Update looks again.
  void Release();

  bool HasLogo() const { return hasLogo_; }
  float Aspect() const { return aspect_; }
  int32_t TextureHeight() const { return textureHeight_; }
  // The held entry's texture; 0 when the slot holds none.
  uint32_t Texture() const { return entry_ ? entry_->texture : 0; }
  const std::string& ResolvedPath() const { return resolvedPath_; }

 private:
  LogoTexture* entry_ = nullptr;
  std::string lastText_;
  double nextCheck_ = 0.0;
  std::string resolvedPath_;
  int64_t fileStamp_ = -1;
  bool hasLogo_ = false;
  float aspect_ = 1.0f;
  int32_t textureHeight_ = 1;
};
