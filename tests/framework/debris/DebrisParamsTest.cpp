// Debris parameters and clock without GL: the `Material` option to a table row, the amount
// switch, untrusted host values, and the seed and particle-clock wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "DebrisClock.h"
#include "DebrisMaterials.h"

namespace {

using fx::ResolveDebrisParams;

TEST(DebrisParams, MaterialOptionSelectsARow) {
  constexpr int kDefaultRow = 4;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float debris, material;
    int row;
  };
  const Case cases[] = {
      {0.35f, 0.0f, -1},           // "None"
      {0.35f, 1.0f, kDefaultRow},  // "Auto": the effect's default
      {0.35f, 2.0f, 0},            // "Fragment"
      {0.35f, 11.0f, 9},           // "Digital"
      {0.35f, 10.4f, 8},           // rounded: "Sand Dust"
      {0.35f, 57.0f, 9},           // out of range: the last option
      {0.35f, -3.0f, -1},
      {0.35f, nan, -1},
      {0.001f, 2.0f, -1},  // too little debris switches it off
      {0.0011f, 2.0f, 0},
      {nan, 2.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Debris " << c.debris << " Material " << c.material);
    EXPECT_EQ(ResolveDebrisParams(c.debris, c.material, 1, 1, 1, kDefaultRow).row, c.row);
  }
  EXPECT_EQ(std::string(fx::kDebrisMaterials[ResolveDebrisParams(1, 1, 1, 1, 1, 0).row].name), "Fragment");
  EXPECT_EQ(std::string(fx::kDebrisMaterials[ResolveDebrisParams(1, 10, 1, 1, 1, 0).row].name), "Sand Dust");
}

TEST(DebrisParams, HostValuesAreClampedAndNaNFallsBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto p = ResolveDebrisParams(3.0f, 2.0f, -1.0f, nan, 5.0f, 0);
  EXPECT_EQ(p.amount, 1.0f);
  EXPECT_EQ(p.collide, 0.0f);
  EXPECT_EQ(p.ground, 1.0f);
  EXPECT_EQ(p.inertia, 2.0f);
  EXPECT_EQ(ResolveDebrisParams(0.5f, 2.0f, nan, 0.2f, nan, 0).collide, 1.0f);
  EXPECT_EQ(ResolveDebrisParams(0.5f, 2.0f, nan, 0.2f, nan, 0).inertia, 1.0f);
}

TEST(DebrisClock, SeedRepeatsEvery9973FramesAndPtimeWraps) {
  fx::DebrisClock clock;
  clock.Advance(1.0f / 60.0f);
  const float first = clock.Seed();
  EXPECT_FLOAT_EQ(first, 1.61803f);
  for (int f = 1; f < 9972; ++f) clock.Advance(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(clock.Seed(), 9972 * 0.61803f + 1.0f);
  clock.Advance(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(clock.Seed(), 1.0f);  // frame 9973
  clock.Advance(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(clock.Seed(), first);

  fx::DebrisClock late;
  late.ptime = 4095.99f;
  late.Advance(1.0f / 30.0f);
  EXPECT_NEAR(late.ptime, 0.0233f, 1e-3);
}

}  // namespace
