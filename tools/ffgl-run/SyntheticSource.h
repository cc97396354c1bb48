// Frames of the built-in synthetic clip.
#pragma once

#include "FrameSource.h"

class SyntheticSource : public FrameSource {
 public:
  SyntheticSource(int width, int height, bool alphaMatte);
  std::vector<uint8_t> Read(int index) override;

 private:
  int width_, height_;
  bool alphaMatte_;
};
