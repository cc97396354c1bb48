// PNG sequence input through stb_image, resized with stb_image_resize.
#include "PngSequenceSource.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <stdexcept>

#include "Pixels.h"

// Turns a frame index into premultiplied RGBA8 pixels at the render size: Read picks a file,
// decodes it, premultiplies it and scales it if needed. Nothing is cached, so a looped file is
// decoded again.
PngSequenceSource::PngSequenceSource(std::vector<std::string> files, int width, int height)
    : files_(std::move(files)), width_(width), height_(height) {}

std::vector<uint8_t> PngSequenceSource::Read(int index) {
  // With three files, index 4 reads file 1. The list must not be empty, as the remainder would
  // divide by zero.
  const std::string& file = files_[static_cast<size_t>(index) % files_.size()];
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) throw std::runtime_error("cannot read '" + file + "': " + stbi_failure_reason());
  std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  // Premultiplied before scaling, so transparent pixels do not bleed their colour.
  pixels::Premultiply(rgba);
  if (w == width_ && h == height_) return rgba;
  std::vector<uint8_t> scaled(static_cast<size_t>(width_) * height_ * 4);
  // The zero strides mean tightly packed rows.
  if (!stbir_resize_uint8(rgba.data(), w, h, 0, scaled.data(), width_, height_, 0, 4)) {
    throw std::runtime_error("cannot scale '" + file + "'");
  }
  return scaled;
}
