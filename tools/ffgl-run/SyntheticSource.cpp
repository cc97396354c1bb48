// Frames of the built-in synthetic clip.
#include "SyntheticSource.h"

// Keeps the clip settings and generates the requested frame anew on each Read, so indices may come
// in any order.
SyntheticSource::SyntheticSource(int width, int height, bool alphaMatte, SyntheticClip::Pace pace)
    : width_(width), height_(height), alphaMatte_(alphaMatte), pace_(pace) {}

std::vector<uint8_t> SyntheticSource::Read(int index) {
  return SyntheticClip::Frame(index, width_, height_, alphaMatte_, pace_);
}
