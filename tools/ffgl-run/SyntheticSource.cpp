// Frames of the built-in synthetic clip.
#include "SyntheticSource.h"

#include "SyntheticClip.h"

SyntheticSource::SyntheticSource(int width, int height, bool alphaMatte)
    : width_(width), height_(height), alphaMatte_(alphaMatte) {}

std::vector<uint8_t> SyntheticSource::Read(int index) {
  return SyntheticClip::Frame(index, width_, height_, alphaMatte_);
}
