// The synthetic clip: deterministic bytes, a figure that walks there and back at either pace, a
// correct matte, and a figure box that matches the matte.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "SyntheticClip.h"

namespace {

using SyntheticClip::Pace;

// Renders synthetic frames at one small size and measures the figure through the alpha channel of
// the matte. A helper averages the x positions of the matte's pixels, which lets the walk tests
// compare positions without knowing how the figure is drawn. The other tests compare whole frames
// byte by byte, check the matte against the opaque frame, and rebuild the figure's box from the
// matte.
constexpr int kWidth = 320, kHeight = 180;

// Mean x of the matte's pixels.
double FigureCentreX(int index, Pace pace) {
  const std::vector<uint8_t> frame = SyntheticClip::Frame(index, kWidth, kHeight, true, pace);
  double sum = 0;
  int count = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Rows are packed without padding, so pixel (x, y) starts at (y * width + x) * 4, and offset
      // 3 is its alpha.
      if (frame[(static_cast<size_t>(y) * kWidth + x) * 4 + 3]) {
        sum += x;
        ++count;
      }
    }
  }
  EXPECT_GT(count, 0) << "no figure in frame " << index;
  // The expectation above does not stop the function, so an empty matte must still not divide by
  // zero.
  return count ? sum / count : 0;
}

TEST(SyntheticClip, SameIndexAndSizeGiveTheSameBytesAndTheWalkRepeats) {
  for (const Pace pace : {Pace::kNatural, Pace::kFast}) {
    // One crossing goes right and the next comes back, so a full cycle is two crossings: 120
    // frames at the fast pace.
    const int period = 2 * SyntheticClip::CrossingFrames(pace);
    SCOPED_TRACE(period);
    EXPECT_EQ(SyntheticClip::Frame(7, kWidth, kHeight, false, pace), SyntheticClip::Frame(7, kWidth, kHeight, false, pace));
    EXPECT_EQ(SyntheticClip::Frame(7, kWidth, kHeight, false, pace),
              SyntheticClip::Frame(7 + period, kWidth, kHeight, false, pace));
    // Guards against a clip that repeats only because it never moves.
    EXPECT_NE(SyntheticClip::Frame(7, kWidth, kHeight, false, pace), SyntheticClip::Frame(8, kWidth, kHeight, false, pace));
  }
  EXPECT_EQ(SyntheticClip::CrossingFrames(Pace::kFast), 60) << "recorded fixtures rely on the fast pace";
  EXPECT_EQ(SyntheticClip::StrideFrames(Pace::kFast), 24);
  EXPECT_EQ(SyntheticClip::Frame(50, kWidth, kHeight, false),
            SyntheticClip::Frame(50, kWidth, kHeight, false, Pace::kNatural))
      << "the natural pace is the default";
}

TEST(SyntheticClip, FigureWalksRightThenBackLeft) {
  for (const Pace pace : {Pace::kNatural, Pace::kFast}) {
    const int crossing = SyntheticClip::CrossingFrames(pace);
    SCOPED_TRACE(crossing);
    const double start = FigureCentreX(0, pace), half = FigureCentreX(crossing / 2, pace);
    const double far = FigureCentreX(crossing - 1, pace);
    // At the fast pace the samples are frames 0, 30 and 59 on the way out, then 90 and 119 on the
    // way back; 119 is the last frame before the cycle restarts.
    const double returning = FigureCentreX(crossing * 3 / 2, pace), home = FigureCentreX(2 * crossing - 1, pace);
    EXPECT_LT(start, half);
    EXPECT_LT(half, far);
    EXPECT_GT(far, kWidth * 0.7);
    EXPECT_LT(returning, far);
    EXPECT_LT(home, returning);
    EXPECT_LT(home, kWidth * 0.3);
  }
  // The natural pace covers half the ground per frame.
  EXPECT_NEAR(FigureCentreX(60, Pace::kNatural), FigureCentreX(30, Pace::kFast), 3.0);
}

TEST(SyntheticClip, MatteKeepsTheFigureAndZeroesTheBackground) {
  for (int index : {0, 45, 100}) {
    const std::vector<uint8_t> opaque = SyntheticClip::Frame(index, kWidth, kHeight, false);
    const std::vector<uint8_t> matte = SyntheticClip::Frame(index, kWidth, kHeight, true);
    // The size checks are fatal because the loop below indexes both buffers with the same offset.
    ASSERT_EQ(opaque.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    ASSERT_EQ(matte.size(), opaque.size());
    size_t figure = 0;
    for (size_t i = 0; i < opaque.size(); i += 4) {
      ASSERT_EQ(opaque[i + 3], 255) << "opaque frame pixel " << i / 4;
      if (matte[i + 3] == 255) {
        ++figure;
        // Compares the three colour bytes only; the end pointer is the alpha byte and is excluded.
        EXPECT_TRUE(std::equal(&matte[i], &matte[i + 3], &opaque[i])) << "figure pixel " << i / 4;
      } else {
        ASSERT_EQ(matte[i + 3], 0) << "matte pixel " << i / 4 << " is neither in nor out";
        // The OR of the three bytes is zero only when each of them is zero.
        EXPECT_EQ(matte[i] | matte[i + 1] | matte[i + 2], 0) << "background pixel " << i / 4;
      }
    }
    const size_t pixels = opaque.size() / 4;
    // Of 57600 pixels the figure must cover more than 576 and fewer than 14400, so neither an
    // almost empty nor a nearly full matte passes.
    EXPECT_GT(figure, pixels / 100) << "frame " << index;
    EXPECT_LT(figure, pixels / 4) << "frame " << index;
  }
}

TEST(SyntheticClip, FigureBoxIsTheBoundingBoxOfTheMatte) {
  for (const Pace pace : {Pace::kNatural, Pace::kFast}) {
    // Index 130 lies beyond the fast cycle of 120 frames, so the box must follow the repeat as
    // well.
    for (int index : {0, 13, 59, 130}) {
      const std::vector<uint8_t> matte = SyntheticClip::Frame(index, kWidth, kHeight, true, pace);
      // Starts inside out, so the first matte pixel sets all four sides. The far sides are
      // exclusive, hence x + 1 and y + 1: a single pixel at (5, 6) gives 5, 6, 6, 7.
      SyntheticClip::Box want{kWidth, kHeight, 0, 0};
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if (matte[(static_cast<size_t>(y) * kWidth + x) * 4 + 3]) {
            want = {std::min(want.x0, x), std::min(want.y0, y), std::max(want.x1, x + 1), std::max(want.y1, y + 1)};
          }
      const SyntheticClip::Box got = SyntheticClip::FigureBox(index, kWidth, kHeight, pace);
      EXPECT_EQ(got.x0, want.x0) << index;
      EXPECT_EQ(got.y0, want.y0) << index;
      EXPECT_EQ(got.x1, want.x1) << index;
      EXPECT_EQ(got.y1, want.y1) << index;
    }
  }
}

TEST(SyntheticClip, OddAndExtremeSizesWorkAndBadSizesThrow) {
  EXPECT_EQ(SyntheticClip::Frame(3, 1, 1, true).size(), 4u);
  // A negative index is accepted and still yields a full buffer, here 33 * 7 * 4 = 924 bytes.
  EXPECT_EQ(SyntheticClip::Frame(-5, 33, 7, false).size(), 33u * 7 * 4);
  EXPECT_THROW(SyntheticClip::Frame(0, 0, 10, false), std::invalid_argument);
  // kMaxSize itself is not tested here; one more than it must throw.
  EXPECT_THROW(SyntheticClip::Frame(0, 10, SyntheticClip::kMaxSize + 1, false), std::invalid_argument);
  EXPECT_THROW(SyntheticClip::FigureBox(0, 10, 0), std::invalid_argument);
}

}  // namespace
