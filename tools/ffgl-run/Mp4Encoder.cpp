// MP4 output: `ffmpeg -f rawvideo -pix_fmt rgba -i - -c:v libx264 -pix_fmt yuv420p FILE`.
#include "Mp4Encoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Checks an output path and streams raw frames to an ffmpeg child process. PrepareOutput is static
// and needs no encoder; the constructor starts ffmpeg, Add writes a frame to its input, and Finish
// waits for the exit code. Raw video has no frame headers, so ffmpeg splits the stream by size
// alone and each Add must pass exactly width * height * 4 bytes.
void Mp4Encoder::PrepareOutput(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path file = fs::u8path(path);
  std::error_code error;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), error);
    if (error) {
      throw std::invalid_argument("--mp4: cannot create the folder of '" + path + "': " + error.message());
    }
  }
  // A path that does not exist yet gives false here rather than an exception, so a new file gets
  // through.
  if (fs::is_directory(file, error)) throw std::invalid_argument("--mp4: '" + path + "' is a folder");
  // Truncating empties an existing file at this point, even if rendering fails later.
  std::ofstream probe(file, std::ios::binary | std::ios::trunc);
  if (!probe) throw std::invalid_argument("--mp4: cannot write '" + path + "'");
}

Mp4Encoder::Mp4Encoder(const std::string& path, int width, int height, double fps) : path_(path) {
  char rate[32];
  // Six decimals keep fractional rates: 30000/1001 is passed as 29.970030.
  std::snprintf(rate, sizeof rate, "%.6f", fps);
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  // yuv420p needs even dimensions: odd sizes get one black row or column.
  ffmpeg_ = ProcessPipe::Start(
      "ffmpeg", {"-y",         "-loglevel", "error",    "-f",      "rawvideo",
                 "-pix_fmt",   "rgba",      "-s",       size,      "-r",
                 rate,         "-i",        "-",        "-vf",     "pad=ceil(iw/2)*2:ceil(ih/2)*2",
                 "-c:v",       "libx264",   "-pix_fmt", "yuv420p", "-movflags",
                 "+faststart", path},
      ProcessPipe::Direction::kWriteToChild);
}

void Mp4Encoder::Add(const std::vector<uint8_t>& rgba) {
  if (std::fwrite(rgba.data(), 1, rgba.size(), ffmpeg_->Stream()) != rgba.size()) {
    // The exit code for the message is known only once the child has ended, so the pipe is
    // finished before throwing.
    const int exitCode = ffmpeg_->Finish();
    throw std::runtime_error("ffmpeg stopped taking frames for '" + path_ + "' (exit code " +
                             std::to_string(exitCode) + ")");
  }
}

void Mp4Encoder::Finish() {
  const int exitCode = ffmpeg_->Finish();
  if (exitCode != 0) {
    throw std::runtime_error("ffmpeg failed to encode '" + path_ + "' (exit code " +
                             std::to_string(exitCode) + ")");
  }
}
