// Caption rows and the caption atlas: box shrinking of wide lines, row contents in the texture,
// per-row keys that avoid re-rendering, and the GL state the atlas leaves behind.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "CaptionAtlas.h"
#include "CaptionRowImage.h"
#include "FontCatalogue.h"
#include "TestHost.h"

using namespace brand;

namespace {

// Checks caption rendering in two layers: the CPU code that turns one line of text into a 2048 x
// 64 byte picture, and the atlas that stacks 16 such pictures in one GL texture. The fixture sets
// up a GL context and sizes the atlas before each test, then releases it afterwards. Atlas tests
// draw lines through RenderCaptionRows or RenderRow, then check the returned row values, the
// texels read back by ReadRow, or the render counter. That counter is compared as a difference
// from a starting value.
TEST(CaptionRowImage, ShrinkAveragesBlocksAndCentresVertically) {
  // 6 x 4 -> 4 wide: f = 2/3, 2 rows tall, placed at row 1.
  LineBitmap line;
  line.width = 6;
  line.height = 4;
  // The largest value is 3 x 60 + 5 x 10 = 230, so no pixel wraps around in its byte.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) line.pixels.push_back(uint8_t(y * 60 + x * 10));
  const LineBitmap out = ShrinkLineToWidth(line, 4);
  ASSERT_EQ(out.width, 4);
  ASSERT_EQ(out.height, 4);
  // Output row 0 covers source rows 0; row 1 covers rows 1-2 (trunc(1.5) = 1, trunc(3.0) = 3).
  // Columns: c0 -> [0,1), c1 -> [1,3), c2 -> [3,4), c3 -> [4,6).
  const std::vector<uint8_t> expected = {
      0,  0,   0,   0,    // empty row above
      0,  15,  30,  45,   // source row 0
      90, 105, 120, 135,  // source rows 1-2 averaged
      0,  0,   0,   0,    // empty row below
  };
  // For example, column 1 of the averaged row is (70 + 80 + 130 + 140) / 4 = 105. Source row 3
  // reaches no output row, because the height 4 x 2/3 is cut to 2.
  EXPECT_EQ(out.pixels, expected);
}

TEST(CaptionRowImage, RasterisesEachFontKind) {
  const std::vector<FontEntry>& fonts = FontCatalogue::Entries();
  // Stops here if the list is too short, since entries 0 and 1 are indexed below.
  ASSERT_GE(fonts.size(), 2u);
  const CaptionRowImage pixel = RenderCaptionRowImage(fonts[0], "AB", 2048, 64);
  EXPECT_EQ(pixel.pixels.size(), 2048u * 64);
  EXPECT_EQ(pixel.inkWidth, 78.0f);  // (2 x 6 + 1) dots of 6 pixels
  const CaptionRowImage outline = RenderCaptionRowImage(fonts[1], "AB", 2048, 64);
  // Loose bounds, as the exact width depends on the glyph outlines and not on a fixed dot grid.
  EXPECT_GT(outline.inkWidth, 20.0f);
  EXPECT_LT(outline.inkWidth, 200.0f);
  EXPECT_EQ(RenderCaptionRowImage(fonts[1], "", 2048, 64).inkWidth, 0.0f);
  // A font file that cannot be opened must give a row without ink, just as empty text does.
  FontEntry broken;
  broken.name = "Broken";
  broken.path = "/nonexistent/font.ttf";
  EXPECT_EQ(RenderCaptionRowImage(broken, "AB", 2048, 64).inkWidth, 0.0f);
}

class CaptionAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GL calls need a current context, so this comes before the first use of the atlas.
    testhost::EnsureGLContext();
    atlas.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
  }
  void TearDown() override { atlas.Release(); }

  // Row k of the atlas texture (2048 x 64 bytes).
  std::vector<uint8_t> ReadRow(int k) {
    // glGetTexImage can only return a whole level, so all 16 rows are read and one is cut out.
    std::vector<uint8_t> all(2048u * 1024);
    glBindTexture(GL_TEXTURE_2D, atlas.Texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, all.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Row 2, for example, is bytes 262144 up to but not including 393216. k must lie in 0 to 15,
    // or the iterators leave the buffer.
    return std::vector<uint8_t>(all.begin() + k * 2048 * 64, all.begin() + (k + 1) * 2048 * 64);
  }

  CaptionAtlas atlas;
  const FontEntry& pixelFont = FontCatalogue::Entries()[0];
  const FontEntry& outlineFont = FontCatalogue::Entries()[1];
};

TEST_F(CaptionAtlasTest, NoLinesStillMakesTheTexture) {
  const auto rows = RenderCaptionRows(atlas, pixelFont, {});
  ASSERT_NE(atlas.Texture(), 0u);
  GLint w = 0, h = 0, format = 0;
  glBindTexture(GL_TEXTURE_2D, atlas.Texture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 1024);
  // One 8-bit channel lets ReadRow fetch the stored bytes unchanged as GL_RED.
  EXPECT_EQ(format, GL_R8);
  for (const auto& row : rows)
    for (float v : row) EXPECT_EQ(v, 0.0f);
}

TEST_F(CaptionAtlasTest, RowValuesAndContents) {
  const auto rows = RenderCaptionRows(atlas, pixelFont, {"AB", "", "CD"});
  // A row's four values are ink width / 2048, start and end of its band / 1024, and ink width /
  // 64, which is the line's aspect ratio.
  EXPECT_FLOAT_EQ(rows[0][0], 78.0f / 2048);
  EXPECT_FLOAT_EQ(rows[0][1], 0.0f);
  EXPECT_FLOAT_EQ(rows[0][2], 64.0f / 1024);
  EXPECT_FLOAT_EQ(rows[0][3], 78.0f / 64);
  // The empty line: x at least one texel, w 0.
  EXPECT_FLOAT_EQ(rows[1][0], 1.0f / 2048);
  EXPECT_FLOAT_EQ(rows[1][3], 0.0f);
  EXPECT_FLOAT_EQ(rows[2][1], 128.0f / 1024);
  EXPECT_FLOAT_EQ(rows[2][2], 192.0f / 1024);
  // A row with no line is all zero, its band included, unlike the empty line in row 1.
  EXPECT_EQ(rows[3], (std::array<float, 4>{0, 0, 0, 0}));
  // Byte equality shows that the upload neither flips nor shifts the picture.
  EXPECT_EQ(ReadRow(2), RenderCaptionRowImage(pixelFont, "CD", 2048, 64).pixels);
  EXPECT_EQ(ReadRow(1), std::vector<uint8_t>(2048u * 64, 0));
}

TEST_F(CaptionAtlasTest, WideLineIsShrunkToTheAtlasWidth) {
  const std::string text(75, 'W');  // (75 x 6 + 1) x 6 = 2706 pixels in the pixel font
  const auto rows = RenderCaptionRows(atlas, pixelFont, {text});
  // The shrunk line fills the row, giving 2048 / 2048 = 1 and 2048 / 64 = 32.
  EXPECT_FLOAT_EQ(rows[0][0], 1.0f);
  EXPECT_FLOAT_EQ(rows[0][3], 32.0f);
  const std::vector<uint8_t> row = ReadRow(0);
  // Stays at -1 if the row has no ink, which fails the check after the loop.
  int lastInk = -1;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 2048; ++x)
      if (row[std::size_t(y) * 2048 + x]) lastInk = std::max(lastInk, x);
  EXPECT_GT(lastInk, 2000);  // the whole line is kept, squeezed, not cut
  // The returned width is the one after shrinking, not the 2706 pixels of the unshrunk line.
  EXPECT_EQ(atlas.RenderRow(0, pixelFont, text), 2048.0f);
}

TEST_F(CaptionAtlasTest, RowsRenderOnlyWhenFontOrTextChanges) {
  const std::vector<std::string> lines = {"SAME", "SAME", "OTHER"};
  const int start = atlas.RowRenderCount();
  RenderCaptionRows(atlas, pixelFont, lines);
  EXPECT_EQ(atlas.RowRenderCount() - start, 3);  // keys are per row
  RenderCaptionRows(atlas, pixelFont, lines);
  EXPECT_EQ(atlas.RowRenderCount() - start, 3);
  RenderCaptionRows(atlas, outlineFont, lines);
  // A new font makes all three rows stale although their text is the same: 3 + 3 = 6.
  EXPECT_EQ(atlas.RowRenderCount() - start, 6);
  RenderCaptionRows(atlas, outlineFont, lines);
  EXPECT_EQ(atlas.RowRenderCount() - start, 6);
  RenderCaptionRows(atlas, outlineFont, {"SAME", "CHANGED", "OTHER"});
  // Only the middle row differs, so one more render is counted.
  EXPECT_EQ(atlas.RowRenderCount() - start, 7);
  // Row numbers outside 0 to 15 return 0 and render nothing, so the count stays at 7.
  EXPECT_EQ(atlas.RenderRow(-1, pixelFont, "x"), 0.0f);
  EXPECT_EQ(atlas.RenderRow(16, pixelFont, "x"), 0.0f);
  EXPECT_EQ(atlas.RowRenderCount() - start, 7);

  // A release forgets every row: the next frame re-creates the texture and renders all again.
  atlas.Release();
  EXPECT_EQ(atlas.Texture(), 0u);
  atlas.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
  RenderCaptionRows(atlas, outlineFont, lines);
  // The counter itself survives the release: 7 + 3 = 10.
  EXPECT_EQ(atlas.RowRenderCount() - start, 10);
}

TEST_F(CaptionAtlasTest, RestoresBindingAndAlignment) {
  // Dropping the texture first makes the calls below create it again while the host's state is
  // set, so creation is checked as well as drawing.
  atlas.Release();
  GLuint host = 0;
  glGenTextures(1, &host);
  // Unit 3 and alignment 8 differ from the GL defaults, so code that merely reset to the defaults
  // would fail.
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, host);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
  atlas.Ensure(CaptionAtlas::kWidth, CaptionAtlas::kRowHeight, CaptionAtlas::kRows);
  atlas.RenderRow(0, pixelFont, "HELLO");
  GLint active = 0, bound = 0, alignment = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(active, GL_TEXTURE3);
  EXPECT_EQ(GLuint(bound), host);
  EXPECT_EQ(alignment, 8);
  // Unbinding acts on the active unit, so it is done before switching back to unit 0.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glDeleteTextures(1, &host);
}

}  // namespace
