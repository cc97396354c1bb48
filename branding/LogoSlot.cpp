// LogoSlot: choosing, checking and holding one instance's logo.
#include "LogoSlot.h"

#include "LogoFile.h"

void LogoSlot::Update(const std::string& logoText, double nowSeconds,
                      const std::vector<std::string>& folders) {
  const std::string text = CleanLogoPath(logoText);
  if (text == lastText_ && entry_ && nowSeconds < nextCheck_) return;
  lastText_ = text;
  nextCheck_ = nowSeconds + kCheckIntervalSeconds;

  const std::string path = text.empty() ? FindLogoInFolders(folders) : text;
  const int64_t stamp = FileStamp(path);
  if (entry_ && path == resolvedPath_ && stamp == fileStamp_) return;

  resolvedPath_ = path;
  fileStamp_ = stamp;
  LogoCache::Instance().Release(entry_);
  entry_ = LogoCache::Instance().Acquire(path, stamp);
  hasLogo_ = entry_->loaded;
  aspect_ = entry_->aspect;
  textureHeight_ = entry_->height;
}

void LogoSlot::Release() {
  LogoCache::Instance().Release(entry_);
  resolvedPath_.clear();
  fileStamp_ = -1;
  nextCheck_ = 0.0;
  hasLogo_ = false;
}
