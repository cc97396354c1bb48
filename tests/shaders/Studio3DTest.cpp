// Studio 3D shading on the real GL context: volume shading keeps flat and empty areas, field
// gradients, the outline tube, the studio treatment of a flat subject and its drop shadow; and
// the real effect's main program, which carries the whole library, compiles and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Kest_PinpointBox.h"
#include "LibraryProbe.h"
#include "TestHost.h"

namespace {

using probe::FloatTexture;
using probe::LibraryProbe;
using probe::Vec4;

// Mask field size of the tests, in texels.
constexpr int kFieldW = 32, kFieldH = 16;
// Output pixels per side: every pixel is evaluated at its own uv.
constexpr int kOut = 8;
// A few float operations and a driver pow/exp between the formula and the pixel.
constexpr float kTolerance = 2e-4f;

const char* const kPixelUv = "vec2 uv = gl_FragCoord.xy / 8.0;\n";

void ExpectNear(const Vec4& got, const Vec4& want, float tolerance, const std::string& what) {
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << ", component " << c;
}

// Binds a mask field and the input, with physField at rest (zero body velocity).
class Studio3D : public ::testing::Test {
 protected:
  void BindFramework(LibraryProbe& p, GLuint field, GLuint input) {
    p.Bind("maskField", 1, field);
    p.Bind("physField", 5, zero.name);
    p.Bind("inputTexture", 0, input);
    p.shader.Set("fieldTexel", 1.0f / kFieldW, 1.0f / kFieldH);
    p.shader.Set("resolution", float(kOut), float(kOut));
  }

  FloatTexture zero{1, 1, Vec4{0, 0, 0, 0}};
};

TEST_F(Studio3D, VolumeShadingLeavesFlatAndEmptyFieldsUnchanged) {
  LibraryProbe p(std::string("uniform vec4 a;\nuniform float amt;\nuniform int op;\nvoid main() {\n") +
                 kPixelUv +
                 "  fragColor = op == 0 ? vec4(vol3D(a.rgb, uv, amt), a.a) : vol3DPM(a, uv, amt);\n}\n");
  ASSERT_TRUE(p.Ready());
  // Full frame (r = g = b = 1, any luminance) and outside the subject (all 0, or luminance only).
  FloatTexture fullFrame(kFieldW, kFieldH, Vec4{1, 1, 1, 0.37f}, GL_LINEAR);
  FloatTexture empty(kFieldW, kFieldH, Vec4{0, 0, 0, 0}, GL_LINEAR);
  FloatTexture lumaOnly(kFieldW, kFieldH, Vec4{0, 0, 0, 0.8f}, GL_LINEAR);
  const std::pair<const char*, GLuint> fields[] = {
      {"full frame", fullFrame.name}, {"empty", empty.name}, {"luminance only", lumaOnly.name}};
  const Vec4 colours[] = {{0.8f, 0.3f, 0.1f, 1}, {0.2f, 0.1f, 0.3f, 0.5f}, {0, 0, 0, 0}};
  for (const auto& [name, field] : fields) {
    BindFramework(p, field, zero.name);
    for (int op = 0; op < 2; ++op) {
      for (float amt : {1.0f, 0.4f}) {
        for (const Vec4& col : colours) {
          p.shader.Set("op", op);
          p.shader.Set("amt", amt);
          p.shader.Set("a", col[0], col[1], col[2], col[3]);
          for (const Vec4& px : p.Draw(kOut, kOut))
            ExpectNear(px, col, 1e-5f, std::string(name) + (op ? " vol3DPM" : " vol3D"));
        }
      }
    }
  }
}

// Field texels whose r, g and b ramp over uv: r = u, g = v, b = 0.5 u + 0.25 v; a = 0.5.
std::vector<float> RampTexels() {
  std::vector<float> texels;
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) {
      const float u = (x + 0.5f) / kFieldW, v = (y + 0.5f) / kFieldH;
      texels.insert(texels.end(), {u, v, 0.5f * u + 0.25f * v, 0.5f});
    }
  }
  return texels;
}

TEST_F(Studio3D, SlopedFieldShadesAndHasItsGradient) {
  LibraryProbe p(std::string("uniform vec4 a;\nuniform float amt;\nuniform int op;\nvoid main() {\n") +
                 kPixelUv +
                 "  if (op == 0) fragColor = vec4(vol3D(a.rgb, uv, amt), 0.0);\n"
                 "  else fragColor = vec4(fieldGrad(uv, op - 1), 0.0, 0.0);\n}\n");
  ASSERT_TRUE(p.Ready());
  FloatTexture ramp(kFieldW, kFieldH, RampTexels(), GL_LINEAR);
  BindFramework(p, ramp.name, zero.name);

  // Gradients per uv unit in the interior, away from the clamped border texels.
  const std::pair<int, Vec4> gradients[] = {{0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {0.5f, 0.25f, 0, 0}}};
  for (const auto& [ch, want] : gradients) {
    p.shader.Set("op", ch + 1);
    const auto px = p.Draw(kOut, kOut);
    for (int y = 2; y < kOut - 2; ++y)
      for (int x = 2; x < kOut - 2; ++x)
        ExpectNear(px[y * kOut + x], want, 0.02f, "fieldGrad channel " + std::to_string(ch));
  }

  // On a sloped subject vol3D shades; an amount up to 0.001 leaves the colour alone.
  p.shader.Set("op", 0);
  p.shader.Set("a", 0.5f, 0.5f, 0.5f, 1.0f);
  p.shader.Set("amt", 1.0f);
  float change = 0;
  for (const Vec4& px : p.Draw(kOut, kOut))
    for (int c = 0; c < 3; ++c) change = std::max(change, std::fabs(px[c] - 0.5f));
  EXPECT_GT(change, 0.05f);
  p.shader.Set("amt", 0.001f);
  for (const Vec4& px : p.Draw(kOut, kOut)) ExpectNear(px, {0.5f, 0.5f, 0.5f, 0}, 0, "amount 0.001");
}

// The CPU side of the lighting formulas, for a flat field (normal (0, 0, 1)).
struct V3 {
  float x, y, z;
};
V3 Normalised(V3 v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

TEST_F(Studio3D, OutlineTubeSitsOnItsLevelLineOnly) {
  LibraryProbe p(
      std::string("uniform vec4 c0;\nuniform float width;\nuniform float lumpy;\nvoid main() {\n") +
      kPixelUv +
      "  fragColor = rimTube3(uv, width, c0.rgb, vec3(0.9, 0.5, 0.1), vec3(1.0), 0.9, 0.35, lumpy);\n}\n");
  ASSERT_TRUE(p.Ready());
  p.shader.Set("c0", 0.1f, 0.2f, 0.3f, 0.0f);
  p.shader.Set("time", 3.7f);
  const float cb = 0.5f + 0.35f * 0.2f;  // the tube's level with inset 0.35

  // Full frame (b = 1): no tube for any edge amount up to 0.6, even at full lumpiness; and no
  // tube at all for a width up to 0.001.
  FloatTexture fullFrame(kFieldW, kFieldH, Vec4{1, 1, 1, 0.5f});
  FloatTexture onLevel(kFieldW, kFieldH, Vec4{1, 1, cb, 0.5f});
  struct Empty {
    GLuint field;
    float width, lumpy;
  };
  for (const Empty& c : {Empty{fullFrame.name, 0.6f, 0.55f}, Empty{fullFrame.name, 0.2f, 0.55f},
                         Empty{onLevel.name, 0.001f, 0.0f}}) {
    BindFramework(p, c.field, zero.name);
    p.shader.Set("width", c.width);
    p.shader.Set("lumpy", c.lumpy);
    for (const Vec4& px : p.Draw(kOut, kOut)) ExpectNear(px, {0, 0, 0, 0}, 0, "no tube");
  }

  // A flat field on the level line (w = 1) and just inside the tube's half width (w = 0.05):
  // a flat-lit tube, faded by smoothstep(0, 0.15, w).
  const float width = 0.5f, hw = 0.05f + 0.14f * width;
  const V3 Ld = Normalised({-0.4f, 0.6f, 0.7f});
  const float df = Ld.z, sp = std::pow(Ld.z, 20.0f + 60.0f * 0.9f);
  const float c0[3] = {0.1f, 0.2f, 0.3f}, c1[3] = {0.9f, 0.5f, 0.1f};
  const float fade = (1.0f / 3) * (1.0f / 3) * (3 - 2.0f / 3);  // smoothstep at w = 0.05
  FloatTexture nearEdge(kFieldW, kFieldH, Vec4{1, 1, cb + 0.95f * hw, 0.5f});
  p.shader.Set("width", width);
  p.shader.Set("lumpy", 0.0f);
  for (const auto& [field, al] : {std::pair<GLuint, float>{onLevel.name, 1.0f}, {nearEdge.name, fade}}) {
    BindFramework(p, field, zero.name);
    Vec4 want{0, 0, 0, al};
    for (int i = 0; i < 3; ++i)
      want[i] = ((c0[i] + (c1[i] - c0[i]) * df) * (0.45f + 0.7f * df) + sp * (0.4f + 0.9f)) * al;
    for (const Vec4& px : p.Draw(kOut, kOut))
      ExpectNear(px, want, kTolerance, "tube, alpha " + std::to_string(al));
  }
}

// make3DPM's relief layer on a flat field with the body at rest: straight colour c lit by the
// key and fill light with the clear-coat highlights, tone mapped, saturated, mixed by relief.
V3 FlatStudioColour(V3 c, float relief, float ao) {
  const V3 Lk = Normalised({-0.45f, 0.62f, 0.62f});
  const V3 Lf = Normalised({0.5f, -0.3f, 0.8f});
  const V3 Hk = Normalised({Lk.x, Lk.y, Lk.z + 1});
  const float dk = Lk.z, df = Lf.z;
  const float coat = std::pow(Hk.z, 110.0f), broad = std::pow(Hk.z, 14.0f);
  const float in[3] = {c.x, c.y, c.z};
  const float key[3] = {1, 0.96f, 0.9f}, fill[3] = {0.75f, 0.85f, 1}, white[3] = {1, 0.97f, 0.92f};
  float lit[3];
  for (int i = 0; i < 3; ++i) {
    const float l =
        in[i] * (key[i] * dk + fill[i] * df * 0.28f + 0.4f) * ao + white[i] * (coat * 0.95f + broad * 0.18f);
    lit[i] = 1 - std::exp(-l * 1.7f);
  }
  const float grey = lit[0] * 0.299f + lit[1] * 0.587f + lit[2] * 0.114f;
  const float k = std::clamp(relief * 1.1f, 0.0f, 1.0f);
  float out[3];
  for (int i = 0; i < 3; ++i) out[i] = in[i] + (grey + (lit[i] - grey) * 1.18f - in[i]) * k;
  return {out[0], out[1], out[2]};
}

TEST_F(Studio3D, StudioTreatmentLightsAFlatSubjectWithoutATube) {
  LibraryProbe p(
      std::string("uniform vec4 fx;\nuniform float relief;\nuniform float shadow;\nvoid main() {\n") +
      kPixelUv + "  fragColor = make3DPM(fx, uv, relief, 0.6, shadow);\n}\n");
  ASSERT_TRUE(p.Ready());
  FloatTexture fullFrame(kFieldW, kFieldH, Vec4{1, 1, 1, 0.4f}, GL_LINEAR);
  FloatTexture empty(kFieldW, kFieldH, Vec4{0, 0, 0, 0}, GL_LINEAR);
  FloatTexture input(1, 1, Vec4{0.3f, 0.6f, 0.2f, 1});
  struct Case {
    GLuint field;
    Vec4 fx;  // premultiplied
    float relief, shadow;
    float ao, shadowAlpha;  // expected occlusion and the shadow layer's alpha before "over"
    const char* what;
  };
  const Case cases[] = {
      // Full frame: sh = 0.55 + 0.35 = 0.9; an opaque subject hides its shadow.
      {fullFrame.name, {0.8f, 0.3f, 0.1f, 1}, 0.9f, 0.7f, 1, 0, "opaque, full relief"},
      {fullFrame.name, {0.8f, 0.3f, 0.1f, 1}, 0.3f, 0.7f, 1, 0, "opaque, low relief"},
      {fullFrame.name, {0.8f, 0.3f, 0.1f, 1}, 0, 0.7f, 1, 0, "relief 0 keeps the colour"},
      // Half coverage: shadow layer alpha clamp(0.9 x 1) x (1 - 0.5), under the subject.
      {fullFrame.name, {0.1f, 0.2f, 0.4f, 0.5f}, 0.9f, 1, 1, 0.45f, "half coverage with shadow"},
      // Nothing drawn: only the shadow, clipped at 0.9.
      {fullFrame.name, {0, 0, 0, 0}, 0.9f, 5, 1, 0.9f, "shadow alpha is clipped at 0.9"},
      // Outside the subject: creases fully dark (ao 0.55), no shadow, no tube.
      {empty.name, {0.8f, 0.3f, 0.1f, 1}, 0.9f, 1, 0.55f, 0, "outside the subject"},
  };
  for (const Case& c : cases) {
    BindFramework(p, c.field, input.name);
    p.shader.Set("fx", c.fx[0], c.fx[1], c.fx[2], c.fx[3]);
    p.shader.Set("relief", c.relief);
    p.shader.Set("shadow", c.shadow);
    const float a = c.fx[3];
    const V3 straight = a > 0 ? V3{c.fx[0] / a, c.fx[1] / a, c.fx[2] / a} : V3{0, 0, 0};
    const V3 lit = FlatStudioColour(straight, c.relief, c.ao);
    const Vec4 want{lit.x * a, lit.y * a, lit.z * a, a + c.shadowAlpha * (1 - a)};
    for (const Vec4& px : p.Draw(kOut, kOut)) ExpectNear(px, want, kTolerance, c.what);
  }
}

TEST_F(Studio3D, DropShadowFallsBelowAndRightOfTheSubject) {
  LibraryProbe p("uniform vec2 at;\nvoid main() { fragColor = make3DPM(vec4(0.0), at, 0.9, 0.0, 1.0); }\n");
  ASSERT_TRUE(p.Ready());
  // A square subject over uv 0.25..0.75 on both axes, on a field fine enough that the filtered
  // edge stays within a texel of the cases below.
  constexpr int kW = 256, kH = 128;
  std::vector<float> texels;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= kW / 4 && x < kW * 3 / 4 && y >= kH / 4 && y < kH * 3 / 4;
      const float m = inside ? 1.0f : 0.0f;
      texels.insert(texels.end(), {m, m, m, 0.5f});
    }
  }
  FloatTexture square(kW, kH, texels, GL_LINEAR);
  BindFramework(p, square.name, zero.name);
  p.shader.Set("fieldTexel", 1.0f / kW, 1.0f / kH);
  struct Case {
    float u, v, alpha;
    const char* what;
  };
  // The soft shadow (0.55) reads the field at uv - (0.02, -0.032), the contact shadow (0.35) at
  // uv - (0.004, -0.006).
  const Case cases[] = {
      {0.76f, 0.6f, 0.55f, "soft shadow right of the subject"},
      {0.5f, 0.24f, 0.55f, "soft shadow below the subject"},
      {0.74f, 0.23f, 0.55f, "soft shadow below and right"},
      {0.5f, 0.5f, 0.9f, "soft and contact shadow under the subject"},
      {0.26f, 0.5f, 0.35f, "only the contact shadow at the left edge"},
      {0.24f, 0.5f, 0, "no shadow left of the subject"},
      {0.5f, 0.78f, 0, "no shadow above the subject"},
  };
  for (const Case& c : cases) {
    p.shader.Set("at", c.u, c.v);
    EXPECT_NEAR(p.Draw()[0][3], c.alpha, 1e-5f) << c.what;
  }
}

// An uneven scene at the field's size: the wide blur b waves across the tube's level (0.57), the
// other channels and the body's velocity vary on their own scales, and the premultiplied input
// changes colour and coverage from texel to texel.
struct UnevenScene {
  static std::vector<float> Texels(int kind) {
    std::vector<float> texels;
    for (int y = 0; y < kFieldH; ++y) {
      for (int x = 0; x < kFieldW; ++x) {
        const float a = 0.5f + 0.3f * std::sin(1.3f * y);
        if (kind == 0)
          texels.insert(texels.end(), {0.5f + 0.5f * std::sin(0.3f * x - 0.5f * y), 0.5f + 0.4f * std::cos(0.6f * x),
                                       0.55f + 0.4f * std::sin(0.45f * x + 0.7f * y), a});
        else if (kind == 1)
          texels.insert(texels.end(), {0.3f * std::sin(0.2f * x), 0.2f * std::cos(0.4f * y), 0, 0});
        else
          texels.insert(texels.end(), {0.5f * a * (1 + std::sin(0.7f * x)), 0.5f * a * (1 + std::cos(0.9f * y)),
                                       0.4f * a, a});
      }
    }
    return texels;
  }
  void Bind(LibraryProbe& p) const {
    p.Bind("maskField", 1, field.name);
    p.Bind("physField", 5, phys.name);
    p.Bind("inputTexture", 0, input.name);
    p.shader.Set("fieldTexel", 1.0f / kFieldW, 1.0f / kFieldH);
    p.shader.Set("resolution", float(kFieldW), float(kFieldH));
    p.shader.Set("time", 2.3f);
  }

  FloatTexture field{kFieldW, kFieldH, Texels(0)}, phys{kFieldW, kFieldH, Texels(1)};
  FloatTexture input{kFieldW, kFieldH, Texels(2), GL_LINEAR};
};

// The shading pass is drawn at the field's size and reads the fields at whole texels
// (FX_FIELD_TEXEL_CENTRES). On every texel centre of the uneven scene, borders included, the
// studio and volume terms and the gradient are those of the filtered reads.
TEST_F(Studio3D, WholeTexelReadsOnTexelCentresMatchTheFilteredReads) {
  const std::string body =
      "uniform int op;\nvoid main() {\n"
      "  vec2 uv = gl_FragCoord.xy * fieldTexel;\n"
      "  StudioTerms t = studioTerms(uv, 0.9, 0.6, 0.7);\n"
      "  fragColor = op == 0 ? t.light : op == 1 ? t.tube : op == 2 ? t.extra\n"
      "            : vec4(vol3DTerms(uv), fieldGrad(uv, 2) * 0.01);\n}\n";
  LibraryProbe filtered(body), whole(body, "#define FX_FIELD_TEXEL_CENTRES 1\n");
  ASSERT_TRUE(filtered.Ready());
  ASSERT_TRUE(whole.Ready());
  const UnevenScene scene;
  std::vector<Vec4> got[2][4];
  for (int k = 0; k < 2; ++k) {
    LibraryProbe& p = k == 0 ? filtered : whole;
    scene.Bind(p);
    for (int op = 0; op < 4; ++op) {
      p.shader.Set("op", op);
      got[k][op] = p.Draw(kFieldW, kFieldH);
    }
  }
  int onTube = 0;
  const char* const what[] = {"light", "tube", "extra", "volume terms and gradient"};
  for (int op = 0; op < 4; ++op) {
    for (size_t i = 0; i < got[0][op].size(); ++i) {
      const std::string where = std::string(what[op]) + " at texel " + std::to_string(i % kFieldW) + ", " +
                                std::to_string(i / kFieldW);
      ExpectNear(got[1][op][i], got[0][op][i], kTolerance, where);
      if (op == 1 && got[0][op][i][2] > 0.5f) ++onTube;
    }
  }
  EXPECT_GT(onTube, 20) << "the scene puts the tube on a good share of the texels";
}

// The shading fields keep studioEncode's values in 8-bit texels and the main program lights each
// pixel with studioDecode of them: over the uneven scene every encoded value lies within 0..1,
// and lighting with the decoded terms is make3DPM, for opaque, half-covered and nearly
// transparent colours (the tube then takes the input's colour just inside the outline).
TEST_F(Studio3D, EncodedTermsFitTheirTexelsAndLightAsTheFormula) {
  LibraryProbe p(
      "uniform vec4 fx;\nuniform int op;\nvoid main() {\n"
      "  vec2 uv = gl_FragCoord.xy * fieldTexel;\n"
      "  vec4 l, tb, e;\n"
      "  studioEncode(studioTerms(uv, 0.9, 0.6, 0.7), l, tb, e);\n"
      "  if (op == 0) fragColor = studioApply(fx, 0.9, studioDecode(l, tb, e));\n"
      "  else if (op == 1) fragColor = make3DPM(fx, uv, 0.9, 0.6, 0.7);\n"
      "  else {\n"
      "    vec4 lo = min(min(l, tb), e), hi = max(max(l, tb), e);\n"
      "    fragColor = vec4(min(min(lo.x, lo.y), min(lo.z, lo.w)), max(max(hi.x, hi.y), max(hi.z, hi.w)), 0, 0);\n"
      "  }\n}\n");
  ASSERT_TRUE(p.Ready());
  const UnevenScene scene;
  scene.Bind(p);
  p.shader.Set("op", 2);
  for (const Vec4& px : p.Draw(kFieldW, kFieldH)) {
    EXPECT_GE(px[0], 0.0f) << "smallest encoded value";
    EXPECT_LE(px[1], 1.0f) << "largest encoded value";
  }
  const Vec4 colours[] = {{0.8f, 0.3f, 0.1f, 1}, {0.2f, 0.1f, 0.3f, 0.5f}, {0.02f, 0.01f, 0.03f, 0.1f}};
  for (const Vec4& fx : colours) {
    p.shader.Set("fx", fx[0], fx[1], fx[2], fx[3]);
    p.shader.Set("op", 0);
    const auto viaTexels = p.Draw(kFieldW, kFieldH);
    p.shader.Set("op", 1);
    const auto formula = p.Draw(kFieldW, kFieldH);
    for (size_t i = 0; i < formula.size(); ++i)
      ExpectNear(viaTexels[i], formula[i], kTolerance, "alpha " + std::to_string(fx[3]) + ", texel " + std::to_string(i));
  }
}

TEST_F(Studio3D, RealEffectMainProgramCompilesAndLinks) {
  Kest_PinpointBox effect;
  ffglex::Shader shader;
  EXPECT_TRUE(shader.Compile(effect.VertexProgram(), effect.BuildProgramText(effect.GetFragmentShader())));
  EXPECT_NE(effect.GetFragmentShader().find("// QorFX common"), std::string::npos);
  shader.Release();
}

}  // namespace
