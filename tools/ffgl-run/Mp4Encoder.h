// Encodes rendered frames into an H.264 MP4 by piping raw RGBA to ffmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ProcessPipe.h"

class Mp4Encoder {
 public:
  // Makes sure `path` (UTF-8) can be written before any frame is rendered: creates its folder when
  // missing and opens the file for writing once. Throws std::invalid_argument naming the problem.
  static void PrepareOutput(const std::string& path);

  // Starts ffmpeg writing `path`. Throws std::runtime_error when ffmpeg cannot be started.
  Mp4Encoder(const std::string& path, int width, int height, double fps);

  // Adds one top-down premultiplied RGBA8 frame (shown over black).
  void Add(const std::vector<uint8_t>& rgba);

  // Closes the stream and waits for ffmpeg; throws std::runtime_error when it failed.
  void Finish();

 private:
  std::string path_;
  std::unique_ptr<ProcessPipe> ffmpeg_;
};
