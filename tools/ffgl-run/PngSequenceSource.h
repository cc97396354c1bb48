// Frames from PNG files, looped when the render is longer than the sequence, scaled to the
// render size when they differ from it.
#pragma once

#include <string>
#include <vector>

#include "FrameSource.h"

class PngSequenceSource : public FrameSource {
 public:
  PngSequenceSource(std::vector<std::string> files, int width, int height);
  std::vector<uint8_t> Read(int index) override;

 private:
  std::vector<std::string> files_;
  int width_, height_;
};
