// Frames decoded by ffmpeg from any video (or image) file it reads, scaled to the render size
// and resampled to the render frame rate; the file is looped when shorter than the render.
#pragma once

#include <memory>
#include <string>

#include "FrameSource.h"
#include "ProcessPipe.h"

class VideoSource : public FrameSource {
 public:
  VideoSource(const std::string& path, int width, int height, int frames, double fps);
  std::vector<uint8_t> Read(int index) override;

 private:
  std::string path_;
  int width_, height_;
  std::unique_ptr<ProcessPipe> ffmpeg_;
};
