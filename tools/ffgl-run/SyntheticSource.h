// Frames of the built-in synthetic clip.
#pragma once

#include "FrameSource.h"
#include "SyntheticClip.h"

// Presents the generated clip as a FrameSource; it holds only the settings, so Read changes
// nothing in the object.
class SyntheticSource : public FrameSource {
 public:
  SyntheticSource(int width, int height, bool alphaMatte, SyntheticClip::Pace pace);
  std::vector<uint8_t> Read(int index) override;

 private:
  int width_, height_;
  bool alphaMatte_;
  SyntheticClip::Pace pace_;
};
