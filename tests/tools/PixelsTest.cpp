// Alpha conversions and row flipping of RGBA8 buffers.
#include <gtest/gtest.h>

#include "Pixels.h"

namespace {

// Runs small RGBA8 buffers through the in-place pixel functions and compares exact bytes, which
// pins the rounding as well as the formula.
TEST(Pixels, PremultiplyAndBackRoundTripsWithinRounding) {
  std::vector<uint8_t> rgba = {200, 100, 0, 128, 7, 8, 9, 255, 255, 255, 255, 0, 255, 1, 64, 1};
  pixels::Premultiply(rgba);
  // 200 * 128 / 255 is 100.4, stored as 100; zero alpha clears the colour.
  EXPECT_EQ(rgba, (std::vector<uint8_t>{100, 50, 0, 128, 7, 8, 9, 255, 0, 0, 0, 0, 1, 0, 0, 1}));
  pixels::Unpremultiply(rgba);
  // 100 * 255 / 128 gives 199, so the lost fraction does not return.
  EXPECT_EQ(rgba, (std::vector<uint8_t>{199, 100, 0, 128, 7, 8, 9, 255, 0, 0, 0, 0, 255, 0, 0, 1}));
}

TEST(Pixels, UnpremultiplyClampsColoursAboveAlpha) {
  std::vector<uint8_t> rgba = {90, 10, 0, 60};
  pixels::Unpremultiply(rgba);
  // 90 * 255 / 60 is 382.5, clamped to 255; 42.5 rounds up to 43.
  EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 43, 0, 60}));
}

TEST(Pixels, FlipRowsReversesRowOrder) {
  for (int height : {1, 2, 3}) {
    std::vector<uint8_t> rgba;
    for (int row = 0; row < height; ++row) rgba.insert(rgba.end(), 8, static_cast<uint8_t>(row));
    pixels::FlipRows(rgba, 2, height);
    for (int row = 0; row < height; ++row) {
      EXPECT_EQ(rgba[static_cast<size_t>(row) * 8], height - 1 - row) << "height " << height;
    }
  }
}

}  // namespace
