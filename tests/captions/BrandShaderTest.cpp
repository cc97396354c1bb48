// The brand shader kit on the GL context: caption drawing and alignment, bold lines, the logo on
// the screen and beside text, and hudOver. Each test compiles a prelude with the library pieces
// the kit uses, the kit itself and a test main, draws and reads the pixels back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "BrandUniforms.h"
#include "CaptionAtlas.h"
#include "CaptionTestSupport.h"
#include "FontCatalogue.h"
#include "LogoCache.h"
#include "TestHost.h"

namespace brandsrc {
extern const char brand[];
}
namespace fxsrc {
extern const char sampling[];
}

using namespace brand;

namespace {

using captiontest::TestProgram;

const char* kPrelude = R"(#version 410 core
in vec2 i_uv;
out vec4 fragColor;
uniform vec2 resolution;
float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
)";

std::string Program(const std::string& main) {
  return std::string(kPrelude) + fxsrc::sampling + brandsrc::brand + main;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < 0; }
};

// Bounding box of the pixels whose channel c exceeds 0.5.
Box InkBox(const std::vector<float>& px, int width, int height, int c) {
  Box b;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (px[(std::size_t(y) * width + x) * 4 + c] > 0.5f) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
  return b;
}

class BrandShaderTest : public ::testing::Test {
 protected:
  void SetUp() override { testhost::EnsureGLContext(); }
  void TearDown() override {
    UnbindBrandTextures();
    atlas.Release();
    if (logo) glDeleteTextures(1, &logo);
  }
  void SetResolution(uint32_t program, float w, float h) {
    glUniform2f(glGetUniformLocation(program, "resolution"), w, h);
  }

  CaptionAtlas atlas;
  GLuint logo = 0;
};

TEST_F(BrandShaderTest, CaptionAlignmentAndBoldness) {
  // 256 x 64 pixels, aspect 4; a line 0.5 tall is 32 pixels. "AB" is 78 atlas pixels wide, so
  // 78/64 line heights = 39 output pixels.
  TestProgram l(Program(R"(
uniform int mode;
void main() {
  vec2 P = toP(i_uv);
  vec2 org = vec2(2.0, 0.25);
  float h = 0.5;
  if (mode == 0) fragColor = vec4(brandL(0, P, org, h), brandLB(0, P, org, h, 0.0), brandLB(0, P, org, h, 1.0),
                                  brandText(1, P, org, h) + brandText(-1, P, org, h));
  else fragColor = vec4(brandR(0, P, org, h), brandRB(0, P, org, h, 1.0), brandC(0, P, org, h),
                        brandW(0) + 10.0 * brandW(1));
}
)"));
  ASSERT_TRUE(l.Ok());
  atlas.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
  BrandPassInputs in;
  in.atlasTexture = atlas.Texture();
  in.rows = RenderCaptionRows(atlas, FontCatalogue::Entries()[0], {"AB"});
  in.lines = 1;
  auto draw = [&](int mode) {
    return l.Render(256, 64, [&] {
      SetResolution(l.Id(), 256, 64);
      BindBrandInputs(l.Id(), in);
      glUniform1i(glGetUniformLocation(l.Id(), "mode"), mode);
    });
  };
  const std::vector<float> left = draw(0);
  const Box plain = InkBox(left, 256, 64, 0);
  ASSERT_FALSE(plain.Empty());
  // Left-aligned: the box starts at x = 2.0 (pixel 128), 39 pixels wide, rows 16 to 48. The
  // pixel font leaves one dot (3 output pixels) blank at each end of the line.
  constexpr int kDot = 3;
  EXPECT_NEAR(plain.x0, 128 + kDot, 1);
  EXPECT_NEAR(plain.x1 + 1, 128 + 39 - kDot, 1);
  EXPECT_GE(plain.y0, 16);
  EXPECT_LE(plain.y1, 48);
  // b = 0 is exactly brandL; b = 1 widens the strokes by 0.075 x 32 = 2.4 pixels to the right.
  for (std::size_t i = 0; i < left.size(); i += 4) {
    ASSERT_EQ(left[i], left[i + 1]);
    ASSERT_GE(left[i + 2], left[i] - 1e-6f);
    ASSERT_EQ(left[i + 3], 0.0f);  // lines past brandLines and negative indices have no ink
  }
  const Box bold = InkBox(left, 256, 64, 2);
  EXPECT_EQ(bold.x0, plain.x0);
  EXPECT_GE(bold.x1 - plain.x1, 2);
  EXPECT_LE(bold.x1 - plain.x1, 3);

  const std::vector<float> right = draw(1);
  const Box r = InkBox(right, 256, 64, 0);
  const Box rb = InkBox(right, 256, 64, 1);
  const Box c = InkBox(right, 256, 64, 2);
  EXPECT_NEAR(r.x1 + 1, 128 - kDot, 1);  // org is the bottom-right corner
  EXPECT_NEAR(r.x0, 128 - 39 + kDot, 1);
  EXPECT_EQ(rb.x1, r.x1);  // the aligned edge stays put
  EXPECT_GE(r.x0 - rb.x0, 2);
  EXPECT_NEAR((c.x0 + c.x1) * 0.5, 128, 2);
  EXPECT_FLOAT_EQ(right[3], 78.0f / 64);
}

TEST_F(BrandShaderTest, ScreenLogoPlacementsAndWidthLimit) {
  TestProgram p(Program(R"(
void main() { fragColor = brandScreen(vec4(0.0, 0.0, 0.5, 0.5), i_uv); }
)"));
  ASSERT_TRUE(p.Ok());
  // A red logo; only the texture's aspect matters to the placement.
  const std::vector<uint8_t> red = captiontest::Solid(4, 2, 255, 0, 0, 255);
  logo = UploadLogoTexture(red.data(), 4, 2);
  constexpr int W = 400, H = 200;  // aspect A = 2
  auto draw = [&](float aspect, float placement, float size, float x, float y) {
    BrandPassInputs in;
    in.logoTexture = logo;
    in.logoInfo = {1.0f, aspect, placement, 1.0f};
    in.logoPos = {x, y, size, 2.0f};
    in.logoTexels = {4.0f, 2.0f};
    return p.Render(W, H, [&] {
      SetResolution(p.Id(), W, H);
      BindBrandInputs(p.Id(), in);
    });
  };
  // Expected box in P units (x0, y0, x1, y1) for a 2:1 logo 0.16 tall, margin 0.045.
  struct Case {
    float placement, x, y;
    float x0, y0, x1, y1;
  } const cases[] = {
      {2, 0, 0, 0.045f, 0.795f, 0.365f, 0.955f}, {3, 0, 0, 1.635f, 0.795f, 1.955f, 0.955f},
      {4, 0, 0, 0.045f, 0.045f, 0.365f, 0.205f}, {5, 0, 0, 1.635f, 0.045f, 1.955f, 0.205f},
      {6, 0, 0, 0.84f, 0.42f, 1.16f, 0.58f},     {6, 0.25f, -0.25f, 1.34f, 0.17f, 1.66f, 0.33f},
  };
  for (const Case& c : cases) {
    const std::vector<float> px = draw(2.0f, c.placement, 1.0f, c.x, c.y);
    const Box b = InkBox(px, W, H, 0);
    ASSERT_FALSE(b.Empty()) << c.placement;
    EXPECT_NEAR(b.x0, c.x0 * H, 1.5) << c.placement;
    EXPECT_NEAR(b.x1 + 1, c.x1 * H, 1.5) << c.placement;
    EXPECT_NEAR(b.y0, c.y0 * H, 1.5) << c.placement;
    EXPECT_NEAR(b.y1 + 1, c.y1 * H, 1.5) << c.placement;
    // Outside the logo the colour passes unchanged.
    const std::size_t corner = b.x0 > 10 ? 0 : (std::size_t(H - 1) * W + W - 1) * 4;
    EXPECT_FLOAT_EQ(px[corner + 2], 0.5f);
  }
  // Placements 0 and 1 leave the colour alone.
  for (float placement : {0.0f, 1.0f})
    EXPECT_TRUE(InkBox(draw(2.0f, placement, 1.0f, 0, 0), W, H, 0).Empty());

  // Size 4 and aspect 40: 25.6 wide, limited to 0.92 x 2 = 1.84 and centred.
  const Box limited = InkBox(draw(40.0f, 6, 4.0f, 0, 0), W, H, 0);
  EXPECT_NEAR(limited.x0, 0.08f * H, 1.5);
  EXPECT_NEAR(limited.x1 + 1, 1.92f * H, 1.5);
  EXPECT_NEAR(limited.y1 + 1 - limited.y0, 0.64f * 1.84f / 25.6f * H, 1.5);
}

// A large logo fills only the first texels of its texture (a storage another logo may have used):
// it is read up to its own edge at every level, and its own last level is the smallest read.
TEST_F(BrandShaderTest, LogoInPartOfItsTextureIsReadOnlyThere) {
  TestProgram p(Program(R"(
void main() { fragColor = brandScreen(vec4(0.0), i_uv); }
)"));
  ASSERT_TRUE(p.Ok());
  // 4 x 4 texels: the logo's 2 x 2 green in the first rows and columns, red around it.
  std::vector<uint8_t> texels = captiontest::Solid(4, 4, 255, 0, 0, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      uint8_t* t = &texels[std::size_t(y * 4 + x) * 4];
      t[0] = 0;
      t[1] = 255;
    }
  logo = UploadLogoTexture(texels.data(), 4, 4);
  constexpr int W = 400, H = 200;
  for (float size : {4.0f, 0.1f}) {  // magnified (level 0), and so small that the last level is read
    BrandPassInputs in;
    in.logoTexture = logo;
    in.logoInfo = {1.0f, 1.0f, 6.0f, 1.0f};
    in.logoPos = {0.0f, 0.0f, size, 2.0f};
    in.logoTexels = {2.0f, 2.0f};
    const std::vector<float> px = p.Render(W, H, [&] {
      SetResolution(p.Id(), W, H);
      BindBrandInputs(p.Id(), in);
    });
    ASSERT_FALSE(InkBox(px, W, H, 1).Empty()) << size;
    for (std::size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i], 0.0f) << size << " at " << i / 4;
  }
}

TEST_F(BrandShaderTest, LogoBesideAndAfterTextOnlyWithText) {
  TestProgram p(Program(R"(
void main() {
  vec2 P = toP(i_uv);
  vec4 after = brandLogoAfter(P, vec2(1.0, 0.4), 0.2, 0.5);
  vec4 beside = brandLogoBeside(P, vec2(1.0, 0.4), 0.2);
  fragColor = vec4(after.r, beside.r, brandLogoGap(0.2), after.a);
}
)"));
  ASSERT_TRUE(p.Ok());
  const std::vector<uint8_t> white = captiontest::Solid(2, 2, 255, 255, 255, 255);
  logo = UploadLogoTexture(white.data(), 2, 2);
  constexpr int W = 400, H = 200;
  auto draw = [&](float loaded, float placement, float opacity) {
    BrandPassInputs in;
    in.logoTexture = logo;
    in.logoInfo = {loaded, 1.0f, placement, opacity};
    in.logoPos = {0.0f, 0.0f, 1.0f, 2.0f};
    in.logoTexels = {2.0f, 2.0f};
    return p.Render(W, H, [&] {
      SetResolution(p.Id(), W, H);
      BindBrandInputs(p.Id(), in);
    });
  };
  // Line 0.2 tall at (1.0, 0.4): the logo is 0.25 tall, centred on the line (y 0.375 to 0.625),
  // starting 0.07 after a 0.5 wide line (x 1.57 to 1.82) or ending 0.07 before it (gap 0.32).
  const std::vector<float> px = draw(1.0f, 1.0f, 0.5f);
  const Box after = InkBox(px, W, H, 3);
  EXPECT_TRUE(InkBox(px, W, H, 0).Empty());  // opacity 0.5 halves the premultiplied colour
  const Box afterHalf = [&] {
    std::vector<float> doubled(px);
    for (float& v : doubled) v *= 2.0f;
    return InkBox(doubled, W, H, 0);
  }();
  EXPECT_NEAR(afterHalf.x0, 1.57f * H, 1.5);
  EXPECT_NEAR(afterHalf.x1 + 1, 1.82f * H, 1.5);
  EXPECT_NEAR(afterHalf.y0, 0.375f * H, 1.5);
  EXPECT_NEAR(afterHalf.y1 + 1, 0.625f * H, 1.5);
  EXPECT_TRUE(after.Empty());
  EXPECT_NEAR(px[2], 0.2f * 1.25f + 0.2f * 0.35f, 1e-5);
  const std::vector<float> full = draw(1.0f, 1.0f, 1.0f);
  const Box beside = InkBox(full, W, H, 1);
  EXPECT_NEAR(beside.x0, 0.68f * H, 1.5);
  EXPECT_NEAR(beside.x1 + 1, 0.93f * H, 1.5);

  // Without a loaded logo, or with another placement, nothing is drawn and there is no gap.
  for (auto [loaded, placement] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 2.0f}}) {
    const std::vector<float> none = draw(loaded, placement, 1.0f);
    for (float v : none) ASSERT_EQ(v, 0.0f);
  }
}

TEST_F(BrandShaderTest, HudOver) {
  TestProgram p(Program(R"(
uniform vec4 colAlpha;
uniform vec4 hud;
void main() {
  vec3 col = colAlpha.rgb;
  float alpha = colAlpha.a;
  hudOver(col, alpha, hud);
  fragColor = vec4(col, alpha);
}
)"));
  ASSERT_TRUE(p.Ok());
  struct Case {
    std::array<float, 4> colAlpha, hud, expected;
  } const cases[] = {
      {{0.2f, 0.4f, 0.6f, 0.8f}, {0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 0.8f}},
      {{0.2f, 0.4f, 0.6f, 0.8f}, {0.1f, 0.2f, 0.3f, 1.0f}, {0.1f, 0.2f, 0.3f, 1.0f}},
      {{1, 0, 0, 1}, {0, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 0, 1}},
      {{1, 0, 0, 0}, {0, 0.25f, 0, 0.5f}, {0, 0.5f, 0, 0.5f}},
      {{0.3f, 0.3f, 0.3f, 0}, {0, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 0}},
      {{0, 0, 1, 0.5f}, {0.5f, 0, 0, 0.5f}, {2.0f / 3, 0, 1.0f / 3, 0.75f}},
  };
  for (const Case& c : cases) {
    const std::vector<float> px = p.Render(1, 1, [&] {
      glUniform4fv(glGetUniformLocation(p.Id(), "colAlpha"), 1, c.colAlpha.data());
      glUniform4fv(glGetUniformLocation(p.Id(), "hud"), 1, c.hud.data());
    });
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(px[std::size_t(i)], c.expected[std::size_t(i)], 1e-5) << i;
  }
}

}  // namespace
