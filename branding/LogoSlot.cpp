// LogoSlot: choosing, checking, loading and holding one instance's logo.
#include "LogoSlot.h"

#include "LogoFile.h"

namespace brand {

void LogoSlot::AdoptIfReady() {
  if (!pending_ || !LogoCache::Instance().Advance(pending_)) return;
  LogoCache::Instance().Release(entry_);
  entry_ = pending_;
  pending_ = nullptr;
  hasLogo_ = entry_->loaded;
  aspect_ = entry_->aspect;
  textureWidth_ = entry_->width;
  textureHeight_ = entry_->height;
}

void LogoSlot::Update(const std::string& logoText, double nowSeconds, const std::vector<std::string>& folders) {
  AdoptIfReady();
  const bool holding = entry_ != nullptr || pending_ != nullptr;
  const std::string text = CleanLogoPath(logoText);
  if (text == lastText_ && holding && nowSeconds < nextCheck_) return;
  lastText_ = text;
  nextCheck_ = nowSeconds + kCheckIntervalSeconds;

  const std::string path = text.empty() ? FindLogoInFolders(folders) : text;
  const int64_t stamp = FileStamp(path);
  if (holding && path == resolvedPath_ && stamp == fileStamp_) return;

  resolvedPath_ = path;
  fileStamp_ = stamp;
  LogoCache::Instance().Release(pending_);
  pending_ = LogoCache::Instance().Acquire(path, stamp);
  // A ready entry (shared, or a file that cannot be a picture) shows at once; a new picture starts
  // decoding in the next frame: the frame of the change has the change's other work (new caption
  // rows and the caption layer), and on a machine with few cores the decode slows the frames it
  // overlaps.
  if (pending_->ready) AdoptIfReady();
}

void LogoSlot::Release() {
  LogoCache::Instance().Release(pending_);
  LogoCache::Instance().Release(entry_);
  resolvedPath_.clear();
  fileStamp_ = -1;
  nextCheck_ = 0.0;
  hasLogo_ = false;
}

}  // namespace brand
