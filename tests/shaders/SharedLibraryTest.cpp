// Shared shader library on the real GL context: premultiplied-alpha helpers, coordinate spaces,
// hashes and noise against the same float formulas on the CPU, input and mask access, texture
// accessors, gradient map and hex colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LibraryProbe.h"
#include "ShaderAssembly.h"
#include "TestHost.h"

namespace {

using probe::FloatTexture;
using probe::LibraryProbe;
using probe::Vec4;

// Values read back from an RGBA32F target after a few float operations.
constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vec4& got, const Vec4& want, float tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << ", component " << c;
}

// A probe with two vec4 inputs `a`, `b` and an int `op` that selects the expression.
class ShaderLibrary : public ::testing::Test {
 protected:
  static std::string Select(const std::vector<std::string>& expressions) {
    std::string body = "uniform vec4 a;\nuniform vec4 b;\nuniform int op;\nvoid main() {\n";
    for (size_t i = 0; i < expressions.size(); ++i)
      body += "  if (op == " + std::to_string(i) + ") fragColor = " + expressions[i] + ";\n";
    return body + "}\n";
  }
};

TEST_F(ShaderLibrary, PremultipliedAlphaHelpers) {
  LibraryProbe p(Select({"safePM(a)", "outPM(a.rgb, a.a)", "over(a, b)"}));
  ASSERT_TRUE(p.Ready());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int op;
    Vec4 a, b, want;
    const char* what;
  };
  const Case cases[] = {
      {0, {2, 0.5f, 0.5f, 0.5f}, {}, {0.5f, 0.5f, 0.5f, 0.5f}, "safePM colour above alpha"},
      {0, {nan, 0.2f, 0.3f, 0.4f}, {}, {0, 0, 0, 0}, "safePM NaN"},
      {0, {0.1f, 0.2f, 0.3f, nan}, {}, {0, 0, 0, 0}, "safePM NaN alpha"},
      {0, {0.1f, 0.2f, inf, 0.5f}, {}, {0, 0, 0, 0}, "safePM infinity"},
      {0, {0.1f, 0.2f, 0.3f, -inf}, {}, {0, 0, 0, 0}, "safePM negative infinity"},
      {0, {-1, 0.3f, 0.9f, 0.6f}, {}, {0, 0.3f, 0.6f, 0.6f}, "safePM clamps"},
      {0, {0.5f, 0.5f, 0.5f, 1.7f}, {}, {0.5f, 0.5f, 0.5f, 1}, "safePM alpha above 1"},
      {1, {1, 0.5f, 0, 0.5f}, {}, {0.5f, 0.25f, 0, 0.5f}, "outPM"},
      {1, {1, 0.5f, 0, 2}, {}, {1, 0.5f, 0, 1}, "outPM alpha 2"},
      {1, {1.5f, -1, 0.5f, 0.5f}, {}, {0.5f, 0, 0.25f, 0.5f}, "outPM clamps colour"},
      {1, {1, 1, 1, -0.5f}, {}, {0, 0, 0, 0}, "outPM negative alpha"},
      {2, {0.2f, 0.1f, 0, 0.5f}, {0.4f, 0.4f, 0.4f, 1}, {0.4f, 0.3f, 0.2f, 1}, "over"},
      {2, {0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}, "over clear top"},
  };
  for (const Case& c : cases) {
    p.shader.Set("op", c.op);
    p.shader.Set("a", c.a[0], c.a[1], c.a[2], c.a[3]);
    p.shader.Set("b", c.b[0], c.b[1], c.b[2], c.b[3]);
    ExpectNear(p.Draw()[0], c.want, kTolerance, c.what);
  }
}

TEST_F(ShaderLibrary, CoordinateSpacesFollowTheOutputHeight) {
  LibraryProbe p(
      Select({"vec4(ASPECT(), PX(), toP(a.xy).x, toUV(a.xy).x)", "vec4(rot2(PI * 0.5) * a.xy, TAU, PI)"}));
  ASSERT_TRUE(p.Ready());
  struct Case {
    float width, height;
    Vec4 want;  // ASPECT, PX, toP(0.5, 0.5).x, toUV(0.5, 0.5).x
  };
  const Case cases[] = {
      {1920, 1080, {1920.0f / 1080, 1.0f / 1080, 0.5f * 1920 / 1080, 0.5f * 1080 / 1920}},
      {640, 0, {640, 1, 320, 0.5f / 640}},  // height 0 divides by 1
      {2, 0.5f, {2, 1, 1, 0.25f}},
  };
  p.shader.Set("op", 0);
  p.shader.Set("a", 0.5f, 0.5f, 0.0f, 0.0f);
  for (const Case& c : cases) {
    p.shader.Set("resolution", c.width, c.height);
    ExpectNear(p.Draw()[0], c.want, 1e-6f, std::to_string(c.width) + "x" + std::to_string(c.height));
  }
  // rot2 turns counter-clockwise: x axis to y axis.
  p.shader.Set("op", 1);
  p.shader.Set("a", 1.0f, 0.0f, 0.0f, 0.0f);
  ExpectNear(p.Draw()[0], {0, 1, 6.28318530718f, 3.14159265359f}, kTolerance, "rot2");
  p.shader.Set("a", 0.0f, 2.0f, 0.0f, 0.0f);
  ExpectNear(p.Draw()[0], {-2, 0, 6.28318530718f, 3.14159265359f}, kTolerance, "rot2");
}

// The hashes and value noise on the CPU, with the same float operations as the library.
float Fract(float x) { return x - std::floor(x); }

float Hash11(float p) {
  p = Fract(p * 0.1031f);
  p *= p + 33.33f;
  p *= p + p;
  return Fract(p);
}

float Hash21(float x, float y) {
  float q[3] = {Fract(x * 0.1031f), Fract(y * 0.1031f), Fract(x * 0.1031f)};
  const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (float& v : q) v += d;
  return Fract((q[0] + q[1]) * q[2]);
}

// hash22 (yzx dot) and hash32 (yxz dot) share their first step.
void HashQ(float x, float y, bool yxz, float q[3]) {
  q[0] = Fract(x * 0.1031f);
  q[1] = Fract(y * 0.1030f);
  q[2] = Fract(x * 0.0973f);
  const float d = yxz ? q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f)
                      : q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
  for (int i = 0; i < 3; ++i) q[i] += d;
}

// Value noise; `reliable` is cleared when a lattice hash lies so close to 0 or 1 that the GPU's
// value may have wrapped to the other end (a jump no tolerance can cover).
float VNoise(float x, float y, bool& reliable) {
  const float ix = std::floor(x), iy = std::floor(y);
  const float fx = x - ix, fy = y - iy;
  const float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  float h[4] = {Hash21(ix, iy), Hash21(ix + 1, iy), Hash21(ix, iy + 1), Hash21(ix + 1, iy + 1)};
  for (float v : h) reliable = reliable && v > 0.01f && v < 0.99f;
  auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
  return mix(mix(h[0], h[1], ux), mix(h[2], h[3], ux), uy);
}

// fbm2 with the octave rotation cos 0.5 = c, sin 0.5 = s.
float Fbm2(float x, float y, float c, float s, bool& reliable) {
  float sum = 0, a = 0.5f;
  for (int k = 0; k < 5; ++k) {
    sum += a * VNoise(x, y, reliable);
    const float rx = (c * x - s * y) * 2.03f + 11.7f, ry = (s * x + c * y) * 2.03f + 11.7f;
    x = rx;
    y = ry;
    a *= 0.5f;
  }
  return sum / 0.96875f;
}

// The hashes end in a product of about 5000 whose fraction is kept, so a last-bit difference in
// the dot product before it (the GPU fuses multiply-adds, the CPU does not) moves the result by
// up to a few thousandths. A wrong formula is off by a uniformly random amount instead.
constexpr float kHashTolerance = 8e-3f;

// Distance on the unit circle: a hash that lands next to 0 on one side may land next to 1 on
// the other after a last-bit difference in a product.
float WrapDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return std::fmin(d, 1 - d);
}

// Hash inputs per pixel: exact in float, negative and positive, not on the integers.
constexpr int kGrid = 16;
float InputX(int x) { return float(x) * 4.25f - 30.375f; }
float InputY(int y) { return float(y) * -7.5f + 55.625f; }
const char* const kGridInput =
    "vec2 p = floor(gl_FragCoord.xy) * vec2(4.25, -7.5) + vec2(-30.375, 55.625);\n";

TEST_F(ShaderLibrary, HashesFollowTheirFormulasAndStayBelowOne) {
  LibraryProbe p(std::string("uniform int op;\nvoid main() {\n") + kGridInput +
                 "  fragColor = op == 0 ? vec4(hash11(p.x), hash21(p), hash22(p))\n"
                 "                      : vec4(hash32(p), hash11(p.y));\n}\n");
  ASSERT_TRUE(p.Ready());
  p.shader.Set("op", 0);
  const auto first = p.Draw(kGrid, kGrid);
  p.shader.Set("op", 1);
  const auto second = p.Draw(kGrid, kGrid);
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const float px = InputX(x), py = InputY(y);
      const Vec4& a = first[y * kGrid + x];
      const Vec4& b = second[y * kGrid + x];
      for (float v : a) EXPECT_TRUE(v >= 0 && v < 1) << v;
      for (float v : b) EXPECT_TRUE(v >= 0 && v < 1) << v;
      float q[3];
      HashQ(px, py, false, q);
      const float h22[2] = {Fract((q[0] + q[1]) * q[2]), Fract((q[0] + q[2]) * q[1])};
      HashQ(px, py, true, q);
      const float h32[3] = {Fract((q[0] + q[1]) * q[2]), Fract((q[0] + q[2]) * q[1]),
                            Fract((q[1] + q[2]) * q[0])};
      const std::string at = "p = (" + std::to_string(px) + ", " + std::to_string(py) + ")";
      EXPECT_LT(WrapDistance(a[0], Hash11(px)), kHashTolerance) << "hash11 " << at;
      EXPECT_LT(WrapDistance(a[1], Hash21(px, py)), kHashTolerance) << "hash21 " << at;
      EXPECT_LT(WrapDistance(a[2], h22[0]), kHashTolerance) << "hash22.x " << at;
      EXPECT_LT(WrapDistance(a[3], h22[1]), kHashTolerance) << "hash22.y " << at;
      EXPECT_LT(WrapDistance(b[0], h32[0]), kHashTolerance) << "hash32.x " << at;
      EXPECT_LT(WrapDistance(b[1], h32[1]), kHashTolerance) << "hash32.y " << at;
      EXPECT_LT(WrapDistance(b[2], h32[2]), kHashTolerance) << "hash32.z " << at;
      EXPECT_LT(WrapDistance(b[3], Hash11(py)), kHashTolerance) << "hash11 " << at;
    }
  }
}

TEST_F(ShaderLibrary, NoiseFollowsItsFormulasAndRanges) {
  // Coordinates scaled down so neighbouring pixels share lattice cells: the interpolation shows.
  LibraryProbe p(std::string("uniform int op;\nvoid main() {\n") + kGridInput +
                 "  p *= 0.1;\n"
                 "  fragColor = op == 0 ? vec4(vnoise(p), fbm2(p), snoise(vec3(p, p.x * 0.37)),\n"
                 "                             fbm3(vec3(p * 0.5, 1.3)))\n"
                 "                      : vec4(rot2(0.5)[0], rot2(0.5)[1]);\n}\n");
  ASSERT_TRUE(p.Ready());
  // The octaves grow to a few hundred units, where a last-bit difference between the driver's
  // cos and sin and the CPU's would move the samples: the CPU uses the driver's rotation.
  p.shader.Set("op", 1);
  const Vec4 rotation = p.Draw()[0];
  EXPECT_NEAR(rotation[0], std::cos(0.5f), 1e-5f);
  EXPECT_NEAR(rotation[1], std::sin(0.5f), 1e-5f);
  p.shader.Set("op", 0);
  const auto pixels = p.Draw(kGrid, kGrid);
  float snoiseMin = 1, snoiseMax = -1, fbm3Min = 1, fbm3Max = 0;
  // Value noise and fbm2 are weighted means of lattice hashes: they inherit the hashes' tolerance.
  int compared = 0;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const float px = InputX(x) * 0.1f, py = InputY(y) * 0.1f;
      const Vec4& v = pixels[y * kGrid + x];
      bool reliable = true;
      const float vnoise = VNoise(px, py, reliable);
      const float fbm2 = Fbm2(px, py, rotation[0], rotation[1], reliable);
      if (reliable) {
        ++compared;
        EXPECT_NEAR(v[0], vnoise, kHashTolerance) << px << ", " << py;
        EXPECT_NEAR(v[1], fbm2, kHashTolerance) << px << ", " << py;
      }
      EXPECT_TRUE(v[0] >= 0 && v[0] <= 1) << v[0];
      snoiseMin = std::fmin(snoiseMin, v[2]);
      snoiseMax = std::fmax(snoiseMax, v[2]);
      fbm3Min = std::fmin(fbm3Min, v[3]);
      fbm3Max = std::fmax(fbm3Max, v[3]);
    }
  }
  EXPECT_GT(compared, kGrid * kGrid / 2);
  // Simplex noise spans about -1..1 with both signs; fbm3 maps it into 0..1 around 0.5.
  EXPECT_GE(snoiseMin, -1.0f);
  EXPECT_LE(snoiseMax, 1.0f);
  EXPECT_LT(snoiseMin, -0.3f);
  EXPECT_GT(snoiseMax, 0.3f);
  EXPECT_GE(fbm3Min, 0.0f);
  EXPECT_LE(fbm3Max, 1.0f);
  EXPECT_GT(fbm3Max - fbm3Min, 0.2f);
}

// 2 x 2 input: opaque orange, transparent, half-covered blue, nearly transparent white.
const std::vector<float> kInput = {1, 0.5f, 0, 1, 0, 0, 0, 0, 0, 0, 0.25f, 0.5f, 5e-5f, 5e-5f, 5e-5f, 5e-5f};

TEST_F(ShaderLibrary, InputIsReadInVisibleUvAndClamped) {
  LibraryProbe p(Select({"srcPM(a.xy)", "vec4(srcRGB(a.xy), 0.0)"}));
  ASSERT_TRUE(p.Ready());
  // The visible picture is the bottom-left 1.75 x 1.75 texels of a 4 x 4 texture, so its edges
  // fall inside texels; the texels outside it hold 9.
  std::vector<float> texels(4 * 4 * 4, 9.0f);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c) texels[(y * 4 + x) * 4 + c] = kInput[(y * 2 + x) * 4 + c];
  FloatTexture input(4, 4, texels);
  p.Bind("inputTexture", 0, input.name);
  p.shader.Set("maxUV", 0.4375f, 0.4375f);
  struct Case {
    int op;
    float u, v;
    Vec4 want;
    const char* what;
  };
  const Case cases[] = {
      {0, 0.25f, 0.25f, {1, 0.5f, 0, 1}, "srcPM bottom left"},
      {0, 0.75f, 0.75f, {5e-5f, 5e-5f, 5e-5f, 5e-5f}, "srcPM top right"},
      {0, 3.0f, -2.0f, {0, 0, 0, 0}, "srcPM clamps to the visible bottom right"},
      {0, 0.3f, 7.0f, {0, 0, 0.25f, 0.5f}, "srcPM clamps to the visible top"},
      {1, 0.25f, 0.25f, {1, 0.5f, 0, 0}, "srcRGB opaque"},
      {1, 0.75f, 0.25f, {0, 0, 0, 0}, "srcRGB transparent is black"},
      {1, 0.25f, 0.75f, {0, 0, 0.5f, 0}, "srcRGB un-premultiplies"},
      {1, 0.75f, 0.75f, {0, 0, 0, 0}, "srcRGB alpha below 1e-4 is black"},
  };
  for (const Case& c : cases) {
    p.shader.Set("op", c.op);
    p.shader.Set("a", c.u, c.v, 0.0f, 0.0f);
    ExpectNear(p.Draw()[0], c.want, kTolerance, c.what);
  }
}

TEST_F(ShaderLibrary, MaskFollowsScopeSourceAndLumaKey) {
  LibraryProbe p("uniform vec2 at;\nvoid main() { fragColor = vec4(maskAt(at)); }\n");
  ASSERT_TRUE(p.Ready());
  // One texel per case, premultiplied: straight grey g at alpha a is (g a, g a, g a, a).
  struct Case {
    float scope, source, key, grey, alpha, want;
    const char* what;
  };
  const Case cases[] = {
      {0, 1, 0.12f, 0.5f, 0, 1, "full frame ignores the input alpha"},
      {0.4f, 0, 0.12f, 0.5f, 0.3f, 1, "scope below 0.5 is full frame"},
      {1, 1, 0.12f, 0.08f, 1, 0, "luma key: 0.08 is out"},
      {1, 1, 0.12f, 0.04f, 1, 0, "luma key: dark is out"},
      {1, 1, 0.12f, 0.16f, 1, 1, "luma key: 0.16 is in"},
      {1, 1, 0.12f, 0.9f, 0.5f, 1, "luma key uses the straight colour"},
      {1, 1, 0.12f, 0.12f, 1, 0.5f, "luma key: the threshold is half way"},
      {1, 1, 0.12f, 0.1f, 1, 0.15625f, "luma key: smoothstep between"},
      {1, 1, 0.0f, 0.0f, 0, 0, "luma key: transparent is out even when black is keyed in"},
      {1, 1, 0.0f, 0.0f, 1, 0.5f, "luma key: opaque black at key 0"},
      {1, 1.4f, 0.12f, 0.9f, 1, 1, "source rounds to luma key"},
      {1, 2, 0.12f, 0.5f, 0, 0.625f, "background source reads the mask field's coverage"},
      {1, 1.6f, 0.12f, 0.5f, 1, 0.625f, "source rounds to background"},
      {0, 2, 0.12f, 0.5f, 1, 1, "full frame scope with the background source"},
      {1, 0, 0.12f, 0.5f, 0.3f, 0.3f, "alpha source"},
      {1, 2.6f, 0.12f, 0.5f, 0.7f, 0.7f, "other sources read the alpha"},
  };
  FloatTexture input(1, 1, Vec4{0, 0, 0, 0});
  FloatTexture maskField(1, 1, Vec4{0.625f, 0.25f, 0.125f, 0.5f});
  p.Bind("inputTexture", 0, input.name);
  p.Bind("maskField", 1, maskField.name);
  p.shader.Set("at", 0.5f, 0.5f);
  for (const Case& c : cases) {
    const float g = c.grey * c.alpha;
    const float texel[4] = {g, g, g, c.alpha};
    glBindTexture(GL_TEXTURE_2D, input.name);  // unit 0, where the probe bound it
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, texel);
    p.shader.Set("Scope", c.scope);
    p.shader.Set("Mask_Source", c.source);
    p.shader.Set("Luma_Key", c.key);
    EXPECT_NEAR(p.Draw()[0][0], c.want, 1e-4f) << c.what;
  }
}

// 4 x 2 texels, texel (x, y) holding (x, y, 10 + x, 20 + y): a read shows where it landed.
std::vector<float> CellTexels() {
  std::vector<float> texels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) texels.insert(texels.end(), {float(x), float(y), 10.0f + x, 20.0f + y});
  return texels;
}

TEST_F(ShaderLibrary, TextureAccessorsClampAndPickTheirChannels) {
  LibraryProbe p(Select({"field(a.xy)", "motionAt(a.xy)", "vec4(bodyVel(a.xy), inertiaD(a.xy))",
                         "vec4(bodyVelP(a.xy), inertiaP(a.xy))", "stateCell(a.xy)", "preCell(a.xy)",
                         "stateAt(a.xy)", "preAt(a.xy)"}));
  ASSERT_TRUE(p.Ready());
  FloatTexture cellTexture(4, 2, CellTexels(), GL_LINEAR);
  const GLuint cells = cellTexture.name;
  p.Bind("maskField", 1, cells);
  p.Bind("motionField", 3, cells);
  p.Bind("preTex", 4, cells);
  p.Bind("physField", 5, cells);
  p.Bind("stateTex", 8, cells);
  p.shader.Set("resolution", 200.0f, 100.0f);
  p.shader.Set("Inertia", 0.5f);
  struct Case {
    int op;
    float u, v;
    Vec4 want;
    const char* what;
  };
  const Case cases[] = {
      {0, 0.125f, 0.25f, {0, 0, 10, 20}, "field at a texel centre"},
      {0, 5.0f, -3.0f, {3, 0, 13, 20}, "field clamps to the bottom right"},
      {1, -1.0f, 9.0f, {0, 1, 10, 21}, "motionAt clamps to the top left"},
      {2, 0.875f, 0.75f, {3, 1, 13, 21}, "bodyVel is rg, inertiaD is ba"},
      {2, 2.0f, 2.0f, {3, 1, 13, 21}, "physics accessors clamp"},
      {3, 0.875f, 0.75f, {3 * 1.6f * 2, 1 * 1.6f, 13 * 2 * 0.5f, 21 * 0.5f}, "P-space physics"},
      // Cells: the unfiltered texel under p, even between texel centres and at the far edges.
      {4, 0.3f, 0.8f, {1, 1, 11, 21}, "stateCell inside a cell"},
      {4, 1.0f, 1.0f, {3, 1, 13, 21}, "stateCell at the far corner"},
      {4, -1.0f, 0.2f, {0, 0, 10, 20}, "stateCell clamps"},
      {5, 0.49f, 0.51f, {1, 1, 11, 21}, "preCell between texel centres"},
      // Filtered reads blend: half way between texels 1 and 2 of the bottom row.
      {6, 0.5f, 0.25f, {1.5f, 0, 11.5f, 20}, "stateAt is filtered"},
      {7, 0.5f, -4.0f, {1.5f, 0, 11.5f, 20}, "preAt is filtered and clamped"},
  };
  for (const Case& c : cases) {
    p.shader.Set("op", c.op);
    p.shader.Set("a", c.u, c.v, 0.0f, 0.0f);
    ExpectNear(p.Draw()[0], c.want, 1e-4f, c.what);
  }
}

// The one-channel filtered read (one gather) equals the four-read filtered read everywhere,
// whatever sampler the host left on the unit and however narrow the texture.
TEST_F(ShaderLibrary, OneChannelFilteredReadMatchesTheFourTexelRead) {
  LibraryProbe p("uniform vec4 a;\nvoid main() { fragColor = vec4(fxSampleR(maskField, a.xy), fxSample(maskField, a.xy).r, 0.0, 0.0); }\n");
  ASSERT_TRUE(p.Ready());
  std::vector<float> texels;
  for (int i = 0; i < 5 * 3; ++i) texels.insert(texels.end(), {float(i * i % 7) + 0.25f * float(i), 0, 0, 1});
  FloatTexture wide(5, 3, texels, GL_LINEAR);
  FloatTexture narrow(1, 3, std::vector<float>(texels.begin(), texels.begin() + 12), GL_LINEAR);
  // One level, as every texture of ours: complete under the host's mipmapped minification.
  for (GLuint name : {wide.name, narrow.name}) {
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  GLuint hostile = 0;
  glGenSamplers(1, &hostile);
  glSamplerParameteri(hostile, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(hostile, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(hostile, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
  const float where[][2] = {{0.1f, 0.5f},  {0.5f, 0.5f},   {0.37f, 0.71f}, {0.0f, 0.0f},  {1.0f, 1.0f},
                            {0.95f, 0.9f}, {-2.0f, 0.4f},  {3.0f, -1.0f},  {0.3f, 0.999f}, {0.7f, 1.0f / 6.0f}};
  for (const FloatTexture* texture : {&wide, &narrow}) {
    p.Bind("maskField", 1, texture->name);
    for (GLuint sampler : {0u, hostile}) {
      glBindSampler(1, sampler);
      for (const auto& w : where) {
        p.shader.Set("a", w[0], w[1], 0.0f, 0.0f);
        const Vec4 got = p.Draw()[0];
        glBindSampler(1, 0);
        const Vec4 want = p.Draw()[0];
        glBindSampler(1, sampler);
        EXPECT_NEAR(got[0], want[1], 1e-5f) << "at " << w[0] << ", " << w[1] << (sampler ? " with a host sampler" : "")
                                            << (texture == &narrow ? ", one texel wide" : "");
      }
    }
  }
  glBindSampler(1, 0);
  glDeleteSamplers(1, &hostile);
}

TEST_F(ShaderLibrary, EchoIndexOutsideZeroToTwoReadsTheOldestSlot) {
  LibraryProbe p("uniform int slot;\nvoid main() { fragColor = echoAt(slot, vec2(-3.0, 0.5)); }\n");
  ASSERT_TRUE(p.Ready());
  FloatTexture s0(1, 1, Vec4{1, 0, 0, 1}), s1(1, 1, Vec4{0, 1, 0, 1}), s2(1, 1, Vec4{0, 0, 1, 1}),
      s3(1, 1, Vec4{0.5f, 0.5f, 0.5f, 0.5f});
  p.Bind("echoTex0", 9, s0.name);
  p.Bind("echoTex1", 10, s1.name);
  p.Bind("echoTex2", 11, s2.name);
  p.Bind("echoTex3", 12, s3.name);
  const std::pair<int, Vec4> cases[] = {
      {0, {1, 0, 0, 1}},
      {1, {0, 1, 0, 1}},
      {2, {0, 0, 1, 1}},
      {3, {0.5f, 0.5f, 0.5f, 0.5f}},
      {4, {0.5f, 0.5f, 0.5f, 0.5f}},
      {-1, {0.5f, 0.5f, 0.5f, 0.5f}},
      {99, {0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const auto& [slot, want] : cases) {
    p.shader.Set("slot", slot);
    ExpectNear(p.Draw()[0], want, kTolerance, "slot " + std::to_string(slot));
  }
}

TEST_F(ShaderLibrary, GradientMapAndHexColours) {
  LibraryProbe p(
      "uniform float t;\nuniform int h;\nuniform int op;\n"
      "void main() {\n"
      "  vec3 g = grad4(t, vec3(0.0), vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0));\n"
      "  fragColor = op == 0 ? vec4(g, 0.0) : vec4(hex(h), 0.0);\n}\n");
  ASSERT_TRUE(p.Ready());
  const std::pair<float, Vec4> stops[] = {
      {-1, {0, 0, 0, 0}},
      {0, {0, 0, 0, 0}},
      {1.0f / 6, {0.5f, 0, 0, 0}},
      {0.5f, {0.5f, 0.5f, 0, 0}},
      {5.0f / 6, {0, 0.5f, 0.5f, 0}},
      {1, {0, 0, 1, 0}},
      {3, {0, 0, 1, 0}},
  };
  p.shader.Set("op", 0);
  for (const auto& [t, want] : stops) {
    p.shader.Set("t", t);
    ExpectNear(p.Draw()[0], want, kTolerance, "grad4 t = " + std::to_string(t));
  }
  const std::pair<int, Vec4> colours[] = {
      {0x336699, {0.2f, 0.4f, 0.6f, 0}}, {0xFF0080, {1, 0, 128.0f / 255, 0}}, {0, {0, 0, 0, 0}}};
  p.shader.Set("op", 1);
  for (const auto& [h, want] : colours) {
    p.shader.Set("h", h);
    ExpectNear(p.Draw()[0], want, kTolerance, "hex " + std::to_string(h));
  }
}

TEST_F(ShaderLibrary, LibraryCompilesIntoPreAndStatePrograms) {
  // The PRE and STATE programs carry the library without the main program's switch block.
  testhost::EnsureGLContext();
  const std::string body =
      "vec4 fxPre(vec2 uv) { return outPM(vec3(fbm2(uv), hash21(uv), maskAt(uv)), field(uv).r); }\n"
      "vec4 fxState(vec2 uv) { return stateCell(uv) + echoAt(1, uv) * stateDt + preAt(uv); }\n"
      "void main() { fragColor = vec4(0.0); }\n";
  for (const std::string& program : {fx::AssemblePreProgram(body), fx::AssembleStateProgram(body)}) {
    ffglex::Shader shader;
    EXPECT_TRUE(shader.Compile(probe::VertexText(), probe::FragmentText(program)));
    shader.Release();
  }
}

}  // namespace
