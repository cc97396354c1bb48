// PNG frame output through stb_image_write.
#include "PngFrameWriter.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Pixels.h"

namespace {

namespace fs = std::filesystem;

// frame_ followed by at least five digits and .png: the names Write gives.
bool IsFrameName(const std::string& name) {
  // The shortest accepted name has 6 + 5 + 4 = 15 characters, so frame_0001.png (14) fails here.
  // The test also keeps the size subtractions below from wrapping.
  const std::string prefix = "frame_", suffix = ".png";
  if (name.size() < prefix.size() + 5 + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  // Longer digit runs pass too: %05d in Write pads but does not cut, so frame 100000 becomes
  // frame_100000.png.
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace

PngFrameWriter::PngFrameWriter(const std::string& directory, int every, bool overBlack)
    : directory_(directory), every_(every), overBlack_(overBlack) {
  if (every_ <= 0) return;
  const fs::path folder = fs::u8path(directory_);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create '" + directory_ + "': " + error.message());
  // Paths are gathered first and deleted after the walk, because removing entries during a
  // directory iteration leaves it unspecified whether the iterator notices.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && IsFrameName(entry.path().filename().u8string())) {
      stale.push_back(entry.path());
    }
  }
  if (error) throw std::runtime_error("cannot list '" + directory_ + "': " + error.message());
  for (const fs::path& path : stale) {
    // remove returns false without an error when the file is already gone; only a real failure
    // stops the render.
    if (!fs::remove(path, error) && error) {
      throw std::runtime_error("cannot remove the older frame '" + path.u8string() + "': " + error.message());
    }
  }
}

void PngFrameWriter::Write(int index, const std::vector<uint8_t>& rgba, int width, int height) {
  if (!Wants(index)) return;
  char name[32];
  // Numbers follow the frame index, not the count of files: with every = 10, indices 0 and 10 give
  // frame_00001.png and frame_00011.png.
  std::snprintf(name, sizeof name, "frame_%05d.png", index + 1);
  const std::string path = directory_ + "/" + name;
  // The conversions work in place, so they get a copy; RenderSession passes the same pixels to the
  // MP4 encoder afterwards.
  std::vector<uint8_t> stored = rgba;
  if (overBlack_) {
    pixels::MakeOpaque(stored);
  } else {
    pixels::Unpremultiply(stored);
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, stored.data(), width * 4)) {
    throw std::runtime_error("cannot write '" + path + "'");
  }
}
