// Debris simulation on the real GL context: hand-made piece state is uploaded, one step is run
// and read back, and live pieces are compared with a CPU copy of the update (drag and gravity,
// turbulence, body, floor, walls, depth, ageing, death). Births are checked on a synthetic body,
// and the atlas pass on the pieces born in a step.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "DebrisTestSupport.h"

namespace {

using debristest::FieldTexture;
using debristest::H21;
using debristest::Piece;
using debristest::Stage;
using debristest::Texel;
using fx::DebrisMaterial;
using fx::kDebrisMaterials;

enum Row { kFragment, kSolid, kLeaf, kWater, kViscous, kGas, kLight, kSparks, kSand, kDigital };

constexpr int kW = 320, kH = 180;
constexpr float kAspect = float(kW) / float(kH);
constexpr float kDt = 1.0f / 60.0f;
constexpr int kIndex = 5;  // the piece slot the single-piece cases use

// The test body: above y = 0.7 the field is inside a subject (r 1, small blur 0.75) whose wide
// blur rises to the right (b = x), so its outward normal points left; below, empty.
constexpr float kBodyBottom = 0.7f;
Texel BodyField(float x, float y) {
  return y > kBodyBottom ? Texel{1.0f, 0.75f, x, 0.0f} : Texel{0.0f, 0.0f, 0.0f, 0.0f};
}

struct V2 {
  float x, y;
};
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }

struct Settings {
  float collide = 1.0f;
  float ground = 1.0f;
};

// The CPU copy of one step of a live piece, with the test body's field and a still body.
Piece Update(Piece p, const DebrisMaterial& m, const Settings& s, float seed, int index) {
  const float collide = s.collide * m.mCollide;
  const float lifeS = p.lifeS > 0.1f ? p.lifeS : 1.0f;
  const float sizeMid = (m.mSizeMin + m.mSizeMax) * 0.5f;
  const float tau = m.mTau * std::clamp(p.size / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
  const float k = std::exp(-kDt / tau);
  const V2 gv{0.0f, -p.grav * tau};
  const V2 vOld{p.vx, p.vy};
  V2 vel = gv + (vOld - gv) * k;
  const float turb = m.mTurb * std::sqrt(kDt) * 4.0f;
  vel.x += (H21(float(index), seed) - 0.5f) * turb / kAspect;
  vel.y += (H21(seed, float(index) + 5.0f) - 0.5f) * turb;
  V2 pos = V2{p.x, p.y} + gv * kDt + (vOld - gv) * (tau * (1.0f - k));
  const float age = (1.0f - p.life) * m.mLife;
  if (collide > 0.0f && age > 0.08f && std::abs(p.z) < 0.28f && pos.y > kBodyBottom) {
    const V2 n{-1.0f, 0.0f};
    const V2 vr{vel.x * kAspect, vel.y};
    const float vn = Dot(vr, n);
    if (vn < 0.0f) {
      const V2 vt = vr - n * vn;
      const float r = m.mRest * collide, fr = m.mFric * collide;
      const V2 out = n * (-r * vn) + vt * (1.0f - fr);
      p.spin += (vt.x * n.y - vt.y * n.x) * 40.0f * fr;
      p.tiltV += std::abs(vn) * 6.0f * fr;
      vel = {out.x / kAspect, out.y};
    }
    const float pen = (0.75f - 0.5f) * 0.03f + 0.004f;
    pos.x += n.x / kAspect * pen * collide;
  }
  if (s.ground > 0.5f && collide > 0.0f && p.grav > 0.05f) {
    const float fy = 0.03f + p.size * 0.5f;
    if (pos.y < fy) {
      pos.y = fy;
      if (vel.y < 0.0f) {
        vel.y = -vel.y * m.mRest;
        if (vel.y < 0.06f) vel.y = 0.0f;
        vel.x *= 1.0f - m.mFric * 0.7f;
        p.spin *= 0.4f;
        p.tiltV *= 0.3f;
      }
      vel.x *= std::exp(-kDt * 6.0f * m.mFric);
      p.tilt += (std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f - p.tilt) * 0.25f;
    }
  }
  if (collide > 0.0f) {
    if (pos.x < 0.0f && vel.x < 0.0f) pos.x = 0.0f, vel.x = -vel.x * m.mRest;
    if (pos.x > 1.0f && vel.x > 0.0f) pos.x = 1.0f, vel.x = -vel.x * m.mRest;
  }
  p.vz *= k;
  p.z = std::clamp(p.z + p.vz * kDt, -1.1f, 3.0f);
  p.angle += p.spin * kDt;
  p.spin *= std::exp(-kDt / 1.5f);
  p.tilt += p.tiltV * kDt;
  p.tiltV *= std::exp(-kDt / 2.0f);
  p.life -= kDt / (m.mLife * lifeS);
  if (pos.x < -0.2f || pos.x > 1.2f || pos.y < -0.2f || pos.y > 1.35f) p.life = 0.0f;
  p.life = std::max(p.life, 0.0f);
  p.x = pos.x, p.y = pos.y, p.vx = vel.x, p.vy = vel.y;
  p.spawned = 0.0f;
  p.lifeS = lifeS;
  return p;
}

void ExpectNear(const Piece& gpu, const Piece& cpu, float tol) {
  const float got[] = {gpu.x, gpu.y, gpu.vx, gpu.vy, gpu.life, gpu.grav, gpu.angle, gpu.spin,
                       gpu.size, gpu.phase, gpu.spawned, gpu.lifeS, gpu.z, gpu.vz, gpu.tilt, gpu.tiltV};
  const float want[] = {cpu.x, cpu.y, cpu.vx, cpu.vy, cpu.life, cpu.grav, cpu.angle, cpu.spin,
                        cpu.size, cpu.phase, cpu.spawned, cpu.lifeS, cpu.z, cpu.vz, cpu.tilt, cpu.tiltV};
  const char* names[] = {"x", "y", "vx", "vy", "life", "grav", "angle", "spin",
                         "size", "phase", "spawned", "lifeS", "z", "vz", "tilt", "tiltV"};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tol) << names[i];
}

Piece Live(float x, float y, float vx, float vy, float grav, float size) {
  Piece p;
  p.x = x, p.y = y, p.vx = vx, p.vy = vy;
  p.life = 0.7f, p.grav = grav, p.angle = 0.4f, p.spin = 2.0f;
  p.size = size, p.phase = 13.0f, p.lifeS = 1.2f;
  p.z = 0.1f, p.vz = 0.3f, p.tilt = 0.5f, p.tiltV = 1.5f;
  return p;
}

class DebrisSimulation : public ::testing::Test {
 protected:
  void SetUp() override { stage_.UploadEffect([](int, int) { return std::array<uint8_t, 4>{0, 0, 0, 0}; }); }

  // One step of one piece; the effect drew nothing, so no piece is born.
  Piece StepOne(const Piece& p, int row, const Settings& s) {
    std::vector<Piece> pieces(kIndex + 1);
    pieces[kIndex] = p;
    stage_.Upload(pieces);
    stage_.Step(body_.Name(), still_.Name(), row, kDt, 1.0f, s.collide, s.ground);
    return stage_.Read()[kIndex];
  }
  float Seed() const { return stage_.debris.Clock().Seed(); }

  Stage stage_{kW, kH, kW, kH};
  FieldTexture body_{BodyField};
  FieldTexture still_{[](float, float) { return Texel{0, 0, 0, 0}; }};
};

TEST_F(DebrisSimulation, LivePiecesFollowTheUpdate) {
  struct Case {
    const char* name;
    int row;
    Piece piece;
    Settings settings;
    // What the case is about, beyond matching the CPU update.
    std::function<void(const Piece& before, const Piece& after)> check;
  };
  const Case cases[] = {
      {"free fall with drag", kSolid, Live(0.5f, 0.5f, 0.2f, 0.3f, 4.9f, 0.02f), {},
       [](const Piece&, const Piece& a) { EXPECT_GT(a.life, 0.0f); }},
      {"turbulent gas rises", kGas, Live(0.4f, 0.4f, 0.0f, 0.0f, -0.9f, 0.03f), {},
       [](const Piece&, const Piece& a) { EXPECT_GT(a.vy, 0.0f); }},
      {"floor bounce", kSolid, Live(0.5f, 0.045f, 0.3f, -1.0f, 4.9f, 0.02f), {},
       [](const Piece&, const Piece& a) {
         EXPECT_FLOAT_EQ(a.y, 0.04f);
         EXPECT_GT(a.vy, 0.3f);
       }},
      {"settles on the floor", kSolid, Live(0.5f, 0.0405f, 0.0f, -0.02f, 4.9f, 0.02f), {},
       [](const Piece&, const Piece& a) { EXPECT_EQ(a.vy, 0.0f); }},
      {"no floor with Ground 0", kSolid, Live(0.5f, 0.041f, 0.0f, -0.5f, 4.9f, 0.02f), {1.0f, 0.0f},
       [](const Piece&, const Piece& a) { EXPECT_LT(a.y, 0.04f); }},
      {"left wall", kSolid, Live(0.002f, 0.5f, -0.5f, 0.0f, 4.9f, 0.02f), {},
       [](const Piece&, const Piece& a) {
         EXPECT_EQ(a.x, 0.0f);
         EXPECT_GT(a.vx, 0.0f);
       }},
      {"right wall", kSparks, Live(0.998f, 0.5f, 0.5f, 0.0f, 2.2f, 0.01f), {},
       [](const Piece&, const Piece& a) {
         EXPECT_EQ(a.x, 1.0f);
         EXPECT_LT(a.vx, 0.0f);
       }},
      {"Collide 0 flies through wall and floor", kSolid, Live(0.002f, 0.041f, -0.5f, -0.5f, 4.9f, 0.02f), {0.0f, 1.0f},
       [](const Piece&, const Piece& a) {
         EXPECT_LT(a.x, 0.0f);
         EXPECT_LT(a.y, 0.04f);
       }},
      {"body pushes out and bounces", kFragment, Live(0.5f, 0.85f, 0.1f, 0.0f, 0.1f, 0.02f), {},
       [](const Piece& b, const Piece& a) {
         EXPECT_LT(a.x, b.x);
         EXPECT_LT(a.vx, 0.0f);
       }},
      {"Light ignores bodies", kLight, Live(0.5f, 0.85f, 0.4f, 0.0f, 0.05f, 0.01f), {},
       [](const Piece& b, const Piece& a) { EXPECT_GT(a.x, b.x); }},
      {"Collide 0 ignores bodies", kFragment, Live(0.5f, 0.85f, 0.1f, 0.0f, 0.1f, 0.02f), {0.0f, 1.0f},
       [](const Piece& b, const Piece& a) { EXPECT_GT(a.x, b.x); }},
      {"dies leaving the area", kSolid, Live(1.195f, 0.5f, 2.0f, 0.0f, 4.9f, 0.02f), {0.0f, 1.0f},
       [](const Piece&, const Piece& a) { EXPECT_EQ(a.life, 0.0f); }},
      {"dies below the area", kSolid, Live(0.5f, -0.195f, 0.0f, -2.0f, 4.9f, 0.02f), {0.0f, 1.0f},
       [](const Piece&, const Piece& a) { EXPECT_EQ(a.life, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Piece after = StepOne(c.piece, c.row, c.settings);
    ExpectNear(after, Update(c.piece, kDebrisMaterials[c.row], c.settings, Seed(), kIndex), 2e-5f);
    c.check(c.piece, after);
  }
}

TEST_F(DebrisSimulation, APieceDroppedOnTheFloorBouncesAndComesToRest) {
  Piece p = Live(0.3f, 0.4f, 0.1f, 0.0f, 4.9f, 0.02f);
  p.lifeS = 3.0f;  // lives long enough to settle
  std::vector<Piece> pieces(kIndex + 1);
  pieces[kIndex] = p;
  stage_.Upload(pieces);
  int bounces = 0;
  for (int f = 0; f < 150; ++f) {
    const Piece before = stage_.Read()[kIndex];
    stage_.Step(body_.Name(), still_.Name(), kSolid, kDt);
    const Piece after = stage_.Read()[kIndex];
    ExpectNear(after, Update(before, kDebrisMaterials[kSolid], {}, Seed(), kIndex), 2e-5f);
    if (before.vy < 0.0f && after.vy > 0.0f) ++bounces;
  }
  const Piece rest = stage_.Read()[kIndex];
  EXPECT_GE(bounces, 1);
  EXPECT_GT(rest.life, 0.0f);
  EXPECT_FLOAT_EQ(rest.y, 0.04f);
  EXPECT_EQ(rest.vy, 0.0f);
  EXPECT_LT(std::abs(rest.vx), 1e-2f);
}

// A round subject in the middle of the frame. Its wide blur is 0.5 on the outline and rises
// inwards; the effect drew only on the left half of the frame.
constexpr float kRadius = 0.25f;
float Distance(float x, float y) { return std::hypot((x - 0.5f) * kAspect, y - 0.5f); }
Texel Disc(float x, float y) {
  const float d = Distance(x, y);
  return {d < kRadius ? 1.0f : 0.0f, std::clamp(0.5f + (kRadius - d) * 6.0f, 0.0f, 1.0f),
          std::clamp(0.5f + (kRadius - d) * 4.0f, 0.0f, 1.0f), 0.0f};
}

class DebrisBirth : public DebrisSimulation {
 protected:
  void SetUp() override {
    stage_.UploadEffect([](int x, int) {
      return x < kW / 2 ? std::array<uint8_t, 4>{200, 150, 100, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
    });
  }
  // Births of `frames` steps, each from an all-dead state.
  std::vector<Piece> Births(GLuint field, GLuint phys, int row, float amount, int frames) {
    std::vector<Piece> born;
    for (int f = 0; f < frames; ++f) {
      stage_.Upload({});
      stage_.Step(field, phys, row, kDt, amount);
      for (const Piece& p : stage_.Read())
        if (p.spawned == 1.0f) born.push_back(p);
    }
    return born;
  }

  FieldTexture disc_{Disc};
  FieldTexture moving_{[](float, float) { return Texel{0.6f, 0.0f, 0.0f, 0.0f}; }};
};

TEST_F(DebrisBirth, PiecesAreBornOnTheMovingOutlineWhereTheEffectDrew) {
  const auto born = Births(disc_.Name(), moving_.Name(), kFragment, 1.0f, 4);
  ASSERT_GT(born.size(), 20u);
  for (const Piece& p : born) {
    EXPECT_LT(p.x, 0.5f + 1.0f / kW);                        // the effect's alpha >= 0.6 there
    EXPECT_LT(std::abs(Distance(p.x, p.y) - kRadius), 0.09f);  // |b - 0.5| <= 0.325: on the outline
    EXPECT_EQ(p.life, 1.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_GE(p.size, kDebrisMaterials[kFragment].mSizeMin * 0.4f);
    EXPECT_LE(p.size, kDebrisMaterials[kFragment].mSizeMax * 2.0f);
    EXPECT_GE(p.grav, 0.02f);  // Fragment floats with a small random gravity
    EXPECT_LE(p.grav, 0.14f);
  }
}

TEST_F(DebrisBirth, AStillBodyShedsOnlyDrips) {
  EXPECT_TRUE(Births(disc_.Name(), still_.Name(), kFragment, 1.0f, 6).empty());
  EXPECT_TRUE(Births(disc_.Name(), still_.Name(), kSand, 1.0f, 6).empty());
  for (int row : {kWater, kViscous}) {
    SCOPED_TRACE(kDebrisMaterials[row].name);
    const auto drips = Births(disc_.Name(), still_.Name(), row, 1.0f, 6);
    EXPECT_FALSE(drips.empty());
    for (const Piece& p : drips) {
      EXPECT_LT(p.y, 0.45f);  // the underside
      EXPECT_EQ(p.vx, 0.0f);
      EXPECT_FLOAT_EQ(p.vy, -0.05f);
      EXPECT_EQ(p.vz, 0.0f);
    }
  }
}

TEST_F(DebrisBirth, SpawnProbabilityFollowsAmountAndIsCapped) {
  // Everywhere on the outline, moving and drawn: the first candidate point is always taken, so
  // piece i is born exactly when its hash falls below the spawn probability.
  FieldTexture outline([](float, float) { return Texel{0.0f, 0.0f, 0.5f, 0.0f}; });
  stage_.UploadEffect([](int, int) { return std::array<uint8_t, 4>{255, 255, 255, 255}; });
  struct Case {
    int row;
    float amount;
    float probability;
  };
  const Case cases[] = {{kFragment, 0.35f, 0.21f}, {kSand, 1.0f, 0.95f}, {kSparks, 0.5f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kDebrisMaterials[c.row].name);
    stage_.Upload({});
    stage_.Step(outline.Name(), moving_.Name(), c.row, kDt, c.amount);
    const float seed = Seed();
    int expected = 0, born = 0;
    for (int i = 0; i < fx::DebrisState::kPieces; ++i) expected += H21(float(i), seed) < c.probability;
    for (const Piece& p : stage_.Read()) born += p.spawned == 1.0f;
    EXPECT_NEAR(born, expected, 1);
    if (c.probability > 0.9f) {
      EXPECT_LT(expected, fx::DebrisState::kPieces - 2);  // the cap shows
    }
  }
}

TEST_F(DebrisBirth, ANewbornFreezesItsSquareOfTheEffectIntoItsTileAndOtherTilesCarryOver) {
  // The effect a gradient, red along x and green along y: a bilinear read anywhere gives 255 times
  // the point's coordinates, held at the first and last texel centres.
  stage_.UploadEffect([](int x, int y) {
    return std::array<uint8_t, 4>{uint8_t(std::lround(255.0f * (x + 0.5f) / kW)),
                                  uint8_t(std::lround(255.0f * (y + 0.5f) / kH)), 90, 255};
  });
  // Every tile of the old atlas a flat colour of its own.
  constexpr int kTile = 32, kAcross = 12;
  const auto oldTile = [](int x, int y) {
    const int tile = (y / kTile) * kAcross + x / kTile;
    return std::array<uint8_t, 4>{uint8_t(tile), uint8_t(255 - tile), 7, 255};
  };
  stage_.UploadAtlas(oldTile);
  // Pieces 0 to 3 alive (a live piece is never born); the dead ones are born where their hash
  // allows, on an outline that is everywhere, moving, under the opaque effect.
  stage_.Upload(std::vector<Piece>(4, Live(0.3f, 0.5f, 0.0f, 0.0f, 4.9f, 0.02f)));
  FieldTexture outline([](float, float) { return Texel{0.0f, 0.0f, 0.5f, 0.0f}; });
  stage_.Step(outline.Name(), moving_.Name(), kFragment, kDt);
  const std::vector<Piece> pieces = stage_.Read();
  const std::vector<uint8_t> atlas = stage_.ReadAtlas();

  int born = 0, carried = 0;
  double worst = 0.0;  // the largest distance of a newborn's tile texel from the effect's
  for (int i = 0; i < fx::DebrisState::kPieces; ++i) {
    const Piece& p = pieces[i];
    const bool newborn = p.spawned == 1.0f;
    born += newborn;
    carried += !newborn;
    for (int ty = 0; ty < kTile; ++ty)
      for (int tx = 0; tx < kTile; ++tx) {
        const int ax = (i % kAcross) * kTile + tx, ay = (i / kAcross) * kTile + ty;
        const uint8_t* got = debristest::PixelAt(atlas, fx::DebrisState::kAtlasWidth, ax, ay);
        if (!newborn) {
          const auto want = oldTile(ax, ay);
          ASSERT_TRUE(std::equal(want.begin(), want.end(), got))
              << "tile " << i << " texel " << tx << "," << ty;
          continue;
        }
        // A square 2 x size high, centred on the spawn point, over the tile.
        const double lx = (tx + 0.5) / kTile * 2.0 - 1.0, ly = (ty + 0.5) / kTile * 2.0 - 1.0;
        const double sx = std::clamp(p.x + lx * p.size / kAspect, 0.5 / kW, 1.0 - 0.5 / kW);
        const double sy = std::clamp(p.y + ly * p.size, 0.5 / kH, 1.0 - 0.5 / kH);
        const double want[4] = {255.0 * sx, 255.0 * sy, 90.0, 255.0};
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(got[k] - want[k]));
      }
  }
  EXPECT_GT(born, 20);
  EXPECT_GT(carried, 20);
  EXPECT_LE(worst, 1.5);
}

}  // namespace
