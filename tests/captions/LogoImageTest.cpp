// The logo picture on the CPU: size limits, decoding, reduction sizes and premultiplication.
#include <gtest/gtest.h>

#include "CaptionTestSupport.h"
#include "LogoImage.h"

namespace {

using captiontest::TempFolder;

TEST(LogoImage, ReductionSizes) {
  struct Case {
    int w, h, factor, outW, outH;
    uint8_t lastAlpha;  // an opaque picture; blocks cut by the edge average over the whole block
  } const cases[] = {
      {2048, 2048, 1, 2048, 2048, 255}, {4096, 1024, 2, 2048, 512, 255}, {4097, 100, 2, 2048, 50, 255},
      {6200, 100, 4, 1550, 25, 255},    {1, 3000, 2, 1, 1500, 128},      {5000, 1, 3, 1666, 1, 85},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogoReductionFactor(c.w, c.h), c.factor) << c.w << "x" << c.h;
    LogoPixels in;
    in.width = c.w;
    in.height = c.h;
    in.rgba.assign(std::size_t(c.w) * c.h * 4, 255);
    const LogoPixels out = ReduceLogo(in);
    EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h;
    EXPECT_EQ(out.rgba.size(), std::size_t(c.outW) * c.outH * 4);
    EXPECT_EQ(out.rgba.back(), c.lastAlpha) << c.w << "x" << c.h;
  }
}

TEST(LogoImage, PremultipliesAndAveragesBlocks) {
  LogoPixels one{1, 1, {255, 0, 0, 128}};
  EXPECT_EQ(ReduceLogo(one).rgba, (std::vector<uint8_t>{128, 0, 0, 128}));

  // 4097 wide, factor 2: output pixel 0 averages columns 0-1 (opaque white and transparent),
  // the last source column (bright green) is dropped.
  LogoPixels wide;
  wide.width = 4097;
  wide.height = 2;
  wide.rgba.assign(std::size_t(4097) * 2 * 4, 0);
  for (int y = 0; y < 2; ++y) {
    uint8_t* first = &wide.rgba[std::size_t(y) * 4097 * 4];
    for (int c = 0; c < 4; ++c) first[c] = 255;
    uint8_t* last = &wide.rgba[(std::size_t(y) * 4097 + 4096) * 4];
    last[1] = 255;
    last[3] = 255;
  }
  const LogoPixels out = ReduceLogo(wide);
  ASSERT_EQ(out.width, 2048);
  ASSERT_EQ(out.height, 1);
  EXPECT_EQ(std::vector<uint8_t>(out.rgba.begin(), out.rgba.begin() + 4),
            (std::vector<uint8_t>{128, 128, 128, 128}));
  EXPECT_EQ(std::vector<uint8_t>(out.rgba.end() - 4, out.rgba.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(LogoImage, DecodesOnlyPicturesWithinTheSizeLimit) {
  TempFolder dir;
  captiontest::WritePng(dir.File("ok.png"), 3, 2, captiontest::Solid(3, 2, 10, 20, 30, 40));
  captiontest::WriteBytes(dir.File("empty.png"), "");
  captiontest::WriteBytes(dir.File("text.png"), "this is not a picture\n");
  // A valid PNG padded to 64 MiB: over the limit however good its start is.
  {
    captiontest::WritePng(dir.File("huge.png"), 1, 1, captiontest::Solid(1, 1, 1, 2, 3, 4));
    FILE* f = std::fopen(dir.File("huge.png").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, kMaxLogoFileBytes, SEEK_SET), 0);
    std::fputc(0, f);
    std::fclose(f);
  }

  LogoPixels px;
  ASSERT_TRUE(DecodeLogoFile(dir.File("ok.png"), px));
  EXPECT_EQ(px.width, 3);
  EXPECT_EQ(px.height, 2);
  EXPECT_EQ(std::vector<uint8_t>(px.rgba.begin(), px.rgba.begin() + 4),
            (std::vector<uint8_t>{10, 20, 30, 40}));
  for (const char* bad : {"empty.png", "text.png", "huge.png", "missing.png"})
    EXPECT_FALSE(DecodeLogoFile(dir.File(bad), px)) << bad;
}

}  // namespace
