// Debris material table and parameter resolution.
#include "DebrisMaterials.h"

#include <algorithm>
#include <cmath>

namespace fx {

// clang-format off
const DebrisMaterial kDebrisMaterials[kDebrisMaterialCount] = {
  // name          mG    mTau  mInh mPop  mSpin mFlA  mFlW mStr  mExp mTw  mAdd mLife mSzMin mSzMax mSpawn mDrip mQ mTurb mShape mSzBy mRest mFric mCol
  {"Fragment",     0.03, 0.3,  2.0, 0.13, 3.5,  0.0,  0.0, 0.0,  0.0, 0.0, 0.0, 1.8,  0.012, 0.034, 1.0,   0.0,  0, 0.0,  0,     0.3,  0.25, 0.4,  1},
  {"Solid",        4.9,  2.5,  1.2, 0.35, 6.0,  0.0,  0.0, 0.0,  0.0, 0.0, 0.0, 2.2,  0.012, 0.03,  1.0,   0.0,  0, 0.0,  1,     1.0,  0.45, 0.3,  1},
  {"Leaf Paper",   4.9,  0.09, 1.4, 0.2,  1.5,  0.28, 5.0, 0.0,  0.0, 0.0, 0.0, 3.0,  0.016, 0.032, 1.0,   0.0,  0, 0.0,  2,     0.5,  0.1,  0.6,  1},
  {"Water",        4.9,  1.5,  1.3, 0.45, 0.0,  0.0,  0.0, 0.12, 0.0, 0.0, 0.0, 1.4,  0.004, 0.012, 2.2,   1.0,  0, 0.0,  3,    -1.0,  0.05, 0.25, 1},
  {"Viscous",      4.9,  0.9,  0.9, 0.15, 0.0,  0.0,  0.0, 0.25, 0.0, 0.0, 0.0, 1.6,  0.008, 0.022, 1.0,   1.0,  0, 0.0,  3,    -0.5,  0.0,  0.9,  1},
  {"Gas Fire",    -0.9,  0.45, 0.8, 0.1,  0.8,  0.0,  0.0, 0.0,  2.2, 0.0, 0.5, 2.0,  0.02,  0.045, 1.2,   0.0,  0, 0.25, 4,     1.0,  0.0,  0.05, 1},
  {"Light",        0.0,  0.35, 0.7, 0.08, 0.0,  0.0,  0.0, 0.0,  0.0, 1.0, 1.0, 1.0,  0.006, 0.016, 1.6,   0.0,  0, 0.05, 5,     0.0,  0.0,  0.0,  0},
  {"Sparks",       2.2,  0.7,  1.6, 0.3,  0.0,  0.0,  0.0, 0.35, 0.0, 0.3, 1.0, 0.9,  0.004, 0.01,  2.0,   0.0,  0, 0.0,  6,    -0.3,  0.5,  0.2,  1},
  {"Sand Dust",    4.9,  0.22, 1.1, 0.15, 0.0,  0.0,  0.0, 0.05, 0.0, 0.0, 0.0, 1.6,  0.003, 0.007, 3.0,   0.0,  0, 0.02, 7,     0.0,  0.2,  0.5,  1},
  {"Digital",      3.0,  0.6,  1.0, 0.12, 0.0,  0.0,  0.0, 0.0,  0.0, 0.0, 0.0, 1.2,  0.008, 0.02,  1.2,   0.0,  1, 0.0,  8,     0.5,  0.3,  0.3,  1},
};
// clang-format on

namespace {
constexpr int kMaterialNone = 0;
constexpr int kMaterialAuto = 1;
constexpr int kFirstRowOption = 2;
// 2 + 10 - 1 = 11, the option that selects the table's last row.
constexpr int kLastOption = kFirstRowOption + kDebrisMaterialCount - 1;
constexpr float kMinAmount = 0.001f;

// The finite test has to come first: std::clamp returns NaN unchanged, because its comparisons
// with NaN are false. Infinity also takes the fallback, not the nearer limit.
float Clean(float v, float lo, float hi, float fallback) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

DebrisParams ResolveDebrisParams(float debris, float material, float collide, float ground, float inertia,
                                 int defaultRow) {
  DebrisParams p;
  // The fallback of 0 means an amount that is not a number switches debris off.
  p.amount = Clean(debris, 0.0f, 1.0f, 0.0f);
  p.collide = Clean(collide, 0.0f, 1.0f, 1.0f);
  p.ground = Clean(ground, 0.0f, 1.0f, 1.0f);
  p.inertia = Clean(inertia, 0.0f, 2.0f, 1.0f);
  // Rounds to the nearest option and then limits it: 1.6 becomes 2, 40 becomes 11 and -3 becomes
  // 0, which is "None".
  const int option = std::isfinite(material) ? int(std::clamp(std::lround(material), long(kMaterialNone), long(kLastOption)))
                                             : kMaterialNone;
  // Returns with row still at -1, while the other fields already hold their clean values. The
  // comparison is strict, so an amount of exactly kMinAmount is off.
  if (option == kMaterialNone || !(p.amount > kMinAmount)) return p;
  // Option 5 gives row 3, "Water". The default row is clamped as well because the result indexes
  // kDebrisMaterials: a default of 12 becomes 9.
  p.row = option == kMaterialAuto ? std::clamp(defaultRow, 0, kDebrisMaterialCount - 1) : option - kFirstRowOption;
  return p;
}

}  // namespace fx
