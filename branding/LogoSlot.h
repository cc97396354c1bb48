// LogoSlot: one instance's logo. Decides each frame which file is the logo (the "Logo" text or
// the first search name found in the user folders), notices changes of the text at once and of
// the file at checks two seconds apart, and holds one shared LogoCache entry. A new file is
// decoded in the background from the frame after the change on and uploaded over a few frames;
// until it is ready the previous logo keeps drawing (nothing, for the first).
//   --- Update(logo text, steady seconds, folders) each frame, GL context current
//   --- Release() in the GL clean-up
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LogoCache.h"

namespace brand {

class LogoSlot {
 public:
  static constexpr double kCheckIntervalSeconds = 2.0;

  // Moves a logo being loaded on, and looks at the text and the file as told above.
  void Update(const std::string& logoText, double nowSeconds, const std::vector<std::string>& folders);
  // Drops both entries and forgets the resolved file, so the next Update looks again.
  void Release();

  bool HasLogo() const { return hasLogo_; }
  float Aspect() const { return aspect_; }
  // The drawn logo's size in texels (a large logo fills only part of its texture).
  int32_t TextureWidth() const { return textureWidth_; }
  int32_t TextureHeight() const { return textureHeight_; }
  // The drawn entry's texture; 0 when the slot draws none yet.
  uint32_t Texture() const { return entry_ ? entry_->texture : 0; }
  const std::string& ResolvedPath() const { return resolvedPath_; }
  // True while a new logo is being decoded or uploaded.
  bool Loading() const { return pending_ != nullptr; }

 private:
  void AdoptIfReady();

  LogoTexture* entry_ = nullptr;    // drawn
  LogoTexture* pending_ = nullptr;  // being loaded, for the resolved path and stamp
  std::string lastText_;
  double nextCheck_ = 0.0;
  std::string resolvedPath_;
  int64_t fileStamp_ = -1;
  bool hasLogo_ = false;
  float aspect_ = 1.0f;
  int32_t textureWidth_ = 1;
  int32_t textureHeight_ = 1;
};

}  // namespace brand
