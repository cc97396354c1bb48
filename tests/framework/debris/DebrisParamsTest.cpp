// Debris parameters and clock without GL: the `Material` option to a table row, the amount
// switch, untrusted host values, the seed and particle-clock wrap, and the values of the material
// table that shape the motion, written out here (the CPU model of the simulation reads the table
// the shader gets, so only literals catch a wrong entry).
#include <gtest/gtest.h>

#include <array>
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

TEST(DebrisMaterials, TheValuesThatShapeTheMotionAreTheDesignedOnes) {
  using M = fx::DebrisMaterial;
  using Row = std::array<float, fx::kDebrisMaterialCount>;
  // Fragment, Solid, Leaf Paper, Water, Viscous, Gas Fire, Light, Sparks, Sand Dust, Digital.
  const struct {
    const char* uniform;
    float M::*field;
    Row values;
  } rows[] = {
      {"mG", &M::mG, {0.03f, 4.9f, 4.9f, 4.9f, 4.9f, -0.9f, 0.0f, 2.2f, 4.9f, 3.0f}},
      {"mTau", &M::mTau, {0.3f, 2.5f, 0.09f, 1.5f, 0.9f, 0.45f, 0.35f, 0.7f, 0.22f, 0.6f}},
      {"mInherit", &M::mInherit, {2.0f, 1.2f, 1.4f, 1.3f, 0.9f, 0.8f, 0.7f, 1.6f, 1.1f, 1.0f}},
      {"mPop", &M::mPop, {0.13f, 0.35f, 0.2f, 0.45f, 0.15f, 0.1f, 0.08f, 0.3f, 0.15f, 0.12f}},
      {"mSpin", &M::mSpin, {3.5f, 6.0f, 1.5f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f}},
      {"mLife", &M::mLife, {1.8f, 2.2f, 3.0f, 1.4f, 1.6f, 2.0f, 1.0f, 0.9f, 1.6f, 1.2f}},
      {"mRest", &M::mRest, {0.25f, 0.45f, 0.1f, 0.05f, 0.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.3f}},
      {"mFric", &M::mFric, {0.4f, 0.3f, 0.6f, 0.25f, 0.9f, 0.05f, 0.0f, 0.2f, 0.5f, 0.3f}},
      {"mCollide", &M::mCollide, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const auto& row : rows)
    for (int m = 0; m < fx::kDebrisMaterialCount; ++m)
      EXPECT_EQ(fx::kDebrisMaterials[m].*row.field, row.values[m])
          << row.uniform << " of " << fx::kDebrisMaterials[m].name;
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
