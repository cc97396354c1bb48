// Debris composite on the real GL context, from hand-made piece state, atlas and effect picture:
// the splatted composite against the per-pixel reference for every material, the empty case, a
// multisampled host, front and back layers, the Digital flicker, glow-only materials and valid
// output everywhere; and single pieces against values worked out by hand (both composites share
// the shape and lighting code, so only these catch a wrong constant in it).
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

#include "DebrisReference.h"
#include "DebrisTestSupport.h"
#include "HostGLState.h"

namespace {

using debristest::H21;
using debristest::Piece;
using debristest::PixelAt;
using debristest::Stage;
using fx::kDebrisMaterials;
using testhost::Image;
using RGBA = std::array<uint8_t, 4>;

enum Row { kFragment, kSolid, kLeaf, kWater, kViscous, kGas, kLight, kSparks, kSand, kDigital };

constexpr int kW = 320, kH = 180;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kPtime = 1.37f;

// The effect picture (valid premultiplied, as the main pass leaves it): an opaque, shaded oval in
// the middle, a half-transparent band below it, transparent elsewhere.
RGBA EffectPicture(int x, int y, int w, int h) {
  const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
  const float d = std::hypot((u - 0.5f) / 0.22f, (v - 0.55f) / 0.3f);
  if (d < 1.0f) return {uint8_t(60 + 150 * u), uint8_t(200 - 120 * v), 90, 255};
  if (v < 0.2f) return {40, 30, 80, 128};  // colour within alpha
  return {0, 0, 0, 0};
}

// The atlas: every tile a different colour with a gradient, a few tiles half transparent.
RGBA AtlasPicture(int x, int y) {
  const int tile = (y / 32) * 12 + x / 32;
  const uint8_t a = tile % 7 == 3 ? 128 : 255;
  auto channel = [a](int v) { return uint8_t(v % 256 * a / 255); };
  return {channel(40 + tile * 37 + (x % 32) * 3), channel(200 - tile * 11 + (y % 32) * 2), channel(90 + tile * 53), a};
}

// 96 pieces of every kind: dead and dying ones, near the floor, in front and behind, large and
// slow, small and fast (smeared by motion blur).
std::vector<Piece> RandomPieces(unsigned seed) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<Piece> pieces(fx::DebrisState::kPieces);
  for (Piece& p : pieces) {
    p.x = uniform(0.05f, 0.95f);
    p.y = uniform(0.0f, 1.0f) < 0.25f ? uniform(0.03f, 0.12f) : uniform(0.1f, 0.95f);
    const bool fast = uniform(0.0f, 1.0f) < 0.35f;
    const float speed = fast ? 3.0f : 0.8f;
    p.vx = uniform(-speed, speed);
    p.vy = uniform(-speed, speed);
    p.life = uniform(0.0f, 1.0f) < 0.1f ? 0.0f : uniform(0.02f, 1.0f);
    p.grav = 4.9f;
    p.angle = uniform(-3.0f, 3.0f);
    p.spin = uniform(-4.0f, 4.0f);
    p.size = fast ? uniform(0.008f, 0.02f) : uniform(0.03f, 0.09f);
    p.phase = uniform(0.0f, 97.0f);
    p.lifeS = uniform(0.6f, 1.4f);
    p.z = uniform(-0.5f, 0.8f);
    p.vz = uniform(-0.2f, 0.2f);
    p.tilt = uniform(-3.0f, 3.0f);
    p.tiltV = uniform(-2.0f, 2.0f);
  }
  return pieces;
}

class DebrisComposite : public ::testing::Test {
 protected:
  void SetUp() override { Reset(kW, kH, kW, kH); }
  void TearDown() override {
    reference_.Release();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }

  // A stage of these sizes; the programs stay built across the change (the new stage shares them).
  void Reset(int effectW, int effectH, int hostW, int hostH) {
    stage_ = std::make_unique<Stage>(effectW, effectH, hostW, hostH);
    if (!reference_.Ready()) {
      ASSERT_TRUE(reference_.Compile());
    }
    stage_->UploadEffect([=](int x, int y) { return EffectPicture(x, y, effectW, effectH); });
    stage_->UploadAtlas(AtlasPicture);
  }

  enum Method { kSplat, kReference };
  // The composite into `out` (cleared to a host colour first) with `viewport`.
  void Draw(Method method, int row, const Image& out, const GLint* viewport, float ptime = kPtime) {
    ffglex::ScopedFBOBinding bind(out.fbo);
    glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    ffglex::HostGLScope hostState;
    if (method == kSplat)
      stage_->debris.Composite(stage_->quad, kDebrisMaterials[row], kDt, ptime, viewport);
    else
      reference_.Draw(stage_->quad, stage_->debris, kDebrisMaterials[row], kDt, ptime, viewport);
  }
  std::vector<uint8_t> Render(Method method, int row, float ptime = kPtime) {
    Image out(kW, kH);
    const GLint viewport[4] = {0, 0, kW, kH};
    Draw(method, row, out, viewport, ptime);
    return out.Read();
  }

  // The effect picture at full size.
  static std::vector<uint8_t> Effect() {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const RGBA c = EffectPicture(x, y, kW, kH);
        std::copy(c.begin(), c.end(), &px[(size_t(y) * kW + x) * 4]);
      }
    return px;
  }

  std::unique_ptr<Stage> stage_;
  fx::DebrisReference reference_;
};

// Colour at most alpha in every pixel.
int InvalidPixels(const std::vector<uint8_t>& px) {
  int bad = 0;
  for (size_t i = 0; i < px.size(); i += 4) bad += px[i] > px[i + 3] || px[i + 1] > px[i + 3] || px[i + 2] > px[i + 3];
  return bad;
}

struct Difference {
  int maxChannel = 0;
  int pixelsDiffering = 0;
};
Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); i += 4) {
    int worst = 0;
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a[i + k]) - int(b[i + k])));
    d.maxChannel = std::max(d.maxChannel, worst);
    d.pixelsDiffering += worst > 0;
  }
  return d;
}

TEST_F(DebrisComposite, SplatsMatchThePerPixelReferenceForEveryMaterial) {
  stage_->Upload(RandomPieces(7));
  const auto plain = Effect();
  for (int row = 0; row < fx::kDebrisMaterialCount; ++row) {
    SCOPED_TRACE(kDebrisMaterials[row].name);
    const auto splat = Render(kSplat, row);
    const auto reference = Render(kReference, row);
    const Difference d = Compare(splat, reference);
    EXPECT_LE(d.maxChannel, 2);  // the layers are half floats
    EXPECT_EQ(InvalidPixels(splat), 0);
    EXPECT_EQ(InvalidPixels(reference), 0);
    EXPECT_GT(Compare(reference, plain).pixelsDiffering, kW * kH / 50) << "the pieces show";
  }
}

TEST_F(DebrisComposite, SplatsMatchWithAScaledEffectAndAnOffsetHostViewport) {
  // The main pass at half size, the host viewport a window inside a larger framebuffer.
  constexpr int kViewW = 240, kViewH = 140;
  Reset(kViewW / 2, kViewH / 2, kViewW, kViewH);
  stage_->Upload(RandomPieces(11));
  const GLint viewport[4] = {30, 20, kViewW, kViewH};
  for (int row : {kSolid, kGas, kSparks}) {
    SCOPED_TRACE(kDebrisMaterials[row].name);
    Image splat(kW, kH), reference(kW, kH);
    Draw(kSplat, row, splat, viewport);
    Draw(kReference, row, reference, viewport);
    const auto s = splat.Read(), r = reference.Read();
    const Difference d = Compare(s, r);
    EXPECT_LE(d.maxChannel, 2);
    // Outside the host viewport the host's pixels stay.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (x >= viewport[0] && x < viewport[0] + kViewW && y >= viewport[1] && y < viewport[1] + kViewH) continue;
        ASSERT_EQ(PixelAt(s, kW, x, y)[1], 51) << x << "," << y;
      }
  }
}

TEST_F(DebrisComposite, WithoutLivePiecesTheEffectComesBack) {
  std::vector<Piece> dead = RandomPieces(3);
  for (Piece& p : dead) p.life = 0.0f;
  stage_->Upload(dead);
  for (Method method : {kSplat, kReference}) {
    SCOPED_TRACE(method == kSplat ? "splat" : "reference");
    EXPECT_EQ(Compare(Render(method, kSolid), Effect()).maxChannel, 0);
  }
}

TEST_F(DebrisComposite, AMultisampledHostFramebufferGetsTheSamePicture) {
  stage_->Upload(RandomPieces(13));
  Image resolved(kW, kH);
  GLuint samples = 0, fbo = 0;
  glGenRenderbuffers(1, &samples);
  glBindRenderbuffer(GL_RENDERBUFFER, samples);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kW, kH);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samples);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  const GLint viewport[4] = {0, 0, kW, kH};
  glViewport(0, 0, kW, kH);
  {
    ffglex::HostGLScope hostState;
    stage_->debris.Composite(stage_->quad, kDebrisMaterials[kSolid], kDt, kPtime, viewport);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
  glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &samples);
  EXPECT_LE(Compare(resolved.Read(), Render(kSplat, kSolid)).maxChannel, 1);
}

TEST_F(DebrisComposite, FrontPiecesCoverTheEffectBackPiecesShowOnlyWhereItIsTransparent) {
  // One large square piece on the right edge of the opaque oval: half over it, half outside.
  stage_->UploadEffect([](int x, int) { return x < kW / 2 ? RGBA{30, 200, 40, 255} : RGBA{0, 0, 0, 0}; });
  Piece p;
  p.x = 0.5f, p.y = 0.5f, p.life = 0.9f, p.size = 0.12f, p.phase = 2.0f, p.lifeS = 1.0f;  // a pentagon
  const auto plain = Render(kReference, kDigital);  // no live piece yet: the effect alone
  for (float z : {-0.3f, 0.0f}) {
    p.z = z;
    stage_->Upload({p});
    for (Method method : {kSplat, kReference}) {
      SCOPED_TRACE(testing::Message() << "z " << z << (method == kSplat ? " splat" : " reference"));
      const auto out = Render(method, kSolid);
      int coveredOverEffect = 0, shownBesideEffect = 0;
      for (int y = 60; y < 120; ++y)
        for (int x = 130; x < 190; ++x) {
          const bool differs = Compare({PixelAt(out, kW, x, y), PixelAt(out, kW, x, y) + 4},
                                       {PixelAt(plain, kW, x, y), PixelAt(plain, kW, x, y) + 4})
                                   .maxChannel > 0;
          if (x < kW / 2) coveredOverEffect += differs;
          if (x >= kW / 2) shownBesideEffect += differs;
        }
      EXPECT_GT(shownBesideEffect, 200);
      if (z < -0.05f)
        EXPECT_GT(coveredOverEffect, 200);
      else
        EXPECT_EQ(coveredOverEffect, 0);
    }
  }
}

TEST_F(DebrisComposite, DigitalPiecesFlickerByTheirHash) {
  constexpr int kIndex = 17;
  Piece p;
  p.x = 0.8f, p.y = 0.8f, p.life = 0.9f, p.size = 0.08f, p.lifeS = 1.0f;
  std::vector<Piece> pieces(kIndex + 1);
  pieces[kIndex] = p;
  stage_->Upload(pieces);
  const auto plain = Effect();
  int hidden = 0, mismatches = 0;
  constexpr int kIntervals = 60;  // four seconds of 1/15 s
  for (int k = 0; k < kIntervals; ++k) {
    const bool visible = Compare(Render(kSplat, kDigital, (k + 0.5f) / 15.0f), plain).pixelsDiffering > 0;
    hidden += !visible;
    mismatches += visible != (H21(float(kIndex), float(k)) >= 0.18f);
  }
  EXPECT_LE(mismatches, 1);
  EXPECT_GT(hidden, kIntervals * 5 / 100);
  EXPECT_LT(hidden, kIntervals * 35 / 100);
}

TEST_F(DebrisComposite, LightAndSparksOnlyAddGlow) {
  // Over a transparent effect, with every piece behind it, a glow pixel has alpha = its brightest
  // channel; a lit piece does not. The floor shadow band is left out.
  stage_->UploadEffect([](int, int) { return RGBA{0, 0, 0, 0}; });
  auto pieces = RandomPieces(5);
  for (Piece& p : pieces) p.z = std::abs(p.z);
  stage_->Upload(pieces);
  constexpr size_t kAboveShadow = size_t(0.08f * kH + 1) * kW * 4;
  for (int row : {kLight, kSparks, kSand}) {
    SCOPED_TRACE(kDebrisMaterials[row].name);
    for (Method method : {kSplat, kReference}) {
      const auto out = Render(method, row);
      int lit = 0, notGlow = 0;
      for (size_t i = kAboveShadow; i < out.size(); i += 4) {
        const int brightest = std::max({out[i], out[i + 1], out[i + 2]});
        lit += out[i + 3] > 0;
        notGlow += std::abs(int(out[i + 3]) - brightest) > 1;
      }
      EXPECT_GT(lit, 100);
      if (row == kSand)
        EXPECT_GT(notGlow, 100);
      else
        EXPECT_EQ(notGlow, 0);
    }
  }
}

// One piece alone over a transparent effect, its centre on the centre of pixel (160, 90), at
// depth 0 and standing still, in its prime (life 0.9), of seed phase 0 (variety factor 0.72, a
// triangle for a polygon), every atlas texel (200, 120, 40): no environment or floor light, no
// shadow, no motion blur, no end-of-life blur.
class DebrisPiece : public DebrisComposite {
 protected:
  void SetUp() override {
    DebrisComposite::SetUp();
    stage_->UploadEffect([](int, int) { return RGBA{0, 0, 0, 0}; });
    stage_->UploadAtlas([](int, int) { return RGBA{200, 120, 40, 255}; });
  }
  static Piece Alone(float size, float angle, float tilt) {
    Piece p;
    p.x = (kW / 2 + 0.5f) / kW, p.y = (kH / 2 + 0.5f) / kH, p.life = 0.9f, p.size = size, p.lifeS = 1.0f;
    p.angle = angle, p.tilt = tilt;
    return p;
  }
  static void ExpectPixel(const std::vector<uint8_t>& out, int x, int y, const std::array<double, 4>& want) {
    const uint8_t* got = PixelAt(out, kW, x, y);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(got[k], want[k], 1.5) << "channel " << k << " at " << x << "," << y;
  }
};

TEST_F(DebrisPiece, ASolidPiecesFaceIsLitByTheKeyLight) {
  // By hand, with the key light Lk = (-0.4472, 0.6202, 0.6202) and the face normal n = (cos a
  // sin t, sin a sin t, cos t) of angle a and tilt t: colour = albedo (0.34 + 0.8 |n.Lk|), times
  // 0.62 on the back side, plus 0.8 max(reflect(-Lk, n).z, 0)^40, at most 1; then times 0.72.
  const struct {
    const char* name;
    float angle, tilt;
    std::array<double, 4> rgba;
  } cases[] = {
      // |n.Lk| 0.6202: albedo x 0.8362.
      {"facing the camera", 0.0f, 0.0f, {120.41, 72.24, 24.08, 255}},
      // |n.Lk| 0.0412: albedo x 0.3730.
      {"turned away from the light", 0.0f, 1.0f, {53.71, 32.22, 10.74, 255}},
      // |n.Lk| 0.7645 on the back side: albedo x 0.5900.
      {"showing its back", 0.0f, 2.5f, {84.96, 50.98, 16.99, 255}},
      // n halfway between Lk and the camera: albedo x 1.0498, plus |Lk|^40 x 0.8 = 0.4282.
      {"mirroring the light into the camera", 2.1955f, 0.4409f, {183.60, 169.31, 108.85, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage_->Upload({Alone(0.1f, c.angle, c.tilt)});
    for (Method method : {kSplat, kReference}) {
      SCOPED_TRACE(method == kSplat ? "splat" : "reference");
      ExpectPixel(Render(method, kSolid), kW / 2, kH / 2, c.rgba);
    }
  }
}

TEST_F(DebrisPiece, ALightPiecesGlowReachesOneAndSevenTenthsOfItsSize) {
  // Size 0.1 (18 pixels), twinkle at its peak (ptime pi / 28: sin(14 ptime) = 1). By hand, at r
  // sizes from the centre along the piece's axes (d pixels, r = d / 18) and on the diagonal:
  // coverage m = exp(-14 r^2) + (exp(-22 |x|) exp(-1.5 y^2) + exp(-22 |y|) exp(-1.5 x^2)) / 2
  // + 0.18 / (1 + 10 r^2), glow = m (0.65 albedo + 0.35) x 1.6 x 0.72 = m (0.9905, 0.7556,
  // 0.5207), alpha its largest channel at most 1. No pixel farther than the reach, 1.7 sizes.
  constexpr float kPeakPtime = 3.14159265f / 28.0f;
  const struct {
    int dx, dy;
    double green, alpha;
  } points[] = {
      {4, 0, 209.91, 255},  {9, 0, 81.94, 107.42}, {18, 0, 24.65, 32.31}, {24, 0, 8.54, 11.20},
      {30, 0, 2.70, 3.54},  {31, 0, 0, 0},          {0, -18, 24.65, 32.31}, {5, 5, 36.23, 47.49},
      {10, 10, 4.87, 6.38},
  };
  stage_->Upload({Alone(0.1f, 0.0f, 0.0f)});
  for (Method method : {kSplat, kReference}) {
    SCOPED_TRACE(method == kSplat ? "splat" : "reference");
    const auto out = Render(method, kLight, kPeakPtime);
    for (const auto& p : points) {
      const uint8_t* got = PixelAt(out, kW, kW / 2 + p.dx, kH / 2 + p.dy);
      EXPECT_NEAR(got[1], p.green, 1.5) << p.dx << "," << p.dy;
      EXPECT_NEAR(got[3], p.alpha, 1.5) << p.dx << "," << p.dy;
    }
  }
}

}  // namespace
