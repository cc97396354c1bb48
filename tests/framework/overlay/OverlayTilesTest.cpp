// Overlay tiles on the real GL context: a program drawn as tiles covers, in each run of tiles of a
// row, exactly the stretch from the first to the last tile that the mask marks in a chosen
// channel, nothing where no chosen channel marks a tile of the run, and the target's edge clips
// the last, partial tile.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "OverlayTiles.h"
#include "RenderTarget.h"
#include "ScopedBindings.h"
#include "ScreenQuad.h"
#include "Shader.h"
#include "TestHost.h"

namespace fxsrc {
extern const char pass_vertex[];
extern const char main_vertex[];
}  // namespace fxsrc

namespace {

using fx::OverlayTiles;

constexpr int kTile = OverlayTiles::kTilePx;
// 37 tiles across (runs of 16, 16 and 5, the last tile 11 pixels wide) and 3 rows (the top one 8
// pixels high).
constexpr int kWidth = 36 * kTile + 11, kHeight = 2 * kTile + 8;
constexpr int kAcross = 37, kUp = 3;

// Marked tiles (x, row, channel): the two ends of a run in two channels, a run's last and the
// next run's first tile, the last (partial) tile alone, and a row with a mark in the last run only.
struct Mark {
  int x, row, channel;
};
const Mark kMarks[] = {{3, 0, 0},  {9, 0, 0},  {15, 0, 1}, {16, 0, 1}, {5, 0, 3},  {36, 1, 2},
                       {32, 1, 3}, {33, 1, 3}, {0, 1, 1},  {20, 2, 0}, {35, 2, 2}, {31, 2, 1}};

// The tile mask the tile program writes: one texel per tile, 1 in each channel marking it.
const char kTileFragment[] = R"(#version 410 core
out vec4 fragColor;
uniform sampler2D marks;
void main() { fragColor = texelFetch(marks, ivec2(gl_FragCoord.xy), 0); }
)";
// The overlay program: ink wherever it is rasterised.
const char kOverlayFragment[] = R"(#version 410 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Whether pixel (px, py) lies on the stretch of its tile's run that `channels` select.
bool Covered(int px, int py, const std::array<float, 4>& channels) {
  const int tx = px / kTile, row = py / kTile;
  const int runStart = tx / OverlayTiles::kTileRun * OverlayTiles::kTileRun;
  int first = -1, last = -1;
  for (const Mark& m : kMarks) {
    if (m.row != row || channels[size_t(m.channel)] < 0.5f || m.x < runStart ||
        m.x >= runStart + OverlayTiles::kTileRun)
      continue;
    first = first < 0 ? m.x : std::min(first, m.x);
    last = std::max(last, m.x);
  }
  return first >= 0 && tx >= first && tx <= last;
}

TEST(OverlayTiles, EachRunIsDrawnFromItsFirstToItsLastMarkedTileOfTheChosenChannels) {
  testhost::EnsureGLContext();
  ffglex::Shader tileProgram, overlayProgram;
  ffglex::ScreenQuad quad;
  ffglex::RenderTarget marks, target;
  OverlayTiles tiles;
  ASSERT_TRUE(tileProgram.Compile(fxsrc::pass_vertex, kTileFragment));
  ASSERT_TRUE(overlayProgram.Compile(fxsrc::main_vertex, kOverlayFragment));
  ASSERT_TRUE(quad.Initialise());
  ASSERT_TRUE(tiles.Compile());
  ASSERT_TRUE(tiles.Prepare(kWidth, kHeight));
  ASSERT_TRUE(marks.Initialise(kAcross, kUp, GL_RGBA8));
  ASSERT_TRUE(target.Initialise(kWidth, kHeight, GL_RGBA8));
  std::vector<unsigned char> texels(size_t(kAcross * kUp * 4), 0);
  for (const Mark& m : kMarks) texels[size_t((m.row * kAcross + m.x) * 4 + m.channel)] = 255;
  {
    ffglex::ScopedSamplerActivation bind(0, marks.GetTextureID());
    ffglex::ScopedPixelStore unpack(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAcross, kUp, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  }

  const std::array<float, 4> selections[] = {{1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
  for (const auto& channels : selections) {
    SCOPED_TRACE(testing::Message() << "channels " << channels[0] << channels[1] << channels[2]
                                    << channels[3]);
    ffglex::ScopedFBOBinding fbo(target.GetFBOID());
    const GLfloat clear[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear);
    {
      ffglex::ScopedSamplerActivation bind(0, marks.GetTextureID());
      tileProgram.Use();
      tileProgram.Set("marks", 0);
      tiles.DrawMask(quad, tileProgram, 1);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.GetFBOID());
    ffglex::ScopedViewport viewport(0, 0, kWidth, kHeight);
    overlayProgram.Use();
    overlayProgram.Set("maxUV", 1.0f, 1.0f);
    tiles.DrawTiles(overlayProgram, 1, channels);
    std::vector<unsigned char> pixels(size_t(kWidth * kHeight * 4));
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if ((pixels[size_t((y * kWidth + x) * 4)] > 127) != Covered(x, y, channels) && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << ", " << y << " (tile " << x / kTile << ", row " << y / kTile
                        << ")";
    EXPECT_EQ(wrong, 0);
  }
  glUseProgram(0);
  tiles.Release();
  target.Release();
  marks.Release();
  quad.Release();
  overlayProgram.Release();
  tileProgram.Release();
}

}  // namespace
