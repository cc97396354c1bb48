// PNG frame output through stb_image_write.
#include "PngFrameWriter.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "Pixels.h"

PngFrameWriter::PngFrameWriter(const std::string& directory, int every)
    : directory_(directory), every_(every) {
  if (every_ <= 0) return;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::u8path(directory_), error);
  if (error) throw std::runtime_error("cannot create '" + directory_ + "': " + error.message());
}

void PngFrameWriter::Write(int index, const std::vector<uint8_t>& rgba, int width, int height) {
  if (!Wants(index)) return;
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05d.png", index + 1);
  const std::string path = directory_ + "/" + name;
  std::vector<uint8_t> straight = rgba;
  pixels::Unpremultiply(straight);
  if (!stbi_write_png(path.c_str(), width, height, 4, straight.data(), width * 4)) {
    throw std::runtime_error("cannot write '" + path + "'");
  }
}
