// Settings of the history, PRE and STATE passes and the sizes of their targets: plain rules,
// checked without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "OptionalPassSettings.h"

namespace {

using fx::TargetSize;

// Finite values outside a range go to its nearest end, while NaN or infinity takes a fallback,
// which need not be an end.
TEST(OptionalPassSettings, OutOfRangeAndNonFiniteValuesAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(fx::MakeHistorySettings(7, 0.5f, 0.1).count, 4);
  EXPECT_EQ(fx::MakeHistorySettings(-2, 0.5f, 0.1).count, 0);
  EXPECT_FLOAT_EQ(fx::MakeHistorySettings(3, nan, 0.1).scale, 0.5f);
  EXPECT_FLOAT_EQ(fx::MakeHistorySettings(3, 40.0f, 0.1).scale, 1.0f);
  EXPECT_FLOAT_EQ(fx::MakeHistorySettings(3, 0.0f, 0.1).scale, 0.05f);
  // Infinity falls back to 0.1 s instead of going to the 60 s limit that the finite 1e9 reaches
  // below.
  EXPECT_DOUBLE_EQ(fx::MakeHistorySettings(3, 0.5f, inf).interval, 0.1);
  EXPECT_DOUBLE_EQ(fx::MakeHistorySettings(3, 0.5f, -1.0).interval, 0.0);
  EXPECT_DOUBLE_EQ(fx::MakeHistorySettings(3, 0.5f, 1e9).interval, 60.0);

  EXPECT_EQ(fx::MakePreSettings(0.5f, 10, 0, 0).pixelBudget, 4096);
  EXPECT_EQ(fx::MakePreSettings(0.5f, 2000000000, 0, 0).pixelBudget, 8294400);
  // A positive width selects a fixed size, and each side is then clamped by itself: 100000 becomes
  // 4096 and -3 becomes 1.
  EXPECT_EQ(fx::MakePreSettings(0.5f, 1036800, 100000, -3).fixedSize, (TargetSize{4096, 1}));
  // Without a positive width there is no fixed size at all, even though the height of 30 is valid.
  EXPECT_EQ(fx::MakePreSettings(0.5f, 1036800, -5, 30).fixedSize, TargetSize{});
  EXPECT_FLOAT_EQ(fx::MakePreSettings(-nan, 1036800, 0, 0).scale, 0.5f);

  EXPECT_EQ(fx::MakeStateSettings(1.0f, 0).iterations, 1);
  EXPECT_EQ(fx::MakeStateSettings(1.0f, 1000).iterations, 8);
  EXPECT_FLOAT_EQ(fx::MakeStateSettings(std::numeric_limits<float>::infinity(), 2).scale, 1.0f);
}

// The budget has the last word over the line minimum. At 3840 x 2160 half scale gives 2,073,600
// pixels against 1,036,800, so both sides shrink by sqrt(0.5) to 1357.6 x 763.7 and lose their
// fractions.
TEST(OptionalPassSettings, PreSizeKeepsAtLeast720LinesWithinTheBudget) {
  const fx::PreSettings defaults;
  const struct {
    int sw, sh, hu;
    fx::PreSettings settings;
    TargetSize expected;
  } cases[] = {
      {1920, 1080, 1080, defaults, {1280, 720}},  // 540 lines would be fewer than 720
      {3840, 2160, 2160, defaults, {1357, 763}},  // 1920 x 1080 exceeds the budget by 2x
      {1920, 1080, 1080, fx::MakePreSettings(0.5f, 1036800, 64, 1), {64, 1}},  // fixed size
      {640, 360, 360, defaults, {640, 360}},      // a small output keeps its own lines
      {16, 16, 10, defaults, {16, 16}},           // scaled height floored at 16
      {1000, 500, 500, fx::MakePreSettings(1.0f, 10, 0, 0), {90, 45}},  // budget floor 4096
  };
  for (const auto& c : cases)
    EXPECT_EQ(fx::PreSize(c.sw, c.sh, c.hu, c.settings), c.expected) << c.sw << "x" << c.sh;
}

TEST(OptionalPassSettings, HistoryAndStateSizesFollowTheViewportUpTo1080p) {
  EXPECT_EQ(fx::HistorySize(1920, 1080, fx::HistorySettings{}), (TargetSize{960, 540}));
  // Half of 10 x 6 would be 5 x 3; each side is held at 8 or more.
  EXPECT_EQ(fx::HistorySize(10, 6, fx::HistorySettings{}), (TargetSize{8, 8}));
  EXPECT_EQ(fx::StateSize(1280, 720, fx::StateSettings{}), (TargetSize{1280, 720}));
  EXPECT_EQ(fx::StateSize(3840, 2160, fx::StateSettings{}), (TargetSize{1920, 1080}));
  // The cap counts pixels, not lines, so 200 lines still shrink: sqrt(2073600 / 4000000) = 0.72
  // gives about 14400 x 144.
  const TargetSize capped = fx::StateSize(20000, 200, fx::StateSettings{});  // 4,000,000 pixels
  EXPECT_LE(double(capped.width) * capped.height, 2073600.0);
  // The lower bound catches a size cut further than the cap requires, with slack for rounding.
  EXPECT_GT(double(capped.width) * capped.height, 2050000.0);
  EXPECT_NEAR(capped.height, 144, 1);
}

}  // namespace
