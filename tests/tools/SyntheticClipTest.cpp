// The synthetic clip: deterministic bytes, a figure that walks there and back, a correct matte.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "SyntheticClip.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;

// Mean x of the matte's pixels.
double FigureCentreX(int index) {
  const std::vector<uint8_t> frame = SyntheticClip::Frame(index, kWidth, kHeight, true);
  double sum = 0;
  int count = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (frame[(static_cast<size_t>(y) * kWidth + x) * 4 + 3]) {
        sum += x;
        ++count;
      }
    }
  }
  EXPECT_GT(count, 0) << "no figure in frame " << index;
  return count ? sum / count : 0;
}

TEST(SyntheticClip, SameIndexAndSizeGiveTheSameBytes) {
  EXPECT_EQ(SyntheticClip::Frame(7, kWidth, kHeight, false), SyntheticClip::Frame(7, kWidth, kHeight, false));
  EXPECT_EQ(SyntheticClip::Frame(7, kWidth, kHeight, false),
            SyntheticClip::Frame(127, kWidth, kHeight, false))
      << "the walk repeats every 120 frames";
  EXPECT_NE(SyntheticClip::Frame(7, kWidth, kHeight, false), SyntheticClip::Frame(8, kWidth, kHeight, false));
}

TEST(SyntheticClip, FigureWalksRightThenBackLeft) {
  const double start = FigureCentreX(0), quarter = FigureCentreX(30), far = FigureCentreX(59);
  const double returning = FigureCentreX(90), home = FigureCentreX(119);
  EXPECT_LT(start, quarter);
  EXPECT_LT(quarter, far);
  EXPECT_GT(far, kWidth * 0.7);
  EXPECT_LT(returning, far);
  EXPECT_LT(home, returning);
  EXPECT_LT(home, kWidth * 0.3);
}

TEST(SyntheticClip, MatteKeepsTheFigureAndZeroesTheBackground) {
  for (int index : {0, 45, 100}) {
    const std::vector<uint8_t> opaque = SyntheticClip::Frame(index, kWidth, kHeight, false);
    const std::vector<uint8_t> matte = SyntheticClip::Frame(index, kWidth, kHeight, true);
    ASSERT_EQ(opaque.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_EQ(matte.size(), opaque.size());
    size_t figure = 0;
    for (size_t i = 0; i < opaque.size(); i += 4) {
      ASSERT_EQ(opaque[i + 3], 255) << "opaque frame pixel " << i / 4;
      if (matte[i + 3] == 255) {
        ++figure;
        EXPECT_TRUE(std::equal(&matte[i], &matte[i + 3], &opaque[i])) << "figure pixel " << i / 4;
      } else {
        ASSERT_EQ(matte[i + 3], 0) << "matte pixel " << i / 4 << " is neither in nor out";
        EXPECT_EQ(matte[i] | matte[i + 1] | matte[i + 2], 0) << "background pixel " << i / 4;
      }
    }
    const size_t pixels = opaque.size() / 4;
    EXPECT_GT(figure, pixels / 100) << "frame " << index;
    EXPECT_LT(figure, pixels / 4) << "frame " << index;
  }
}

TEST(SyntheticClip, OddAndExtremeSizesWorkAndBadSizesThrow) {
  EXPECT_EQ(SyntheticClip::Frame(3, 1, 1, true).size(), 4u);
  EXPECT_EQ(SyntheticClip::Frame(-5, 33, 7, false).size(), 33u * 7 * 4);
  EXPECT_THROW(SyntheticClip::Frame(0, 0, 10, false), std::invalid_argument);
  EXPECT_THROW(SyntheticClip::Frame(0, 10, SyntheticClip::kMaxSize + 1, false), std::invalid_argument);
}

}  // namespace
