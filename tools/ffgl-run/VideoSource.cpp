// Video input: `ffmpeg ... -f rawvideo -pix_fmt rgba -` read through a pipe.
#include "VideoSource.h"

#include <cstdio>
#include <stdexcept>

#include "Pixels.h"

// Starts one ffmpeg child that loops, scales and resamples the file, then reads its raw RGBA
// output frame by frame. Read takes whatever frame is next in the pipe and uses index only in its
// error message, so callers must read in order from 0 and no more than the requested number of
// frames.
VideoSource::VideoSource(const std::string& path, int width, int height, int frames, double fps)
    : path_(path), width_(width), height_(height) {
  if (!ProcessPipe::FoundOnPath("ffmpeg")) {
    throw std::runtime_error("reading '" + path + "' needs ffmpeg on PATH");
  }
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.6f", fps);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  ffmpeg_ = ProcessPipe::Start(
      "ffmpeg",
      {"-nostdin", "-loglevel", "error", "-stream_loop", "-1", "-i", path, "-an", "-r", rate, "-frames:v",
       std::to_string(frames), "-s", size, "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
      ProcessPipe::Direction::kReadFromChild);
}

std::vector<uint8_t> VideoSource::Read(int index) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
  // A short read means the output ended early; Finish supplies the exit code for the message.
  if (std::fread(rgba.data(), 1, rgba.size(), ffmpeg_->Stream()) != rgba.size()) {
    const int exitCode = ffmpeg_->Finish();
    throw std::runtime_error("ffmpeg gave no frame " + std::to_string(index + 1) + " of '" + path_ +
                             "' (exit code " + std::to_string(exitCode) + ")");
  }
  // ffmpeg's rgba is straight alpha.
  pixels::Premultiply(rgba);
  return rgba;
}
